// Path mapping, module file names, folders and attributes.
#include "files_test_util.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>

#include <cstring>

namespace {

// Drives other than Z: live below a scratch VT_DRIVES for these tests.
class PathTest : public ScratchTest {
protected:
    // The base SetUp has to run first, because m_drives is built from the m_unix it fills in. The
    // drives folder is only named here, not created.
    void SetUp() override {
        ScratchTest::SetUp();
        const char* old = getenv("VT_DRIVES");
        // A null from getenv means the variable was unset, which is not the same as set to empty.
        // The flag keeps the two apart so that TearDown can unset it again.
        m_hadDrives = old != nullptr;
        // The text is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (old) m_oldDrives = old;
        m_drives = m_unix + "/drives";
        setenv("VT_DRIVES", m_drives.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadDrives)
            setenv("VT_DRIVES", m_oldDrives.c_str(), 1);
        else
            unsetenv("VT_DRIVES");
        ScratchTest::TearDown();
    }
    std::string m_drives, m_oldDrives;
    bool m_hadDrives = false;
};

// Narrow literals hold code page 950 bytes and u8 literals hold UTF-8, so the last rows check the
// conversion as well as the mapping. A trailing separator survives, as in "/a/b/". On C: a ".."
// stops at the drive's own folder, so "C:\..\x" ends at drives/c/x and does not climb into drives.
TEST_F(PathTest, WindowsPathsMapOntoTheLinuxTree) {
    struct Case {
        const char* win;
        std::string unix;
    } cases[] = {
        {"Z:\\usr\\bin", "/usr/bin"},
        {"Z:/usr/bin", "/usr/bin"},
        {"z:\\", "/"},
        {"Z:", "/"},
        {"Z:\\a\\.\\b\\", "/a/b/"},
        {"Z:\\a\\..\\..\\b", "/b"},            // never above the root
        {"Z:\\usr\\\\bin", "/usr/bin"},         // doubled separators
        {"\\usr\\bin", "/usr/bin"},             // the current directory is on Z:
        {"a\\b/c", "a/b/c"},                    // relative stays relative
        {"C:\\Host\\user", m_drives + "/c/Host/user"},
        {"c:", m_drives + "/c"},
        {"C:\\..\\x", m_drives + "/c/x"},
        // 許 is B3 5C: its trail byte is not a separator.
        {"Z:\\tmp\\許功蓋\\檔案.xml", "/tmp/" + U8(u8"許功蓋") + "/" + U8(u8"檔案.xml")},
        {"Z:\\許", "/" + U8(u8"許")},
    };
    for (const Case& c : cases) EXPECT_EQ(VtWindowsPathToUnix(c.win), c.unix) << c.win;
}

// The way back also normalises: "/usr/./lib/../bin/" loses its dot parts and its last slash. Only
// a one-letter folder below VT_DRIVES counts as a drive, so drives/cc stays on Z:. In that row
// substr(2) cuts the "Z:" off the mapped folder before the expected text is put together again.
TEST_F(PathTest, LinuxPathsMapBackToWindowsPaths) {
    struct Case {
        std::string unix;
        std::string win;
    } cases[] = {
        {"/usr/bin", "Z:\\usr\\bin"},
        {"/", "Z:\\"},
        {"/usr/./lib/../bin/", "Z:\\usr\\bin"},
        {m_drives + "/c/Host", "C:\\Host"},
        {m_drives + "/c", "C:\\"},
        {m_drives + "/cc/Host", "Z:" + VtUnixPathToWindows(m_drives.c_str()).substr(2) + "\\cc\\Host"},
        {"/tmp/" + U8(u8"許功蓋"), "Z:\\tmp\\許功蓋"},
    };
    for (const Case& c : cases) EXPECT_EQ(VtUnixPathToWindows(c.unix.c_str()), c.win) << c.unix;

    // A relative Linux path is made absolute against the current directory, unlike the other
    // direction, where a relative path stays relative.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(VtUnixPathToWindows("rel/name"), VtUnixPathToWindows((std::string(cwd) + "/rel/name").c_str()));
}

TEST_F(PathTest, NamesWindowsRefusesAreInvalid) {
    // A colon is accepted only straight after the drive letter, which is why "Z:\tmp\a:b" is
    // refused although "Z:" is not.
    for (const char* bad : {"Z:\\a<b", "Z:\\a|b", "Z:\\tmp\\a:b", "C:\\x\\y?", "Z:\\a\"b"}) {
        std::string out;
        SetLastError(0);
        EXPECT_FALSE(VtMapWindowsPath(bad, &out)) << bad;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME) << bad;
        EXPECT_EQ(GetFileAttributes(bad), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME) << bad;
    }
    // The plain mapping still maps them; only the calls refuse.
    EXPECT_EQ(VtWindowsPathToUnix("Z:\\a<b"), "/a<b");
}

