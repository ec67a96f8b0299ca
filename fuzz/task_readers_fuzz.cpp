// libFuzzer target: arbitrary bytes as both task files, read through the
// module the way a host makes it read them. The module is loaded with dlopen
// by the host kit; every input is written as the user's TaskRecord.xml and
// as today's day file, then the host calls CheckData (the current file's
// reader, LoadData) and reloads the accounts of an open history view (the
// day file reader, LoadFileData, and the rows built from what it read). Any
// crash, sanitizer report or leak is a finding.
//
// The module comes from the project's normal build (VT_MODULE_LIB names it);
// the DOM it reads with is the instrumented copy linked into this target and
// exported from it, so coverage guides the fuzzer through the parser.
#include "RecordingHost.h"

#include <objbase.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// 2026-12-22 10:15:00 in Taipei: today's file is HisTaskRecord_20261222.xml.
const __time32_t kNow = 1797905700;

struct FuzzHost {
	CRecordingHost host;
	std::string strFolder;      // the user's folder
	std::string strProgramDir;  // the host's program folder
	ITradeView* pHisView = nullptr;

	FuzzHost()
	{
		setenv("TZ", "Asia/Taipei", 1);
		tzset();
		CoInitialize(NULL);
		VtSetCurrentTime(kNow);
		const char* pszTmp = getenv("TMPDIR");
		strProgramDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/vt_readers_fuzz_" + std::to_string(getpid());
		strFolder = strProgramDir + "/user/VTrade/FUZZ";
		const char* pszModule = getenv("VT_MODULE_LIB");
		if (pszModule == nullptr || !host.Load(pszModule, strProgramDir)) {
			fprintf(stderr, "task_readers_fuzz: set VT_MODULE_LIB to the module (VantorTradeView.so)\n");
			exit(2);
		}
		host.m_strUserID = "FUZZ";
		host.m_aryAccounts = { { 1, "A1", "A1", "r1", "r2" } };
		WriteTestFile(strFolder + "/TaskRecord.xml", "");
		pHisView = host.GetHisTradeView();
		if (pHisView == nullptr) {
			fprintf(stderr, "task_readers_fuzz: no history view\n");
			exit(2);
		}
		host.Pump();
		s_strRemove = strProgramDir;
		atexit(RemoveFolder);
	}
	// The host, the view and the module live until the process ends (a
	// module unloaded from an exit handler would leave its own exit work
	// undone); only the scratch folder is removed.
	static void RemoveFolder()
	{
		std::string strCommand = "rm -rf '" + s_strRemove + "'";
		if (system(strCommand.c_str()) != 0) {
		}
	}
	static std::string s_strRemove;
};

std::string FuzzHost::s_strRemove;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static FuzzHost& s_fuzz = *new FuzzHost;
	const std::string strBytes(reinterpret_cast<const char*>(data), size);
	WriteTestFile(s_fuzz.strFolder + "/TaskRecord.xml", strBytes);
	WriteTestFile(s_fuzz.strFolder + "/HisTaskRecord_20261222.xml", strBytes);

	s_fuzz.host.CheckData("FUZZ");
	s_fuzz.pHisView->ReloadAccounts(TRUE);
	s_fuzz.host.Pump();
	s_fuzz.host.ClearRecords();
	return 0;
}
