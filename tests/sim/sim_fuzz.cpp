// sim_fuzz.cpp - the usage simulator's libFuzzer front end: the fuzzer's
// bytes go through the same decoder as the seeded soak's, and the run is
// checked against the model after every operation. A difference prints the
// run as a script (for vt_sim --replay) and aborts, so that libFuzzer keeps
// the input.
//
// Scratch folders: every run makes its program folder in one folder of the
// process (/tmp/vt-simfuzz-XXXXXX), and a small shell started at
// initialisation removes that folder once the process has ended. libFuzzer
// leaves with _Exit at a unit's time-out, an interruption, the memory limit
// or a crash, in the middle of a run and without destructors; the shell
// waits for the end of a pipe only this process holds, which comes however
// it ends.
#include "ModuleScratch.h"
#include "SimRun.h"
#include "SimScript.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

// Makes the process's folder and starts the shell that removes it after the
// process; false (with a message) when either cannot be done.
static bool MakeFolderGoneAtExit(std::string& strDir)
{
	strDir = "/tmp/vt-simfuzz-XXXXXX";
	if (::mkdtemp(strDir.data()) == nullptr)
	{
		perror("sim_fuzz: mkdtemp");
		return false;
	}
	// Both ends close on exec: only this process holds the write end.
	int fds[2];
	if (::pipe2(fds, O_CLOEXEC) != 0)
	{
		perror("sim_fuzz: pipe2");
		::rmdir(strDir.c_str());
		return false;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	char szShell[] = "/bin/sh", szC[] = "-c", szName[] = "vt-simfuzz-cleanup";
	char szScript[] = "cat >/dev/null; exec rm -rf -- \"$1\"";
	char* argv[] = {szShell, szC, szScript, szName, strDir.data(), nullptr};
	pid_t pid = 0;
	int nError = ::posix_spawn(&pid, szShell, &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	::close(fds[0]);
	if (nError != 0)
	{
		fprintf(stderr, "sim_fuzz: cannot start the cleanup shell (error %d)\n", nError);
		::close(fds[1]);
		::rmdir(strDir.c_str());
		return false;
	}
	return true;  // fds[1] stays open for the life of the process
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	std::string strDir;
	if (!MakeFolderGoneAtExit(strDir))
		abort();
	CModuleScratch::SetParentFolder(strDir);
	return 0;
}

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
