// Module state per module and resources per instance, with a shared object
// loaded the way a host loads a plug-in.
#include "files_test_util.h"

#include "afxstate.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// The program's own resources: string 100 clashes with the test module's on
// purpose.
const VT_DLGITEMTEMPLATE g_items[] = {
    {1, "Button", "查詢", 5, 5, 40, 14, 0x50010000, 0},
};
const VT_DLGTEMPLATE g_dialog = {0x40000000, 0, 0, 0, 200, 100, "", "新細明體", 9, 0x0404, g_items, 1};
const unsigned char g_bmp[] = {'B', 'M', 1, 2, 3, 4, 5, 6};
// The ids above 100 each serve one case: double-byte text only, a single byte followed by
// double-byte characters, and a string that exists but is empty.
const VT_STRINGRES g_strings[] = {
    {100, "program string"},
    {1900, "訊息"},
    {1901, "a訊息"},
    {1902, ""},
};
const VT_DLGRES g_dialogs[] = {{1000, &g_dialog}};
const VT_BITMAPRES g_bitmaps[] = {{2300, g_bmp, sizeof g_bmp}};
// The counts are written by hand and have to follow the arrays above: four strings, one dialog,
// one bitmap.
const VT_RESOURCES g_programResources = {g_strings, 4, g_dialogs, 1, g_bitmaps, 1};

}  // namespace

VT_REGISTER_RESOURCES(g_programResources)

namespace {

// The test module, loaded for one test and unloaded after it.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_lib = dlopen(VT_FILES_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr) << dlerror();
        m_state = Sym<AFX_MODULE_STATE* (*)()>("FilesTestModuleState");
        m_instance = Sym<HINSTANCE (*)()>("FilesTestModuleInstance");
        m_loadString = Sym<int (*)(char*, int, AFX_MODULE_STATE**)>("FilesTestModuleLoadString");
        m_throw = Sym<void (*)()>("FilesTestModuleThrow");
    }
    void TearDown() override {
        // A test may leave the module's state current, so the thread goes back to the program's
        // state before the library that owns the other one is unloaded.
        AfxSetModuleState(nullptr);
        // The handle is null when dlopen failed or when a test has already closed the library
        // itself.
        if (m_lib != nullptr) dlclose(m_lib);
    }
    // dlsym returns an untyped address, so F has to match the export's real signature; nothing
    // checks it at compile time or at run time.
    template <class F>
    F Sym(const char* name) {
        void* p = dlsym(m_lib, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F>(p);
    }

    void* m_lib = nullptr;
    // These pointers lead into the loaded library and must not be called once m_lib is closed.
    AFX_MODULE_STATE* (*m_state)() = nullptr;
    HINSTANCE (*m_instance)() = nullptr;
    int (*m_loadString)(char*, int, AFX_MODULE_STATE**) = nullptr;
    void (*m_throw)() = nullptr;
};

TEST_F(ModuleTest, EachModuleHasItsOwnState) {
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(AfxGetModuleState(), app);
    // The answer depends on the module that contains the calling code. The same call inside
    // FilesTestModuleState returns the module's state, which is what m_state() gives below.
    EXPECT_EQ(AfxGetStaticModuleState(), app);  // this code is in the program
    EXPECT_EQ(app->m_hCurrentInstanceHandle, GetModuleHandle(nullptr));
    EXPECT_FALSE(app->m_bDLL);

    AFX_MODULE_STATE* mod = m_state();
    ASSERT_NE(mod, nullptr);
    EXPECT_NE(mod, app);
    EXPECT_TRUE(mod->m_bDLL);
    EXPECT_EQ(mod->m_hCurrentInstanceHandle, m_instance());
    EXPECT_EQ(mod->m_hCurrentResourceHandle, m_instance());
    EXPECT_EQ(AfxGetModuleStateFor(m_instance()), mod);
    EXPECT_EQ(AfxGetModuleState(), app);  // asking does not switch
}

TEST_F(ModuleTest, AnExportSwitchesToItsModuleAndBack) {
    char buf[64];
    AFX_MODULE_STATE* inside = nullptr;
    // 13 is the length of "module string" without its terminator. The program's text for the same
    // id has 14 characters, so the count alone tells the two tables apart.
    EXPECT_EQ(m_loadString(buf, sizeof buf, &inside), 13);
    EXPECT_STREQ(buf, "module string");
    EXPECT_EQ(inside, m_state());
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());

    // The same id in the program's table has the program's text.
    EXPECT_EQ(LoadString(AfxGetResourceHandle(), 100, buf, sizeof buf), 14);
    EXPECT_STREQ(buf, "program string");
    // Id 1900 exists only in the program's table, and a lookup through the module's instance does
    // not fall back to it.
    EXPECT_EQ(VtFindString(m_instance(), 1900), nullptr);
}

TEST_F(ModuleTest, TheCallersStateComesBackAfterAnException) {
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    AFX_MODULE_STATE* mod = m_state();

    // Thrown inside the module's managed scope, caught by the program.
    EXPECT_THROW(m_throw(), std::runtime_error);
    EXPECT_EQ(AfxGetModuleState(), app);

    // Nested scopes unwind one by one to the outermost caller's state.
    AfxSetModuleState(mod);
    // The thread starts from the module's state so that coming back to the caller can be told from
    // dropping to the program's default. The throw crosses both scopes: the inner one restores
    // app, then the outer one restores mod.
    try {
        AFX_MANAGE_STATE(app);
        EXPECT_EQ(AfxGetModuleState(), app);
        {
            AFX_MANAGE_STATE(mod);
            EXPECT_EQ(AfxGetModuleState(), mod);
            throw 42;
        }
    } catch (int) {
    }
    EXPECT_EQ(AfxGetModuleState(), mod);

    // The current state is per thread: a new thread starts at the program's.
    AFX_MODULE_STATE* seen = nullptr;
    // The join comes before seen is read, so the two threads never touch it at the same time.
    std::thread([&] { seen = AfxGetModuleState(); }).join();
    EXPECT_EQ(seen, app);
    EXPECT_EQ(AfxGetModuleState(), mod);
    // The setter returns the state it replaces, and null selects the program's state.
    EXPECT_EQ(AfxSetModuleState(nullptr), mod);
    EXPECT_EQ(AfxGetModuleState(), app);
}

