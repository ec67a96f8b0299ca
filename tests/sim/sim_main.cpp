// sim_main.cpp - the usage simulator's command line: seeded soaks, replaying
// scripts and the regression corpus, and shrinking a failing run.
//
//   vt_sim [--seed S] [--seconds N | --soak] [--runs N] [--ops N] [--save DIR]
//       runs of N operations (default 300) from seeds S, S+1, ... until the
//       time or the number of runs is used up; --soak takes the time from
//       VT_SIM_SECONDS (default 60). A failing run is shrunk, printed as a
//       script and, with --save, kept in DIR.
//       --keep-going goes on with the next seed after a failure.
//       --books draws book operations too (pushes of hundreds to thousands
//       of tasks, up to the sizes the module shares among threads).
//       --shrink N: at most N runs to shrink a failing run (default 600).
//   vt_sim --replay FILE [-v]       plays a script in this process
//   vt_sim --corpus DIR             replays every *.sim script of DIR
//   vt_sim --bytes FILE [-v]        plays a fuzzer input and prints its script
//
// Every run of a soak, and every candidate of a shrink, plays in a child
// process, so that a sanitizer report or a crash ends only that run and the
// parent still knows the operations that led to it.
#include "SimRun.h"
#include "SimScript.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sim;
namespace fs = std::filesystem;

// In a coverage build, a child writes its counts before it ends (the module
// writes its own when it is unloaded).
extern "C" void __gcov_dump(void) __attribute__((weak));

static void EndChild(int nStatus)
{
	if (__gcov_dump != nullptr)
		__gcov_dump();
	_exit(nStatus);
}