TEST_F(PathTest, Big5NamesAreUtf8OnDiskAndBack) {
    const std::string folder = Win("許功蓋");
    ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
    // ListFolder returns the raw names on disk. Exactly one entry shows that no 5C trail byte was
    // taken as a separator, which would have asked for nested folders.
    EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{U8(u8"許功蓋")});
    EXPECT_EQ(GetFileAttributes(folder.c_str()), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(VtUnixPathToWindows((m_unix + "/" + U8(u8"許功蓋")).c_str()), folder);
}

TEST_F(PathTest, DriveLettersExistAsFolders) {
    EXPECT_EQ(GetFileAttributes("Z:"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes("Z:\\"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    // Nothing in the fixture creates the folder behind C:, yet the drive has to report as a folder
    // and accept a new child. The stat below confirms the child on the Linux side.
    EXPECT_EQ(GetFileAttributes("C:"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(CreateDirectory("C:\\Host", nullptr));
    struct stat st;
    EXPECT_EQ(stat((m_drives + "/c/Host").c_str(), &st), 0);
}

TEST_F(PathTest, AttributesAndTheirErrors) {
    WriteBytes(Unix("file.txt"), "x");
    WriteBytes(Unix("ro.txt"), "x");
    chmod(Unix("ro.txt").c_str(), 0444);
    // The error depends on which part of the path is missing. A missing last name gives
    // ERROR_FILE_NOT_FOUND, while a missing parent, or a parent that is a plain file, gives
    // ERROR_PATH_NOT_FOUND. An err of 0 means the call succeeds and the last error is not checked.
    struct Case {
        std::string path;
        DWORD attrs;
        DWORD err;
    } cases[] = {
        {Win("file.txt"), FILE_ATTRIBUTE_ARCHIVE, 0},
        {Win("ro.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0},
        {m_win, FILE_ATTRIBUTE_DIRECTORY, 0},
        {m_win + "\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {Win("missing.txt"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {Win("missing\\x.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {Win("file.txt\\x.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributes(c.path.c_str()), c.attrs) << c.path;
        if (c.err != 0) {
            EXPECT_EQ(GetLastError(), c.err) << c.path;
        }
    }
}

TEST_F(PathTest, CreateDirectoryFailsAsWin32Does) {
    WriteBytes(Unix("file"), "x");
    ASSERT_TRUE(CreateDirectory(Win("dir").c_str(), nullptr));
    // An existing name gives the same error whether it is a folder or a file. The empty path gives
    // ERROR_PATH_NOT_FOUND here, whereas GetFileAttributes reports ERROR_FILE_NOT_FOUND for it.
    struct Case {
        std::string path;
        DWORD err;
    } cases[] = {
        {Win("dir"), ERROR_ALREADY_EXISTS},
        {Win("file"), ERROR_ALREADY_EXISTS},
        {Win("missing\\sub"), ERROR_PATH_NOT_FOUND},
        {Win("file\\sub"), ERROR_PATH_NOT_FOUND},
        {Win("a|b"), ERROR_INVALID_NAME},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CreateDirectory(c.path.c_str(), nullptr)) << c.path;
        EXPECT_EQ(GetLastError(), c.err) << c.path;
    }

    // No rights on the parent folder: a real one where permissions apply,
    // and through the fault seam in any case.
    if (geteuid() != 0) {
        ASSERT_TRUE(CreateDirectory(Win("locked").c_str(), nullptr));
        // Mode 0555 takes away the right to add entries. Root ignores mode bits, hence the geteuid
        // guard, and the chmod in the base TearDown gives the rights back before the folder is
        // removed.
        chmod(Unix("locked").c_str(), 0555);
        EXPECT_FALSE(CreateDirectory(Win("locked\\sub").c_str(), nullptr));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    }
    // The 2 picks the second mkdir from here on: "first" is created, "second" fails with EACCES
    // and leaves nothing behind, and the repeat of "second" works.
    VtInjectFileFault(VT_FOP_MKDIR, 2, EACCES);
    EXPECT_TRUE(CreateDirectory(Win("first").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(Win("second").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetFileAttributes(Win("second").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CreateDirectory(Win("second").c_str(), nullptr));  // the fault fired once
}

TEST_F(PathTest, RemovingFilesAndFolders) {
    ASSERT_TRUE(CreateDirectory(Win("full").c_str(), nullptr));
    WriteBytes(Unix("full/f"), "x");
    WriteBytes(Unix("ro"), "x");
    chmod(Unix("ro").c_str(), 0444);

    // The refusals are checked while full/f still exists, since the successful calls at the end
    // depend on deleting that file first.
    EXPECT_FALSE(RemoveDirectory(Win("full").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectory(Win("full\\f").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFile(Win("full").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // Linux would let the owner of the folder unlink a read-only file, so this refusal has to come
    // from the Win32 rule and not from the file system.
    EXPECT_FALSE(DeleteFile(Win("ro").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFile(Win("nothing").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(DeleteFile(Win("full\\f").c_str()));
    EXPECT_TRUE(RemoveDirectory(Win("full").c_str()));
    EXPECT_EQ(ListFolder(m_unix), std::set<std::string>{"ro"});
}

TEST_F(PathTest, ProgramPathThroughTheSeamAndTheTruncationRule) {
    // The path is only text to report back; neither Host nor prog is created.
    VtSetProgramPath((m_unix + "/Host/prog").c_str());
    const std::string want = Win("Host\\prog");
    char buf[MAX_PATH];
    EXPECT_EQ(GetModuleFileName(nullptr, buf, MAX_PATH), (DWORD)want.size());
    EXPECT_EQ(std::string(buf), want);

    // Too small: nSize-1 bytes and the terminator, nSize returned.
    const DWORD n = (DWORD)want.size();
    // Filling the buffer with 'x' makes a missing terminator show up as extra characters in the
    // comparison.
    std::memset(buf, 'x', sizeof buf);
    SetLastError(0);
    // n is the length without the terminator, so a buffer of n bytes is one short. The exact fit
    // of n + 1 further down also returns n, so a caller has to compare the result with the size it
    // passed to notice a cut.
    EXPECT_EQ(GetModuleFileName(nullptr, buf, n), n);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(buf), want.substr(0, n - 1));
    EXPECT_EQ(GetModuleFileName(nullptr, buf, n + 1), n);
    EXPECT_EQ(std::string(buf), want);

    // A cut inside a double-byte character keeps the whole character out.
    VtSetProgramPath(U8(u8"/許許").c_str());  // "Z:\許許" is 3 + 2 + 2 bytes
    // Five bytes leave room for four of text: "Z:\" and the lead byte of 許. That half character is
    // dropped, yet the result is still nSize. With six bytes the whole character fits.
    EXPECT_EQ(GetModuleFileName(nullptr, buf, 5), 5u);
    EXPECT_EQ(std::string(buf), "Z:\\");
    EXPECT_EQ(GetModuleFileName(nullptr, buf, 6), 6u);
    EXPECT_EQ(std::string(buf), "Z:\\許");

    VtSetProgramPath(nullptr);
    char self[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the zero stored below.
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(len, 0);
    self[len] = 0;
    ASSERT_GT(GetModuleFileName(nullptr, buf, MAX_PATH), 0u);
    EXPECT_EQ(std::string(buf), VtUnixPathToWindows(self));
}

TEST_F(PathTest, ModuleHandlesNameTheirSharedObjects) {
    void* lib = dlopen(VT_FILES_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto instanceOf = reinterpret_cast<HINSTANCE (*)()>(dlsym(lib, "FilesTestModuleInstance"));
    ASSERT_NE(instanceOf, nullptr);
    HINSTANCE hModule = instanceOf();
    ASSERT_NE(hModule, nullptr);
    EXPECT_NE(hModule, GetModuleHandle(nullptr));
    // The lookup ignores case and accepts the name with a .dll ending or with none.
    EXPECT_EQ(GetModuleHandle("libvt_files_test_module.dll"), hModule);
    EXPECT_EQ(GetModuleHandle("LIBVT_FILES_TEST_MODULE"), hModule);

    char real[PATH_MAX];
    // The expected name is the resolved one, so links and relative parts in the configured path
    // must be removed before comparing.
    ASSERT_NE(realpath(VT_FILES_TEST_MODULE, real), nullptr);
    char buf[MAX_PATH * 2];
    ASSERT_GT(GetModuleFileName(hModule, buf, sizeof buf), 0u);
    EXPECT_EQ(std::string(buf), VtUnixPathToWindows(real));

    // An address inside the program leads to the program's handle, but the address itself is not a
    // handle. GetModuleFileName refuses it below.
    static int s_local;
    EXPECT_EQ(GetModuleHandle(nullptr), VtInstanceFromAddress(&s_local));
    SetLastError(0);
    EXPECT_EQ(GetModuleHandle("no-such-module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(&s_local), buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    dlclose(lib);
}

TEST_F(PathTest, CurrentAndTemporaryFolders) {
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_TRUE(SetCurrentDirectory(m_win.c_str()));
    char buf[MAX_PATH * 2];
    EXPECT_EQ(GetCurrentDirectory(sizeof buf, buf), (DWORD)m_win.size());
    EXPECT_EQ(std::string(buf), m_win);
    // When the buffer is too small the result counts the terminator; on success it does not. That
    // is the reason for the + 1 here and not above.
    EXPECT_EQ(GetCurrentDirectory(3, buf), (DWORD)m_win.size() + 1);  // the size needed
    EXPECT_EQ(VtWindowsPathToUnix("rel.txt"), "rel.txt");
    WriteBytes(Unix("rel.txt"), "x");
    EXPECT_EQ(GetFileAttributes("rel.txt"), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    // The current directory belongs to the whole process, so it is put back before TearDown
    // removes the folder it points to.
    ASSERT_EQ(chdir(old), 0);

    DWORD n = GetTempPath(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buf[n - 1], '\\');
    EXPECT_EQ(GetFileAttributes(buf), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
