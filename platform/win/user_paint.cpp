// user_paint.cpp - invalidation, the paint cycle, device contexts on window
// surfaces, scrolling of window contents, the caret, and the PNG and
// surface seams.
//
// Call flow of painting:
//   InvalidateRect / RedrawWindow -> Invalidate: the rectangle joins the
//   window's update region (disjoint rectangles, client coordinates); it
//   spreads to the children under it unless the window clips its children
//   (or RDW_ALLCHILDREN / RDW_NOCHILDREN say otherwise) -> the window counts
//   as needing paint -> PeekMessage hands out WM_PAINT for the first such
//   window in tree order -> BeginPaint: WM_NCPAINT if the frame is dirty, a
//   DC on the top-level surface at the client origin, clipped to the update
//   region within the visible part, WM_ERASEBKGND when asked for, validation
//   -> EndPaint releases the DC and tells the presenter what changed.
// Every DC is made by MakeDC, which also keeps a window locked by
// LockWindowUpdate (and its descendants) from drawing.
#include "user_internal.h"

#include <cstdio>
#include <cstring>

namespace vt::user {

namespace {
// What FreeDC needs to finish a DC. It holds handles rather than pointers, since either window may
// be destroyed while the DC is in use.
struct DcInfo {
    HWND hwnd;
    // Null when the DC belongs to the scratch surface; releasing it then touches neither caret nor
    // presenter.
    HWND top;
    RECT bounds;  // surface coordinates
    // The DC may draw over the window's children (it does not clip them):
    // when it is released, the children under its area paint again.
    bool overChildren = false;
};
// The DCs now open. FreeDC removes the entry, so a second release of the same DC does nothing and
// reports failure.
std::map<HDC, DcInfo>& Dcs() {
    static std::map<HDC, DcInfo> dcs;
    return dcs;
}
vt::Surface& ScreenScratch() {
    static vt::Surface s = [] {
        vt::Surface x;
        x.Resize(1, 1);
        return x;
    }();
    return s;
}
// Number of DCs open on window surfaces. The caret is drawn by inverting pixels, so it stays off
// until this is back to 0.
int g_caretSuspend = 0;
}  // namespace

static RECT ClientLocal(const Window* w) {
    return RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
}

// Must be called after any change to ncDirty, update or internalPaint. The global count moves only
// when the answer changes, so extra calls do no harm; the erase flag alone does not make a window
// need painting.
void UpdatePaintFlag(Window* w) {
    bool need = w->ncDirty || !w->update.empty() || w->internalPaint;
    if (need != w->paintPending) {
        w->paintPending = need;
        S().paintCount += need ? 1 : -1;
    }
}

void Invalidate(Window* w, const RECT* rc, UINT flags) {
    if (w->isDesktop) {
        // The desktop keeps no update region, so the rectangle is dropped and each top-level
        // window is handled whole. The child list is copied before it is walked.
        for (Window* t : std::vector<Window*>(w->children)) Invalidate(t, nullptr, flags);
        return;
    }
    // Hidden windows collect nothing: they are repainted whole when shown.
    // Validation still applies to them.
    if (!IsVisibleTree(w)) flags &= ~(RDW_INVALIDATE | RDW_INTERNALPAINT);
    // Calls that only ask for work to be done now, such as UpdateWindow, change no region and stop
    // here.
    if (!(flags & (RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_VALIDATE | RDW_NOINTERNALPAINT))) return;
    RECT client = ClientLocal(w);
    RECT area = rc ? *rc : client;
    if (flags & RDW_INVALIDATE) {
        RECT r = Intersect(area, client);
        if (!Empty(r)) {
            // Rectangles in the region must not overlap; parts outside the client area were cut
            // off above.
            AddDisjoint(w->update, r);
            if (flags & RDW_ERASE) w->erase = true;
        }
        // Equal window and client rectangles mean there is no frame to repaint.
        bool hasFrame = !(w->rcWindow.left == w->rcClient.left && w->rcWindow.top == w->rcClient.top &&
                          w->rcWindow.right == w->rcClient.right && w->rcWindow.bottom == w->rcClient.bottom);
        if ((flags & RDW_FRAME) && hasFrame) w->ncDirty = true;
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        // Only the given part is removed: an update of {0,0,100,100} validated with {0,0,100,40}
        // keeps {0,40,100,100}. Without a rectangle everything goes.
        if (rc) w->update = Subtract(w->update, *rc);
        else w->update.clear();
        if (flags & RDW_NOFRAME) w->ncDirty = false;
        // With nothing left to paint, a pending background erase has no area to act on.
        if ((flags & RDW_NOERASE) || w->update.empty()) w->erase = false;
    }
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    UpdatePaintFlag(w);
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, the children are included only if
    // the parent draws over them.
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children) return;
    for (Window* c : std::vector<Window*>(w->children)) {
        if (!(c->style & WS_VISIBLE) && !(flags & RDW_VALIDATE)) continue;
        RECT i = Intersect(area, c->rcWindow);
        if (Empty(i)) continue;
        // Child rectangles are in the parent's client coordinates. For a child whose window starts
        // at (10,10) and client area at (12,30), an overlap starting at (10,10) becomes (-2,-20);
        // negative values lie on its frame and are cut off in the recursive call.
        RECT cr = Offset(i, -c->rcClient.left, -c->rcClient.top);
        UINT cf = flags;
        if (flags & RDW_INVALIDATE) {
            // The frame flag is decided anew for each child: it is set only if the area reaches
            // outside the child's client area, so a change inside does not redraw borders.
            RECT inClient = Intersect(i, c->rcClient);
            bool ncHit = !(inClient.left == i.left && inClient.top == i.top && inClient.right == i.right &&
                           inClient.bottom == i.bottom);
            if (ncHit) cf |= RDW_FRAME;
            else cf &= ~RDW_FRAME;
        }
        Invalidate(c, &cr, cf);
    }
}

