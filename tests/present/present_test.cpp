// present_test.cpp - the SDL2 presenter on SDL's offscreen video driver:
// platform windows become SDL windows, painted pixels reach them, and SDL
// events come back as the platform messages a person's input would give.
#include <vt_sdl_presenter.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Tests create platform windows, feed the presenter made-up SDL events and compare the resulting
// messages, pixels or SDL window state with fixed expectations. RecordingProc serves the windows
// of the test class: it appends the admitted messages to g_seen and paints from the two colour
// globals, so tests steer it and read it through shared state. One presenter lives for the whole
// suite, while SetUp and TearDown reset the globals and remove a test's windows. A queued SDL
// event has no effect until the queue is drained, either by Pump() or by a GetMessage that waits
// in the presenter.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> g_seen;
// Read at paint time, so a new value shows only where a later WM_PAINT may draw. That lets a test
// tell repainted pixels from kept ones.
COLORREF g_clrFill = RGB(200, 30, 40);
COLORREF g_clrSquare = RGB(0, 0, 255);

// Keeps creation, activation and paint traffic out of g_seen, so tests can count exact numbers of
// messages. A test that looks for another message has to add it here, or SeenOf() returns nothing
// for it. WM_APP + 5 is the private message the wake and busy cursor tests post.
bool Recorded(UINT msg) {
    switch (msg) {
    case WM_COMMAND:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_CLOSE:
    case WM_TIMER:
    case WM_APP + 5: return true;
    default: return false;
    }
}

LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Recorded before it is handled, so WM_CLOSE is in the list even though the default handling
    // then destroys the window.
    if (Recorded(msg)) g_seen.push_back(Seen{h, msg, wp, lp});
    if (msg == WM_PAINT) {
        // The client in one colour with a 10 x 10 square at (5, 5).
        PAINTSTRUCT ps;
        // BeginPaint clips drawing to the invalid region. The fill below covers the full client,
        // yet after a partial InvalidateRect it changes just that part.
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH fill = CreateSolidBrush(g_clrFill);
        HBRUSH square = CreateSolidBrush(g_clrSquare);
        FillRect(dc, &rc, fill);
        // Right and bottom are exclusive: the square covers 5 to 14 on both axes, so (14, 14) is
        // square and (15, 15) is fill.
        RECT sq{5, 5, 15, 15};
        FillRect(dc, &sq, square);
        DeleteObject(fill);
        DeleteObject(square);
        EndPaint(h, &ps);
        return 0;
    }
    // Tests rely on this default handling: it destroys a window on WM_CLOSE and passes an unused
    // wheel to the parent.
    return DefWindowProc(h, msg, wp, lp);
}

const char kClass[] = "VtPresentTestWindow";

class PresentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No display in tests: SDL's offscreen driver, its software renderer,
        // and a plain memory window surface (no GL behind it).
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The driver and both hints are in place before Start(), because SDL consults them when it
        // sets up video and creates renderers or window surfaces.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        WNDCLASS wc;
        // Members not set below stay null. With no background brush in the class, the client's
        // colours are left to WM_PAINT.
        std::memset(&wc, 0, sizeof wc);
        // Without this style the platform sends a second WM_LBUTTONDOWN instead of
        // WM_LBUTTONDBLCLK, and the "second press" case would fail.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandle(NULL);
        wc.lpszClassName = kClass;
        RegisterClass(&wc);
        s_presenter = std::make_unique<vt::SdlPresenter>();
        ASSERT_TRUE(s_presenter->Start()) << s_presenter->Error();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    }
    // Released at the end of the suite rather than during static destruction, whose order across
    // translation units is not fixed.
    static void TearDownTestSuite() { s_presenter.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_presenter);
        // A test may change the colours or leave messages behind, and these globals outlive it.
        g_seen.clear();
        g_clrFill = RGB(200, 30, 40);
        g_clrSquare = RGB(0, 0, 255);
    }
    void TearDown() override {
        // Some tests destroy their own window, hence the IsWindow check. Child windows are not in
        // the list, since they go with their parent.
        for (HWND h : m_windows)
            if (IsWindow(h)) DestroyWindow(h);
        // Drains what the destruction itself queued, so that it does not turn up in the next test.
        Pump();
    }

    vt::SdlPresenter& P() { return *s_presenter; }

    // A captioned top-level window: its client does not start at the corner
    // of the SDL window, so every point has to be converted.
    HWND NewTop(int x, int y, int cx, int cy, DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU) {
        HWND h = CreateWindowEx(0, kClass, "top", style, x, y, cx, cy, NULL, NULL, GetModuleHandle(NULL), NULL);
        m_windows.push_back(h);
        return h;
    }
    HWND NewChild(HWND parent, const char* cls, int id, int x, int y, int cx, int cy) {
        // For a child window the menu argument carries the control ID, which comes back in the low
        // word of wParam in WM_COMMAND.
        return CreateWindowEx(0, cls, "child", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent, (HMENU)(INT_PTR)id,
                              GetModuleHandle(NULL), NULL);
    }

    // SDL's events become input, then the platform delivers it.
    void Pump() {
        // Events go first so that the messages they produce are delivered by the same call; the
        // other way round they would wait for the next Pump(). The pointer is tested because
        // TearDown also runs after a SetUp that failed for want of a presenter.
        if (s_presenter) s_presenter->HandlePendingEvents();
        VtPumpMessages();
    }

    // A point of a window's client as a point of its top-level SDL window.
    static SDL_Point InSdlWindow(HWND w, int x, int y) {
        // The SDL window stands for the whole platform window, frame included, so its origin is
        // the top-level window's corner. If that corner is at screen (30, 30) and the client
        // starts at (33, 52), client point (200, 150) becomes (203, 172). Going up to the root
        // makes this work for children too.
        HWND top = GetAncestor(w, GA_ROOT);
        RECT rcTop;
        GetWindowRect(top, &rcTop);
        POINT pt{x, y};
        ClientToScreen(w, &pt);
        return SDL_Point{pt.x - rcTop.left, pt.y - rcTop.top};
    }

    // SDL gives 0 for a null window, so a window that has not been shown yields an ID that matches
    // no SDL window.
    uint32_t IdOf(HWND top) { return SDL_GetWindowID(P().WindowOf(top)); }

    void PushButton(HWND top, Uint8 button, bool down, SDL_Point pt, int clicks = 1) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = IdOf(top);
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = pt.x;
        e.button.y = pt.y;
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&e);
    }
    // No window ID is set: the tests expect a key to reach whichever window has the platform's
    // focus. The key is described by its keycode alone, without a scancode.
    void PushKey(bool down, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    // u8 literals: SDL's text is UTF-8 while narrow literals here are Big5.
    void PushText(const char8_t* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // strncpy pads the rest of the count with zeros, which ends the text as long as it is
        // shorter than the field. The longest text used here, two Chinese characters, takes 6
        // bytes in UTF-8.
        std::strncpy(e.text.text, reinterpret_cast<const char*>(utf8), sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }

    // Returns copies in order of arrival, so element 0 is the first receiver of a message that was
    // passed on, and the result stays valid when g_seen grows or is cleared.
    std::vector<Seen> SeenOf(UINT msg) {
        std::vector<Seen> out;
        for (const Seen& s : g_seen)
            if (s.msg == msg) out.push_back(s);
        return out;
    }

    static std::unique_ptr<vt::SdlPresenter> s_presenter;
    std::vector<HWND> m_windows;
};

std::unique_ptr<vt::SdlPresenter> PresentTest::s_presenter;

TEST_F(PresentTest, ShownWindowGetsSdlWindowThatFollowsIt) {
    HWND top = NewTop(40, 50, 320, 200);
    Pump();
    EXPECT_EQ(P().WindowOf(top), nullptr) << "a window that was never shown has no SDL window";

    // There is no Pump() between the platform calls and the checks from here on: showing, moving,
    // hiding and destroying must reach SDL within the call itself.
    ShowWindow(top, SW_SHOW);
    SDL_Window* w = P().WindowOf(top);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(P().TopLevelOf(SDL_GetWindowID(w)), top);
    int x, y, cx, cy;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &cx, &cy);
    // The size is that of the whole window, not of its client. Comparing one vector makes a
    // failure print all four numbers.
    EXPECT_EQ((std::vector<int>{x, y, cx, cy}), (std::vector<int>{40, 50, 320, 200}));
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_POPUP_MENU);

    MoveWindow(top, 60, 70, 400, 250, TRUE);
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &cx, &cy);
    EXPECT_EQ((std::vector<int>{x, y, cx, cy}), (std::vector<int>{60, 70, 400, 250}));

    ShowWindow(top, SW_HIDE);
    EXPECT_EQ(P().WindowOf(top), w) << "hiding keeps the SDL window";
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
    ShowWindow(top, SW_SHOW);
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);

    // Taken before the window goes, because w must not be used after DestroyWindow. The count is
    // compared with its earlier value, so other windows do not matter.
    uint32_t id = SDL_GetWindowID(w);
    size_t before = P().WindowCount();
    DestroyWindow(top);
    EXPECT_EQ(P().WindowOf(top), nullptr);
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    EXPECT_EQ(P().WindowCount(), before - 1);
}

