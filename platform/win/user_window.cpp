// user_window.cpp - window classes, handles, the window tree, creation and
// destruction, window data, geometry, z-order, SetWindowPos, ShowWindow and
// EnableWindow.
//
// Call flow of creation (CreateWindowEx):
//   find the class -> allocate the Window and its handle -> link it into the
//   parent's z-order (children at the bottom, top-level windows at the top)
//   -> WH_CBT HCBT_CREATEWND -> WM_GETMINMAXINFO (framed top-level windows)
//   -> WM_NCCREATE -> WM_NCCALCSIZE -> WM_CREATE -> WM_SIZE, WM_MOVE ->
//   WM_PARENTNOTIFY up the chain -> ShowWindow when WS_VISIBLE was asked for.
// Destruction (DestroyWindow):
//   WM_PARENTNOTIFY -> hide -> destroy owned windows -> WM_DESTROY to the
//   window then its descendants (parent first; focus, capture and activation
//   leave them) -> WM_NCDESTROY to the descendants then the window (children
//   first) -> the slot's generation moves on so the handle stays dead.
// Geometry (SetWindowPos):
//   WM_WINDOWPOSCHANGING -> WM_NCCALCSIZE when the size or frame changed ->
//   new rectangles, z-order, visibility -> invalidation of the old and new
//   areas -> activation -> WM_WINDOWPOSCHANGED (DefWindowProc sends WM_MOVE
//   and WM_SIZE from it).
#include "user_internal.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace vt::user {

// ---------------------------------------------------------------- state

static Window* NewWindowObject(WindowState& s);

// The lambda runs once, on first use. NewWindowObject takes the state as a parameter because
// calling S() from inside this initializer would re-enter it before the static is ready.
WindowState& S() {
    static WindowState* state = [] {
        auto* s = new WindowState;  // lives as long as the process
        // Slot 0 is a placeholder, so real windows start at index 1: the desktop takes 1 and the
        // message root takes 2.
        s->slots.resize(1);
        s->generation.resize(1);
        Window* d = NewWindowObject(*s);
        d->isDesktop = true;
        d->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_POPUP;
        d->rcWindow = d->rcClient = RECT{0, 0, 1920, 1080};
        d->text = "";
        s->desktop = d;
        // Without WS_VISIBLE on this root, IsVisibleTree answers false for whatever hangs below
        // it, even for a window whose own WS_VISIBLE bit is set.
        Window* m = NewWindowObject(*s);
        m->style = WS_POPUP;  // never visible: message-only windows live below it
        s->messageRoot = m;
        return s;
    }();
    return *state;
}

// Hands out small numbers, starting at 1, in the order in which threads first ask. They are not
// operating system thread ids and serve only for comparison with Window::threadId.
DWORD ThreadId() {
    static std::atomic<DWORD> next{1};
    thread_local DWORD id = next++;
    return id;
}

// Counts from the first call, which returns about 1000 rather than 0. The DWORD wraps after
// roughly 49.7 days, so compare two times by unsigned subtraction, not by order.
DWORD NowMs() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1000;
}

// Packs the generation above a 16-bit slot index: index 5 in generation 1 gives 0x10005.
// Generations run from 1 to 0x7FFF, which keeps handles between 0x10000 and 0x7FFFFFFF, clear of
// the special values HWND_TOP (0), HWND_BOTTOM (1), HWND_TOPMOST (-1), HWND_NOTOPMOST (-2) and
// HWND_MESSAGE (-3).
static HWND MakeHandle(uint32_t index, uint32_t gen) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>((gen << 16) | index));
}

// Takes a slot, moves its generation on and puts a fresh Window in it. The slot owns the object;
// growing the vector moves only the unique_ptrs, so a Window* stays valid until FreeWindowObject.
// Returns nullptr when the slots are used up, and the new window is not yet linked to a parent.
static Window* NewWindowObject(WindowState& s) {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    uint32_t index;
    // Freed slots wait in a queue and are reused oldest first, once more than 64 are waiting or
    // the table is full. The delay keeps a recently freed index from coming straight back.
    if (s.freeSlots.size() > 64 || (s.slots.size() >= 0xFFFF && !s.freeSlots.empty())) {
        index = s.freeSlots.front();
        s.freeSlots.pop_front();
    } else if (s.slots.size() < 0xFFFF) {
        index = static_cast<uint32_t>(s.slots.size());
        s.slots.emplace_back();
        s.generation.push_back(0);
    } else {
        return nullptr;
    }
    // Steps through 1 to 0x7FFF and wraps past zero: 0 becomes 1, 0x7FFE becomes 0x7FFF, and
    // 0x7FFF becomes 1 again. A generation of 0 would give a handle below the range that W
    // accepts.
    uint32_t gen = s.generation[index] % 0x7FFF + 1;
    s.generation[index] = gen;
    s.slots[index] = std::make_unique<Window>();
    Window* w = s.slots[index].get();
    w->hwnd = MakeHandle(index, gen);
    w->threadId = ThreadId();
    return w;
}

// Deletes the Window, so w dangles once this returns. Callers must Unlink it first, or the
// parent's child list would keep the dead pointer. Freeing and reusing both step the generation: a
// window in generation 1 leaves the slot at 2, and the next one there gets 3.
static void FreeWindowObject(Window* w) {
    WindowState& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    uint32_t index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w->hwnd) & 0xFFFF);
    s.generation[index] = s.generation[index] % 0x7FFF + 1;  // the old handle is dead from now on
    s.slots[index].reset();
    s.freeSlots.push_back(index);
}

// Turns a handle into its Window, or nullptr when the handle is null, a special value, or belongs
// to a destroyed window. A message handler may destroy windows, so code here keeps the HWND and
// calls W again after a Send instead of trusting an older pointer.
Window* W(HWND h) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Sorts out null and the HWND_* constants before they are split into index and generation.
    if (v < 0x10000 || v > 0x7FFFFFFF) return nullptr;
    WindowState& s = S();
    uint32_t index = static_cast<uint32_t>(v & 0xFFFF);
    uint32_t gen = static_cast<uint32_t>(v >> 16);
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The generation comparison is what rejects an old handle whose slot now holds another window.
    if (index >= s.slots.size() || !s.slots[index] || s.generation[index] != gen) return nullptr;
    return s.slots[index].get();
}

// Climbs to the window directly below the desktop or the message root. The desktop has no parent
// and comes back as itself; null stays null.
Window* TopOf(Window* w) {
    while (w && w->parent && !w->parent->isDesktop && w->parent != S().messageRoot) w = w->parent;
    return w;
}

// A window counts as visible when it and its ancestors have WS_VISIBLE and the chain ends at the
// desktop. A chain that runs out anywhere else is hidden.
bool IsVisibleTree(const Window* w) {
    for (; w; w = w->parent) {
        if (w->isDesktop) return true;
        if (!(w->style & WS_VISIBLE)) return false;
    }
    return false;
}

// The walk starts at the parent, so a window is not its own ancestor. SetParent therefore tests
// equality separately.
bool IsAncestor(const Window* anc, const Window* w) {
    for (w = w ? w->parent : nullptr; w; w = w->parent)
        if (w == anc) return true;
    return false;
}

// rcClient is stored relative to the parent's client area, so the screen position is the sum along
// the chain. A child client at (10,20) in a top-level client at (108,130) gives (118,150).
POINT ClientOriginScreen(const Window* w) {
    POINT p{0, 0};
    for (; w && !w->isDesktop; w = w->parent) {
        p.x += w->rcClient.left;
        p.y += w->rcClient.top;
    }
    return p;
}