// A window that does not clip its children draws over them (its erase, its
// WM_PAINT, any DC of its own). The children under what it may have drawn
// paint again afterwards, frames included, so that no child stays painted
// over by its parent; their own background erase does not run again, as it
// would cover what the parent drew under a transparent child.
void RepaintChildrenUnder(Window* w, const RECT& surfaceArea) {
    RECT cs = ClientRectSurface(w);
    for (Window* c : std::vector<Window*>(w->children)) {
        if (!(c->style & WS_VISIBLE)) continue;
        RECT i = Intersect(surfaceArea, Offset(c->rcWindow, cs.left, cs.top));
        if (Empty(i)) continue;
        // From surface coordinates back to the parent's client coordinates, where the child's
        // rectangles are kept.
        RECT inParent = Offset(i, -cs.left, -cs.top);
        RECT cr = Offset(inParent, -c->rcClient.left, -c->rcClient.top);
        RECT inClient = Intersect(inParent, c->rcClient);
        bool ncHit = !(inClient.left == inParent.left && inClient.top == inParent.top &&
                       inClient.right == inParent.right && inClient.bottom == inParent.bottom);
        Invalidate(c, &cr, RDW_INVALIDATE | RDW_ALLCHILDREN | (ncHit ? RDW_FRAME : 0));
    }
}