TEST_F(PresentTest, CaptionlessPopupIsShownAsPopupMenu) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. This style has one of them, so a test for
    // any caption bit would wrongly take the popup for a captioned window.
    HWND popup = NewTop(10, 10, 120, 80, WS_POPUP | WS_BORDER);
    ShowWindow(popup, SW_SHOWNA);
    ASSERT_NE(P().WindowOf(popup), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(P().WindowOf(popup)) & SDL_WINDOW_POPUP_MENU);
}

TEST_F(PresentTest, PaintedPixelsReachTheSdlWindowAndRepaintsUpdateThem) {
    HWND top = NewTop(0, 0, 200, 150);
    ShowWindow(top, SW_SHOW);
    Pump();
    std::vector<uint32_t> px;
    int cx = 0, cy = 0;
    ASSERT_TRUE(P().ReadShownPixels(top, &px, &cx, &cy));
    ASSERT_EQ(cx, 200);
    ASSERT_EQ(cy, 150);
    // Captures by reference, so it reads the frame of the latest ReadShownPixels with that frame's
    // width. Pixels lie row by row: at width 200, SDL point (8, 30) is element 30 * 200 + 8 =
    // 6008.
    auto at = [&](int x, int y) {
        SDL_Point p = InSdlWindow(top, x, y);
        return px[static_cast<size_t>(p.y) * cx + p.x];
    };
    EXPECT_EQ(at(40, 40), vt::PixelFromColor(RGB(200, 30, 40)));
    EXPECT_EQ(at(5, 5), vt::PixelFromColor(RGB(0, 0, 255)));
    EXPECT_EQ(at(14, 14), vt::PixelFromColor(RGB(0, 0, 255)));
    EXPECT_EQ(at(15, 15), vt::PixelFromColor(RGB(200, 30, 40)));
    // The whole window is shown: the frame is the surface's frame.
    const vt::Surface* sf = VtGetWindowSurface(top);
    ASSERT_NE(sf, nullptr);
    // These corners belong to the frame, which RecordingProc does not paint, so they are compared
    // with the surface rather than with a known colour.
    EXPECT_EQ(px[0], sf->At(0, 0));
    EXPECT_EQ(px[static_cast<size_t>(cy - 1) * cx + cx - 1], sf->At(cx - 1, cy - 1));

    // Only the square is painted again: that part is uploaded, the rest stays.
    g_clrSquare = RGB(0, 160, 0);
    // The fill colour changes as well, although just the square is invalid. Had the whole client
    // been painted again, (40, 40) would turn yellow and the check below would fail.
    g_clrFill = RGB(255, 255, 0);
    RECT sq{5, 5, 15, 15};
    InvalidateRect(top, &sq, FALSE);
    Pump();
    ASSERT_TRUE(P().ReadShownPixels(top, &px, &cx, &cy));
    EXPECT_EQ(at(5, 5), vt::PixelFromColor(RGB(0, 160, 0)));
    EXPECT_EQ(at(14, 14), vt::PixelFromColor(RGB(0, 160, 0)));
    EXPECT_EQ(at(40, 40), vt::PixelFromColor(RGB(200, 30, 40)));

    // A new size gets a texture of the new size, filled anew.
    MoveWindow(top, 0, 0, 260, 180, TRUE);
    Pump();
    ASSERT_TRUE(P().ReadShownPixels(top, &px, &cx, &cy));
    EXPECT_EQ(cx, 260);
    EXPECT_EQ(cy, 180);
    // x = 200 lies beyond the old width of 200, so this pixel can come only from the enlarged
    // window, in the new fill colour.
    EXPECT_EQ(at(200, 120), vt::PixelFromColor(RGB(255, 255, 0)));
}