// rcWindow is relative to the parent's client area as well, so only the parent's origin is added,
// not the window's own client offset. A null parent contributes (0,0).
RECT WindowRectScreen(const Window* w) {
    POINT o = ClientOriginScreen(w->parent);
    return Offset(w->rcWindow, o.x, o.y);
}

// Surface pixel (0,0) is the corner of the top-level window including its frame, not the corner of
// its client area.
static POINT SurfaceOrigin(const Window* w) {
    Window* top = TopOf(const_cast<Window*>(w));
    RECT r = WindowRectScreen(top);
    return POINT{r.left, r.top};
}

// Goes through screen coordinates and back. With a top-level window at (100,100) whose client area
// starts at (108,130), the client rectangle starts at (8,30) on the surface.
RECT ClientRectSurface(const Window* w) {
    POINT o = ClientOriginScreen(w);
    POINT s = SurfaceOrigin(w);
    return RECT{o.x - s.x, o.y - s.y, o.x - s.x + (w->rcClient.right - w->rcClient.left),
                o.y - s.y + (w->rcClient.bottom - w->rcClient.top)};
}

RECT WindowRectSurface(const Window* w) {
    RECT r = WindowRectScreen(w);
    POINT s = SurfaceOrigin(w);
    return Offset(r, -s.x, -s.y);
}

// Children are stored front to back, index 0 being the topmost, so the siblings listed before w
// are the ones that cover it and the loop can stop at w.
static void SubtractHigherSiblings(Rects& rs, const Window* w) {
    if (!w->parent) return;
    for (Window* sib : w->parent->children) {
        if (sib == w) break;
        if (sib->style & WS_VISIBLE) {
            RECT r = WindowRectSurface(sib);
            rs = Subtract(rs, r);
        }
    }
}

// Computes the part of w that can be drawn, in surface coordinates: start from its window or
// client rectangle, cut it down by each ancestor's client area, by covering siblings and by the
// surface edge, then optionally take out the children. The result is empty for a hidden window or
// one whose top-level window has no surface.
Rects VisibleRects(Window* w, bool wholeWindow, bool clipChildren) {
    Rects rs;
    if (!IsVisibleTree(w) || !TopOf(w)->surface) return rs;
    rs.push_back(wholeWindow ? WindowRectSurface(w) : ClientRectSurface(w));
    Window* top = TopOf(w);
    // The loop ends before the top-level window itself, so other top-level windows are not
    // subtracted; every top-level window draws to a surface of its own and overlap between them
    // does not matter here.
    for (Window* a = w; a != top; a = a->parent) {
        rs = IntersectWith(rs, ClientRectSurface(a->parent));
        // Siblings are removed at each level whose window has WS_CLIPSIBLINGS, so a grandchild is
        // also clipped by whatever covers its parent.
        if (a->style & WS_CLIPSIBLINGS) SubtractHigherSiblings(rs, a);
    }
    rs = IntersectWith(rs, RECT{0, 0, top->surface->width, top->surface->height});
    if (clipChildren) {
        for (Window* c : w->children)
            if (c->style & WS_VISIBLE) rs = Subtract(rs, WindowRectSurface(c));
    }
    return rs;
}

// ---------------------------------------------------------------- rects

RECT Bounds(const Rects& rs) {
    RECT b{0, 0, 0, 0};
    bool first = true;
    for (const RECT& r : rs) {
        // Empty rectangles are skipped because one at the origin would otherwise stretch the
        // bounds to (0,0). A list without any non-empty rectangle yields the zero rectangle.
        if (Empty(r)) continue;
        if (first) {
            b = r;
            first = false;
        } else {
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
    }
    return b;
}

// Cuts c out of every rectangle, leaving up to four pieces: full-width strips above and below, and
// left and right parts between them. {0,0,100,100} minus {20,30,60,80} gives {0,0,100,30},
// {0,80,100,100}, {0,30,20,80} and {60,30,100,80}. The pieces do not overlap, so a disjoint list
// stays disjoint.
Rects Subtract(const Rects& rs, const RECT& c) {
    Rects out;
    for (const RECT& r : rs) {
        RECT i = Intersect(r, c);
        if (Empty(i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    return out;
}

Rects IntersectWith(const Rects& rs, const RECT& clip) {
    Rects out;
    for (const RECT& r : rs) {
        RECT i = Intersect(r, clip);
        if (!Empty(i)) out.push_back(i);
    }
    return out;
}

// Intersects every pair. The result is free of overlaps provided neither input list overlaps
// itself.
Rects IntersectWith(const Rects& a, const Rects& b) {
    Rects out;
    for (const RECT& r : b) {
        Rects part = IntersectWith(a, r);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Keeps the rule that no two rectangles in rs overlap, provided it held before. Adding {5,0,15,10}
// to a list holding {0,0,10,10} appends only {10,0,15,10}.
void AddDisjoint(Rects& rs, const RECT& r) {
    if (Empty(r)) return;
    // Drop what the new rectangle covers, then add only its uncovered pieces.
    Rects kept;
    for (const RECT& e : rs)
        if (!(e.left >= r.left && e.top >= r.top && e.right <= r.right && e.bottom <= r.bottom)) kept.push_back(e);
    Rects pieces{r};
    for (const RECT& e : kept) pieces = Subtract(pieces, e);
    kept.insert(kept.end(), pieces.begin(), pieces.end());
    rs.swap(kept);
}

// ---------------------------------------------------------------- classes

static std::string ClassKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name ? name : "";
}

// A name in the integer range is compared with the atom given out at registration; a string is
// compared without regard to case.
static bool SameName(const Class& c, LPCSTR name) {
    if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return name && strcasecmp(c.name.c_str(), name) == 0;
}

// Looks in order for a class of the same instance, a CS_GLOBALCLASS class of any instance, and
// finally any class of that name. With exactOnly the search ends after the first step, which lets
// registration and removal work on one module's own classes.
static Class* FindClass(HINSTANCE inst, LPCSTR name, bool exactOnly = false) {
    WindowState& s = S();
    for (auto& c : s.classes)
        if (SameName(*c, name) && c->wc.hInstance == inst) return c.get();
    if (exactOnly) return nullptr;
    for (auto& c : s.classes)
        if (SameName(*c, name) && (c->wc.style & CS_GLOBALCLASS)) return c.get();
    for (auto& c : s.classes)
        if (SameName(*c, name)) return c.get();
    return nullptr;
}

}  // namespace vt::user

using namespace vt::user;

// Returns the new atom, or 0 when a required field is missing or the name is taken. The same name
// may be registered by different instances, since the first check is for this instance alone.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    WindowState& s = S();
    if (FindClass(wc->hInstance, wc->lpszClassName, true)) return 0;  // already registered here
    // A global class is found from every instance, so two of them under one name would be
    // ambiguous. Non-global classes do not block it.
    if (!IS_INTRESOURCE(wc->lpszClassName) && (wc->style & CS_GLOBALCLASS)) {
        for (auto& c : s.classes)
            if (SameName(*c, wc->lpszClassName) && (c->wc.style & CS_GLOBALCLASS)) return 0;
    }
    auto c = std::make_unique<Class>();
    c->name = ClassKey(wc->lpszClassName);
    c->atom = s.nextAtom++;
    c->wc = *wc;
    c->wc.cbSize = sizeof(WNDCLASSEXA);
    c->wc.lpszClassName = nullptr;  // filled from name when read back
    // Negative sizes are clamped because CreateWindowExA converts this value to size_t, where -1
    // would turn into an enormous allocation.
    c->wc.cbWndExtra = std::max(0, wc->cbWndExtra);
    c->clsExtra.assign(static_cast<size_t>(std::max(0, wc->cbClsExtra)), 0);
    ATOM atom = c->atom;
    s.classes.push_back(std::move(c));
    return atom;
}

// Widens the older structure and forwards it. The zeroed x leaves hIconSm null, a field that
// WNDCLASSA does not have.
ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return 0;
    WNDCLASSEXA x{};
    x.cbSize = sizeof(x);
    x.style = wc->style;
    x.lpfnWndProc = wc->lpfnWndProc;
    x.cbClsExtra = wc->cbClsExtra;
    x.cbWndExtra = wc->cbWndExtra;
    x.hInstance = wc->hInstance;
    x.hIcon = wc->hIcon;
    x.hCursor = wc->hCursor;
    x.hbrBackground = wc->hbrBackground;
    x.lpszMenuName = wc->lpszMenuName;
    x.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&x);
}

// Removes only a class registered by this very instance. Windows hold a raw pointer to their
// Class, so removal is refused while a live slot still refers to it.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE inst) {
    WindowState& s = S();
    Class* c = FindClass(inst, name, true);
    if (!c) return FALSE;
    for (auto& slot : s.slots)
        if (slot && slot->cls == c) return FALSE;  // still in use
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it)
        if (it->get() == c) {
            s.classes.erase(it);
            break;
        }
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE inst, LPCSTR name, LPWNDCLASSEXA out) {
    Class* c = FindClass(inst, name);
    if (!c || !out) return FALSE;
    *out = c->wc;
    // The string pointer refers to memory inside the Class and is good only until the class is
    // unregistered. A lookup by atom gets the atom back as its name.
    out->lpszClassName = IS_INTRESOURCE(name) ? name : c->name.c_str();
    // The atom doubles as the success value, so callers can use it for more than a true or false
    // test.
    return c->atom;
}

BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, LPWNDCLASSA out) {
    WNDCLASSEXA x;
    BOOL r = GetClassInfoExA(inst, name, &x);
    // x is left unfilled when the lookup fails, so it must not be read before this check.
    if (!r || !out) return FALSE;
    out->style = x.style;
    out->lpfnWndProc = x.lpfnWndProc;
    out->cbClsExtra = x.cbClsExtra;
    out->cbWndExtra = x.cbWndExtra;
    out->hInstance = x.hInstance;
    out->hIcon = x.hIcon;
    out->hCursor = x.hCursor;
    out->hbrBackground = x.hbrBackground;
    out->lpszMenuName = x.lpszMenuName;
    out->lpszClassName = x.lpszClassName;
    return r;
}

// Copies as much of the name as fits and terminates it. "Button" with n = 4 gives "But" and
// returns 3, the length without the terminator.
int GetClassNameA(HWND h, LPSTR buf, int n) {
    Window* w = W(h);
    if (!w || !buf || n <= 0) return 0;
    std::string name = w->isDesktop ? "#32769" : w->cls ? w->cls->name : "";
    int len = std::min<int>(static_cast<int>(name.size()), n - 1);
    std::memcpy(buf, name.data(), static_cast<size_t>(len));
    buf[len] = 0;
    return len;
}

// Serves both the getter and the setter and returns the value from before the call. A write
// changes the class shared by its windows; a new window procedure reaches only windows created
// later, because each window copies the procedure when it is created.
static ULONG_PTR ClassLong(Window* w, int i, bool set, LONG_PTR v) {
    if (!w || !w->cls) return 0;
    WNDCLASSEXA& wc = w->cls->wc;
    auto swap = [&](auto& field) {
        ULONG_PTR old = (ULONG_PTR)field;
        if (set) field = (std::remove_reference_t<decltype(field)>)v;
        return old;
    };
    switch (i) {
    case GCLP_HBRBACKGROUND: return swap(wc.hbrBackground);
    case GCLP_HCURSOR: return swap(wc.hCursor);
    case GCLP_HICON: return swap(wc.hIcon);
    case GCLP_HICONSM: return swap(wc.hIconSm);
    case GCLP_HMODULE: return swap(wc.hInstance);
    case GCLP_WNDPROC: return swap(wc.lpfnWndProc);
    case GCL_STYLE: return swap(wc.style);
    // The sizes and the atom are read-only: a set request returns the current value and changes
    // nothing.
    case GCL_CBWNDEXTRA: return (ULONG_PTR)wc.cbWndExtra;
    case GCL_CBCLSEXTRA: return (ULONG_PTR)wc.cbClsExtra;
    case GCW_ATOM: return w->cls->atom;
    default:
        // A whole LONG_PTR must fit at the offset. With 8-byte values and 12 class bytes, offset 4
        // is accepted and offset 5 returns 0. memcpy is used because the offset need not be
        // aligned.
        if (i >= 0 && static_cast<size_t>(i) + sizeof(LONG_PTR) <= w->cls->clsExtra.size()) {
            LONG_PTR old;
            std::memcpy(&old, &w->cls->clsExtra[static_cast<size_t>(i)], sizeof old);
            if (set) std::memcpy(&w->cls->clsExtra[static_cast<size_t>(i)], &v, sizeof v);
            return static_cast<ULONG_PTR>(old);
        }
        return 0;
    }
}

ULONG_PTR GetClassLongPtrA(HWND h, int i) { return ClassLong(W(h), i, false, 0); }
ULONG_PTR SetClassLongPtrA(HWND h, int i, LONG_PTR v) { return ClassLong(W(h), i, true, v); }

// ---------------------------------------------------------------- tree

namespace vt::user {

// Takes w out of the parent's list but leaves w->parent set, so Relink can put it back and the
// caller decides about a new parent.
static void Unlink(Window* w) {
    if (!w->parent) return;
    auto& ch = w->parent->children;
    ch.erase(std::remove(ch.begin(), ch.end(), w), ch.end());
}

// Puts w into its parent's z-order after `after` (or one of the HWND_* places).
static void Relink(Window* w, HWND after) {
    Window* p = w->parent;
    if (!p) return;
    // w leaves the list first, so the positions worked out below are those of its siblings alone.
    Unlink(w);
    auto& ch = p->children;
    bool top = IsTop(w);
    // Topmost windows form a group at the front of the list; this finds the first place after that
    // group.
    auto firstNonTopmost = [&] {
        size_t i = 0;
        while (i < ch.size() && (ch[i]->exStyle & WS_EX_TOPMOST)) i++;
        return ch.begin() + static_cast<std::ptrdiff_t>(i);
    };
    if (after == HWND_TOPMOST) {
        // Only top-level windows carry the topmost bit. A child asked to be topmost just moves to
        // the front of its siblings.
        if (top) w->exStyle |= WS_EX_TOPMOST;
        ch.insert(ch.begin(), w);
    } else if (after == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
        ch.insert(top ? firstNonTopmost() : ch.begin(), w);
    } else if (after == HWND_TOP) {
        // An ordinary top-level window goes to the front of the non-topmost group: with T1 and T2
        // topmost, moving B to the top of T1, T2, A, B gives T1, T2, B, A.
        ch.insert(top && !(w->exStyle & WS_EX_TOPMOST) ? firstNonTopmost() : ch.begin(), w);
    } else if (after == HWND_BOTTOM) {
        // The bottom lies below the ordinary windows, so a top-level window sent there gives up
        // its topmost state.
        if (top) w->exStyle &= ~WS_EX_TOPMOST;
        ch.push_back(w);
    } else {
        Window* a = W(after);
        auto it = a ? std::find(ch.begin(), ch.end(), a) : ch.end();
        // A handle that is not a sibling of w, or no longer exists, puts w at the front.
        if (it == ch.end()) ch.insert(ch.begin(), w);
        else ch.insert(it + 1, w);
    }
}

static void ParentNotify(Window* w, UINT event) {
    HWND h = w->hwnd;
    while (true) {
        Window* c = W(h);
        // The climb ends at the first window that is not a child or has WS_EX_NOPARENTNOTIFY. A
        // top-level parent thus receives the message but does not pass it to its owner.
        if (!c || !(c->style & WS_CHILD) || (c->exStyle & WS_EX_NOPARENTNOTIFY)) break;
        Window* p = c->parent;
        if (!p || p->isDesktop) break;
        Send(p->hwnd, WM_PARENTNOTIFY, MAKEWPARAM(event, w->id), (LPARAM)w->hwnd);
        h = p->hwnd;
    }
}

}  // namespace vt::user