// The area is in the parent's client coordinates. The desktop and the message root have nothing to
// repaint, so they are skipped.
void InvalidateParentArea(Window* parent, const RECT& r) {
    if (!parent || parent->isDesktop || parent == S().messageRoot) return;
    Invalidate(parent, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Checks each child before going into its subtree, so parents come first. A hidden child cuts off
// its whole subtree, while one of another thread or outside the filter is passed over but still
// searched.
static Window* FindPaint(Window* w, DWORD tid, Window* filter) {
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        if (c->paintPending && c->threadId == tid && (!filter || c == filter || IsAncestor(filter, c))) return c;
        if (Window* r = FindPaint(c, tid, filter)) return r;
    }
    return nullptr;
}

Window* FindPaintWindow(DWORD tid, Window* filter) { return FindPaint(S().desktop, tid, filter); }

// The window that LockWindowUpdate locked: neither it nor its descendants
// draw anything until it is unlocked (or destroyed).
static HWND g_lockedWindow = nullptr;

// A lock whose window has been destroyed is dropped here, so it cannot block drawing later.
static bool UnderLock(Window* w) {
    Window* locked = W(g_lockedWindow);
    if (!locked) {
        g_lockedWindow = nullptr;
        return false;
    }
    return w == locked || IsAncestor(locked, w);
}

// The clip is in coordinates of the top-level surface, while the DC's origin is the window's or
// client area's corner. Each DC made here must go through FreeDC, which undoes the caret
// suspension.
static HDC MakeDC(Window* w, bool whole, Rects clip, HWND owner, bool clipsChildren = true) {
    Window* top = TopOf(w);
    // A locked window still gets a DC, but one that draws nothing, so its paint code runs as
    // usual.
    if (UnderLock(w)) clip.clear();
    if (!top->surface || !IsTop(top)) {
        HDC dc = vt::CreateSurfaceDC(&ScreenScratch(), POINT{0, 0}, {RECT{0, 0, 0, 0}});
        if (dc) Dcs()[dc] = DcInfo{owner, nullptr, RECT{0, 0, 0, 0}};
        return dc;
    }
    RECT o = whole ? WindowRectSurface(w) : ClientRectSurface(w);
    // This is the area later reported to the presenter: the bounds of what may be drawn, not what
    // was drawn.
    RECT bounds = Bounds(clip);
    if (clip.empty()) clip.push_back(RECT{0, 0, 0, 0});  // nothing visible: draw nowhere
    // The caret must come off before anything draws, or removing it later would invert pixels that
    // have changed meanwhile.
    CaretHideForPaint(top);
    HDC dc = vt::CreateSurfaceDC(top->surface.get(), POINT{o.left, o.top}, clip);
    // If no DC was made, FreeDC will never run for it, so the caret suspension is undone at once.
    if (dc) Dcs()[dc] = DcInfo{owner, top->hwnd, bounds, !clipsChildren && !w->children.empty()};
    else CaretRestoreAfterPaint(top);
    return dc;
}

static bool FreeDC(HDC dc) {
    auto it = Dcs().find(dc);
    if (it == Dcs().end()) return false;
    // The entry is copied and removed first, so the callbacks below already find the DC gone.
    DcInfo info = it->second;
    Dcs().erase(it);
    vt::DeleteSurfaceDC(dc);
    if (Window* top = W(info.top)) {
        // The caret goes back before the presenter is told, so the reported area already includes
        // it.
        CaretRestoreAfterPaint(top);
        if (!Empty(info.bounds)) NotifySurface(top, info.bounds);
        if (info.overChildren && !Empty(info.bounds))
            if (Window* w = W(info.hwnd)) RepaintChildrenUnder(w, info.bounds);
    } else if (info.top) {
        // The top-level window died while the DC was open. Its count must still come down, or the
        // caret would stay hidden everywhere.
        g_caretSuspend = std::max(0, g_caretSuspend - 1);
    }
    return true;
}

// The client area is cut out of the clip, so frame drawing cannot touch the contents. Coordinates
// start at the window's corner.
HDC FrameDC(Window* w) {
    Rects clip = Subtract(VisibleRects(w, true, false), ClientRectSurface(w));
    return MakeDC(w, true, clip, w->hwnd);
}

void ReleaseFrameDC(HDC dc) { FreeDC(dc); }

void NotifySurface(Window* top, const RECT& dirty) {
    if (top && top->surface) P()->SurfaceChanged(top->hwnd, *top->surface, dirty);
}

void ResizeSurface(Window* w) {
    if (!w->surface) return;
    WindowState& s = S();
    // The caret is only marked as not drawn. Inverting the old spot after the resize would draw a
    // caret there instead of removing one.
    if (s.caret.drawnTop == w->hwnd) s.caret.drawn = false;
    w->surface->Resize(w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top);
}

void EraseNow(Window* w) {
    HWND h = w->hwnd;
    if (!IsVisibleTree(w)) return;
    if (w->ncDirty) {
        // Cleared before the message, so a frame invalidated by the handler is kept for the next
        // round.
        w->ncDirty = false;
        UpdatePaintFlag(w);
        Send(h, WM_NCPAINT, 1, 0);
        if (!(w = W(h))) return;
    }
    if (w->erase && !w->update.empty()) {
        RECT cs = ClientRectSurface(w);
        Rects upd;
        for (const RECT& r : w->update) upd.push_back(Offset(r, cs.left, cs.top));
        bool clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
        Rects clip = IntersectWith(VisibleRects(w, false, clipChildren), upd);
        HDC dc = MakeDC(w, false, clip, h, clipChildren);
        if (dc) {
            LRESULT r = Send(h, WM_ERASEBKGND, (WPARAM)dc, 0);
            FreeDC(dc);
            // A result of 0 means the handler did not erase, so the flag stays and BeginPaint asks
            // again. The update region is kept either way, and WM_PAINT still follows.
            if ((w = W(h)) && r) w->erase = false;
        }
    }
}

void EraseNowTree(Window* w) {
    // Parents first, as their erase must not cover what a child erases.
    HWND h = w->hwnd;
    EraseNow(w);
    if (!(w = W(h))) return;
    // Only handles are kept, as an erase handler may destroy any of these windows; each is looked
    // up again before use.
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids)
        if (Window* c = W(k)) EraseNowTree(c);
}

