// user_internal.h - the window manager's private model, shared by its
// user_*.cpp files. Nothing here is part of the platform API.
//
// Index
//   Rects        rectangle lists (update regions, visible areas)
//   Class        a registered window class
//   Window       one window: tree links, geometry, state, update region
//   WindowState  the one window table and the per-thread state
//   helpers      handle lookup, coordinate conversion, delivery, painting
//
// Geometry: rcWindow and rcClient are kept in the parent's client
// coordinates (screen coordinates for top-level windows, whose parent is the
// desktop). A window's surface coordinates are its screen coordinates minus
// the screen position of its top-level window's rectangle.
//
// Ownership: the table owns every Window (unique_ptr) until WM_NCDESTROY has
// been delivered; a Window's children vector holds non-owning pointers in
// z-order (front = top). Top-level windows own their Surface.
#pragma once

#include "winuser.h"
#include "wingdi.h"
#include "vt_present.h"
#include "vt_surface.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vt::user {

// ---------------------------------------------------------------- rects

using Rects = std::vector<RECT>;

inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (Empty(r)) r = RECT{0, 0, 0, 0};
    return r;
}
inline RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
RECT Bounds(const Rects& rs);
// Rects minus one rectangle (each piece split in at most four).
Rects Subtract(const Rects& rs, const RECT& cut);
Rects IntersectWith(const Rects& rs, const RECT& clip);
Rects IntersectWith(const Rects& a, const Rects& b);
// Adds r so that the list stays made of disjoint rectangles.
void AddDisjoint(Rects& rs, const RECT& r);

// ---------------------------------------------------------------- class

struct Class {
    std::string name;
    ATOM atom = 0;
    WNDCLASSEXA wc{};
    std::vector<char> clsExtra;
};

// ---------------------------------------------------------------- window

struct ScrollBar {
    int nMin = 0, nMax = 100, nPos = 0, nTrackPos = 0;
    UINT nPage = 0;
    UINT arrowsDisabled = 0;  // ESB_* bits
    bool disabled = false;    // greyed by SIF_DISABLENOSCROLL
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
};

struct Window {
    HWND hwnd = nullptr;
    Class* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0, exStyle = 0;
    UINT_PTR id = 0;  // control ID of a child, the menu handle otherwise
    LONG_PTR userData = 0;
    HINSTANCE hInstance = nullptr;
    Window* parent = nullptr;  // the desktop for top-level windows
    HWND owner = nullptr;
    std::vector<Window*> children;  // z-order, front = top
    RECT rcWindow{}, rcClient{};    // parent client coordinates
    RECT rcRestore{};               // before minimize / maximize
    std::string text;
    std::vector<char> extra;
    std::map<std::string, HANDLE> props;
    DWORD threadId = 0;
    // Painting state (client coordinates; disjoint rectangles).
    Rects update;
    bool erase = false;
    bool ncDirty = false;
    bool internalPaint = false;
    bool paintPending = false;  // counted in WindowState::paintCount
    ScrollBar sb[2];            // SB_HORZ, SB_VERT
    // Set while the window has left its bars' range to be set later
    // (VtSetPendingScrollBars): called once before anything reads the bars.
    VtPendingScrollBarsProc pendingBars = nullptr;
    void* pendingBarsCtx = nullptr;
    std::unique_ptr<Surface> surface;  // top-level windows only
    bool destroying = false;
    bool active = false;  // caption drawn active
    bool isDesktop = false;
    // Keyboard cues (UISF_HIDEFOCUS, UISF_HIDEACCEL): hidden until the
    // keyboard is used in the window; a child starts with its parent's.
    WORD uiState = UISF_HIDEFOCUS | UISF_HIDEACCEL;
};

// ---------------------------------------------------------------- state

struct QueuedInput {
    HWND top;
    UINT msg;
    POINT screen;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    bool mouse;
};

struct ThreadQueue {
    std::deque<MSG> posted;
    std::deque<QueuedInput> input;
    bool quit = false;
    int quitCode = 0;
};

// Scroll-bar tracking started by a press on a window's own bar or on a
// scroll-bar control (bar SB_CTL).
struct ScrollTrack {
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    int part = 0;  // SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN
    int grabOffset = 0;  // pointer to thumb start, in pixels along the bar
};

struct Caret {
    HWND hwnd = nullptr;
    int width = 0, height = 0;
    POINT pos{};
    int hideCount = 1;
    bool drawn = false;
    RECT drawnRect{};  // surface coordinates
    HWND drawnTop = nullptr;
};

struct Hook {
    HHOOK handle;
    int id;
    HOOKPROC proc;
};

