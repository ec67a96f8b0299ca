// CFile: open modes, share modes, errors as CFileException, names.
#include "files_test_util.h"

#include "afxfile.h"

#include <errno.h>
#include <sys/wait.h>

#include <cstring>

namespace {

using CFileTest = ScratchTest;

// Runs f and returns the cause of the CFileException* it throws (-1 when
// nothing is thrown); the Win32 code goes to *pOsError.
template <class F>
int CauseOf(F f, LONG* pOsError = nullptr) {
    try {
        f();
    } catch (CFileException* e) {
        // Everything needed is copied out first, because Delete frees the exception object.
        int cause = e->m_cause;
        if (pOsError != nullptr) *pOsError = e->m_lOsError;
        e->Delete();
        return cause;
    }
    return -1;
}

// modeCreate alone empties an existing file; with modeNoTruncate it opens the file as it is and
// creates it only when missing.
TEST_F(CFileTest, CreateTruncatesAndNoTruncateKeeps) {
    WriteBytes(Unix("a.txt"), "old content");
    {
        CFile f;
        ASSERT_TRUE(f.Open(Win("a.txt").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
        // "old content" is 11 bytes, so nothing was cut.
        EXPECT_EQ(f.GetLength(), 11u);
        // A file opens at position 0, so without this the "!" would overwrite the first byte.
        f.SeekToEnd();
        f.Write("!", 1);
    }
    EXPECT_EQ(ReadBytes(Unix("a.txt")), "old content!");
    {
        CFile f;
        ASSERT_TRUE(f.Open(Win("a.txt").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
        EXPECT_EQ(f.GetLength(), 0u);
        f.Write("new", 3);
        f.Close();
        // Close resets the handle, which is how the tests here recognise a CFile that is not open.
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    }
    EXPECT_EQ(ReadBytes(Unix("a.txt")), "new");
}

TEST_F(CFileTest, ReadSeekAndLength) {
    CFile f(Win("b.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetPosition(), 10u);
    // Cuts the ten digits down to "012345". Two back from the new end is then position 4, from
    // where only "45" is left to read.
    f.SetLength(6);
    EXPECT_EQ(f.GetLength(), 6u);
    EXPECT_EQ(f.Seek(-2, CFile::end), 4);
    // Zero-filled, so the two bytes read below end in a terminator and can be compared as a C
    // string.
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 2u);  // short only at the end
    EXPECT_STREQ(buf, "45");
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 3), 3u);
    // Read adds no terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(buf, 3), "012");
    // From position 3 after the last read, two forward gives 5.
    EXPECT_EQ(f.Seek(2, CFile::current), 5);
    EXPECT_EQ(CauseOf([&] { f.Seek(-1, CFile::begin); }), (int)CFileException::badSeek);
    EXPECT_EQ(f.GetPosition(), 5u);  // a refused seek does not move
}

// Each failure must give the same answer everywhere a caller may look: the cause and Win32 code in
// the exception, GetLastError, and the file name as it was passed.
TEST_F(CFileTest, OpenFailuresCarryTheCause) {
    WriteBytes(Unix("ro.txt"), "keep");
    chmod(Unix("ro.txt").c_str(), 0444);
    mkdir(Unix("dir").c_str(), 0777);
    struct Case {
        std::string path;
        UINT flags;
        int cause;
        LONG osError;
    } cases[] = {
        {Win("missing.txt"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {Win("nofolder\\x.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {Win("dir"), CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {Win("dir"), CFile::modeCreate | CFile::modeReadWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {Win("ro.txt"), CFile::modeCreate | CFile::modeReadWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {Win("bad|name"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
        EXPECT_EQ(e.m_lOsError, c.osError) << c.path;
        EXPECT_EQ(GetLastError(), (DWORD)c.osError) << c.path;
        EXPECT_EQ(std::string((LPCTSTR)e.m_strFileName), c.path);
        // A failed Open leaves the object closed.
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    }
    // The refused modeCreate on the read-only file must not have emptied it.
    EXPECT_EQ(ReadBytes(Unix("ro.txt")), "keep");
    CFile reader;
    EXPECT_TRUE(reader.Open(Win("ro.txt").c_str(), CFile::modeRead));  // reading a read-only file is fine

    // The constructor has no return value to report through, so it throws where Open would return
    // FALSE.
    EXPECT_EQ(CauseOf([&] { CFile f(Win("missing.txt").c_str(), CFile::modeRead); }), (int)CFileException::fileNotFound);
}

// Two opens go together only if each one's access is permitted by the other's share mode,
// whichever came first. For example, a reader with shareDenyWrite refuses a second open for
// writing, and is itself refused when a writer is already there.
TEST_F(CFileTest, ShareModesConflictAsOnWindows) {
    WriteBytes(Unix("s.txt"), "shared");
    const UINT R = CFile::modeRead, W = CFile::modeWrite, RW = CFile::modeReadWrite;
    struct Case {
        UINT first, second;
        bool bSecondOpens;
    } cases[] = {
        {RW | CFile::shareExclusive, R | CFile::shareDenyNone, false},
        {R | CFile::shareDenyNone, RW | CFile::shareExclusive, false},
        {R | CFile::shareCompat, R | CFile::shareDenyNone, false},  // compat shares nothing
        {R | CFile::shareDenyWrite, R | CFile::shareDenyWrite, true},
        {R | CFile::shareDenyWrite, W | CFile::shareDenyNone, false},
        {W | CFile::shareDenyNone, R | CFile::shareDenyWrite, false},  // the writer is already there
        {R | CFile::shareDenyRead, R | CFile::shareDenyNone, false},
        {RW | CFile::shareDenyNone, RW | CFile::shareDenyNone, true},
        {W | CFile::shareDenyRead, W | CFile::shareDenyRead, true},
    };
    for (const Case& c : cases) {
        CFile first, second;
        ASSERT_TRUE(first.Open(Win("s.txt").c_str(), c.first)) << std::hex << c.first;
        CFileException e;
        // Open returns a BOOL; comparing it with FALSE gives a real bool to match against the
        // table.
        EXPECT_EQ(second.Open(Win("s.txt").c_str(), c.second, &e) != FALSE, c.bSecondOpens)
            << std::hex << c.first << " then " << c.second;
        if (!c.bSecondOpens) {
            EXPECT_EQ(e.m_cause, (int)CFileException::sharingViolation);
            EXPECT_EQ(e.m_lOsError, (LONG)ERROR_SHARING_VIOLATION);
        }
        // Abort closes without throwing, so it serves both when the second open succeeded and when
        // it was refused. The object must be closed before it is opened again below.
        second.Abort();
        first.Close();
        // Once the first is closed, the second mode opens.
        EXPECT_TRUE(second.Open(Win("s.txt").c_str(), c.second));
    }

    // A refused create does not truncate the file held open.
    CFile holder(Win("s.txt").c_str(), CFile::modeRead | CFile::shareExclusive);
    CFile other;
    // The share check has to come before the truncation, or a refused open would already have
    // destroyed the content.
    EXPECT_FALSE(other.Open(Win("s.txt").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    EXPECT_EQ(ReadBytes(Unix("s.txt")), "shared");
    // Deleting obeys the same lock: the holder did not share deletion, so the name stays and the
    // error is a sharing violation.
    EXPECT_FALSE(DeleteFile(Win("s.txt").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
}

// Share modes must hold between processes as well. Two pipes keep the steps in order: the child
// reports on toParent that it has the file open, then waits on toChild before letting go.
TEST_F(CFileTest, AnExclusiveOpenInAnotherProcessIsASharingViolation) {
    WriteBytes(Unix("p.txt"), "x");
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CFile f;
        char c = f.Open(Win("p.txt").c_str(), CFile::modeReadWrite | CFile::shareExclusive) ? 'y' : 'n';
        if (write(toParent[1], &c, 1) != 1) _exit(2);
        if (read(toChild[0], &c, 1) != 1) _exit(3);  // hold the file until told
        // _exit runs no destructors, so the file is closed explicitly.
        f.Abort();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried its open, so the parent's attempt below cannot run too
    // early.
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(Win("p.txt").c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, (int)CFileException::sharingViolation);
    // Any byte will do: it only ends the child's blocking read.
    ASSERT_EQ(write(toChild[1], "q", 1), 1);
    int status = 0;
    // Waiting for the child to end makes certain that it has let go of the file before the second
    // attempt.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(f.Open(Win("p.txt").c_str(), CFile::modeRead | CFile::shareDenyNone));
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

TEST_F(CFileTest, FailingCallsThrowCFileException) {
    struct Case {
        VtFileOp op;
        int err;
        int cause;
        LONG osError;
    } cases[] = {
        {VT_FOP_WRITE, ENOSPC, CFileException::diskFull, ERROR_DISK_FULL},
        {VT_FOP_WRITE, EFBIG, CFileException::diskFull, ERROR_HANDLE_DISK_FULL},
        {VT_FOP_WRITE, EIO, CFileException::hardIO, ERROR_IO_DEVICE},
        {VT_FOP_FSYNC, EIO, CFileException::hardIO, ERROR_IO_DEVICE},
        {VT_FOP_CLOSE, EIO, CFileException::hardIO, ERROR_IO_DEVICE},
    };
    for (const Case& c : cases) {
        // Opened before the fault is armed, so the fault meets the call under test. modeCreate
        // starts each case with an empty file.
        CFile f(Win("w.txt").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
        VtInjectFileFault(c.op, 1, c.err);
        LONG osError = 0;
        // Only the call that belongs to the injected operation is made, and its exception is
        // turned into a cause and a Win32 code. ENOSPC and EFBIG share the cause diskFull and
        // differ only in the code.
        int cause = CauseOf(
            [&] {
                if (c.op == VT_FOP_WRITE) f.Write("abc", 3);
                if (c.op == VT_FOP_FSYNC) f.Flush();
                if (c.op == VT_FOP_CLOSE) f.Close();
            },
            &osError);
        EXPECT_EQ(cause, c.cause) << c.op << " " << c.err;
        EXPECT_EQ(osError, c.osError) << c.op << " " << c.err;
        if (c.op == VT_FOP_CLOSE) {
            // Closed all the same: the share entry is gone too.
            EXPECT_EQ(f.m_hFile, CFile::hFileNull);
            // An exclusive open succeeds only if no entry for the first handle remains, so this
            // would fail if the failed Close had kept its lock.
            CFile again;
            EXPECT_TRUE(again.Open(Win("w.txt").c_str(), CFile::modeRead | CFile::shareExclusive));
        }
    }
    // A CFile that is not open refuses to write.
    CFile closed;
    EXPECT_EQ(CauseOf([&] { closed.Write("x", 1); }), (int)CFileException::invalidFile);

    // The fault applies to the first open only, so the same object opens normally on the second
    // try.
    VtInjectFileFault(VT_FOP_OPEN, 1, EMFILE);
    CFileException e;
    CFile f;
    EXPECT_FALSE(f.Open(Win("w.txt").c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, (int)CFileException::tooManyOpenFiles);
    EXPECT_TRUE(f.Open(Win("w.txt").c_str(), CFile::modeRead));
}

// A search for the last backslash byte by byte would stop inside 許 and give 功蓋.xml as the file
// name. The split has to step over whole Big5 characters.
TEST_F(CFileTest, NamesAreSplitWithoutBreakingBig5) {
    // 許 ends in byte 0x5C, the backslash.
    CFile f(Win("許功蓋.xml").c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(std::string((LPCTSTR)f.GetFilePath()), Win("許功蓋.xml"));
    EXPECT_EQ(std::string((LPCTSTR)f.GetFileName()), "許功蓋.xml");
    EXPECT_EQ(std::string((LPCTSTR)f.GetFileTitle()), "許功蓋");
    // The name reaches the disk in UTF-8, although the program passes it in Big5.
    EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{U8(u8"許功蓋.xml")});

    CFileException e(CFileException::sharingViolation, ERROR_SHARING_VIOLATION, "C:\\許.xml");
    char msg[256];
    ASSERT_TRUE(e.GetErrorMessage(msg, sizeof msg));
    EXPECT_NE(std::string(msg).find("C:\\許.xml"), std::string::npos);
    // Room for three characters and the terminator. The message is cut to fit and the call still
    // reports success.
    char small[4];
    ASSERT_TRUE(e.GetErrorMessage(small, sizeof small));
    EXPECT_EQ(strlen(small), 3u);
}

// An errno leads to a Win32 code and to a cause by two separate functions, and each row pins both.
// Several errors may share a result: EACCES and EISDIR both give ERROR_ACCESS_DENIED and
// accessDenied.
TEST(FileErrors, ErrnoAndWin32CodesMapToCauses) {
    struct Case {
        int err;
        DWORD win32;
        int cause;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ENOTDIR, ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {EACCES, ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {EISDIR, ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {EROFS, ERROR_WRITE_PROTECT, CFileException::accessDenied},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {EWOULDBLOCK, ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ENOSPC, ERROR_DISK_FULL, CFileException::diskFull},
        {EDQUOT, ERROR_DISK_FULL, CFileException::diskFull},
        {EFBIG, ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {EEXIST, ERROR_ALREADY_EXISTS, CFileException::accessDenied},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY, CFileException::directoryFull},
        {EIO, ERROR_IO_DEVICE, CFileException::hardIO},
        {EBADF, ERROR_INVALID_HANDLE, CFileException::invalidFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VtErrnoToWin32(c.err), c.win32) << c.err;
        EXPECT_EQ(CFileException::ErrnoToException(c.err), c.cause) << c.err;
    }
    // These start from Win32 codes that no row above yields.
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_HANDLE_EOF), (int)CFileException::endOfFile);
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_LOCK_VIOLATION), (int)CFileException::lockViolation);
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_NEGATIVE_SEEK), (int)CFileException::badSeek);
    // A code without a mapping falls back to generic.
    EXPECT_EQ(CFileException::OsErrorToException(99999), (int)CFileException::generic);

    try {
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, "x");
    } catch (CException* e) {
        // Caught through the base class, so the run-time class check is what proves that the
        // thrown object is a CFileException.
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        e->Delete();
    }
}

}  // namespace