void PaintNow(Window* w, bool children) {
    HWND h = w->hwnd;
    if (!IsVisibleTree(w)) return;
    if (w->paintPending) {
        // Skips the queue but goes through DispatchMessageA, so a handler that does not validate
        // is dealt with as in a normal loop.
        MSG m{h, WM_PAINT, 0, 0, NowMs(), S().cursor};
        DispatchMessageA(&m);
        if (!(w = W(h))) return;
    }
    if (!children) return;
    // Children follow their parent, since releasing the parent's DC may have invalidated them;
    // they are then painted in the same pass.
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids)
        if (Window* c = W(k)) PaintNow(c, true);
}

// ---------------------------------------------------------------- caret

static void InvertCaret() {
    WindowState& s = S();
    Caret& c = s.caret;
    Window* top = W(c.drawnTop);
    if (!top || !top->surface) return;
    vt::Surface& sf = *top->surface;
    RECT r = Intersect(c.drawnRect, RECT{0, 0, sf.width, sf.height});
    // Inverting is its own reverse, so the same code draws and removes: 0x00102030 becomes
    // 0x00EFDFCF and then 0x00102030 again. The top byte is left alone.
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) sf.pixels[static_cast<size_t>(y) * sf.width + x] ^= 0x00FFFFFF;
    NotifySurface(top, r);
}

static void DrawCaret() {
    WindowState& s = S();
    Caret& c = s.caret;
    if (c.drawn || c.hideCount > 0 || g_caretSuspend > 0) return;
    Window* w = W(c.hwnd);
    if (!w || !IsVisibleTree(w)) return;
    Window* top = TopOf(w);
    if (!top->surface) return;
    RECT cs = ClientRectSurface(w);
    RECT r{cs.left + c.pos.x, cs.top + c.pos.y, cs.left + c.pos.x + c.width, cs.top + c.pos.y + c.height};
    Rects vis = IntersectWith(VisibleRects(w, false, false), r);
    // The place is recorded because removal must invert exactly these pixels, even if the window
    // or the caret position has changed since.
    c.drawnRect = Bounds(vis);
    c.drawnTop = top->hwnd;
    c.drawn = true;
    InvertCaret();
}

static void UndrawCaret() {
    Caret& c = S().caret;
    // Without this test, removing a caret that is not there would draw one.
    if (!c.drawn) return;
    InvertCaret();
    c.drawn = false;
}

// Raises the count even if the caret is in another top-level window, because
// CaretRestoreAfterPaint lowers it without checking; the two calls must be paired.
void CaretHideForPaint(Window* top) {
    Caret& c = S().caret;
    g_caretSuspend++;
    if (c.drawn && c.drawnTop == top->hwnd) UndrawCaret();
}

void CaretRestoreAfterPaint(Window*) {
    g_caretSuspend = std::max(0, g_caretSuspend - 1);
    // Only the last DC to close brings the caret back; DrawCaret decides whether it may be seen at
    // all.
    if (g_caretSuspend == 0) DrawCaret();
}

void CaretForget(Window* w) {
    Caret& c = S().caret;
    if (c.hwnd == w->hwnd) {
        // Must come before the reset, which loses where the caret was drawn.
        UndrawCaret();
        c = Caret{};
    }
}

}  // namespace vt::user

using namespace vt::user;