TEST_F(PresentTest, ClickOnButtonThroughGetMessageGivesBnClicked) {
    HWND top = NewTop(30, 30, 300, 200);
    HWND button = NewChild(top, "BUTTON", 7, 20, 30, 100, 24);
    ShowWindow(top, SW_SHOW);
    Pump();
    g_seen.clear();

    // (50, 12) is the middle of the 100 x 24 button. Both events are queued before the loop
    // starts, so GetMessage has to fetch them itself.
    PushButton(top, SDL_BUTTON_LEFT, true, InSdlWindow(button, 50, 12));
    PushButton(top, SDL_BUTTON_LEFT, false, InSdlWindow(button, 50, 12));
    // The real loop: GetMessage waits in the presenter, which turns the SDL
    // events into input. A timer ends the loop if they never arrive.
    SetTimer(top, 1, 3000, NULL);
    MSG m;
    bool clicked = false;
    while (!clicked && GetMessage(&m, NULL, 0, 0)) {
        // The window is compared too, so that a timer belonging to another window does not end the
        // loop.
        if (m.message == WM_TIMER && m.hwnd == top) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        // The button sends WM_COMMAND straight to its parent's procedure during DispatchMessage;
        // GetMessage does not return it. That is why the recorded list is searched after each
        // dispatch.
        for (const Seen& s : SeenOf(WM_COMMAND))
            clicked |= LOWORD(s.wp) == 7 && HIWORD(s.wp) == BN_CLICKED && (HWND)s.lp == button;
    }
    KillTimer(top, 1);
    EXPECT_TRUE(clicked);

    // A click next to the button goes to the window itself, at its client point.
    g_seen.clear();
    // Outside the button, which covers x 20 to 119 and y 30 to 53 of the client.
    PushButton(top, SDL_BUTTON_LEFT, true, InSdlWindow(top, 200, 150));
    PushButton(top, SDL_BUTTON_LEFT, false, InSdlWindow(top, 200, 150));
    Pump();
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());
    auto downs = SeenOf(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, top);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lp), 200);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lp), 150);
}

