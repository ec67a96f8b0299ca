// hostile_fixture.cpp - the shared fixture of the hostile-environment tests.
#include "hostile_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace hostile {

const char* KindName(FileKind eKind)
{
	return eKind == CURRENT_FILE ? "TaskRecord.xml" : "day file";
}

// ---------------------------------------------------------------------------
// HangGuard

namespace {

// Static, because the signal handler can take no argument and must not allocate memory.
char s_szHangWhat[256];

// Uses only write, strlen and _exit. The signal may interrupt code that holds a heap or stdio
// lock, and printf could then wait for that lock for ever.
void OnHang(int)
{
	const char szHead[] = "HANG: did not return in time: ";
	ssize_t n = ::write(2, szHead, sizeof(szHead) - 1);
	n = ::write(2, s_szHangWhat, strlen(s_szHangWhat));
	n = ::write(2, "\n", 1);
	(void)n;
	_exit(99);
}

}  // namespace

// The text is stored before the alarm is armed, so the handler finds it complete. snprintf cuts it
// to 255 characters.
HangGuard::HangGuard(const std::string& strWhat, int nSeconds)
{
	snprintf(s_szHangWhat, sizeof(s_szHangWhat), "%s", strWhat.c_str());
	struct sigaction action;
	memset(&action, 0, sizeof(action));
	action.sa_handler = OnHang;
	::sigaction(SIGALRM, &action, &m_previous);
	::alarm((unsigned)nSeconds);
}

// The alarm is cancelled before the old action returns. The other way round, an alarm firing in
// between would meet the default action, which ends the process.
HangGuard::~HangGuard()
{
	::alarm(0);
	::sigaction(SIGALRM, &m_previous, nullptr);
}

// ---------------------------------------------------------------------------
// Children

ChildResult RunInChild(const std::function<void(std::string&)>& fn)
{
	// If the pipe fails this is returned with bExited false and nStatus -1, so a caller that
	// checks the result fails.
	ChildResult result;
	int fds[2];
	if (::pipe(fds) != 0)
	{
		result.strReport = "pipe failed";
		return result;
	}
	// fork copies unwritten stdio buffers; flushing first keeps the same text from being printed
	// by both processes.
	fflush(stdout);
	fflush(stderr);
	pid_t pid = ::fork();
	if (pid == 0)
	{
		::close(fds[0]);
		std::string strReport;
		fn(strReport);
		size_t nDone = 0;
		// write may take only part of the data, so it is repeated from where it stopped.
		while (nDone < strReport.size())
		{
			ssize_t n = ::write(fds[1], strReport.data() + nDone, strReport.size() - nDone);
			if (n <= 0)
				break;
			nDone += (size_t)n;
		}
		// Skips destructors and test teardown, which would otherwise act on the parent's scratch
		// folder.
		_exit(0);
	}
	::close(fds[1]);
	char buf[4096];
	ssize_t n;
	// Reads to the end before waiting: a report larger than the pipe's buffer blocks the child in
	// write, and a parent already in waitpid would never empty it. The end is seen only because
	// the parent closed its own write end first.
	while ((n = ::read(fds[0], buf, sizeof(buf))) > 0)
		result.strReport.append(buf, (size_t)n);
	::close(fds[0]);
	int nWait = 0;
	::waitpid(pid, &nWait, 0);
	result.bExited = WIFEXITED(nWait);
	// An exit with code 3 gives 3 with bExited true; a death by signal gives the signal's number
	// with bExited false.
	result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : WIFSIGNALED(nWait) ? WTERMSIG(nWait) : -1;
	return result;
}

// ---------------------------------------------------------------------------
// Documents

std::string CurrentDoc(int nRecords, const std::string& strExtra)
{
	std::string strLines;
	for (int i = 0; i < nRecords; i++)
	{
		strLines += "<TaskRecord strRuleID='R-C" + std::to_string(i) + "' strRawSettingData='S" + std::to_string(i) +
		            "' strRawRuleData='D" + std::to_string(i) + "'";
		// The extra text goes into the middle record only, unescaped: record 25 of 50, or record 0
		// when there is just one.
		if (i == nRecords / 2)
			strLines += " " + strExtra;
		strLines += " />\n";
	}
	return "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-090000'>\n<Data SaveDate='20261222'>\n" +
	       strLines + "</Data>\n</Result>";
}