HWND GetDesktopWindow() { return S().desktop->hwnd; }

// Any message sent here can run code that destroys the new window, so the function keeps the
// handle h and looks w up again between steps. It returns nullptr when a step refuses the creation
// or the window did not survive.
HWND CreateWindowExA(DWORD ex, LPCSTR clsName, LPCSTR name, DWORD style, int x, int y, int cx, int cy,
                     HWND hParent, HMENU menu, HINSTANCE inst, LPVOID param) {
    WindowState& s = S();
    Class* cls = FindClass(inst, clsName);
    if (!cls) {
        std::fprintf(stderr, "vt window manager: CreateWindowEx: no window class \"%s\"\n",
                     IS_INTRESOURCE(clsName) ? "#atom" : clsName ? clsName : "(null)");
        return nullptr;
    }
    // WS_POPUP wins when both bits are given: such a window is treated as a top-level one here.
    bool child = (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
    Window* parent = nullptr;
    HWND owner = nullptr;
    if (hParent == HWND_MESSAGE) {
        parent = s.messageRoot;
    } else if (child) {
        // A child cannot exist without a living parent, whereas a dead hParent for a top-level
        // window merely means that it has no owner.
        parent = W(hParent);
        if (!parent) return nullptr;
    } else {
        parent = s.desktop;
        // Owners are top-level windows. Passing a button as hParent makes the window around that
        // button the owner.
        if (Window* o = W(hParent); o && !o->isDesktop) owner = TopOf(o)->hwnd;
    }
    if (!child && !(style & WS_POPUP)) {
        style |= WS_CLIPSIBLINGS | WS_CAPTION;  // overlapped windows always have a caption
        ex |= WS_EX_WINDOWEDGE;
    }
    bool top = parent == s.desktop;
    // For an overlapped top-level window a default x gives (32,32), and a y that was passed in is
    // ignored. For children and popups a default x becomes 0, and y is replaced only if it is
    // CW_USEDEFAULT too.
    if (x == CW_USEDEFAULT) {
        x = top && !(style & WS_POPUP) ? 32 : 0;
        if (y == CW_USEDEFAULT || (top && !(style & WS_POPUP))) y = x;
    }
    // A default width also decides the height: 1024 by 768 for overlapped top-level windows, 0 by
    // 0 for the others, whatever cy was.
    if (cx == CW_USEDEFAULT) {
        cx = top && !(style & WS_POPUP) ? 1024 : 0;
        cy = top && !(style & WS_POPUP) ? 768 : 0;
    }
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);

    Window* w = NewWindowObject(s);
    if (!w) return nullptr;
    HWND h = w->hwnd;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // The window starts hidden even if WS_VISIBLE was requested. The ShowWindow call at the end
    // then sees a real change from hidden to shown and sends the messages that go with it.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = ex;
    // One field holds the menu argument, which is a control id for a child and a menu handle
    // otherwise.
    w->id = reinterpret_cast<UINT_PTR>(menu);
    w->hInstance = inst;
    w->parent = parent;
    w->owner = owner;
    if (!top && parent) w->uiState = parent->uiState;
    w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
    // Until WM_NCCALCSIZE has been answered, the client area is taken to be the whole window.
    w->rcWindow = w->rcClient = RECT{x, y, x + cx, y + cy};
    if (top) {
        Relink(w, (ex & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
        // Only top-level windows own a surface; children draw to the one of the window that TopOf
        // finds.
        w->surface = std::make_unique<vt::Surface>();
        w->surface->Resize(cx, cy);
    } else {
        parent->children.push_back(w);  // children go to the bottom: creation order is tab order
    }

    // CREATESTRUCT lists height before width and y before x, hence the order of these
    // initializers. The position and style are the resolved ones, so handlers do not see
    // CW_USEDEFAULT in the position.
    CREATESTRUCTA cs{param, inst, menu, hParent, cy, cx, y, x, static_cast<LONG>(style), name, clsName, ex};
    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    // Undoes a creation that was refused early. It looks the handle up again because the hook or
    // handler that refused may have destroyed the window already.
    auto fail = [&]() -> HWND {
        if (Window* d = W(h)) {
            Unlink(d);
            FreeWindowObject(d);
        }
        return nullptr;
    };
    // A nonzero answer from the hook vetoes the window before its procedure has received any
    // message from this function.
    if (CallCbt(HCBT_CREATEWND, (WPARAM)h, (LPARAM)&cbt)) return fail();
    if (top && ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mmi{};
        Send(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
        if (!W(h)) return nullptr;
    }
    // A zero answer cancels the creation. WM_NCDESTROY still goes out so that a procedure which
    // attached data during WM_NCCREATE can release it.
    if (!Send(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if (W(h)) Send(h, WM_NCDESTROY, 0, 0);
        return fail();
    }
    if (!(w = W(h))) return nullptr;
    RECT rc = w->rcWindow;
    // With wParam FALSE the parameter is a single RECT: the window rectangle goes in and the
    // client rectangle comes back in the same place.
    Send(h, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    if (!(w = W(h))) return nullptr;
    w->rcClient = rc;
    // By now the handler may have created children or timers, so the refusal goes through the full
    // DestroyWindow instead of the short fail path.
    if (Send(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!(w = W(h))) return nullptr;
    Send(h, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
    if (!(w = W(h))) return nullptr;
    Send(h, WM_MOVE, 0, MAKELPARAM(w->rcClient.left, w->rcClient.top));
    if (!(w = W(h))) return nullptr;
    if (child) ParentNotify(w, WM_CREATE);
    if (!(w = W(h))) return nullptr;
    // The local style is tested because WS_VISIBLE was removed from w->style above.
    if (style & WS_VISIBLE) {
        int cmd = child ? SW_SHOW : SW_SHOWNORMAL;
        if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
        if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
        ShowWindow(h, cmd);
    }
    return W(h) ? h : nullptr;
}

namespace vt::user {

// Sends WM_DESTROY from the parent down. Handles are collected first because handlers may add or
// remove children while the loop runs, and the recursive call ignores those that have died since.
static void SendDestroy(HWND h) {
    Window* w = W(h);
    if (!w) return;
    WindowGoingAway(w);
    Send(h, WM_DESTROY, 0, 0);
    if (!(w = W(h))) return;
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids) {
        // Marking the child makes a DestroyWindow call on it from inside a handler return FALSE
        // instead of starting a second teardown.
        if (Window* c = W(k)) c->destroying = true;
        SendDestroy(k);
    }
}

// Second half of the teardown, from the leaves up: after WM_NCDESTROY it clears what the shared
// state still holds for this window, then frees it. The handle stays usable inside the handler
// because the slot is released last.
static void FinalDestroy(HWND h) {
    Window* w = W(h);
    if (!w) return;
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids) FinalDestroy(k);
    if (!(w = W(h))) return;
    WindowGoingAway(w);
    Send(h, WM_NCDESTROY, 0, 0);
    if (!(w = W(h))) return;
    // Iterates over a copy, since Unlink changes w->children. Without the new parent these windows
    // would point at freed memory.
    for (Window* c : std::vector<Window*>(w->children)) {  // created during WM_NCDESTROY: orphan them
        Unlink(c);
        c->parent = S().messageRoot;
        S().messageRoot->children.push_back(c);
    }
    WindowState& s = S();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == h; }),
                   s.timers.end());
    CaretForget(w);
    // paintCount goes down together with the flag; otherwise it would go on counting a window that
    // no longer exists.
    if (w->paintPending) {
        w->paintPending = false;
        s.paintCount--;
    }
    if (s.mouseTracked == h) s.mouseTracked = nullptr;
    if (s.track.hwnd == h) s.track.hwnd = nullptr;
    for (auto it = s.dcWindow.begin(); it != s.dcWindow.end(); ++it)
        if (it->second == h) it->second = nullptr;
    // The platform is told while the window is still linked and its handle still resolves.
    if (IsTop(w)) P()->TopLevelDestroyed(h);
    Unlink(w);
    FreeWindowObject(w);
}

}  // namespace vt::user

// Returns FALSE for a dead handle, the two root windows, a window already being destroyed, or when
// the hook objects. Once past those checks it returns TRUE, even if a handler along the way
// finished the job.
BOOL DestroyWindow(HWND h) {
    Window* w = W(h);
    if (!w || w->isDesktop || w == S().messageRoot || w->destroying) return FALSE;
    if (CallCbt(HCBT_DESTROYWND, (WPARAM)h, 0)) return FALSE;
    // Set before any further message goes out, so a handler that calls DestroyWindow on the same
    // window is turned away.
    w->destroying = true;
    if (w->style & WS_CHILD) ParentNotify(w, WM_DESTROY);
    if (!(w = W(h))) return TRUE;
    if (w->style & WS_VISIBLE) {
        // A child is hidden through ShowWindow and gets WM_SHOWWINDOW. A top-level window goes
        // straight to SetWindowPos, without that message and without being activated.
        if (w->style & WS_CHILD) ShowWindow(h, SW_HIDE);
        else SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    if (!(w = W(h))) return TRUE;
    // Owned windows go while their owner still exists. The recursive calls deal with windows that
    // these own in turn.
    if (IsTop(w)) {
        std::vector<HWND> owned;
        for (Window* t : S().desktop->children)
            if (t->owner == h) owned.push_back(t->hwnd);
        for (HWND o : owned) DestroyWindow(o);
    }
    SendDestroy(h);
    FinalDestroy(h);
    return TRUE;
}

BOOL IsWindow(HWND h) { return W(h) != nullptr; }

// Climbs only through windows with WS_CHILD, so a popup is not a child of its owner, and a window
// is not a child of itself.
BOOL IsChild(HWND hParent, HWND h) {
    Window* p = W(hParent);
    Window* w = W(h);
    if (!p || !w) return FALSE;
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
        if (a->parent == p) return TRUE;
    return FALSE;
}

// Answers with the parent for a child, the owner for a popup and null for an overlapped window,
// even one that has an owner. The desktop and the message root are not reported as parents.
HWND GetParent(HWND h) {
    Window* w = W(h);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent && !w->parent->isDesktop && w->parent != S().messageRoot ? w->parent->hwnd : nullptr;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

// Moves w below another window and returns the old parent. A null hNew means the desktop. WS_CHILD
// and WS_POPUP are left as they are, so a caller that turns a child into a top-level window has to
// change the style itself.
HWND SetParent(HWND h, HWND hNew) {
    Window* w = W(h);
    if (!w || w->isDesktop) return nullptr;
    Window* np = hNew ? W(hNew) : S().desktop;
    if (hNew == HWND_MESSAGE) np = S().messageRoot;
    // Placing a window under itself or one of its descendants would make a loop that the parent
    // walks could not leave.
    if (!np || np == w || IsAncestor(w, np)) return nullptr;
    Window* old = w->parent;
    HWND oldH = old ? old->hwnd : nullptr;
    bool visible = w->style & WS_VISIBLE;
    // Hiding happens under the old parent, so the area that w covered there is repainted before
    // the link is cut.
    if (visible) ShowWindow(h, SW_HIDE);
    if (!(w = W(h))) return nullptr;
    Unlink(w);
    w->parent = np;
    if (IsTop(w)) {
        // A window that becomes top-level needs its own surface; one that becomes a child gives it
        // up and draws to its new top-level window.
        if (!w->surface) w->surface = std::make_unique<vt::Surface>();
        ResizeSurface(w);
        Relink(w, HWND_TOP);
    } else {
        w->surface.reset();
        np->children.insert(np->children.begin(), w);
    }
    if (visible) ShowWindow(h, SW_SHOWNA);
    return oldH;
}

// Child lists run from front to back, so GW_HWNDNEXT means the next window further down and
// GW_HWNDPREV the one above. The ends of the list return null instead of wrapping.
HWND GetWindow(HWND h, UINT cmd) {
    Window* w = W(h);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->hwnd;
    if (cmd == GW_OWNER) return w->owner;
    if (cmd == GW_ENABLEDPOPUP) return nullptr;
    if (!w->parent) return nullptr;
    auto& ch = w->parent->children;
    auto it = std::find(ch.begin(), ch.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST: return ch.front()->hwnd;
    case GW_HWNDLAST: return ch.back()->hwnd;
    case GW_HWNDNEXT: return (it != ch.end() && it + 1 != ch.end()) ? (*(it + 1))->hwnd : nullptr;
    case GW_HWNDPREV: return (it != ch.begin() && it != ch.end()) ? (*(it - 1))->hwnd : nullptr;
    }
    return nullptr;
}

HWND GetTopWindow(HWND h) {
    Window* w = h ? W(h) : S().desktop;
    if (!w || w->children.empty()) return nullptr;
    return w->children.front()->hwnd;
}

HWND GetAncestor(HWND h, UINT flags) {
    Window* w = W(h);
    if (!w || w->isDesktop) return nullptr;
    switch (flags) {
    // Unlike GetParent, this reports the desktop for a top-level window and ignores owners.
    case GA_PARENT: return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: return TopOf(w)->hwnd;
    // Goes to the top-level window and then along the chain of owners: for a button in a dialog
    // owned by a main window, the answer is the main window.
    case GA_ROOTOWNER: {
        Window* t = TopOf(w);
        while (Window* o = W(t->owner)) t = o;
        return t->hwnd;
    }
    }
    return nullptr;
}

HWND GetLastActivePopup(HWND h) { return W(h) ? h : nullptr; }

// Visits a window before its descendants. Handles are collected first and checked again around
// each callback, since the callback may destroy windows. A FALSE from the callback unwinds the
// whole recursion.
static BOOL EnumTree(Window* w, WNDENUMPROC fn, LPARAM lp) {
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids) {
        Window* c = W(k);
        if (!c) continue;
        if (!fn(k, lp)) return FALSE;
        if ((c = W(k)) && !EnumTree(c, fn, lp)) return FALSE;
    }
    return TRUE;
}

BOOL EnumChildWindows(HWND hParent, WNDENUMPROC fn, LPARAM lp) {
    Window* p = hParent ? W(hParent) : S().desktop;
    if (!p || !fn) return FALSE;
    // For the desktop only top-level windows are listed, without going down into their children.
    if (p->isDesktop) return EnumWindows(fn, lp);
    // The result is dropped: stopping the enumeration early still returns TRUE here, while
    // EnumWindows returns FALSE in that case.
    EnumTree(p, fn, lp);
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lp) {
    if (!fn) return FALSE;
    std::vector<HWND> tops;
    for (Window* t : S().desktop->children) tops.push_back(t->hwnd);
    for (HWND t : tops)
        if (W(t) && !fn(t, lp)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD tid, WNDENUMPROC fn, LPARAM lp) {
    if (!fn) return FALSE;
    std::vector<HWND> tops;
    for (Window* t : S().desktop->children)
        if (t->threadId == tid) tops.push_back(t->hwnd);
    for (HWND t : tops)
        if (W(t) && !fn(t, lp)) return FALSE;
    return TRUE;
}

HWND FindWindowExA(HWND hParent, HWND after, LPCSTR cls, LPCSTR text) {
    Window* p = hParent ? W(hParent) : S().desktop;
    if (!p) return nullptr;
    // With `after` given, the search begins behind that child. If it is not a direct child of p
    // the search never starts and the answer is null.
    bool started = after == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            if (c->hwnd == after) started = true;
            continue;
        }
        if (cls && c->cls && !SameName(*c->cls, cls)) continue;
        // Compares the stored text exactly, case included, and sends no WM_GETTEXT.
        if (text && c->text != text) continue;
        return c->hwnd;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND h, LPDWORD pid) {
    Window* w = W(h);
    // Every live window is reported as belonging to process 1; a dead handle gives 0.
    if (pid) *pid = w ? 1 : 0;
    return w ? w->threadId : 0;
}

int GetDlgCtrlID(HWND h) {
    Window* w = W(h);
    // For windows without WS_CHILD the id field holds the menu argument, so it is not reported as
    // a control id.
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// Searches direct children only. When two share an id, the one higher in the z-order wins.
HWND GetDlgItem(HWND hDlg, int id) {
    Window* d = W(hDlg);
    if (!d) return nullptr;
    for (Window* c : d->children)
        if (static_cast<int>(c->id) == id && (c->style & WS_CHILD)) return c->hwnd;
    return nullptr;
}

// ---------------------------------------------------------------- window data

static LONG_PTR WindowLong(HWND h, int i, bool set, LONG_PTR v, size_t width) {
    // Negative indices name fields of the Window, while indices from 0 address the extra bytes
    // reserved by the class. Reads and writes share this path and both return the earlier value,
    // with 0 also standing for a dead handle or a bad index.
    Window* w = W(h);
    if (!w) return 0;
    switch (i) {
    case GWLP_WNDPROC: {
        LONG_PTR old = (LONG_PTR)w->proc;
        if (set) w->proc = (WNDPROC)v;
        return old;
    }
    case GWLP_HINSTANCE: {
        LONG_PTR old = (LONG_PTR)w->hInstance;
        if (set) w->hInstance = (HINSTANCE)v;
        return old;
    }
    case GWLP_HWNDPARENT: {
        LONG_PTR old = (LONG_PTR)((w->style & WS_CHILD) ? (w->parent ? w->parent->hwnd : nullptr) : w->owner);
        // For a child this index is only read; moving it to another parent is the job of
        // SetParent.
        if (set && !(w->style & WS_CHILD)) w->owner = (HWND)v;
        return old;
    }
    case GWLP_ID: {
        LONG_PTR old = (LONG_PTR)w->id;
        if (set) w->id = (UINT_PTR)v;
        return old;
    }
    case GWLP_USERDATA: {
        LONG_PTR old = w->userData;
        if (set) w->userData = v;
        return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        DWORD& field = i == GWL_STYLE ? w->style : w->exStyle;
        // Going through LONG keeps the sign, so a style with WS_POPUP, the top bit, comes back as
        // a negative number.
        LONG_PTR old = static_cast<LONG>(field);
        if (set) {
            STYLESTRUCT ss{field, static_cast<DWORD>(v)};
            // The handler may edit ss.styleNew, and the edited value is the one stored below.
            Send(h, WM_STYLECHANGING, static_cast<WPARAM>(i), (LPARAM)&ss);
            if (!(w = W(h))) return old;
            // The window is looked up again and the field bound anew. Its value is then re-read as
            // the old style, since the handler may have changed it meanwhile.
            DWORD& f = i == GWL_STYLE ? w->style : w->exStyle;
            ss.styleOld = f;
            f = ss.styleNew;
            Send(h, WM_STYLECHANGED, static_cast<WPARAM>(i), (LPARAM)&ss);
        }
        return old;
    }
    }
    // The whole value has to fit: with 8 extra bytes, index 4 works for a 4-byte LONG but returns
    // 0 for an 8-byte LONG_PTR.
    if (i < 0 || static_cast<size_t>(i) + width > w->extra.size()) return 0;
    char* p = &w->extra[static_cast<size_t>(i)];
    LONG_PTR old = 0;
    if (width == sizeof(LONG)) {
        LONG o;
        std::memcpy(&o, p, sizeof o);
        old = o;
        if (set) {
            LONG n = static_cast<LONG>(v);
            std::memcpy(p, &n, sizeof n);
        }
    } else {
        std::memcpy(&old, p, sizeof old);
        if (set) std::memcpy(p, &v, sizeof v);
    }
    return old;
}

LONG GetWindowLongA(HWND h, int i) { return static_cast<LONG>(WindowLong(h, i, false, 0, sizeof(LONG))); }
LONG SetWindowLongA(HWND h, int i, LONG v) { return static_cast<LONG>(WindowLong(h, i, true, v, sizeof(LONG))); }
// The LONG versions above cut pointer-sized values down to a LONG, so pointers and procedures on
// 64-bit builds need this pair.
LONG_PTR GetWindowLongPtrA(HWND h, int i) { return WindowLong(h, i, false, 0, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrA(HWND h, int i, LONG_PTR v) { return WindowLong(h, i, true, v, sizeof(LONG_PTR)); }

// Properties named by an integer atom are stored under "#" and the number, so atom 5 becomes "#5".
static std::string PropKey(LPCSTR s) { return IS_INTRESOURCE(s) ? "#" + std::to_string((uintptr_t)s) : std::string(s ? s : ""); }
BOOL SetPropA(HWND h, LPCSTR s, HANDLE d) {
    Window* w = W(h);
    if (!w) return FALSE;
    w->props[PropKey(s)] = d;
    return TRUE;
}
HANDLE GetPropA(HWND h, LPCSTR s) {
    Window* w = W(h);
    if (!w) return nullptr;
    auto it = w->props.find(PropKey(s));
    return it == w->props.end() ? nullptr : it->second;
}
HANDLE RemovePropA(HWND h, LPCSTR s) {
    Window* w = W(h);
    if (!w) return nullptr;
    auto it = w->props.find(PropKey(s));
    if (it == w->props.end()) return nullptr;
    // The stored value goes back to the caller; nothing here frees what it refers to.
    HANDLE d = it->second;
    w->props.erase(it);
    return d;
}

// ---------------------------------------------------------------- geometry

BOOL GetWindowRect(HWND h, LPRECT r) {
    Window* w = W(h);
    if (!w || !r) return FALSE;
    *r = w->isDesktop ? w->rcWindow : WindowRectScreen(w);
    return TRUE;
}

BOOL GetClientRect(HWND h, LPRECT r) {
    Window* w = W(h);
    if (!w || !r) return FALSE;
    *r = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
    return TRUE;
}

// Works backwards from a wanted client rectangle to the window rectangle around it. If NcInsets
// gives 3 outside and 2 inside on the left, a left edge of 0 becomes -5.
BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL bMenu, DWORD ex) {
    if (!r) return FALSE;
    RECT outer, inner;
    NcInsets(style, ex, &outer, &inner);
    r->left -= outer.left + inner.left;
    // A menu adds one row at the top; the height of a menu that wraps onto more rows is not
    // included.
    r->top -= outer.top + inner.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
    r->right += outer.right + inner.right;
    r->bottom += outer.bottom + inner.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT r, DWORD style, BOOL bMenu) { return AdjustWindowRectEx(r, style, bMenu, 0); }

BOOL ClientToScreen(HWND h, LPPOINT p) {
    Window* w = W(h);
    if (!w || !p) return FALSE;
    POINT o = ClientOriginScreen(w);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT p) {
    Window* w = W(h);
    if (!w || !p) return FALSE;
    POINT o = ClientOriginScreen(w);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen. From a client origin of (118,150) to one of (100,100) the
// shift is (18,50), so (5,5) becomes (23,55). The shift is also the return value, x in the low
// word and y in the high; a dead handle gives 0 and leaves the points alone.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = W(from);
        if (!w) return 0;
        a = ClientOriginScreen(w);
    }
    if (to) {
        Window* w = W(to);
        if (!w) return 0;
        b = ClientOriginScreen(w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < n && pts; i++) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

// pt is in the parent's client coordinates, the same system as the children's rcWindow. The
// frontmost direct child that passes the flags wins, the parent itself is returned when none is
// hit, and null when pt lies outside its client area.
HWND ChildWindowFromPointEx(HWND hParent, POINT pt, UINT flags) {
    Window* p = W(hParent);
    if (!p) return nullptr;
    RECT client{0, 0, p->rcClient.right - p->rcClient.left, p->rcClient.bottom - p->rcClient.top};
    if (!p->isDesktop && !Contains(client, pt)) return nullptr;
    for (Window* c : p->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (Contains(c->rcWindow, pt)) return c->hwnd;
    }
    return hParent;
}

HWND ChildWindowFromPoint(HWND hParent, POINT pt) { return ChildWindowFromPointEx(hParent, pt, CWP_ALL); }

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Because SWP_NOACTIVATE is absent, this also activates a visible top-level window.
BOOL BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// The shared path for moving, sizing, ordering, showing and hiding. wp is the working copy:
// handlers may edit it, and its flags are then narrowed to what really changed before
// WM_WINDOWPOSCHANGED goes out.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = W(h);
    if (!w || w->isDesktop) return FALSE;
    // The two client flags are results worked out further down, so values passed in by the caller
    // are dropped.
    WINDOWPOS wp{h, after, x, y, cx, cy, flags & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE)};
    RECT oldW = w->rcWindow, oldC = w->rcClient;
    // Unused fields are filled with the current values, so a WM_WINDOWPOSCHANGING handler sees the
    // real position and size.
    if (wp.flags & SWP_NOMOVE) {
        wp.x = oldW.left;
        wp.y = oldW.top;
    }
    if (wp.flags & SWP_NOSIZE) {
        wp.cx = oldW.right - oldW.left;
        wp.cy = oldW.bottom - oldW.top;
    }
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    // Showing a visible window or hiding a hidden one is no change, and dropping the flag spares
    // the repaint below.
    if ((wp.flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) wp.flags &= ~SWP_SHOWWINDOW;
    if ((wp.flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) wp.flags &= ~SWP_HIDEWINDOW;
    // A window cannot be placed after itself, so the order is left alone.
    if (!(wp.flags & SWP_NOZORDER) && after == h) wp.flags |= SWP_NOZORDER;
    if (!(wp.flags & SWP_NOSENDCHANGING)) {
        Send(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
        if (!(w = W(h))) return FALSE;
    }
    // Read from wp and clamped a second time, since the handler may have written other values into
    // it.
    RECT nw{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    bool sized = (nw.right - nw.left) != (oldW.right - oldW.left) || (nw.bottom - nw.top) != (oldW.bottom - oldW.top);
    bool moved = nw.left != oldW.left || nw.top != oldW.top;
    // A request that ends where it began is marked as such: moving a window at (10,10) to (10,10)
    // sets SWP_NOMOVE.
    if (!sized) wp.flags |= SWP_NOSIZE;
    if (!moved) wp.flags |= SWP_NOMOVE;
    // On a plain move the client area keeps its distance from the frame: window left 100 and
    // client left 108, moved to 150, gives client left 158.
    RECT nc = Offset(oldC, nw.left - oldW.left, nw.top - oldW.top);
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        // rgrc carries the new window, old window and old client rectangles in; the handler
        // replaces the first with the new client rectangle.
        NCCALCSIZE_PARAMS p{};
        p.rgrc[0] = nw;
        p.rgrc[1] = oldW;
        p.rgrc[2] = oldC;
        p.lppos = &wp;
        Send(h, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
        if (!(w = W(h))) return FALSE;
        nc = p.rgrc[0];
    }
    // Must be read before the style bits change below, as the difference from nowVisible drives
    // both the repaint and the focus handling.
    bool wasVisible = IsVisibleTree(w);
    bool zchange = false;
    w->rcWindow = nw;
    w->rcClient = nc;
    if (!(wp.flags & SWP_NOZORDER)) {
        auto& ch = w->parent->children;
        auto before = std::find(ch.begin(), ch.end(), w) - ch.begin();
        Relink(w, wp.hwndInsertAfter);
        // Compares positions in the list, so a request that leaves the window where it was does
        // not count as a change.
        zchange = (std::find(ch.begin(), ch.end(), w) - ch.begin()) != before;
    }
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    bool nowVisible = IsVisibleTree(w);
    if ((nc.right - nc.left) == (oldC.right - oldC.left) && (nc.bottom - nc.top) == (oldC.bottom - oldC.top))
        wp.flags |= SWP_NOCLIENTSIZE;
    if (nc.left == oldC.left && nc.top == oldC.top) wp.flags |= SWP_NOCLIENTMOVE;

    bool top = IsTop(w);
    // The surface takes its new size before anything is invalidated or erased, because
    // VisibleRects clips to its dimensions.
    if (top && sized) ResizeSurface(w);
    bool changed = sized || moved || zchange || (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
    if (!(wp.flags & SWP_NOREDRAW) && changed) {
        if (top) {
            // A top-level window that only moved needs no repaint, as its surface is relative to
            // the window and travels with it.
            if (nowVisible && (sized || (wp.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED))))
                Invalidate(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        bool parentExposed = false;
        if (!top && w->parent) {
            // A child that was visible uncovers part of its parent when it moves, resizes, hides
            // or changes order. oldW is already in the parent's client coordinates.
            parentExposed = wasVisible && (moved || sized || (wp.flags & SWP_HIDEWINDOW) || zchange);
            if (parentExposed) InvalidateParentArea(w->parent, oldW);
            if (nowVisible) Invalidate(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        // As on Win32, a window that is shown, moved or sized has its frame
        // drawn and its background erased right away, and so has the parent
        // whose area a child left (with the parent's other children under
        // it): WM_PAINT comes later with nothing left to erase, so what a
        // window paints in its WM_PAINT handler before the default
        // processing stays.
        Window* parent = w->parent;
        if (parentExposed && parent && !parent->isDesktop && parent != S().messageRoot) EraseNowTree(parent);
        else if (nowVisible) EraseNowTree(w);
        if (!(w = W(h))) return TRUE;
    } else if (wp.flags & SWP_FRAMECHANGED) {
        // With redrawing suppressed nothing is invalidated or erased now; a visible window only
        // notes that its frame is out of date.
        w->ncDirty = nowVisible;
        UpdatePaintFlag(w);
    }
    if (wasVisible && !nowVisible) MoveFocusOnHide(w);
    if (!(w = W(h))) return TRUE;
    // Happens for any visible top-level window that is not yet active, even on a plain move,
    // unless the caller passes SWP_NOACTIVATE.
    if (top && nowVisible && !(wp.flags & SWP_NOACTIVATE) && S().active != h) ActivateWindow(w, WA_ACTIVE);
    if (!(w = W(h))) return TRUE;
    // Sent even when nothing changed, and SWP_NOSENDCHANGING does not hold it back.
    Send(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    if (!(w = W(h))) return TRUE;
    if (top) {
        // The platform is told last and from the current state of w, so it also sees what the
        // handlers above changed.
        if (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) P()->TopLevelShown(h, (w->style & WS_VISIBLE) != 0);
        if (moved || sized) P()->TopLevelMoved(h, w->rcWindow);
    }
    return TRUE;
}

// Translates the command into SetWindowPos flags and a target rectangle. The return value says
// whether the window's own WS_VISIBLE bit was set before the call, not whether the command
// succeeded.
BOOL ShowWindow(HWND h, int cmd) {
    Window* w = W(h);
    if (!w || w->isDesktop) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool child = (w->style & WS_CHILD) != 0;
    UINT swp = 0;
    bool show = true;
    RECT target = w->rcWindow;
    bool reshape = false;
    // Leaves the minimized or maximized state and aims at the rectangle saved on entering it. A
    // window in neither state is not reshaped.
    auto restoreRect = [&] {
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = w->rcRestore;
            reshape = true;
        }
    };
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        show = false;
        swp = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
    case SW_SHOWMINIMIZED:
        swp = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        if (cmd != SW_SHOWMINIMIZED || child) swp |= SWP_NOACTIVATE;
        if (!(w->style & WS_MINIMIZE)) {
            // rcRestore holds the normal rectangle. It is not overwritten while maximized, so a
            // window that was maximized and then minimized still restores to its normal size.
            if (!(w->style & WS_MAXIMIZE)) w->rcRestore = w->rcWindow;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            // A minimized window is parked far off the screen as a small caption-sized box instead
            // of being hidden, so WS_VISIBLE stays set.
            target = RECT{-32000, -32000, -32000 + 160, -32000 + GetSystemMetrics(SM_CYCAPTION) + 8};
            reshape = true;
        }
        break;
    case SW_SHOWMAXIMIZED:
        swp = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        if (!(w->style & WS_MAXIMIZE)) {
            if (!(w->style & WS_MINIMIZE)) w->rcRestore = w->rcWindow;
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            if (child) {
                Window* p = w->parent;
                // rcWindow is relative to the parent's client area, so filling that area starts at
                // (0,0).
                target = RECT{0, 0, p->rcClient.right - p->rcClient.left, p->rcClient.bottom - p->rcClient.top};
            } else {
                RECT outer, inner;
                NcInsets(w->style, w->exStyle, &outer, &inner);
                // Pushes the outer frame past the screen edges: with 4 pixels on each side the
                // result is {-4,-4,1924,1084}. The numbers must match the desktop rectangle set up
                // in S().
                target = RECT{-outer.left, -outer.left, 1920 + outer.right, 1080 + outer.bottom};
            }
            reshape = true;
        }
        break;
    case SW_SHOWNA:
        swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
        if (child) swp |= SWP_NOZORDER;
        break;
    case SW_SHOW:
        if (wasVisible) return TRUE;
        swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    // Commands not listed are treated like SW_SHOWNORMAL.
    default:
        swp = SWP_SHOWWINDOW;
        if (cmd == SW_SHOWNOACTIVATE) swp |= SWP_NOACTIVATE;
        restoreRect();
        if (reshape) swp |= SWP_FRAMECHANGED;
        else swp |= SWP_NOSIZE | SWP_NOMOVE;
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    }
    // WM_SHOWWINDOW is sent only when the visibility bit is about to change, and before it does.
    if (show != wasVisible) {
        Send(h, WM_SHOWWINDOW, show, 0);
        if (!(w = W(h))) return wasVisible;
    }
    if (!reshape && !(swp & SWP_FRAMECHANGED)) swp |= SWP_NOSIZE | SWP_NOMOVE;
    SetWindowPos(h, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top, swp);
    return wasVisible;
}

// Takes the ancestors into account: a window with WS_VISIBLE inside a hidden parent is reported as
// not visible.
BOOL IsWindowVisible(HWND h) {
    Window* w = W(h);
    return w && IsVisibleTree(w);
}

BOOL IsIconic(HWND h) {
    Window* w = W(h);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND h) {
    Window* w = W(h);
    return w && (w->style & WS_MAXIMIZE);
}

// Returns whether the window was disabled before the call, not whether the call worked. Messages
// go out only when the state really changes.
BOOL EnableWindow(HWND h, BOOL enable) {
    Window* w = W(h);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(h, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Comes while the window is still enabled, so it can end a drag or a similar mode in its
        // normal state.
        Send(h, WM_CANCELMODE, 0, 0);
        if (!(w = W(h))) return FALSE;
        // The bit is set before focus and capture are taken away, so handlers run by those steps
        // already see the window as disabled.
        w->style |= WS_DISABLED;
        if (S().focus == h) SetFocus(nullptr);
        if (S().capture == h) ReleaseCapture();
        Send(h, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
    Window* w = W(h);
    return w && !(w->style & WS_DISABLED);
}

// ---------------------------------------------------------------- text

BOOL SetWindowTextA(HWND h, LPCSTR s) {
    if (!W(h)) return FALSE;
    // The text travels as a message so that a control or a replaced window procedure can handle
    // it. A null string is sent as an empty one.
    return Send(h, WM_SETTEXT, 0, (LPARAM)(s ? s : "")) != 0;
}

int GetWindowTextA(HWND h, LPSTR buf, int n) {
    if (!buf || n <= 0) return 0;
    // Terminated up front, so the caller gets a valid empty string even for a dead handle.
    buf[0] = 0;
    if (!W(h)) return 0;
    return static_cast<int>(Send(h, WM_GETTEXT, static_cast<WPARAM>(n), (LPARAM)buf));
}

int GetWindowTextLengthA(HWND h) {
    if (!W(h)) return 0;
    return static_cast<int>(Send(h, WM_GETTEXTLENGTH, 0, 0));
}