TEST_F(PresentTest, MouseEventsBecomeTheMessagesOfTheChildUnderThePoint) {
    HWND top = NewTop(0, 0, 300, 220);
    HWND child = NewChild(top, kClass, 3, 50, 40, 150, 100);
    ShowWindow(top, SW_SHOW);
    // The wheel goes to the focus window rather than the one under the pointer, so the wheel cases
    // need the child to have the focus.
    SetFocus(child);
    Pump();
    // Child point (30, 20) is (80, 60) in the parent's client. Messages must carry the child's own
    // coordinates, and the two differ enough to show a mix-up.
    SDL_Point pt = InSdlWindow(child, 30, 20);

    struct Case {
        const char* what;
        int type;        // SDL event type
        Uint8 button;
        // SDL's running count of presses in a row. The platform starts over after a double click,
        // so count 2 gives WM_LBUTTONDBLCLK and count 3 a plain WM_LBUTTONDOWN again.
        int clicks;
        int wheel;       // notches (y) for SDL_MOUSEWHEEL
        // A flipped wheel reports the opposite sign. With WHEEL_DELTA at 120, y = 1 gives 120
        // normally and -120 when flipped, and y = -2 gives -240.
        bool flipped;
        UINT msg;        // the message the child gets
        int delta;       // wheel delta in the high word of wParam
    } cases[] = {
        {"motion", SDL_MOUSEMOTION, 0, 0, 0, false, WM_MOUSEMOVE, 0},
        {"left press", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0, false, WM_LBUTTONDOWN, 0},
        {"left release", SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 0, false, WM_LBUTTONUP, 0},
        {"second press", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 0, false, WM_LBUTTONDBLCLK, 0},
        {"third press", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 0, false, WM_LBUTTONDOWN, 0},
        {"right press", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 0, false, WM_RBUTTONDOWN, 0},
        {"right release", SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 0, false, WM_RBUTTONUP, 0},
        {"wheel away", SDL_MOUSEWHEEL, 0, 0, 1, false, WM_MOUSEWHEEL, WHEEL_DELTA},
        {"wheel two back", SDL_MOUSEWHEEL, 0, 0, -2, false, WM_MOUSEWHEEL, -2 * WHEEL_DELTA},
        {"flipped wheel", SDL_MOUSEWHEEL, 0, 0, 1, true, WM_MOUSEWHEEL, -WHEEL_DELTA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        SDL_Event e{};
        e.type = static_cast<Uint32>(c.type);
        if (c.type == SDL_MOUSEMOTION) {
            e.motion.windowID = IdOf(top);
            e.motion.x = pt.x;
            e.motion.y = pt.y;
        } else if (c.type == SDL_MOUSEWHEEL) {
            e.wheel.windowID = IdOf(top);
            e.wheel.y = c.wheel;
            e.wheel.direction = c.flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
            e.wheel.mouseX = pt.x;
            e.wheel.mouseY = pt.y;
        } else {
            e.button.windowID = IdOf(top);
            e.button.button = c.button;
            e.button.clicks = static_cast<Uint8>(c.clicks);
            e.button.x = pt.x;
            e.button.y = pt.y;
        }
        SDL_PushEvent(&e);
        Pump();
        auto got = SeenOf(c.msg);
        // (DefWindowProc hands an unused wheel on to the parent, which records it too.)
        ASSERT_EQ(got.size(), c.msg == WM_MOUSEWHEEL ? 2u : 1u);
        // The child is first in order of arrival; for the wheel, the parent's copy follows it.
        EXPECT_EQ(got[0].hwnd, child);
        if (c.msg == WM_MOUSEWHEEL) {
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wp), c.delta);
            POINT screen{30, 20};
            ClientToScreen(child, &screen);
            EXPECT_EQ(GET_X_LPARAM(got[0].lp), screen.x) << "the wheel carries the screen point";
            EXPECT_EQ(GET_Y_LPARAM(got[0].lp), screen.y);
        } else {
            EXPECT_EQ(GET_X_LPARAM(got[0].lp), 30);
            EXPECT_EQ(GET_Y_LPARAM(got[0].lp), 20);
        }
    }
}

TEST_F(PresentTest, KeysArriveAsVirtualKeysAtTheFocusWindow) {
    HWND top = NewTop(0, 0, 200, 150);
    HWND child = NewChild(top, kClass, 3, 10, 10, 100, 50);
    ShowWindow(top, SW_SHOW);
    SetFocus(child);
    Pump();
    // Virtual keys of letters and digits equal the upper case ASCII codes, while SDL's letter
    // keycodes are lower case, so 'a' must become 'A'. Left Shift and right Ctrl are expected as
    // the general VK_SHIFT and VK_CONTROL, without a side.
    const std::pair<SDL_Keycode, UINT> keys[] = {
        {SDLK_a, 'A'},           {SDLK_z, 'Z'},           {SDLK_0, '0'},           {SDLK_7, '7'},
        {SDLK_LEFT, VK_LEFT},    {SDLK_RIGHT, VK_RIGHT},  {SDLK_UP, VK_UP},        {SDLK_DOWN, VK_DOWN},
        {SDLK_HOME, VK_HOME},    {SDLK_END, VK_END},      {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_TAB, VK_TAB},      {SDLK_RETURN, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_BACKSPACE, VK_BACK},
        {SDLK_DELETE, VK_DELETE}, {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RCTRL, VK_CONTROL},
    };
    for (const auto& [sym, vk] : keys) {
        SCOPED_TRACE(SDL_GetKeyName(sym));
        g_seen.clear();
        PushKey(true, sym);
        PushKey(false, sym);
        Pump();
        auto downs = SeenOf(WM_KEYDOWN);
        auto ups = SeenOf(WM_KEYUP);
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(downs[0].hwnd, child);
        EXPECT_EQ(downs[0].wp, vk);
        EXPECT_EQ(ups[0].wp, vk);
    }
    EXPECT_EQ(vt::VirtualKeyFromSdl(SDLK_F24), 0u) << "unknown keys give no message";
}