TEST_F(ModuleTest, TheResourceHandleCanPointElsewhere) {
    AFX_MANAGE_STATE(m_state());
    EXPECT_EQ(AfxGetInstanceHandle(), m_instance());
    // The module has no dialogs, so the search moves on from the current module and ends at the
    // program's handle, which does have dialog 1000.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(1000), RT_DIALOG), GetModuleHandle(nullptr));
    // Only the resource handle moves; the current module state stays the same. Id 100 then gives
    // the program's 14 characters, and the module's 13 once the handle is set back.
    AfxSetResourceHandle(GetModuleHandle(nullptr));
    char buf[64];
    EXPECT_EQ(LoadString(AfxGetResourceHandle(), 100, buf, sizeof buf), 14);
    AfxSetResourceHandle(m_instance());
    EXPECT_EQ(LoadString(AfxGetResourceHandle(), 100, buf, sizeof buf), 13);
}

TEST_F(ModuleTest, UnloadingTheModuleUnregistersItsResources) {
    // The handle is fetched while the library is still mapped, because m_instance cannot be called
    // after dlclose. Afterwards it serves only as a lookup key.
    HINSTANCE h = m_instance();
    ASSERT_NE(VtGetResources(h), nullptr);
    ASSERT_EQ(dlclose(m_lib), 0);
    // Clearing the pointer keeps TearDown from closing the library a second time.
    m_lib = nullptr;
    EXPECT_EQ(VtGetResources(h), nullptr);
    EXPECT_NE(VtGetResources(GetModuleHandle(nullptr)), nullptr);
}

TEST(Resources, DialogBitmapAndStringAreFoundThroughTheInstance) {
    HINSTANCE h = GetModuleHandle(nullptr);
    ASSERT_EQ(VtGetResources(h), &g_programResources);

    HRSRC dlg = FindResource(h, MAKEINTRESOURCE(1000), RT_DIALOG);
    ASSERT_NE(dlg, nullptr);
    // The addresses are compared, not the contents: a locked resource is the registered object
    // itself and not a copy.
    EXPECT_EQ(LockResource(LoadResource(h, dlg)), &g_dialog);
    EXPECT_EQ(SizeofResource(h, dlg), (DWORD)sizeof(VT_DLGTEMPLATE));
    EXPECT_EQ(FindResource(nullptr, "#1000", RT_DIALOG), dlg);  // null: the program; "#n" names an id

    HRSRC bmp = FindResource(h, MAKEINTRESOURCE(2300), RT_BITMAP);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(LockResource(LoadResource(h, bmp)), g_bmp);
    EXPECT_EQ(SizeofResource(h, bmp), (DWORD)sizeof g_bmp);

    HRSRC str = FindResource(h, MAKEINTRESOURCE(1900), RT_STRING);
    ASSERT_NE(str, nullptr);
    EXPECT_STREQ(static_cast<const char*>(LockResource(LoadResource(h, str))), "訊息");
    // Two double-byte characters make 4 bytes; the terminator is not counted.
    EXPECT_EQ(SizeofResource(h, str), 4u);

    // A known type with an unknown id or name gives the name error, and only an unknown type gives
    // the type error. Dialog id 1000 therefore misses as a bitmap with the name error.
    struct Miss {
        LPCSTR name;
        LPCSTR type;
        DWORD err;
    } misses[] = {
        {MAKEINTRESOURCE(1001), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCE(1000), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},  // ids are per type
        {"IDD_MAIN", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCE(1000), MAKEINTRESOURCE(99), ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Miss& m : misses) {
        SetLastError(0);
        EXPECT_EQ(FindResource(h, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.err);
    }
    EXPECT_EQ(VtFindDialogTemplate(h, 1000), &g_dialog);
    EXPECT_EQ(VtFindBitmap(h, 2300)->cbData, sizeof g_bmp);
}

TEST(Resources, LoadStringCopiesWholeCharactersOnly) {
    // "a訊息" is 5 bytes: a, then two double-byte characters.
    HINSTANCE h = GetModuleHandle(nullptr);
    // One byte of nBuffer goes to the terminator. With 5, four bytes remain: a, 訊 and half of 息,
    // so the half is dropped and 3 is returned. With 6 everything fits and 5 is returned.
    struct Case {
        int nBuffer;
        int nCopied;
        const char* text;
    } cases[] = {
        {1, 0, ""}, {2, 1, "a"}, {3, 1, "a"}, {4, 3, "a訊"}, {5, 3, "a訊"}, {6, 5, "a訊息"}, {100, 5, "a訊息"},
    };
    for (const Case& c : cases) {
        char buf[100];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(LoadString(h, 1901, buf, c.nBuffer), c.nCopied) << c.nBuffer;
        EXPECT_STREQ(buf, c.text) << c.nBuffer;
    }
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // Absent and empty strings both return 0, so the count cannot tell them apart. The 'x' filling
    // shows that a terminator is written even for an absent id.
    EXPECT_EQ(LoadString(h, 2000, buf, sizeof buf), 0);  // absent: empty buffer
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(h, 1902, buf, sizeof buf), 0);  // present but empty
    EXPECT_EQ(LoadString(h, 1900, nullptr, 10), 0);
}

}  // namespace