namespace {

double Seconds()
{
	struct timespec ts;
	::clock_gettime(CLOCK_MONOTONIC, &ts);
	return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Outcome
{
	bool bPassed = true;
	size_t nFailedStep = 0;   // index of the operation that failed
	size_t nSteps = 0;        // operations played
	std::string strMessage;
	std::set<std::string> setStates;

	// What kind of difference: the first words of the message, so that a
	// shrink keeps the failure it started from.
	std::string Kind() const
	{
		std::string strFirst = strMessage.substr(0, strMessage.find('\n'));
		size_t nCut = strFirst.find(':');
		return strFirst.substr(0, std::min(nCut, (size_t)24));
	}
};

// Plays ops in a child process. The child reports each operation it finished
// ("O"), each state it reached ("S") and a difference ("F" with the message)
// through a pipe; a child that dies without "F" failed at the operation after
// the last one it finished.
Outcome PlayInChild(const std::vector<Op>& aryOps, bool bQuiet)
{
	Outcome out;
	int fds[2];
	if (::pipe(fds) != 0)
	{
		perror("pipe");
		exit(2);
	}
	fflush(nullptr);
	pid_t pid = ::fork();
	if (pid == 0)
	{
		::close(fds[0]);
		if (bQuiet)
		{
			FILE* pNull = freopen("/dev/null", "w", stderr);
			(void)pNull;
		}
		FILE* pOut = fdopen(fds[1], "w");
		CRunner runner;
		std::string strError;
		if (!runner.Start(strError))
		{
			fprintf(pOut, "F 0\n%s", strError.c_str());
			fclose(pOut);
			EndChild(3);
		}
		std::set<std::string> setSeen;
		for (size_t i = 0; i < aryOps.size(); i++)
		{
			if (!runner.Step(aryOps[i], strError))
			{
				fprintf(pOut, "F %zu\n%s", i, strError.c_str());
				fclose(pOut);
				EndChild(3);
			}
			std::string strKey = runner.StateKey();
			if (setSeen.insert(strKey).second)
				fprintf(pOut, "S %s\n", strKey.c_str());
			fprintf(pOut, "O %zu\n", i);
			fflush(pOut);
		}
		runner.Finish();
		fclose(pOut);
		EndChild(0);
	}
	::close(fds[1]);
	std::string strAll;
	char buf[4096];
	ssize_t n;
	while ((n = ::read(fds[0], buf, sizeof(buf))) > 0)
		strAll.append(buf, (size_t)n);
	::close(fds[0]);
	int nStatus = 0;
	::waitpid(pid, &nStatus, 0);
	std::istringstream is(strAll);
	std::string strLine;
	bool bHaveFailure = false;
	long nLastDone = -1;
	while (std::getline(is, strLine))
	{
		if (strLine.rfind("O ", 0) == 0)
			nLastDone = std::stol(strLine.substr(2));
		else if (strLine.rfind("S ", 0) == 0)
			out.setStates.insert(strLine.substr(2));
		else if (strLine.rfind("F ", 0) == 0)
		{
			bHaveFailure = true;
			out.nFailedStep = std::stoul(strLine.substr(2));
			std::string strRest((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
			out.strMessage = strRest;
			break;
		}
	}
	out.nSteps = (size_t)(nLastDone + 1);
	bool bExitedClean = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
	if (bHaveFailure || !bExitedClean)
	{
		out.bPassed = false;
		if (!bHaveFailure)
		{
			out.nFailedStep = out.nSteps;
			out.strMessage = WIFSIGNALED(nStatus) ? "killed by signal " + std::to_string(WTERMSIG(nStatus))
			                                      : "exit status " + std::to_string(WEXITSTATUS(nStatus)) +
			                                            " (a sanitizer report or a crash)";
		}
	}
	return out;
}

// Delta debugging over operations: the shortest sequence found that still
// fails, within a budget of child runs.
std::vector<Op> Shrink(std::vector<Op> aryOps, const std::string& strKind, int nBudget)
{
	int nTests = 0;
	size_t nChunks = 2;
	auto Fails = [&](const std::vector<Op>& ary) {
		nTests++;
		Outcome out = PlayInChild(ary, true);
		return !out.bPassed && out.Kind() == strKind;
	};
	while (aryOps.size() >= 2 && nTests < nBudget)
	{
		size_t nChunk = (aryOps.size() + nChunks - 1) / nChunks;
		bool bReduced = false;
		for (size_t nStart = 0; nStart < aryOps.size() && nTests < nBudget; nStart += nChunk)
		{
			// The sequence without this chunk.
			std::vector<Op> aryRest(aryOps.begin(), aryOps.begin() + nStart);
			aryRest.insert(aryRest.end(), aryOps.begin() + std::min(aryOps.size(), nStart + nChunk), aryOps.end());
			if (!aryRest.empty() && Fails(aryRest))
			{
				aryOps = aryRest;
				nChunks = std::max<size_t>(nChunks - 1, 2);
				bReduced = true;
				break;
			}
		}
		if (!bReduced)
		{
			if (nChunks >= aryOps.size())
				break;
			nChunks = std::min(aryOps.size(), nChunks * 2);
		}
	}
	// Then each book as small as it still fails.
	for (size_t i = 0; i < aryOps.size() && nTests < nBudget; i++)
	{
		for (uint8_t b = 0; aryOps[i].kind == OP_BOOK && b < aryOps[i].b && nTests < nBudget; b++)
		{
			std::vector<Op> ary = aryOps;
			ary[i].b = b;
			if (Fails(ary))
			{
				aryOps = ary;
				break;
			}
		}
	}
	// Then each operation's records: runs of half its records, of a quarter,
	// ..., then one at a time (a large push holds a couple of hundred).
	for (size_t i = 0; i < aryOps.size() && nTests < nBudget; i++)
	{
		for (size_t nRun = std::max<size_t>(aryOps[i].recs.size() / 2, 1); nRun >= 1 && nTests < nBudget; nRun /= 2)
		{
			for (size_t k = 0; aryOps[i].recs.size() > nRun && k < aryOps[i].recs.size() && nTests < nBudget;)
			{
				std::vector<Op> ary = aryOps;
				ary[i].recs.erase(ary[i].recs.begin() + k,
				                  ary[i].recs.begin() + std::min(k + nRun, ary[i].recs.size()));
				if (Fails(ary))
					aryOps = ary;
				else
					k += nRun;
			}
		}
	}
	return aryOps;
}

bool ReadFile(const std::string& strPath, std::string& strText)
{
	std::ifstream in(strPath, std::ios::binary);
	if (!in)
		return false;
	std::stringstream ss;
	ss << in.rdbuf();
	strText = ss.str();
	return true;
}

std::string Commented(const std::string& str)
{
	std::string strOut;
	std::istringstream is(str);
	std::string strLine;
	while (std::getline(is, strLine))
		strOut += "#   " + strLine + "\n";
	return strOut;
}

int Replay(const std::string& strPath, bool bVerbose)
{
	std::string strText, strError;
	std::vector<Op> aryOps;
	if (!ReadFile(strPath, strText) || !ParseScript(strText, aryOps, strError))
	{
		fprintf(stderr, "%s: cannot read the script %s\n", strPath.c_str(), strError.c_str());
		return 2;
	}
	size_t nFailed = 0;
	if (!RunScript(aryOps, strError, &nFailed, bVerbose))
	{
		fprintf(stderr, "%s: step %zu (%s) differs:\n%s", strPath.c_str(), nFailed + 1,
		        OpText(aryOps[nFailed]).c_str(), strError.c_str());
		return 1;
	}
	printf("%s: %zu operations, no difference\n", strPath.c_str(), aryOps.size());
	return 0;
}

int Corpus(const std::string& strDir)
{
	std::vector<fs::path> aryFiles;
	for (const auto& e : fs::directory_iterator(strDir))
		if (e.path().extension() == ".sim")
			aryFiles.push_back(e.path());
	std::sort(aryFiles.begin(), aryFiles.end());
	int nFailed = 0;
	for (const fs::path& path : aryFiles)
	{
		std::string strText, strError;
		std::vector<Op> aryOps;
		if (!ReadFile(path.string(), strText) || !ParseScript(strText, aryOps, strError))
		{
			fprintf(stderr, "%s: cannot read the script %s\n", path.c_str(), strError.c_str());
			nFailed++;
			continue;
		}
		Outcome out = PlayInChild(aryOps, false);
		if (out.bPassed)
			printf("pass  %s (%zu operations)\n", path.filename().c_str(), aryOps.size());
		else
		{
			nFailed++;
			printf("FAIL  %s: step %zu (%s)\n%s\n", path.filename().c_str(), out.nFailedStep + 1,
			       out.nFailedStep < aryOps.size() ? OpText(aryOps[out.nFailedStep]).c_str() : "?",
			       out.strMessage.c_str());
		}
	}
	printf("%zu scripts, %d failed\n", aryFiles.size(), nFailed);
	return nFailed == 0 && !aryFiles.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
	uint64_t nSeed = (uint64_t)::time(nullptr) % 1000000007ull;
	double dSeconds = -1;
	long nRuns = -1;
	size_t nOps = 300;
	bool bVerbose = false, bKeepGoing = false, bBooks = false;
	int nShrinkRuns = 600;
	std::string strSave, strReplay, strCorpus, strBytes;
	for (int i = 1; i < argc; i++)
	{
		std::string strArg = argv[i];
		auto Next = [&]() -> std::string {
			if (i + 1 >= argc)
			{
				fprintf(stderr, "%s needs a value\n", strArg.c_str());
				exit(2);
			}
			return argv[++i];
		};
		if (strArg == "--seed")
			nSeed = std::stoull(Next());
		else if (strArg == "--seconds")
			dSeconds = std::stod(Next());
		else if (strArg == "--soak")
			dSeconds = getenv("VT_SIM_SECONDS") != nullptr ? atof(getenv("VT_SIM_SECONDS")) : 60;
		else if (strArg == "--runs")
			nRuns = std::stol(Next());
		else if (strArg == "--ops")
			nOps = std::stoul(Next());
		else if (strArg == "--save")
			strSave = Next();
		else if (strArg == "--replay")
			strReplay = Next();
		else if (strArg == "--corpus")
			strCorpus = Next();
		else if (strArg == "--bytes")
			strBytes = Next();
		else if (strArg == "--keep-going")
			bKeepGoing = true;
		else if (strArg == "--books")
			bBooks = true;
		else if (strArg == "--shrink")
			nShrinkRuns = std::stoi(Next());
		else if (strArg == "-v")
			bVerbose = true;
		else
		{
			fprintf(stderr, "usage: %s [--seed S] [--seconds N | --soak] [--runs N] [--ops N] [--save DIR] [--keep-going] [--books] [--shrink N]\n"
			                "       %s --replay FILE [-v] | --corpus DIR | --bytes FILE [-v]\n",
			        argv[0], argv[0]);
			return 2;
		}
	}
	if (!strReplay.empty())
		return Replay(strReplay, bVerbose);
	if (!strCorpus.empty())
		return Corpus(strCorpus);
	if (!strBytes.empty())
	{
		std::string strData;
		if (!ReadFile(strBytes, strData))
			return 2;
		std::vector<Op> aryOps = Decode((const uint8_t*)strData.data(), strData.size(), 1000);
		printf("%s", ScriptText(aryOps).c_str());
		std::string strError;
		size_t nFailed = 0;
		if (!RunScript(aryOps, strError, &nFailed, bVerbose))
		{
			fprintf(stderr, "step %zu differs:\n%s", nFailed + 1, strError.c_str());
			return 1;
		}
		return 0;
	}

	if (dSeconds < 0 && nRuns < 0)
		nRuns = 1;
	printf("soak: seed %llu, %zu operations a run, %s\n", (unsigned long long)nSeed, nOps,
	       dSeconds >= 0 ? (std::to_string((int)dSeconds) + " s").c_str() : (std::to_string(nRuns) + " runs").c_str());
	fflush(stdout);
	double tStart = Seconds();
	std::set<std::string> setStates;
	size_t nTotalOps = 0;
	long nDone = 0;
	int nFailures = 0;
	for (uint64_t nRunSeed = nSeed;; nRunSeed++)
	{
		double dElapsed = Seconds() - tStart;
		if ((dSeconds >= 0 && dElapsed >= dSeconds) || (nRuns >= 0 && nDone >= nRuns))
			break;
		std::vector<uint8_t> aryBytes = SeededBytes(nRunSeed, nOps);
		std::vector<Op> aryOps = Decode(aryBytes.data(), aryBytes.size(), nOps, bBooks);
		Outcome out = PlayInChild(aryOps, true);
		nDone++;
		nTotalOps += out.bPassed ? aryOps.size() : out.nFailedStep + 1;
		setStates.insert(out.setStates.begin(), out.setStates.end());
		if (out.bPassed)
			continue;
		printf("seed %llu: operation %zu of the run (%zu operations into the soak) differs:\n%s\n",
		       (unsigned long long)nRunSeed, out.nFailedStep + 1, nTotalOps, out.strMessage.c_str());
		std::vector<Op> aryFailing(aryOps.begin(), aryOps.begin() + std::min(aryOps.size(), out.nFailedStep + 1));
		std::vector<Op> aryShrunk = Shrink(aryFailing, out.Kind(), nShrinkRuns);
		Outcome outShrunk = PlayInChild(aryShrunk, false);
		std::string strScript = "# found by seed " + std::to_string(nRunSeed) + " after " +
		                        std::to_string(out.nFailedStep + 1) + " operations of the run, shrunk to " +
		                        std::to_string(aryShrunk.size()) + "\n# " + outShrunk.strMessage.substr(0, 0) +
		                        "what differed:\n" + Commented(outShrunk.bPassed ? out.strMessage : outShrunk.strMessage) +
		                        ScriptText(aryShrunk);
		printf("shrunk to %zu operations:\n%s", aryShrunk.size(), strScript.c_str());
		if (!strSave.empty())
		{
			fs::create_directories(strSave);
			fs::path path = fs::path(strSave) / ("seed" + std::to_string(nRunSeed) + ".sim");
			std::ofstream(path) << strScript;
			printf("kept as %s\n", path.c_str());
		}
		printf("runs %ld, operations %zu, distinct states %zu\n", nDone, nTotalOps, setStates.size());
		fflush(stdout);
		nFailures++;
		if (!bKeepGoing)
			return 1;
	}
	double dElapsed = Seconds() - tStart;
	printf("%s: runs %ld, operations %zu, distinct states %zu, %.0f s\n", nFailures == 0 ? "clean" : "FAILED", nDone,
	       nTotalOps, setStates.size(), dElapsed);
	return nFailures == 0 ? 0 : 1;
}
