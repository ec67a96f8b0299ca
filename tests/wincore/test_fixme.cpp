// The FIXME channel: every report reaches the hook, repeats included, and the
// platform's unported paths report through it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the reports while it lives.
class FixmeLog {
public:
    // The hook gets this object's address as its context, so the log must stay at one address
    // while installed. The setter returns the previous hook, which is kept for the destructor.
    FixmeLog() { m_pfnOld = VtSetFixmeHook(&FixmeLog::Hook, this); }
    ~FixmeLog() { VtSetFixmeHook(m_pfnOld, nullptr); }
    std::vector<std::string> m_reports;

private:
    static void Hook(const char* pszWhat, void* pContext) {
        // push_back builds a std::string here, so the log owns its text and does not depend on
        // pszWhat after the hook returns.
        static_cast<FixmeLog*>(pContext)->m_reports.push_back(pszWhat);
    }
    VT_FIXME_HOOK m_pfnOld = nullptr;
};

TEST(Fixme, EveryReportReachesTheHookFormattedAndRepeatsIncluded) {
    FixmeLog log;
    VtFixme("test: mode %d of %s", 7, "X");
    VtFixme("test: mode %d of %s", 7, "X");
    EXPECT_EQ(log.m_reports, (std::vector<std::string>{"test: mode 7 of X", "test: mode 7 of X"}));
    // With the hook removed while the log is still alive, the third report must leave the count at
    // 2.
    VtSetFixmeHook(nullptr, nullptr);
    VtFixme("test: not seen");
    EXPECT_EQ(log.m_reports.size(), 2u);
}

TEST(Fixme, UnportedDrawingAndWindowCallsReport) {
    FixmeLog log;
    HDC hdc = CreateCompatibleDC(nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(SetMapMode(hdc, 8), 0);  // anisotropic
    EXPECT_EQ(SetMapMode(hdc, 8), 0);
    DeleteDC(hdc);
    EXPECT_EQ(SetWindowsHookExA(WH_KEYBOARD, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0), nullptr);
    // The exact comparison also proves that CreateCompatibleDC and DeleteDC report nothing.
    EXPECT_EQ(log.m_reports,
              (std::vector<std::string>{"SetMapMode(8): only MM_TEXT is supported", "SetMapMode(8): only MM_TEXT is supported",
                                        "SetWindowsHookEx: only WH_CBT hooks are delivered"}));
}

}  // namespace
