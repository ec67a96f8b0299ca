// vt_sdl_presenter.cpp - the SDL2 presenter.
//
//   Start / Stop            SDL video, VtSetPresenter, adopting visible windows
//   TopLevelShown / Moved / Destroyed   one SDL window per shown top-level window
//   SurfaceChanged, Flush, Upload, Present   dirty area -> texture -> screen
//   WaitForInput, HandleEvent           SDL events -> VtInjectMouse / VtInjectKey
//   VirtualKeyFromSdl                   SDL key codes -> Win32 virtual keys
//
// Call flow of a click: GetMessage finds no work -> WaitForInput presents what
// was painted, waits for an SDL event -> SDL_MOUSEBUTTONDOWN on window N ->
// the platform window shown by N -> the point in its client coordinates ->
// VtInjectMouse queues it -> GetMessage routes it to the child under the
// point.
//
// Typed text: TranslateMessage already makes WM_CHAR from a key down of a
// character key (letters, digits, space, punctuation), and SDL reports the
// same keystroke again as SDL_TEXTINPUT. A single ASCII character right after
// such a key down is therefore left to TranslateMessage; every other text
// (what an input method commits, characters of keys the platform cannot
// translate) goes in as WM_CHAR bytes of code page 950.
#include "vt_sdl_presenter.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vt {