BOOL RedrawWindow(HWND h, const RECT* rc, HRGN rgn, UINT flags) {
    Window* w = h ? W(h) : S().desktop;
    if (!w) return FALSE;
    RECT box;
    // A region is reduced to its bounding box and replaces rc: squares {0,0,10,10} and
    // {90,90,100,100} affect all of {0,0,100,100}. An empty region becomes an empty box, as a null
    // rc would mean the whole window.
    if (rgn) {
        if (GetRgnBox(rgn, &box) == NULLREGION) box = RECT{0, 0, 0, 0};
        rc = &box;
    }
    Invalidate(w, rc, flags);
    if (flags & RDW_ERASENOW) {
        if (flags & RDW_NOCHILDREN) EraseNow(w);
        else EraseNowTree(w);
        // Erase handlers may have destroyed the window; the request still counts as done.
        if (!(w = h ? W(h) : S().desktop)) return TRUE;
    }
    if (flags & RDW_UPDATENOW) {
        if (w->isDesktop) {
            std::vector<HWND> tops;
            for (Window* t : w->children) tops.push_back(t->hwnd);
            for (HWND t : tops)
                if (Window* tw = W(t)) PaintNow(tw, true);
        } else {
            PaintNow(w, !(flags & RDW_NOCHILDREN));
        }
    }
    return TRUE;
}