TEST_F(PresentTest, TypedTextArrivesOnceAsCodePage950Bytes) {
    HWND top = NewTop(0, 0, 200, 150);
    HWND child = NewChild(top, kClass, 3, 10, 10, 100, 50);
    ShowWindow(top, SW_SHOW);
    SetFocus(child);
    Pump();
    struct Case {
        const char* what;
        SDL_Keycode key;  // pressed before the text (0: none, as from an input method)
        const char8_t* text;
        // One WM_CHAR carries one byte, so a double-byte character arrives as two messages. 許 is
        // B3 5C, and its trail byte equals an ASCII backslash, which must pass through unchanged.
        std::string chars;
    } cases[] = {
        {"a Big5 character: lead byte, then trail byte", 0, u8"許", "\xB3\x5C"},
        {"two characters", 0, u8"台積", "\xA5\x78\xBF\x6E"},
        {"a letter key: TranslateMessage makes the one WM_CHAR", SDLK_a, u8"a", "a"},
        {"ASCII text without its key", 0, u8"5", "5"},
        {"a key the platform cannot translate", SDLK_F5, u8"x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        // Press, text, release is the order SDL gives for a real keystroke. For the letter, both
        // the key and the text could yield a character, and just one may arrive. F5 yields none by
        // translation, so its text has to be kept.
        if (c.key) PushKey(true, c.key);
        PushText(c.text);
        if (c.key) PushKey(false, c.key);
        Pump();
        std::string chars;
        for (const Seen& s : SeenOf(WM_CHAR)) {
            EXPECT_EQ(s.hwnd, child);
            chars += static_cast<char>(s.wp);
        }
        // Comparing the whole string catches doubled and reordered bytes as well as missing ones.
        EXPECT_EQ(chars, c.chars);
    }
}

TEST_F(PresentTest, TypedBig5CharacterLandsInAnEditControl) {
    HWND top = NewTop(0, 0, 240, 120);
    HWND edit = NewChild(top, "EDIT", 4, 10, 10, 200, 24);
    // NewChild titles its windows "child", which in an edit control would be the starting text.
    SetWindowText(edit, "");
    ShowWindow(top, SW_SHOW);
    SetFocus(edit);
    Pump();
    // Both characters have 5C as their trail byte in Big5, so the control must treat lead and
    // trail byte as a pair.
    PushText(u8"許功");
    Pump();
    char text[32] = {};
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "許功");
}

