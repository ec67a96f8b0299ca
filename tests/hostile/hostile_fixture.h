// hostile_fixture.h - both task files in a hostile environment, through the
// module's real boundary: a scratch program folder, the host kit with the
// module loaded by dlopen, both views, and helpers that save a file, read it,
// run work in a child process and keep a hung call from hanging the test.
#pragma once

#include "ModuleFixture.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostile {

namespace fs = std::filesystem;

// 2026-12-22 10:15:00 in Taipei: the fixture's clock.
constexpr __time32_t kNow = kFixedNow;

// The two files a host can make the module read and write.
enum FileKind
{
	CURRENT_FILE,   // TaskRecord.xml of the current-task view
	DAY_FILE,       // today's HisTaskRecord_%s.xml of the history view
};
const char* KindName(FileKind eKind);

// Ends the whole test program with a message (exit code 99) when the
// guarded scope does not end within the given time: a call that blocks for
// ever fails the test instead of hanging it. One guard at a time (it uses
// the process's alarm).
class HangGuard
{
public:
	HangGuard(const std::string& strWhat, int nSeconds = 20);
	~HangGuard();

private:
	struct sigaction m_previous;
};

// What a child process found; empty when it found nothing wrong.
struct ChildResult
{
	bool bExited = false;      // ended by _exit, not by a signal
	int nStatus = -1;          // its exit code, or the signal that ended it
	std::string strReport;     // the lines it wrote
};
// Runs fn in a forked child. fn writes what it finds wrong into the string;
// the child then ends with _exit(0).
ChildResult RunInChild(const std::function<void(std::string&)>& fn);

// Day file and current file documents. Each record line holds the task ID
// and, when given, extra attribute text.
std::string CurrentDoc(int nRecords, const std::string& strExtra = "");
std::string DayDoc(int nRecords, const std::string& strExtra = "");

class HostileTest : public ModuleFixture
{
protected:
	void SetUp() override;

	fs::path UserFolder() const { return m_dir / "user" / "VTrade" / "A123456"; }
	fs::path FilePath(FileKind eKind) const;
	// The trace line of the kind's reader for a file that cannot be loaded.
	std::string LoadFailLine(FileKind eKind) const;

	// A view of the kind, after its first query has run.
	ViewPtr Open(FileKind eKind);
	// Reads the kind's file the way the host makes the module read it:
	// CheckData and a reload for the current file, a query for the day file.
	void Read(FileKind eKind, ITradeView* pView);
	// Saves the given open tasks (current file) or finished tasks arriving
	// at the history (day file) through the view; the records are lent.
	void Save(FileKind eKind, ITradeView* pView, const std::vector<CTaskRecord*>& aryRecords);
	// Records for Save: nCount records whose stored text takes about nBytes
	// each.
	std::vector<CTaskRecord*> Records(int nCount, size_t nBytes = 0, const char* pszPrefix = "N");

	// Log lines that begin with the prefix.
	std::vector<std::string> Trace(const std::string& strPrefix) const;
	// Names in the user folder, sorted.
	std::vector<std::string> FolderNames() const;

	std::vector<std::unique_ptr<CTaskRecord>> m_aryOwned;
};

}  // namespace hostile