std::string DayDoc(int nRecords, const std::string& strExtra)
{
	std::string strLines;
	for (int i = 0; i < nRecords; i++)
	{
		// Times step back a second per record. With 20000 records the oldest set time is 27199
		// seconds before 10:15, about 02:41, so all records stay on the same day.
		strLines += "<TaskRecord strRuleID='R-D" + std::to_string(i) + "' strTaskID='D" + std::to_string(i) +
		            "' nStatus='8' strAccTradeID='A1' nAccType='0' nSetTime='" + std::to_string(kNow - 7200 - i) +
		            "' nHisSaveTime='" + std::to_string(kNow - 3600 - i) + "'";
		if (i == nRecords / 2)
			strLines += " " + strExtra;
		strLines += " />\n";
	}
	return "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-090000'>\n<Data SaveDate='20261222'>\n" +
	       strLines + "</Data>\n</Result>";
}

// ---------------------------------------------------------------------------
// HostileTest

void HostileTest::SetUp()
{
	ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
	// "A1" is the account that DayDoc and Records put into their records.
	m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" } };
	// Tests create names directly in this folder, some with mkfifo or symlink, which do not make
	// missing folders.
	fs::create_directories(UserFolder());
}

fs::path HostileTest::FilePath(FileKind eKind) const
{
	// The date in the day file's name is that of the fixed clock, which makes it today's file.
	return UserFolder() / (eKind == CURRENT_FILE ? "TaskRecord.xml" : "HisTaskRecord_20261222.xml");
}

std::string HostileTest::LoadFailLine(FileKind eKind) const
{
	return std::string(eKind == CURRENT_FILE ? "CViewTaskRecord::LoadData Load XML file Fail. Path=["
	                                         : "CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[") +
	       WinPath(FilePath(eKind)) + "]";
}

ViewPtr HostileTest::Open(FileKind eKind)
{
	ViewPtr pView(eKind == CURRENT_FILE ? m_host.GetTradeView() : m_host.GetHisTradeView());
	// A null view is passed on to the caller, which has to check it before use.
	if (pView)
		m_host.Pump();
	return pView;
}

void HostileTest::Read(FileKind, ITradeView* pView)
{
	pView->ReloadAccounts(TRUE);
	m_host.Pump();
}

void HostileTest::Save(FileKind eKind, ITradeView* pView, const std::vector<CTaskRecord*>& aryRecords)
{
	// Overwrites whatever status the records came with: 8 for the history, as in DayDoc, and 0 for
	// the current file.
	for (CTaskRecord* pRecord : aryRecords)
		pRecord->nStatus = eKind == CURRENT_FILE ? 0 : 8;
	if (eKind == DAY_FILE)
	{
		// Arrivals of finished tasks are merged into today's file at once.
		m_host.Push(6, aryRecords);
		m_host.Pump();
		return;
	}
	m_host.Push(1, aryRecords);
	// A reload with flag 0 writes the file and turns saving off; the next
	// reload turns it on again.
	pView->ReloadAccounts(FALSE);
	m_host.Pump();
	// Needed even when nothing is saved afterwards in a test: it leaves the view able to save
	// again, so Save can be called repeatedly on one view.
	pView->ReloadAccounts(TRUE);
	m_host.Pump();
}

std::vector<CTaskRecord*> HostileTest::Records(int nCount, size_t nBytes, const char* pszPrefix)
{
	std::vector<CTaskRecord*> aryRecords;
	for (int i = 0; i < nCount; i++)
	{
		std::string strID = pszPrefix + std::to_string(i);
		CTaskRecord* pRecord = NewTestRecord(strID.c_str(), 0, kNow - 60 - i, "A1", 0);
		pRecord->strRawRuleData = CString(std::string(nBytes, 'r').c_str());
		// The fixture owns the records until it is destroyed. Callers get plain pointers, which
		// stay valid across several saves and must not be deleted.
		m_aryOwned.emplace_back(pRecord);
		aryRecords.push_back(pRecord);
	}
	return aryRecords;
}

std::vector<std::string> HostileTest::Trace(const std::string& strPrefix) const
{
	std::vector<std::string> aryLines;
	// Matches from the start of a line, so a full line with its path can serve as the prefix to
	// pick out one file.
	for (const auto& line : m_host.m_aryLog)
		if (line.second.compare(0, strPrefix.size(), strPrefix) == 0)
			aryLines.push_back(line.second);
	return aryLines;
}

std::vector<std::string> HostileTest::FolderNames() const
{
	std::vector<std::string> aryNames;
	std::error_code ec;
	// With the error code a missing folder gives an empty list instead of an exception.
	for (const auto& entry : fs::directory_iterator(UserFolder(), ec))
		aryNames.push_back(entry.path().filename().string());
	// Directory order is unspecified; sorting lets tests compare the whole list.
	std::sort(aryNames.begin(), aryNames.end());
	return aryNames;
}

}  // namespace hostile