// A null window goes to the desktop in RedrawWindow, which invalidates every visible top-level
// window.
BOOL InvalidateRect(HWND h, const RECT* rc, BOOL erase) {
    return RedrawWindow(h, rc, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
    return RedrawWindow(h, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

// Children keep their own update regions.
BOOL ValidateRect(HWND h, const RECT* rc) { return RedrawWindow(h, rc, nullptr, RDW_VALIDATE | RDW_NOCHILDREN); }
BOOL ValidateRgn(HWND h, HRGN rgn) { return RedrawWindow(h, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN); }

BOOL GetUpdateRect(HWND h, LPRECT rc, BOOL erase) {
    Window* w = W(h);
    if (!w) return FALSE;
    // The erase runs application code, so the window is looked up again before its region is read.
    if (erase && w->erase) EraseNow(w);
    if (!(w = W(h))) return FALSE;
    RECT b = Intersect(Bounds(w->update), ClientLocal(w));
    if (rc) *rc = b;
    return !Empty(b);
}

int GetUpdateRgn(HWND h, HRGN rgn, BOOL erase) {
    Window* w = W(h);
    if (!w || !rgn) return ERROR;
    if (erase && w->erase) EraseNow(w);
    if (!(w = W(h))) return ERROR;
    SetRectRgn(rgn, 0, 0, 0, 0);
    for (const RECT& r : w->update) {
        HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        CombineRgn(rgn, rgn, part, RGN_OR);
        DeleteObject(part);
    }
    // The rectangles do not overlap, so their number gives the kind of region.
    return w->update.empty() ? NULLREGION : w->update.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL UpdateWindow(HWND h) {
    if (!W(h)) return FALSE;
    // Nothing is added to any region, so only windows that already need painting get WM_PAINT,
    // directly and before this returns.
    return RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

HDC BeginPaint(HWND h, LPPAINTSTRUCT ps) {
    Window* w = W(h);
    if (!w || !ps) return nullptr;
    std::memset(ps, 0, sizeof *ps);
    if (w->ncDirty) {
        w->ncDirty = false;
        UpdatePaintFlag(w);
        Send(h, WM_NCPAINT, 1, 0);
        if (!(w = W(h))) return nullptr;
    }
    RECT cs = ClientRectSurface(w);
    Rects upd;
    for (const RECT& r : w->update) upd.push_back(Offset(r, cs.left, cs.top));
    bool clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
    // Must be worked out before the update region is cleared below. The clip is in surface
    // coordinates, rcPaint in client coordinates.
    Rects clip = IntersectWith(VisibleRects(w, false, clipChildren), upd);
    RECT paint = Intersect(Bounds(w->update), ClientLocal(w));
    bool erase = w->erase;
    // The window is validated before WM_ERASEBKGND is sent, so whatever the handlers invalidate
    // from here on leads to another WM_PAINT.
    w->erase = false;
    w->update.clear();
    w->internalPaint = false;
    UpdatePaintFlag(w);
    HDC dc = MakeDC(w, false, clip, h, clipChildren);
    ps->hdc = dc;
    ps->rcPaint = paint;
    if (erase && dc) {
        // Set when the handler returned 0, which tells the program to draw the background itself.
        ps->fErase = !Send(h, WM_ERASEBKGND, (WPARAM)dc, 0);
    }
    return dc;
}

// The window argument is not needed, since the DC's entry knows its windows.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) FreeDC(ps->hdc);
    return TRUE;
}

HDC GetDCEx(HWND h, HRGN rgn, DWORD flags) {
    if (!h) {
        HDC dc = vt::CreateSurfaceDC(&ScreenScratch(), POINT{0, 0}, {});
        if (dc) Dcs()[dc] = DcInfo{nullptr, nullptr, RECT{0, 0, 0, 0}};
        return dc;
    }
    Window* w = W(h);
    if (!w) return nullptr;
    if (w->isDesktop) return GetDCEx(nullptr, rgn, flags);
    bool whole = (flags & DCX_WINDOW) != 0;
    bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
    Rects clip = VisibleRects(w, whole, clipChildren);
    RECT o = whole ? WindowRectSurface(w) : ClientRectSurface(w);
    // The region counts as its bounding box, measured from the DC's origin: the window's corner
    // with DCX_WINDOW, else the client area's. An empty region leaves nothing when intersecting
    // and changes nothing when excluding.
    if (rgn && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        RECT box;
        if (GetRgnBox(rgn, &box) != NULLREGION) {
            box = Offset(box, o.left, o.top);
            clip = (flags & DCX_INTERSECTRGN) ? IntersectWith(clip, box) : Subtract(clip, box);
        } else if (flags & DCX_INTERSECTRGN) {
            clip.clear();
        }
    }
    if (flags & DCX_INTERSECTUPDATE) {
        RECT cs = ClientRectSurface(w);
        Rects upd;
        // The update region is copied into the clip before DCX_VALIDATE empties it.
        for (const RECT& r : w->update) upd.push_back(Offset(r, cs.left, cs.top));
        clip = IntersectWith(clip, upd);
        if (flags & DCX_VALIDATE) ValidateRect(h, nullptr);
    }
    return MakeDC(w, whole, clip, h, clipChildren);
}

HDC GetDC(HWND h) { return GetDCEx(h, nullptr, 0); }
HDC GetWindowDC(HWND h) { return GetDCEx(h, nullptr, DCX_WINDOW); }

int ReleaseDC(HWND, HDC dc) { return FreeDC(dc) ? 1 : 0; }

HWND WindowFromDC(HDC dc) {
    auto it = Dcs().find(dc);
    return it == Dcs().end() ? nullptr : it->second.hwnd;
}

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN rgnUpdate,
                   LPRECT prcUpdate, UINT flags) {
    Window* w = W(h);
    if (!w) return ERROR;
    RECT area = ClientLocal(w);
    if (prcScroll) area = Intersect(area, *prcScroll);
    if (prcClip) area = Intersect(area, *prcClip);
    // Moves the children that touch the scroll rectangle, or all of them if there is none. Their
    // positions are in this window's client coordinates, and redrawing is left to the invalidation
    // below.
    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> kids;
        for (Window* c : w->children)
            if (!prcScroll || !Empty(Intersect(*prcScroll, c->rcWindow))) kids.push_back(c->hwnd);
        for (HWND k : kids) {
            Window* c = W(k);
            if (!c) continue;
            SetWindowPos(k, nullptr, c->rcWindow.left + dx, c->rcWindow.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        if (!(w = W(h))) return ERROR;
    }
    if (dx || dy) {
        // The contents are repainted rather than copied: the whole area is the update area.
        Invalidate(w, &area, RDW_INVALIDATE | RDW_ALLCHILDREN | ((flags & SW_ERASE) ? RDW_ERASE : 0));
    }
    // The reported update area is the whole scrolled area, not just the strip the scroll uncovers.
    if (prcUpdate) *prcUpdate = (dx || dy) ? area : RECT{0, 0, 0, 0};
    if (rgnUpdate) {
        if (dx || dy) SetRectRgn(rgnUpdate, area.left, area.top, area.right, area.bottom);
        else SetRectRgn(rgnUpdate, 0, 0, 0, 0);
    }
    return (dx || dy) && !Empty(area) ? SIMPLEREGION : NULLREGION;
}

// Children move along only when the whole client area scrolls; with a rectangle, only the contents
// do.
BOOL ScrollWindow(HWND h, int dx, int dy, const RECT* rc, const RECT* clip) {
    return ScrollWindowEx(h, dx, dy, rc, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (rc ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

// One window at a time is locked. Its DCs (and those of its descendants)
// draw nowhere meanwhile; unlocking repaints the whole window, frame and
// children, which covers whatever was drawn into it while locked.
BOOL LockWindowUpdate(HWND h) {
    // A lock on a window that no longer exists counts as no lock.
    HWND held = W(g_lockedWindow) ? g_lockedWindow : nullptr;
    if (h) {
        // A second lock fails, even on the same window, until a call with null releases the first.
        if (held || !W(h)) return FALSE;
        g_lockedWindow = h;
        return TRUE;
    }
    // Released before the redraw request, so painting that follows gets DCs that draw.
    g_lockedWindow = nullptr;
    if (held) RedrawWindow(held, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

BOOL CreateCaret(HWND h, HBITMAP, int w, int hgt) {
    Window* win = W(h);
    if (!win) return FALSE;
    WindowState& s = S();
    // There is one caret for all windows, so the old one is taken off the screen first. The bitmap
    // is not used.
    if (s.caret.hwnd) DestroyCaret();
    s.caret = Caret{};
    s.caret.hwnd = h;
    s.caret.width = w > 0 ? w : GetSystemMetrics(SM_CXBORDER);
    s.caret.height = hgt > 0 ? hgt : GetSystemMetrics(SM_CYBORDER);
    return TRUE;
}

BOOL DestroyCaret() {
    WindowState& s = S();
    if (!s.caret.hwnd) return FALSE;
    UndrawCaret();
    s.caret = Caret{};
    return TRUE;
}

BOOL ShowCaret(HWND h) {
    Caret& c = S().caret;
    if (!c.hwnd || (h && h != c.hwnd)) return FALSE;
    // Shows must balance hides: after two HideCaret calls it takes two ShowCaret calls, and until
    // then DrawCaret does nothing.
    if (c.hideCount > 0) c.hideCount--;
    DrawCaret();
    return TRUE;
}

BOOL HideCaret(HWND h) {
    Caret& c = S().caret;
    if (!c.hwnd || (h && h != c.hwnd)) return FALSE;
    c.hideCount++;
    UndrawCaret();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = S().caret;
    if (!c.hwnd) return FALSE;
    bool was = c.drawn;
    // DrawCaret ignores a caret that is marked as drawn, so it has to come off the old place
    // before it can appear at the new one.
    UndrawCaret();
    c.pos = POINT{x, y};
    if (was || c.hideCount == 0) DrawCaret();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT p) {
    if (!p) return FALSE;
    *p = S().caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }

BOOL VtSaveWindowPng(HWND h, const char* path) {
    Window* w = W(h);
    if (!w || !path) return FALSE;
    Window* top = TopOf(w);
    if (!top->surface || !IsTop(top)) return FALSE;
    if (!IsVisibleTree(w)) {
        // Hidden windows do not paint, so their pixels would be stale.
        std::fprintf(stderr, "vt window manager: VtSaveWindowPng: the window is not visible\n");
        return FALSE;
    }
    // Pending painting is done first for the whole top-level window, because the image is cut from
    // its shared surface.
    PaintNow(top, true);
    // Painting ran application code, so both windows are looked up again.
    if (!(w = W(h)) || !(top = TopOf(w))->surface) return FALSE;
    RECT area = Intersect(WindowRectSurface(w), RECT{0, 0, top->surface->width, top->surface->height});
    if (Empty(area)) return FALSE;
    return vt::SaveSurfacePng(*top->surface, path, &area) ? TRUE : FALSE;
}

// Only top-level windows have a surface of their own; a child gives null. The window keeps
// ownership, and pending painting is not carried out first.
const vt::Surface* VtGetWindowSurface(HWND h) {
    Window* w = W(h);
    return w && IsTop(w) ? w->surface.get() : nullptr;
}