namespace {

// Holds an SDL mutex for a scope (none for a null mutex).
class BusyLock {
public:
    explicit BusyLock(SDL_mutex* m) : m_p(m) {
        if (m_p) SDL_LockMutex(m_p);
    }
    ~BusyLock() {
        if (m_p) SDL_UnlockMutex(m_p);
    }
    BusyLock(const BusyLock&) = delete;
    BusyLock& operator=(const BusyLock&) = delete;

private:
    SDL_mutex* m_p;
};

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT UnionOf(const RECT& a, const RECT& b) {
    if (IsEmptyRect(a)) return b;
    if (IsEmptyRect(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Keys for which TranslateMessage makes a printable WM_CHAR.
bool KeyMakesChar(UINT vk) {
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE ||
           (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE && vk != VK_SEPARATOR) || (vk >= VK_OEM_1 && vk <= VK_OEM_3) ||
           (vk >= VK_OEM_4 && vk <= VK_OEM_7);
}

BOOL CALLBACK AdoptVisible(HWND hwnd, LPARAM lParam) {
    if (IsWindowVisible(hwnd)) reinterpret_cast<SdlPresenter*>(lParam)->TopLevelShown(hwnd, true);
    return TRUE;
}

}  // namespace

UINT VirtualKeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<UINT>(VK_F1 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<UINT>(VK_NUMPAD1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

SdlPresenter::~SdlPresenter() { Stop(); }

// ---------------------------------------------------------------------------
// Start and stop

bool SdlPresenter::Start() {
    if (m_bStarted) return true;
    m_strError.clear();
    // A click on a window that is not focused is a click, as on Win32.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_strError = SDL_GetError();
            return false;
        }
        m_bOwnVideo = true;
    }
    // Without a display SDL falls back to drivers that show nothing; those
    // count only when they were asked for by name (as tests do).
    const char* pszDriver = SDL_GetCurrentVideoDriver();
    const char* pszAsked = SDL_getenv("SDL_VIDEODRIVER");
    if (pszDriver && (SDL_strcmp(pszDriver, "offscreen") == 0 || SDL_strcmp(pszDriver, "dummy") == 0) &&
        !(pszAsked && SDL_strcasecmp(pszAsked, pszDriver) == 0)) {
        m_strError = std::string("no display: SDL found only its ") + pszDriver + " video driver";
        if (m_bOwnVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_bOwnVideo = false;
        return false;
    }
    m_nWakeEvent = SDL_RegisterEvents(1);
    if (m_nWakeEvent == static_cast<uint32_t>(-1)) {
        m_strError = "no SDL user event is left for waking the message loop";
        if (m_bOwnVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_bOwnVideo = false;
        return false;
    }
    SDL_StartTextInput();

    // The platform's standard cursor handles and the shapes SDL has for them.
    const std::pair<LPCSTR, SDL_SystemCursor> shapes[] = {
        {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},       {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
        {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},         {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR},
        {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE}, {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW},
        {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},     {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},
        {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL},   {IDC_NO, SDL_SYSTEM_CURSOR_NO},
        {IDC_HAND, SDL_SYSTEM_CURSOR_HAND},         {IDC_APPSTARTING, SDL_SYSTEM_CURSOR_WAITARROW},
    };
    for (const auto& [id, shape] : shapes)
        if (HCURSOR h = LoadCursor(NULL, id)) m_mapCursorShapes[h] = shape;

    m_pBusyCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    m_hCursor = LoadCursor(NULL, IDC_ARROW);
    m_bBusyQuit = false;
    m_bLoopWaiting = true;
    m_bBusyShown = false;
    m_busyMutex = SDL_CreateMutex();
    if (m_busyMutex) m_busyWatchdog = SDL_CreateThread(&SdlPresenter::WatchThread, "vt busy cursor", this);

    m_bStarted = true;
    VtSetPresenter(this);
    EnumWindows(AdoptVisible, reinterpret_cast<LPARAM>(this));
    return true;
}

int SdlPresenter::WatchThread(void* pThis) {
    static_cast<SdlPresenter*>(pThis)->Watch();
    return 0;
}

void SdlPresenter::Watch() {
    while (!m_bBusyQuit) {
        SDL_Delay(50);
        BusyLock lock(m_busyMutex);
        if (!m_bLoopWaiting && !m_bBusyShown &&
            SDL_GetTicks64() - m_nLoopBusySinceMs >= static_cast<uint64_t>(kBusyAfterMs)) {
            // A driver without cursors (offscreen) has no shape to show.
            if (m_pBusyCursor) {
                SDL_SetCursor(m_pBusyCursor);
                SDL_ShowCursor(SDL_ENABLE);
            }
            m_bBusyShown = true;
            m_nBusyShows++;
        }
    }
}

int SdlPresenter::BusyCursorShows() {
    BusyLock lock(m_busyMutex);
    return m_nBusyShows;
}

bool SdlPresenter::BusyCursorShown() {
    BusyLock lock(m_busyMutex);
    return m_bBusyShown;
}

void SdlPresenter::Stop() {
    if (!m_bStarted) return;
    m_bBusyQuit = true;
    if (m_busyWatchdog) SDL_WaitThread(m_busyWatchdog, nullptr);
    m_busyWatchdog = nullptr;
    if (m_busyMutex) SDL_DestroyMutex(m_busyMutex);
    m_busyMutex = nullptr;
    if (m_pBusyCursor) SDL_FreeCursor(m_pBusyCursor);
    m_pBusyCursor = nullptr;
    if (VtGetPresenter() == this) VtSetPresenter(nullptr);
    for (auto& [top, shown] : m_mapWindows) Destroy(shown);
    m_mapWindows.clear();
    for (auto& [shape, cursor] : m_mapCursors) SDL_FreeCursor(cursor);
    m_mapCursors.clear();
    m_mapCursorShapes.clear();
    SDL_StopTextInput();
    if (m_bOwnVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_bOwnVideo = false;
    m_bStarted = false;
}

// ---------------------------------------------------------------------------
// Windows

SdlPresenter::Shown* SdlPresenter::Find(HWND top) {
    auto it = m_mapWindows.find(top);
    return it != m_mapWindows.end() ? &it->second : nullptr;
}

SdlPresenter::Shown* SdlPresenter::FindById(uint32_t id) {
    for (auto& [top, shown] : m_mapWindows)
        if (SDL_GetWindowID(shown.window) == id) return &shown;
    return nullptr;
}

SDL_Window* SdlPresenter::WindowOf(HWND top) const {
    auto it = m_mapWindows.find(top);
    return it != m_mapWindows.end() ? it->second.window : nullptr;
}

HWND SdlPresenter::TopLevelOf(uint32_t sdlWindowId) const {
    for (const auto& [top, shown] : m_mapWindows)
        if (SDL_GetWindowID(shown.window) == sdlWindowId) return top;
    return nullptr;
}

SdlPresenter::Shown* SdlPresenter::Create(HWND top) {
    RECT rc;
    if (!GetWindowRect(top, &rc)) return nullptr;
    LONG style = GetWindowLong(top, GWL_STYLE);
    bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    bool sizable = (style & WS_THICKFRAME) != 0;
    bool popup = (style & WS_POPUP) && !captioned;
    char szTitle[256] = {};
    GetWindowText(top, szTitle, sizeof szTitle);
    std::string strTitle = VtAnsiToUtf8(szTitle);

    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    if (sizable && !popup) flags |= SDL_WINDOW_RESIZABLE;
    int cx = std::max(1, static_cast<int>(rc.right - rc.left));
    int cy = std::max(1, static_cast<int>(rc.bottom - rc.top));
    SDL_Window* window = SDL_CreateWindow(strTitle.c_str(), rc.left, rc.top, cx, cy, flags);
    if (!window) {
        std::fprintf(stderr, "vt presenter: SDL_CreateWindow failed: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "vt presenter: SDL_CreateRenderer failed: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Not every video driver lets the window manager move borderless windows.
    if (!popup && (captioned || sizable)) SDL_SetWindowHitTest(window, HitTest, this);

    Shown& shown = m_mapWindows[top];
    shown.top = top;
    shown.window = window;
    shown.renderer = renderer;
    shown.popup = popup;
    return &shown;
}

void SdlPresenter::Destroy(Shown& shown) {
    if (shown.texture) SDL_DestroyTexture(shown.texture);
    if (shown.renderer) SDL_DestroyRenderer(shown.renderer);
    if (shown.window) SDL_DestroyWindow(shown.window);
    shown.texture = nullptr;
    shown.renderer = nullptr;
    shown.window = nullptr;
}

void SdlPresenter::TopLevelShown(HWND top, bool shown) {
    if (!m_bStarted) return;
    Shown* s = Find(top);
    if (!shown) {
        if (s && s->visible) SDL_HideWindow(s->window);
        if (s) s->visible = false;
        return;
    }
    if (!s && !(s = Create(top))) return;
    if (!s->visible) SDL_ShowWindow(s->window);
    s->visible = true;
    MarkAllDirty(*s);
}

void SdlPresenter::TopLevelMoved(HWND top, const RECT& rcWindow) {
    Shown* s = Find(top);
    if (!s) return;
    int x, y, cx, cy;
    SDL_GetWindowPosition(s->window, &x, &y);
    SDL_GetWindowSize(s->window, &cx, &cy);
    int wantCx = std::max(1, static_cast<int>(rcWindow.right - rcWindow.left));
    int wantCy = std::max(1, static_cast<int>(rcWindow.bottom - rcWindow.top));
    if (x != rcWindow.left || y != rcWindow.top) SDL_SetWindowPosition(s->window, rcWindow.left, rcWindow.top);
    if (cx != wantCx || cy != wantCy) {
        SDL_SetWindowSize(s->window, wantCx, wantCy);
        MarkAllDirty(*s);
    }
}

void SdlPresenter::TopLevelDestroyed(HWND top) {
    auto it = m_mapWindows.find(top);
    if (it == m_mapWindows.end()) return;
    Destroy(it->second);
    m_mapWindows.erase(it);
}

void SdlPresenter::CursorChanged(HCURSOR cursor) {
    if (!m_bStarted) return;
    BusyLock lock(m_busyMutex);
    m_hCursor = cursor;
    // The program's own wait cursor replaces the watchdog's; any other shape
    // waits until the loop is back.
    if (m_bBusyShown && cursor != LoadCursor(NULL, IDC_WAIT)) return;
    m_bBusyShown = false;
    SetSdlCursor(cursor);
}

void SdlPresenter::SetSdlCursor(HCURSOR cursor) {
    if (!cursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // Cursors of the program's own resources have no SDL shape: the arrow.
    auto shapeIt = m_mapCursorShapes.find(cursor);
    SDL_SystemCursor shape = shapeIt != m_mapCursorShapes.end() ? shapeIt->second : SDL_SYSTEM_CURSOR_ARROW;
    SDL_Cursor*& sdlCursor = m_mapCursors[shape];
    if (!sdlCursor) sdlCursor = SDL_CreateSystemCursor(shape);
    if (sdlCursor) SDL_SetCursor(sdlCursor);
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlPresenter::CaptureChanged(HWND top, bool captured) {
    (void)top;
    // Keeps the motion and the release coming while the pointer is outside.
    if (m_bStarted) SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

// The window manager moves and sizes borderless windows where the platform's
// own frame says caption or sizing border.
SDL_HitTestResult SdlPresenter::HitTest(SDL_Window* window, const SDL_Point* area, void* data) {
    auto* self = static_cast<SdlPresenter*>(data);
    HWND top = self->TopLevelOf(SDL_GetWindowID(window));
    RECT rc;
    if (!top || !IsWindowEnabled(top) || !GetWindowRect(top, &rc)) return SDL_HITTEST_NORMAL;
    LRESULT ht = SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(rc.left + area->x, rc.top + area->y));
    switch (ht) {
    case HTCAPTION: return SDL_HITTEST_DRAGGABLE;
    case HTLEFT: return SDL_HITTEST_RESIZE_LEFT;
    case HTRIGHT: return SDL_HITTEST_RESIZE_RIGHT;
    case HTTOP: return SDL_HITTEST_RESIZE_TOP;
    case HTBOTTOM: return SDL_HITTEST_RESIZE_BOTTOM;
    case HTTOPLEFT: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HTTOPRIGHT: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HTBOTTOMLEFT: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    default: return SDL_HITTEST_NORMAL;
    }
}

// ---------------------------------------------------------------------------
// Pixels

void SdlPresenter::MarkAllDirty(Shown& shown) { shown.dirty = RECT{0, 0, 0x3FFFFFFF, 0x3FFFFFFF}; }

void SdlPresenter::SurfaceChanged(HWND top, const Surface& surface, const RECT& dirty) {
    (void)surface;
    Shown* s = Find(top);
    if (!s) return;
    s->dirty = UnionOf(s->dirty, dirty);
    // A loop that never runs out of work still shows its windows now and then.
    if (SDL_GetTicks64() - m_nLastFlushMs > 50) Flush();
}

bool SdlPresenter::Upload(Shown& shown) {
    const Surface* sf = VtGetWindowSurface(shown.top);
    if (!sf || sf->width <= 0 || sf->height <= 0) return false;
    if (!shown.texture || shown.texWidth != sf->width || shown.texHeight != sf->height) {
        if (shown.texture) SDL_DestroyTexture(shown.texture);
        // SDL's RGB888 is a 32-bit 0x00RRGGBB word: the surface's own format.
        shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          sf->width, sf->height);
        if (!shown.texture) {
            std::fprintf(stderr, "vt presenter: SDL_CreateTexture failed: %s\n", SDL_GetError());
            return false;
        }
        shown.texWidth = sf->width;
        shown.texHeight = sf->height;
        MarkAllDirty(shown);
    }
    RECT d = shown.dirty;
    d.left = std::max<LONG>(d.left, 0);
    d.top = std::max<LONG>(d.top, 0);
    d.right = std::min<LONG>(d.right, sf->width);
    d.bottom = std::min<LONG>(d.bottom, sf->height);
    shown.dirty = RECT{0, 0, 0, 0};
    if (IsEmptyRect(d)) return false;
    SDL_Rect r{d.left, d.top, d.right - d.left, d.bottom - d.top};
    const uint32_t* first = sf->pixels.data() + static_cast<size_t>(d.top) * sf->width + d.left;
    SDL_UpdateTexture(shown.texture, &r, first, sf->width * 4);
    return true;
}

void SdlPresenter::Present(Shown& shown) {
    SDL_SetRenderDrawColor(shown.renderer, 0x80, 0x80, 0x80, 0xFF);
    SDL_RenderClear(shown.renderer);
    SDL_Rect dst{0, 0, shown.texWidth, shown.texHeight};  // one surface pixel per screen pixel
    SDL_RenderCopy(shown.renderer, shown.texture, nullptr, &dst);
    SDL_RenderPresent(shown.renderer);
}

void SdlPresenter::Flush() {
    m_nLastFlushMs = SDL_GetTicks64();
    for (auto& [top, shown] : m_mapWindows)
        if (shown.visible && Upload(shown)) Present(shown);
}

bool SdlPresenter::ReadShownPixels(HWND top, std::vector<uint32_t>* pPixels, int* pWidth, int* pHeight) {
    Shown* s = Find(top);
    if (!s || !pPixels) return false;
    Upload(*s);
    if (!s->texture) return false;
    // Drawn again and read back before presenting: what the window shows.
    SDL_SetRenderDrawColor(s->renderer, 0x80, 0x80, 0x80, 0xFF);
    SDL_RenderClear(s->renderer);
    SDL_Rect full{0, 0, s->texWidth, s->texHeight};
    SDL_RenderCopy(s->renderer, s->texture, nullptr, &full);
    pPixels->assign(static_cast<size_t>(s->texWidth) * s->texHeight, 0);
    int rc = SDL_RenderReadPixels(s->renderer, &full, SDL_PIXELFORMAT_RGB888, pPixels->data(), s->texWidth * 4);
    SDL_RenderPresent(s->renderer);
    if (rc != 0) return false;
    for (uint32_t& p : *pPixels) p &= 0xFFFFFF;
    if (pWidth) *pWidth = s->texWidth;
    if (pHeight) *pHeight = s->texHeight;
    return true;
}

// ---------------------------------------------------------------------------
// Input

bool SdlPresenter::WaitForInput(int timeoutMs) {
    if (!m_bStarted) return false;
    {
        BusyLock lock(m_busyMutex);
        m_bLoopWaiting = true;
        if (m_bBusyShown) {
            m_bBusyShown = false;
            SetSdlCursor(m_hCursor);
        }
    }
    struct LeaveWait {
        SdlPresenter* p;
        ~LeaveWait() {
            BusyLock lock(p->m_busyMutex);
            p->m_bLoopWaiting = false;
            p->m_nLoopBusySinceMs = SDL_GetTicks64();
        }
    } leave{this};
    Flush();
    // Nothing shown and no time limit: no input can ever come.
    if (m_mapWindows.empty() && timeoutMs < 0) return false;
    SDL_Event e;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
    if (got) {
        HandleEvent(e);
        HandlePendingEvents();
    }
    return true;
}

void SdlPresenter::Wake() {
    if (!m_nWakeEvent) return;
    SDL_Event e{};
    e.type = m_nWakeEvent;
    SDL_PushEvent(&e);
}

int SdlPresenter::HandlePendingEvents() {
    // Events are pumped only while the watchdog stays away (SDL's mouse
    // state is not shared between threads): from WaitForInput, or with the
    // lock held.
    BusyLock lock(m_bLoopWaiting ? nullptr : m_busyMutex);
    int n = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        HandleEvent(e);
        n++;
    }
    return n;
}

void SdlPresenter::InjectMouse(Shown& shown, UINT msg, int x, int y, WPARAM keys) {
    // SDL gives points in the SDL window, which shows the whole window
    // rectangle; the platform takes them in the window's client coordinates.
    RECT rc;
    if (!GetWindowRect(shown.top, &rc)) return;
    POINT origin{0, 0};
    ClientToScreen(shown.top, &origin);
    VtInjectMouse(shown.top, msg, x - (origin.x - rc.left), y - (origin.y - rc.top), keys);
}

void SdlPresenter::HandleEvent(const SDL_Event& e) {
    if (e.type == m_nWakeEvent) return;  // its only task was to end the wait
    switch (e.type) {
    case SDL_MOUSEMOTION:
        if (Shown* s = FindById(e.motion.windowID)) InjectMouse(*s, WM_MOUSEMOVE, e.motion.x, e.motion.y, 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Shown* s = FindById(e.button.windowID);
        if (!s) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // SDL counts the clicks of a series; Win32 makes every second one a
        // double click.
        bool twice = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
        UINT msg = 0;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg = down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: msg = down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: msg = down ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP; break;
        default: break;
        }
        if (msg) InjectMouse(*s, msg, e.button.x, e.button.y, 0);
        break;
    }
    case SDL_MOUSEWHEEL: {
        Shown* s = FindById(e.wheel.windowID);
        if (!s) break;
        int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        // Whole notches are WHEEL_DELTA each; a smooth wheel sends parts of one.
        int dy = e.wheel.y != 0 ? e.wheel.y * WHEEL_DELTA : static_cast<int>(std::lround(e.wheel.preciseY * WHEEL_DELTA));
        int dx = e.wheel.x != 0 ? e.wheel.x * WHEEL_DELTA : static_cast<int>(std::lround(e.wheel.preciseX * WHEEL_DELTA));
        if (dy) InjectMouse(*s, WM_MOUSEWHEEL, e.wheel.mouseX, e.wheel.mouseY, MAKEWPARAM(0, sign * dy));
        if (dx) InjectMouse(*s, WM_MOUSEHWHEEL, e.wheel.mouseX, e.wheel.mouseY, MAKEWPARAM(0, sign * dx));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e.key); break;
    case SDL_TEXTINPUT: HandleText(e.text.text); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
    default: break;  // SDL_QUIT comes with the close of the last window, handled there
    }
}

void SdlPresenter::HandleWindowEvent(const SDL_WindowEvent& e) {
    Shown* s = FindById(e.windowID);
    if (!s) return;
    HWND top = s->top;
    RECT rc{};
    GetWindowRect(top, &rc);
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED: MarkAllDirty(*s); break;
    case SDL_WINDOWEVENT_MOVED:
        // The window manager placed or moved the window: the platform follows,
        // so that screen points (drop-downs, menus) land where they are shown.
        if (e.data1 != rc.left || e.data2 != rc.top)
            SetWindowPos(top, nullptr, e.data1, e.data2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (e.data1 != rc.right - rc.left || e.data2 != rc.bottom - rc.top)
            SetWindowPos(top, nullptr, 0, 0, e.data1, e.data2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // A window disabled by a modal dialog does not close, as its close
        // box would not react on Win32.
        if (IsWindowEnabled(top)) PostMessage(top, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!s->popup && IsWindowEnabled(top) && GetActiveWindow() != top) SetActiveWindow(top);
        break;
    case SDL_WINDOWEVENT_LEAVE: {
        // The pointer left for the desktop: a window that asked for
        // WM_MOUSELEAVE gets it, as Win32 sends it.
        if (GetCapture()) break;
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_QUERY, nullptr, 0};
        if (TrackMouseEvent(&tme) && tme.hwndTrack && (tme.dwFlags & TME_LEAVE)) {
            HWND tracked = tme.hwndTrack;
            TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, tracked, 0};
            TrackMouseEvent(&cancel);
            PostMessage(tracked, WM_MOUSELEAVE, 0, 0);
        }
        break;
    }
    default: break;
    }
}

void SdlPresenter::HandleKey(const SDL_KeyboardEvent& e) {
    UINT vk = VirtualKeyFromSdl(e.keysym.sym);
    bool down = e.type == SDL_KEYDOWN;
    if (down) {
        // With Alt (and not AltGr's Ctrl+Alt) the key makes WM_SYSCHAR, not text.
        bool alt = (e.keysym.mod & KMOD_ALT) && !(e.keysym.mod & KMOD_CTRL);
        m_bLastKeyTranslates = vk != 0 && KeyMakesChar(vk) && !alt;
    }
    if (vk) VtInjectKey(down ? WM_KEYDOWN : WM_KEYUP, vk);
}

void SdlPresenter::HandleText(const char* pszUtf8) {
    bool translated = m_bLastKeyTranslates;
    m_bLastKeyTranslates = false;
    if (!pszUtf8 || !*pszUtf8) return;
    bool singleAscii = pszUtf8[1] == 0 && static_cast<unsigned char>(pszUtf8[0]) < 0x80;
    if (singleAscii && translated) return;  // TranslateMessage makes this WM_CHAR
    std::string strAnsi = VtUtf8ToAnsi(pszUtf8);
    for (char c : strAnsi) VtInjectKey(WM_CHAR, static_cast<unsigned char>(c));
}

}  // namespace vt
