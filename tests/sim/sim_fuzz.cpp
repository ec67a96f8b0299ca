// sim_fuzz.cpp - the usage simulator's libFuzzer front end: the fuzzer's
// bytes go through the same decoder as the seeded soak's, and the run is
// checked against the model after every operation. A difference prints the
// run as a script (for vt_sim --replay) and aborts, so that libFuzzer keeps
// the input.
#include "SimRun.h"
#include "SimScript.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
	std::vector<sim::Op> aryOps = sim::Decode(pData, nSize, 80);
	std::string strError;
	size_t nFailed = 0;
	if (!sim::RunScript(aryOps, strError, &nFailed, false))
	{
		fprintf(stderr, "step %zu differs:\n%s\nthe run as a script:\n%s", nFailed + 1, strError.c_str(),
		        sim::ScriptText(std::vector<sim::Op>(aryOps.begin(), aryOps.begin() + nFailed + 1)).c_str());
		abort();
	}
	return 0;
}
