// Hostile files and environments for both task files, through the module:
// names that are not regular files, a file size limit, saves killed midway,
// files that cannot be read, and files too large to be read.
#include "hostile_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace hostile {
namespace {

// Every test here loops over both kinds inside one fixture, so the two passes share a user folder
// and what one pass leaves there is still present in the next unless it is removed.
const FileKind kKinds[] = { CURRENT_FILE, DAY_FILE };

// The names of the save's temporary files and backup links for a file name.
bool IsSiblingOf(const std::string& strName, const std::string& strTarget)
{
	// For the target TaskRecord.xml the prefix is ".TaskRecord.xml.~":
	// ".TaskRecord.xml.~bbbbbbbbbbbb.tmp" matches, TaskRecord.xml itself and
	// ".Other.xml.~0123456789ab.tmp" do not.
	const std::string strPrefix = "." + strTarget + ".~";
	return strName.compare(0, strPrefix.size(), strPrefix) == 0;
}

// ---------------------------------------------------------------------------
// Names that are not regular files

TEST_F(HostileTest, WhatIsNotARegularFileIsRefusedAtOnceAndLeftAsItIs)
{
	struct Case
	{
		const char* pszName;
		// Makes the hostile name at the path; false when this system cannot.
		std::function<bool(const fs::path&)> fnMake;
		mode_t nType;  // what lstat must still find after the save
	};
	// For links the expected type is S_IFLNK, not the type of what they point to, so a save that
	// put a regular file in the link's place is noticed.
	const std::vector<Case> aryCases = {
		{ "a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, S_IFIFO },
		{ "a link to a FIFO",
		  [](const fs::path& p) {
			  // The FIFO lies in the user folder beside the link, so the cleanup at the end of the
			  // case has to remove it by its own name.
			  fs::path fifo = p.parent_path() / "elsewhere.fifo";
			  return ::mkfifo(fifo.c_str(), 0644) == 0 && ::symlink(fifo.c_str(), p.c_str()) == 0;
		  },
		  S_IFLNK },
		{ "a link to /dev/null", [](const fs::path& p) { return ::symlink("/dev/null", p.c_str()) == 0; }, S_IFLNK },
		{ "a character device",
		  [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }, S_IFCHR },
		{ "a folder", [](const fs::path& p) { return ::mkdir(p.c_str(), 0755) == 0; }, S_IFDIR },
	};
	for (FileKind eKind : kKinds)
	{
		for (const Case& c : aryCases)
		{
			SCOPED_TRACE(std::string(KindName(eKind)) + " that is " + c.pszName);
			const fs::path path = FilePath(eKind);
			if (!c.fnMake(path))
			{
				// A name that cannot be made skips its case instead of failing the test; mknod of
				// a device, for one, needs a privilege the user may lack.
				printf("skipped (cannot be made here): %s\n", c.pszName);
				continue;
			}
			m_host.ClearRecords();
			{
				// Opening a FIFO that has no writer blocks the reader, so a plain open would hang
				// in this block. The guard covers only the block and is disarmed before the
				// checks.
				HangGuard guard(std::string("reading and saving ") + c.pszName);
				if (eKind == CURRENT_FILE)
				{
					EXPECT_EQ(m_host.CheckData("A123456"), 0);
				}
				ViewPtr pView = Open(eKind);
				ASSERT_TRUE(pView);
				Read(eKind, pView.get());
				Save(eKind, pView.get(), Records(1));
			}
			// Every read failed like a file that cannot be loaded; the save
			// could not open its target.
			std::vector<std::string> aryReads = Trace(LoadFailLine(eKind));
			// A lower bound, not an exact count: Open and Read both reach for the file, and
			// CheckData does so too for the current kind.
			EXPECT_GE(aryReads.size(), 2u);
			EXPECT_GE(Trace("CTaskViewBase::SaveFile file.Open Fail. Path=[" + WinPath(path) + "]").size(), 1u);
			struct stat st;
			// lstat looks at the name itself and does not follow a link, so it tells a kept link
			// from a regular file that took its name.
			ASSERT_EQ(::lstat(path.c_str(), &st), 0);
			EXPECT_EQ(st.st_mode & S_IFMT, c.nType);
			if (c.nType == S_IFLNK)
			{
				struct stat named;
				ASSERT_EQ(::stat(path.c_str(), &named), 0);
				// stat follows the link: its target must not have become a regular file either.
				EXPECT_FALSE(S_ISREG(named.st_mode));
			}
			for (const std::string& strName : FolderNames())
				EXPECT_FALSE(IsSiblingOf(strName, path.filename().string())) << strName;
			std::error_code ec;
			// remove_all deletes a link but not its target. Without the separate removal of the
			// FIFO, mkfifo would fail for the second kind and its case would be skipped.
			fs::remove_all(path, ec);
			fs::remove(UserFolder() / "elsewhere.fifo", ec);
		}
	}
}

// Saves through a link whose target lies outside the user folder. Two things must hold together:
// the new record is found in the target, and the name in the user folder is still a link. A save
// that renamed a new file over the link would break both.
TEST_F(HostileTest, ALinkToARegularFileIsFollowedAndStaysALink)
{
	for (FileKind eKind : kKinds)
	{
		SCOPED_TRACE(KindName(eKind));
		const fs::path path = FilePath(eKind);
		const fs::path real = m_dir / "kept-elsewhere" / path.filename();
		WriteTestFile(real, eKind == CURRENT_FILE ? CurrentDoc(2) : DayDoc(2));
		fs::create_symlink(real, path);

		ViewPtr pView = Open(eKind);
		ASSERT_TRUE(pView);
		// The prefix "L" gives the ID L0, looked up below as R-L0. The old documents hold only R-C
		// and R-D rule IDs, so a match can only come from this save.
		Save(eKind, pView.get(), Records(1, 0, "L"));
		EXPECT_TRUE(fs::is_symlink(path));
		EXPECT_NE(ReadTestFile(real).find("R-L0"), std::string::npos);
		pView.reset();
		fs::remove(path);
	}
}

// ---------------------------------------------------------------------------
// A file size limit

TEST_F(HostileTest, ASaveBeyondTheFileSizeLimitFailsAndTheHostLives)
{
	for (FileKind eKind : kKinds)
	{
		SCOPED_TRACE(KindName(eKind));
		const fs::path path = FilePath(eKind);
		const std::string strOld = eKind == CURRENT_FILE ? CurrentDoc(3) : DayDoc(3);
		WriteTestFile(path, strOld);
		ViewPtr pView = Open(eKind);
		ASSERT_TRUE(pView);
		// 8 records of 128 KiB are 1 MiB of text, four times the 256 KiB limit set below, so the
		// write must hit the limit partway.
		std::vector<CTaskRecord*> aryBig = Records(8, 128 * 1024);

		// The limit is set in a child because an unprivileged process cannot raise a lowered hard
		// limit again, and later tests would inherit it. The child works on its own copy of the
		// view and the log, so its findings reach the parent only through strReport.
		ChildResult result = RunInChild([&](std::string& strReport) {
			struct rlimit limit = { 256 * 1024, 256 * 1024 };
			if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
			{
				strReport += "setrlimit failed\n";
				return;
			}
			m_host.ClearRecords();
			Save(eKind, pView.get(), aryBig);
			// Checked inside the child: the log lines of this save exist in its memory alone.
			if (Trace("CTaskViewBase::SaveFile Exception.").size() != 1)
				strReport += "no single \"CTaskViewBase::SaveFile Exception.\" line\n";
			// The host's signal handling is as it was: the default action,
			// not blocked, nothing left pending.
			struct sigaction action;
			::sigaction(SIGXFSZ, nullptr, &action);
			// Writing past the limit raises SIGXFSZ, whose default action ends the process. A save
			// may change that while it runs but must put it back, since the process belongs to the
			// host.
			if (action.sa_handler != SIG_DFL)
				strReport += "SIGXFSZ no longer has its default action\n";
			sigset_t mask, pending;
			::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
			// With a null set pthread_sigmask changes nothing and just reports the current mask.
			if (sigismember(&mask, SIGXFSZ))
				strReport += "SIGXFSZ is left blocked\n";
			::sigpending(&pending);
			// A signal raised while blocked stays pending and would end the host as soon as it was
			// unblocked.
			if (sigismember(&pending, SIGXFSZ))
				strReport += "SIGXFSZ is left pending\n";
		});
		// A child killed by SIGXFSZ shows up here as bExited false, with the signal number in
		// nStatus.
		EXPECT_TRUE(result.bExited) << "the child ended by signal " << result.nStatus;
		EXPECT_EQ(result.nStatus, 0);
		EXPECT_EQ(result.strReport, "");
		EXPECT_TRUE(ReadTestFile(path) == strOld);
		for (const std::string& strName : FolderNames())
			EXPECT_FALSE(IsSiblingOf(strName, path.filename().string())) << strName;
	}
}

// ---------------------------------------------------------------------------
// Saves killed midway

// Sets a file's modification time the given number of seconds back.
void Age(const fs::path& path, int nSeconds)
{
	struct timespec times[2];
	::clock_gettime(CLOCK_REALTIME, &times[0]);
	// Both times are moved: times[0] is the access time, times[1] the modification time.
	times[0].tv_sec -= nSeconds;
	times[1] = times[0];
	// A fatal assertion in a helper returns from the helper only; the calling test is marked
	// failed but goes on.
	ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Runs in three stages for each kind: kill real saves until one leaves a temporary file, plant
// look-alike names around it, then do one ordinary save and check which names are gone. Since the
// leftover comes from the module itself, its name is a genuine one.
TEST_F(HostileTest, TheNextSaveRemovesTheTemporaryOfAKilledSaveAndNothingElse)
{
	for (FileKind eKind : kKinds)
	{
		SCOPED_TRACE(KindName(eKind));
		const fs::path path = FilePath(eKind);
		const std::string strName = path.filename().string();
		const std::string strOld = eKind == CURRENT_FILE ? CurrentDoc(3) : DayDoc(3);
		WriteTestFile(path, strOld);
		ViewPtr pView = Open(eKind);
		ASSERT_TRUE(pView);
		// 100 records of 200 KiB are about 20 MB, which keeps the temporary file on disk long
		// enough for the polling parent to see it.
		std::vector<CTaskRecord*> aryBig = Records(100, 200 * 1024, "K");

		// kill -9 while the temporary file exists; a save that ends before
		// the kill lands is tried again.
		std::vector<std::string> aryLeft;
		for (int nTry = 0; nTry < 30 && aryLeft.empty(); nTry++)
		{
			fflush(stdout);
			pid_t pid = ::fork();
			if (pid == 0)
			{
				Save(eKind, pView.get(), aryBig);
				// _exit keeps the child from running the rest of the test and the fixture's
				// teardown, which belong to the parent.
				_exit(0);
			}
			bool bKilled = false;
			// Polls without sleeping until one of two things happens: a temporary name appears and
			// the child is killed, or the child ends by itself.
			while (!bKilled)
			{
				// kill also succeeds on a child that has ended but was not yet waited for, so
				// bKilled does not prove that a save was interrupted; the listing after the wait
				// decides that.
				for (const std::string& strEntry : FolderNames())
					if (IsSiblingOf(strEntry, strName))
						bKilled = ::kill(pid, SIGKILL) == 0;
				int nWait = 0;
				if (!bKilled && ::waitpid(pid, &nWait, WNOHANG) == pid)
				{
					// Marks the child as already waited for, so the waitpid below is skipped.
					pid = -1;
					break;
				}
			}
			if (pid > 0)
				::waitpid(pid, nullptr, 0);
			// Listed only after the child is gone, when no more names can appear or vanish.
			for (const std::string& strEntry : FolderNames())
				if (IsSiblingOf(strEntry, strName))
					aryLeft.push_back(strEntry);
			// A save that finished before the kill has replaced the target, so the old document is
			// put back for the next try.
			WriteTestFile(path, strOld);
		}
		ASSERT_FALSE(aryLeft.empty()) << "no save was caught midway";
		// Made two minutes old, because a fresh temporary counts as still being written and would
		// be kept, like the "aaaaaaaaaaaa" one below.
		for (const std::string& strLeft : aryLeft)
			Age(UserFolder() / strLeft, 120);

		// What the next save must leave: a temporary of another target, one
		// that is still being written (recent), one whose save still runs
		// (locked), and names outside the pattern.
		const std::vector<std::string> aryKeep = {
			".Other.xml.~0123456789ab.tmp", "." + strName + ".~aaaaaaaaaaaa.tmp", "." + strName + ".~bbbbbbbbbbbb.tmp",
			"." + strName + ".~ABCDEF012345.tmp", "." + strName + ".~cccccccccccc.tmp.keep",
			"." + strName + ".~ccccccccccc.tmp", strName + ".~dddddddddddd.tmp", "." + strName + ".~eeeeeeeeeeee.bak",
		};
		for (const std::string& strKeep : aryKeep)
		{
			WriteTestFile(UserFolder() / strKeep, "keep");
			// Only the "recent" name keeps its fresh time. The others are an hour old, so their
			// age cannot be the reason they survive.
			if (strKeep != "." + strName + ".~aaaaaaaaaaaa.tmp")
				Age(UserFolder() / strKeep, 3600);
		}
		// A flock belongs to the open file, not to the process, so the module's own open of this
		// name meets the lock although it runs in the same process. The descriptor must stay open
		// until the save has returned.
		int fdLocked = ::open((UserFolder() / ("." + strName + ".~bbbbbbbbbbbb.tmp")).c_str(), O_RDONLY);
		ASSERT_GE(fdLocked, 0);
		ASSERT_EQ(::flock(fdLocked, LOCK_EX), 0);
		// The backup link of a save killed during the replace.
		const fs::path oldLink = UserFolder() / ("." + strName + ".~ffffffffffff.old");
		// Unlike the temporaries it is not aged: it must go even though it was just written.
		WriteTestFile(oldLink, strOld);

		m_host.ClearRecords();
		Save(eKind, pView.get(), Records(1, 0, "Next"));
		::close(fdLocked);
		EXPECT_NE(ReadTestFile(path).find("R-Next0"), std::string::npos);
		for (const std::string& strLeft : aryLeft)
			EXPECT_FALSE(fs::exists(UserFolder() / strLeft)) << strLeft;
		EXPECT_FALSE(fs::exists(oldLink));
		for (const std::string& strKeep : aryKeep)
		{
			EXPECT_TRUE(fs::exists(UserFolder() / strKeep)) << strKeep;
			fs::remove(UserFolder() / strKeep);
		}
	}
}

// ---------------------------------------------------------------------------
// Files that cannot be read

TEST_F(HostileTest, AFileThatDoesNotParseIsSetAsideBeforeASaveReplacesIt)
{
	struct Case
	{
		const char* pszName;
		std::function<std::string(FileKind)> fnMake;
	};
	// The control byte goes into an attribute of the kind's own records. XML 1.0 does not allow
	// the character 1, so one such byte makes the whole document unparsable.
	const std::vector<Case> aryCases = {
		{ "fifty records, one control byte in a value",
		  [](FileKind e) { return e == CURRENT_FILE ? CurrentDoc(50, "strNote='a\x01z'") : DayDoc(50, "strStatus='a\x01z'"); } },
		{ "half a copy", [](FileKind e) {
			  std::string s = e == CURRENT_FILE ? CurrentDoc(50) : DayDoc(50);
			  // The cut drops the closing tags, so the document can never be complete.
			  return s.substr(0, s.size() / 2);
		  } },
		{ "well-formed without /Result/Data",
		  [](FileKind) { return std::string("<?xml version='1.0' encoding='big5'?>\n<Other/>"); } },
		// Above a megabyte the load decides these without holding the file.
		{ "a large file, one control byte in a value", [](FileKind e) {
			  return e == CURRENT_FILE ? CurrentDoc(30000, "strNote='a\x01z'") : DayDoc(20000, "strStatus='a\x01z'");
		  } },
		{ "half a copy of a large file", [](FileKind e) {
			  // Both documents are well over 2 MB in full, so half of one is still above a
			  // megabyte.
			  std::string s = e == CURRENT_FILE ? CurrentDoc(30000) : DayDoc(20000);
			  return s.substr(0, s.size() / 2);
		  } },
		// Well-formed, but its tree would take far more than the file.
		{ "a DOCTYPE and a million tiny elements", [](FileKind e) {
			  std::string s = e == CURRENT_FILE ? CurrentDoc(50) : DayDoc(50);
			  std::string strTiny;
			  // 1.2 million elements of 4 bytes are only 4.8 MB of text, but a tree needs a node
			  // for each of them.
			  for (int i = 0; i < 1200000; i++)
				  strTiny += "<e/>";
			  // Placed just before the closing tag of Data, after the records, so the document
			  // stays well-formed.
			  s.insert(s.find("</Data>"), strTiny);
			  // The first line break ends the XML declaration, so the DOCTYPE lands between it and
			  // the root element, where XML requires it.
			  return s.insert(s.find('\n'), "\n<!DOCTYPE Result>");
		  } },
	};
	for (FileKind eKind : kKinds)
	{
		for (const Case& c : aryCases)
		{
			SCOPED_TRACE(std::string(KindName(eKind)) + ": " + c.pszName);
			// Starts each case with no set-aside files, otherwise the first one would not get the
			// name without a number.
			fs::remove_all(UserFolder());
			const fs::path path = FilePath(eKind);
			const std::string strBad = c.fnMake(eKind);
			WriteTestFile(path, strBad);
			ViewPtr pView = Open(eKind);
			ASSERT_TRUE(pView);
			m_host.ClearRecords();
			Save(eKind, pView.get(), Records(1, 0, "One"));

			// The time in the name is the fixture's fixed clock, 2026-12-22 10:15:00, which makes
			// it predictable and gives the second save below the same second.
			const std::string strAside = path.filename().string() + ".unreadable-20261222-101500";
			// Compared as a bool, so a failure does not print documents of several megabytes.
			EXPECT_TRUE(ReadTestFile(UserFolder() / strAside) == strBad);
			const std::string strNew = ReadTestFile(path);
			EXPECT_NE(strNew.find("R-One0"), std::string::npos) << strNew;
			size_t nRecords = 0;
			for (size_t n = strNew.find("<TaskRecord "); n != std::string::npos; n = strNew.find("<TaskRecord ", n + 1))
				nRecords++;
			// Exactly one: nothing of the unreadable file may be carried over into the new one.
			EXPECT_EQ(nRecords, 1u);
			EXPECT_EQ(Trace("CTaskViewBase::SaveFile Unreadable File Set Aside. Path=[" + WinPath(path) +
			                "] SetAside=[" + WinPath(UserFolder() / strAside) + "]").size(), 1u);

			// The same in the same second: a name of its own, the first one
			// untouched; reading never removes either.
			WriteTestFile(path, strBad + " ");
			Read(eKind, pView.get());
			Save(eKind, pView.get(), Records(1, 0, "Two"));
			EXPECT_TRUE(ReadTestFile(UserFolder() / strAside) == strBad);
			// The added space tells the two apart: the first file must still hold strBad, the
			// second strBad and one space.
			EXPECT_TRUE(ReadTestFile(UserFolder() / (strAside + "-2")) == strBad + " ");
			Read(eKind, pView.get());
			// The view is released before the last look, so closing it is covered as well.
			pView.reset();
			EXPECT_TRUE(fs::exists(UserFolder() / strAside));
			EXPECT_TRUE(fs::exists(UserFolder() / (strAside + "-2")));
		}
	}
}

// An empty file does not parse as XML either, yet it holds nothing worth keeping, so a failed
// parse alone must not cause a set-aside.
TEST_F(HostileTest, AFileThatReadsOrIsEmptyIsReplacedWithoutASetAside)
{
	for (FileKind eKind : kKinds)
	{
		for (const std::string& strOld : { std::string(), eKind == CURRENT_FILE ? CurrentDoc(5) : DayDoc(5) })
		{
			SCOPED_TRACE(std::string(KindName(eKind)) + (strOld.empty() ? ": empty" : ": readable"));
			fs::remove_all(UserFolder());
			WriteTestFile(FilePath(eKind), strOld);
			ViewPtr pView = Open(eKind);
			ASSERT_TRUE(pView);
			// The file changes after the view read it: the save looks again.
			if (!strOld.empty())
				WriteTestFile(FilePath(eKind), strOld + "\n");
			Save(eKind, pView.get(), Records(1));
			// The complete folder listing is compared, which rules out a set-aside file and a
			// leftover temporary alike.
			EXPECT_EQ(FolderNames(), std::vector<std::string>({ FilePath(eKind).filename().string() }));
			EXPECT_TRUE(Trace("CTaskViewBase::SaveFile Unreadable").empty());
		}
	}
}

// ---------------------------------------------------------------------------
// Files too large to be read

long PeakKilobytes()
{
	struct rusage usage;
	::getrusage(RUSAGE_SELF, &usage);
	// In kilobytes on Linux, and a high-water mark: it never falls when memory is freed.
	return usage.ru_maxrss;
}

// Checks that size alone decides: the file begins with a valid document and is stretched to its
// size, and it must be turned down by both readers without being loaded. A later save then moves
// it aside in full.
TEST_F(HostileTest, AFileAboveTheSizeCapIsRefusedUnreadAndSetAsideBeforeASave)
{
	const off_t nCap = 256ll * 1024 * 1024;
	for (FileKind eKind : kKinds)
	{
		// One byte above the cap is the smallest size to be refused; 1 GiB is four times the cap.
		for (off_t nSize : { nCap + 1, (off_t)1024 * 1024 * 1024 })
		{
			SCOPED_TRACE(std::string(KindName(eKind)) + ", " + std::to_string(nSize) + " bytes");
			fs::remove_all(UserFolder());
			const fs::path path = FilePath(eKind);
			WriteTestFile(path, eKind == CURRENT_FILE ? CurrentDoc(1) : DayDoc(1));
			ASSERT_EQ(::truncate(path.c_str(), nSize), 0);  // sparse: nothing is stored

			m_host.ClearRecords();
			long nPeakBefore = PeakKilobytes();
			if (eKind == CURRENT_FILE)
			{
				EXPECT_EQ(m_host.CheckData("A123456"), 0);
			}
			ViewPtr pView = Open(eKind);
			ASSERT_TRUE(pView);
			Read(eKind, pView.get());
			// 100 * 1024 kilobytes are 100 MiB: room for what the view itself needs, but far below
			// the 256 MiB that holding even the smaller file would take.
			EXPECT_LT(PeakKilobytes() - nPeakBefore, 100 * 1024) << "the file was read";
			const std::string strLine =
				std::string(eKind == CURRENT_FILE ? "CViewTaskRecord::LoadData" : "CViewHisTaskRecord::LoadFileData") +
				" File Too Large. Path=[" + WinPath(path) + "]";
			EXPECT_GE(Trace(strLine).size(), 2u);
			// No other line of the reader for this file: nothing was loaded.
			for (const std::string& strOther : Trace(eKind == CURRENT_FILE ? "CViewTaskRecord::LoadData" : "CViewHisTaskRecord::LoadFileData"))
			{
				// Lines of the reader about other paths are passed over; those that name this file
				// must be the refusal and nothing else.
				if (strOther.find(WinPath(path)) != std::string::npos)
				{
					EXPECT_EQ(strOther, strLine);
				}
			}

			Save(eKind, pView.get(), Records(1, 0, "Small"));
			EXPECT_NE(ReadTestFile(path).find("R-Small0"), std::string::npos);
			// The size is compared instead of the content, so the test does not read a gigabyte
			// itself.
			EXPECT_EQ(fs::file_size(UserFolder() / (path.filename().string() + ".unreadable-20261222-101500")),
			          (uintmax_t)nSize);
		}
	}
}

}  // namespace
}  // namespace hostile
