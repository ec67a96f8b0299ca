/*
 * Registers two window classes that share one window procedure and lets a test attach behaviour to
 * a window through a map from handle to handler. A handler left with SetNextHandler goes to the
 * next such window that gets WM_NCCREATE, so set it before calling Create. Returning true from a
 * handler makes its result final, while false passes the message on to DefWindowProc. TearDown
 * drops the handlers and destroys the windows between tests.
 */
#include "wincore_fixture.h"

namespace wct {

std::map<HWND, Handler>& Handlers() {
    static std::map<HWND, Handler> h;
    return h;
}

static Handler g_next;

void SetNextHandler(Handler h) { g_next = std::move(h); }

static LRESULT CALLBACK TestProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    auto& hs = Handlers();
    // The pending handler is used up here, and it already sees this WM_NCCREATE.
    if (m == WM_NCCREATE && g_next) {
        hs[h] = std::move(g_next);
        g_next = nullptr;
    }
    auto it = hs.find(h);
    if (it != hs.end()) {
        Handler copy = it->second;  // the handler may destroy the window
        LRESULT r = 0;
        if (copy(h, m, wp, lp, &r)) return r;
    }
    if (m == WM_NCDESTROY) hs.erase(h);
    return DefWindowProc(h, m, wp, lp);
}

const char* TestClass() {
    // The static initialiser runs once per process; registering the same name a second time would
    // fail.
    static bool done = [] {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = TestProc;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "VtTestWnd";
        return RegisterClass(&wc) != 0;
    }();
    (void)done;
    return "VtTestWnd";
}

const char* PlainClass() {
    static bool done = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "VtTestPlain";
        return RegisterClass(&wc) != 0;
    }();
    (void)done;
    return "VtTestPlain";
}

HWND Create(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, DWORD ex, const char* cls,
            const char* text) {
    return CreateWindowEx(ex, cls ? cls : TestClass(), text, style, x, y, cx, cy, parent,
                          (HMENU)(INT_PTR)id, nullptr, nullptr);
}

Handler FillOnPaint(COLORREF color, std::vector<HWND>* order) {
    return [color, order](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        // Claims the erase without drawing, so the class brush never shows and the colour comes
        // from WM_PAINT alone.
        if (m == WM_ERASEBKGND) {
            *r = 1;
            return true;
        }
        if (m != WM_PAINT) return false;
        // The vector is held by pointer and must outlive the handler.
        if (order) order->push_back(h);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH br = CreateSolidBrush(color);
        FillRect(dc, &rc, br);
        DeleteObject(br);
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
}

void WinTest::SetUp() {
    TestClass();
    PlainClass();
}

static BOOL CALLBACK Collect(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

void WinTest::TearDown() {
    // Handlers capture the test's locals: drop them before the windows go.
    Handlers().clear();
    VtSetMessageHook(nullptr, nullptr);
    // Collects first and destroys afterwards, so the window list does not change while it is being
    // enumerated.
    std::vector<HWND> tops;
    EnumWindows(Collect, (LPARAM)&tops);
    for (HWND h : tops) DestroyWindow(h);
    MSG m;
    // Throws away what is left without dispatching it, so that it cannot reach the next test.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    Handlers().clear();
    SetNextHandler(nullptr);
    ReleaseCapture();
    SetFocus(nullptr);
    VtSetMessageHook(nullptr, nullptr);
}

}  // namespace wct