struct WindowState {
    std::recursive_mutex mutex;  // guards the handle table and the queues
    std::vector<std::unique_ptr<Window>> slots;  // index 0 unused
    std::vector<uint32_t> generation;
    std::deque<uint32_t> freeSlots;
    std::vector<std::unique_ptr<Class>> classes;
    ATOM nextAtom = 0xC000;
    std::map<std::string, UINT> registeredMessages;
    UINT nextMessage = 0xC000;
    Window* desktop = nullptr;
    Window* messageRoot = nullptr;
    std::map<DWORD, ThreadQueue> queues;
    std::vector<Timer> timers;
    std::vector<Hook> hooks;
    uintptr_t nextHook = 1;
    int paintCount = 0;

    HWND focus = nullptr, active = nullptr, capture = nullptr;
    ScrollTrack track;
    Caret caret;
    BYTE keys[256]{};       // as of the last retrieved message
    BYTE asyncKeys[256]{};  // as of the last injection
    POINT cursor{};
    HCURSOR cursorShape = nullptr;
    int cursorCount = 0;
    HWND mouseTracked = nullptr;  // TrackMouseEvent(TME_LEAVE)
    DWORD lastMsgTime = 0;
    POINT lastMsgPos{};
    VtMessageHookProc hook = nullptr;
    void* hookCtx = nullptr;
    Presenter* presenter = nullptr;
    std::vector<HDC> dcs;  // DCs handed out by GetDC / BeginPaint
    std::map<HDC, HWND> dcWindow;
};

WindowState& S();
DWORD ThreadId();
DWORD NowMs();
Presenter* P();
ThreadQueue& QueueOf(DWORD threadId);  // caller holds S().mutex

// ---------------------------------------------------------------- helpers

Window* W(HWND h);  // null for a dead or invalid handle
inline bool IsTop(const Window* w) { return w->parent && w->parent->isDesktop; }
Window* TopOf(Window* w);  // the top-level ancestor (w itself when top-level)
bool IsVisibleTree(const Window* w);
bool IsAncestor(const Window* anc, const Window* w);  // anc strictly above w
POINT ClientOriginScreen(const Window* w);
RECT WindowRectScreen(const Window* w);
// Client and window rectangles in the surface of the top-level window.
RECT ClientRectSurface(const Window* w);
RECT WindowRectSurface(const Window* w);
// What of the window can be seen in its top-level surface (surface
// coordinates): its client area (or whole window), clipped by every
// ancestor's client area, minus children (WS_CLIPCHILDREN) and higher
// siblings (WS_CLIPSIBLINGS).
Rects VisibleRects(Window* w, bool wholeWindow, bool clipChildren);

// Delivery to the window procedure, through the message hook.
LRESULT Deliver(Window* w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallCbt(int code, WPARAM wp, LPARAM lp);

// Non-client geometry (window coordinates, origin at the window's top left).
void NcInsets(DWORD style, DWORD exStyle, RECT* outer, RECT* inner);
RECT ScrollBarRect(Window* w, int bar);  // window coordinates; empty when none
int NcHitTest(Window* w, POINT screen);
void NcPaint(Window* w);

// Painting (user_paint.cpp).
void Invalidate(Window* w, const RECT* clientRect, UINT flags);
void UpdatePaintFlag(Window* w);
void InvalidateParentArea(Window* parent, const RECT& rcInParentClient);
void RepaintChildrenUnder(Window* w, const RECT& surfaceArea);
Window* FindPaintWindow(DWORD thread, Window* filter);
void EraseNow(Window* w);
// EraseNow for the window and then each of its descendants.
void EraseNowTree(Window* w);
void PaintNow(Window* w, bool children);
void ResizeSurface(Window* w);
void NotifySurface(Window* top, const RECT& dirty);
// A DC on the whole window, clipped to its non-client part.
HDC FrameDC(Window* w);
void ReleaseFrameDC(HDC dc);
void CaretHideForPaint(Window* top);
void CaretRestoreAfterPaint(Window* top);
void CaretForget(Window* w);

// Scroll bars (user_scroll.cpp).
bool ScrollBarPress(Window* w, int hit, POINT screen);
bool ScrollTrackMouse(UINT msg, POINT screen);
// SB_HORZ / SB_VERT of a frame, or SB_CTL for a scroll-bar control; a null
// shaft brush draws the classic shaft.
void DrawScrollBar(HDC hdc, Window* w, int bar, const RECT& rc, HBRUSH shaftBrush = nullptr);
void RedrawFrame(Window* w);  // paints the non-client area now when visible

// Focus, activation (user_input.cpp).
void ActivateWindow(Window* w, int how);
void WindowGoingAway(Window* w);  // focus, capture, activation leave w
void MoveFocusOnHide(Window* w);

}  // namespace vt::user
