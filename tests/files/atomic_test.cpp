// CAtomicFile: the whole-file replace under every failure it can meet.
#include "files_test_util.h"

#include "afxfile.h"

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Works in the scratch folder of ScratchTest. Win gives a file's name as the code under test takes
// it, and Unix the same file's path for direct checks with POSIX calls.
class AtomicFileTest : public ScratchTest {
protected:
    // A replace as the module's save does it: Open, then Write and Commit in
    // a try. Returns "" on success, else the step that failed.
    std::string Save(const std::string& name, const std::string& text, int* pCause = nullptr) {
        CAtomicFile file;
        CFileException e;
        // Open reports failure through its return value and e, whereas Write and Commit throw.
        // That is why the two kinds of failure are told apart here.
        if (!file.Open(Win(name).c_str(), &e)) {
            if (pCause != nullptr) *pCause = e.m_cause;
            return "open";
        }
        try {
            file.Write(text.data(), (UINT)text.size());
            file.Commit();
        } catch (CFileException* ex) {
            if (pCause != nullptr) *pCause = ex->m_cause;
            // MFC throws a pointer, and whoever catches it must free it with Delete, after the
            // cause has been read.
            ex->Delete();
            return "exception";
        }
        return "";
    }
};

// The new text is shorter than the old, so a file overwritten in place without truncation would
// show leftover bytes.
TEST_F(AtomicFileTest, ReplacesTheWholeFileAndKeepsItsPermissions) {
    WriteBytes(Unix("t.xml"), "a much longer old content");
    chmod(Unix("t.xml").c_str(), 0640);
    EXPECT_EQ(Save("t.xml", "new"), "");
    EXPECT_EQ(ReadBytes(Unix("t.xml")), "new");
    struct stat st;
    ASSERT_EQ(stat(Unix("t.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The target is the only name left, so the temporary file is gone after a successful save.
    EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{"t.xml"});

    // A new file gets the usual creation mode; an empty text gives 0 bytes.
    EXPECT_EQ(Save("new.xml", ""), "");
    EXPECT_EQ(ReadBytes(Unix("new.xml")), "");
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(stat(Unix("new.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// nth picks which call of the operation fails. A save syncs twice, first the file and then its
// folder, so VT_FOP_FSYNC appears with 1 and with 2.
TEST_F(AtomicFileTest, AFaultAtAnyStepLeavesTheOldFileAndNoTemporary) {
    struct Case {
        VtFileOp op;
        int nth;
        int err;
        const char* failsAt;
        int cause;
    } cases[] = {
        {VT_FOP_OPEN, 1, EACCES, "open", CFileException::accessDenied},
        {VT_FOP_WRITE, 1, ENOSPC, "exception", CFileException::diskFull},
        {VT_FOP_FSYNC, 1, EIO, "exception", CFileException::hardIO},   // the file
        {VT_FOP_CLOSE, 1, EIO, "exception", CFileException::hardIO},
        {VT_FOP_RENAME, 1, EXDEV, "exception", CFileException::badPath},
        {VT_FOP_FSYNC, 2, EIO, "exception", CFileException::hardIO},   // the folder, after the rename
    };
    // Each fault is met both when replacing a file and when creating one, since undoing means
    // restoring the old bytes in one case and leaving no file in the other.
    for (bool bOldFile : {true, false}) {
        for (const Case& c : cases) {
            const std::string label = std::to_string(c.op) + "/" + std::to_string(c.nth) + (bOldFile ? " over a file" : " new");
            if (bOldFile)
                WriteBytes(Unix("t.xml"), "<old bytes 許>\r\n");
            else
                unlink(Unix("t.xml").c_str());
            // Armed after the set-up, immediately before the save, so that nth counts from the
            // save's own calls.
            VtInjectFileFault(c.op, c.nth, c.err);
            // No listed cause is -1, so a save that fails without reporting a cause is noticed.
            int cause = -1;
            EXPECT_EQ(Save("t.xml", "<new text that is longer than the old one>", &cause), c.failsAt) << label;
            EXPECT_EQ(cause, c.cause) << label;
            // Cleared before the checks and the second save, so a fault that was not used up
            // cannot strike them.
            VtClearFileFaults();
            // This must hold even for the last case, where the rename has already put the new file
            // in place: the old bytes have to come back, or the new name has to disappear.
            if (bOldFile) {
                EXPECT_EQ(ReadBytes(Unix("t.xml")), "<old bytes 許>\r\n") << label;
                EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{"t.xml"}) << label;
            } else {
                EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{}) << label;
            }
            // The next save starts again and succeeds.
            EXPECT_EQ(Save("t.xml", "second"), "") << label;
            EXPECT_EQ(ReadBytes(Unix("t.xml")), "second") << label;
            EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{"t.xml"}) << label;
        }
    }
}

// These failures must come from Open itself, not from a later Commit, so a caller learns of them
// before writing anything.
TEST_F(AtomicFileTest, OpenFailsAsAnExclusiveCreateOfTheTargetWould) {
    mkdir(Unix("dir").c_str(), 0777);
    WriteBytes(Unix("ro.xml"), "ro");
    chmod(Unix("ro.xml").c_str(), 0444);
    WriteBytes(Unix("held.xml"), "held");
    // This handle shares everything and only reads, yet it is enough to refuse the replace.
    CFile holder(Win("held.xml").c_str(), CFile::modeRead | CFile::shareDenyNone);
    struct Case {
        std::string name;
        int cause;
        LONG osError;
    } cases[] = {
        {"missing\\t.xml", CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"dir", CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"ro.xml", CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"held.xml", CFileException::sharingViolation, ERROR_SHARING_VIOLATION},
        {"bad?.xml", CFileException::badPath, ERROR_INVALID_NAME},
    };
    // Taken once the set-up is complete. A refused Open must leave exactly these names, so no
    // temporary file may remain.
    const std::set<std::string> before = ListFolder(m_unix);
    for (const Case& c : cases) {
        CAtomicFile file;
        CFileException e;
        EXPECT_FALSE(file.Open(Win(c.name).c_str(), &e)) << c.name;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(e.m_cause, c.cause) << c.name;
        // The Win32 code tells apart failures with the same cause: a missing folder and an invalid
        // name are both badPath, but with ERROR_PATH_NOT_FOUND and ERROR_INVALID_NAME.
        EXPECT_EQ(e.m_lOsError, c.osError) << c.name;
        EXPECT_EQ(ListFolder(m_unix), before) << c.name;
    }
    EXPECT_EQ(ReadBytes(Unix("held.xml")), "held");
    // Root ignores the permission bits of a folder, so the refusal can be expected only for other
    // users. Mode 0555 forbids creating any file in the folder.
    if (geteuid() != 0) {
        mkdir(Unix("locked").c_str(), 0555);
        CAtomicFile file;
        CFileException e;
        EXPECT_FALSE(file.Open(Win("locked\\t.xml").c_str(), &e));
        EXPECT_EQ(e.m_cause, (int)CFileException::accessDenied);
    }
}

TEST_F(AtomicFileTest, TheTargetIsHeldExclusivelyUntilCommit) {
    WriteBytes(Unix("t.xml"), "old");
    CAtomicFile file;
    ASSERT_TRUE(file.Open(Win("t.xml").c_str()));
    file.Write("new", 3);
    CFile reader;
    CFileException e;
    // The text goes to a temporary file, but the target's name is locked as well: even a reader
    // that denies nothing is refused until Commit.
    EXPECT_FALSE(reader.Open(Win("t.xml").c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, (int)CFileException::sharingViolation);
    file.Commit();
    // Commit also closes the object, which releases the target for the reader on the next line.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(reader.Open(Win("t.xml").c_str(), CFile::modeRead | CFile::shareDenyNone));

    // An open reader keeps a replace from starting, whatever it shares.
    {
        CAtomicFile other;
        EXPECT_FALSE(other.Open(Win("t.xml").c_str()));
    }
    // Closed first, since the reader would otherwise block the next Open just as it blocked the
    // last.
    reader.Close();
    // Abandoned without Commit: the destructor removes the temporary file.
    {
        CAtomicFile other;
        ASSERT_TRUE(other.Open(Win("t.xml").c_str()));
        other.Write("never", 5);
        // Two names while the replace is under way: the target with its old content and the
        // temporary file.
        EXPECT_EQ(ListFolder(m_unix).size(), 2u);
    }
    EXPECT_EQ(ReadBytes(Unix("t.xml")), "new");
    EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{"t.xml"});
}

TEST_F(AtomicFileTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
    const std::string old(1000, 'o');
    WriteBytes(Unix("t.xml"), old);
    // The limit is set in a child process. It lowers the hard limit too, which an ordinary process
    // cannot raise again, so the parent must not be touched by it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child meets a real limit: writes beyond 4 KiB fail with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        // The write past the limit would also raise SIGXFSZ, whose default action ends the
        // process. With the signal ignored, the call returns an error that can become an
        // exception.
        struct rlimit lim = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
        int cause = -1;
        // 64 KiB against a limit of 4 KiB, so the save cannot fit.
        std::string result = Save("t.xml", std::string(64 * 1024, 'n'), &cause);
        // Each step has its own exit code, so the parent's failure message shows which one went
        // wrong. _exit skips the exit handlers inherited from the test program.
        if (result != "exception") _exit(11);
        if (cause != CFileException::diskFull) _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(Unix("t.xml")), old);
    EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{"t.xml"});

    // The same size succeeds in the parent, which shows that the limit caused the failure and that
    // the failed save left nothing in the way.
    const std::string big(64 * 1024, 'n');
    EXPECT_EQ(Save("t.xml", big), "");
    EXPECT_EQ(ReadBytes(Unix("t.xml")), big);
}

}  // namespace