TEST_F(PresentTest, WakeFromAnotherThreadEndsTheWait) {
    HWND top = NewTop(0, 0, 100, 80);
    ShowWindow(top, SW_SHOW);
    Pump();
    g_seen.clear();
    // Without the wake, GetMessage would sleep until the timer.
    SetTimer(top, 2, 5000, NULL);
    // The delay gives the main thread time to be asleep in GetMessage before the post. The handle
    // is captured by value.
    std::thread poster([top] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        PostMessage(top, WM_APP + 5, 0, 0);
    });
    MSG m;
    ASSERT_TRUE(GetMessage(&m, NULL, 0, 0));
    poster.join();
    KillTimer(top, 2);
    // WM_TIMER here would mean that the wait ran its full 5 seconds.
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 5));

    // A wake with nothing posted also ends a wait early.
    auto start = std::chrono::steady_clock::now();
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s_presenter->Wake();
    });
    // True is expected even though no message is waiting: the wake by itself counts as an end of
    // the wait before its timeout.
    EXPECT_TRUE(P().WaitForInput(5000));
    waker.join();
    // The wake comes after about 50 ms and the timeout after 5 s. A limit of 4 s separates the two
    // and leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(PresentTest, ClosingTheSdlWindowClosesThePlatformWindow) {
    HWND top = NewTop(0, 0, 160, 100);
    ShowWindow(top, SW_SHOW);
    Pump();
    // Kept because the ID can no longer be asked for once the window is closed.
    uint32_t id = IdOf(top);
    ASSERT_NE(id, 0u);
    g_seen.clear();

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    Pump();
    ASSERT_EQ(SeenOf(WM_CLOSE).size(), 1u);
    EXPECT_EQ(SeenOf(WM_CLOSE)[0].hwnd, top);
    EXPECT_FALSE(IsWindow(top)) << "DefWindowProc destroys a window on WM_CLOSE";
    EXPECT_EQ(P().WindowOf(top), nullptr);
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(PresentTest, WindowManagerMovesAndSizesReachThePlatformWindow) {
    // This style includes WS_THICKFRAME, the sizing border, which the default style of NewTop
    // lacks; the resizable flag checked below depends on it.
    HWND top = NewTop(20, 20, 200, 150, WS_OVERLAPPEDWINDOW);
    ShowWindow(top, SW_SHOW);
    Pump();
    SDL_Window* w = P().WindowOf(top);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE);
    // What the window manager reports after the trader dragged and sized it.
    for (auto [event, a, b] : {std::tuple{SDL_WINDOWEVENT_MOVED, 90, 80}, std::tuple{SDL_WINDOWEVENT_SIZE_CHANGED, 300, 210}}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = IdOf(top);
        e.window.event = static_cast<Uint8>(event);
        // The two values are x and y for a move, width and height for a size change. Both events
        // are queued before one Pump(), so handling one must not undo the other.
        e.window.data1 = a;
        e.window.data2 = b;
        SDL_PushEvent(&e);
    }
    Pump();
    RECT rc;
    GetWindowRect(top, &rc);
    // Right is 90 + 300 = 390 and bottom is 80 + 210 = 290.
    EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}), (std::vector<LONG>{90, 80, 390, 290}));
}

}  // namespace

// Long work on the window's thread: once the loop has stayed away from its
// wait for a while the busy cursor is up, and the next wait takes it down.
TEST_F(PresentTest, BusyCursorWhileTheLoopIsBlocked) {
    HWND top = NewTop(0, 0, 100, 80);
    ShowWindow(top, SW_SHOW);
    Pump();
    SetCursor(LoadCursor(NULL, IDC_ARROW));
    // A wait of no length, so that the count below is taken just after the loop has been in its
    // wait.
    P().WaitForInput(0);
    // The counter runs on across the suite, so the checks compare with this value.
    int nBefore = s_presenter->BusyCursorShows();
    PostMessage(top, WM_APP + 5, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, NULL, 0, 0));  // the loop leaves its wait here
    // Short work shows nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(vt::SdlPresenter::kBusyAfterMs / 3));
    EXPECT_EQ(s_presenter->BusyCursorShows(), nBefore);
    EXPECT_FALSE(s_presenter->BusyCursorShown());
    // Together with the first sleep the loop has now been away for about 2.3 times kBusyAfterMs.
    // The cursor must have gone up once in that time, not repeatedly.
    std::this_thread::sleep_for(std::chrono::milliseconds(vt::SdlPresenter::kBusyAfterMs * 2));
    EXPECT_EQ(s_presenter->BusyCursorShows(), nBefore + 1);
    EXPECT_TRUE(s_presenter->BusyCursorShown());
    DispatchMessage(&m);
    // Even a wait with a zero timeout must take the cursor down.
    P().WaitForInput(0);
    EXPECT_FALSE(s_presenter->BusyCursorShown());
}
