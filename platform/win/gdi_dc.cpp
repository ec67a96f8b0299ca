// gdi_dc.cpp - device contexts.
//
// Index
//   registry        live DCs (LookupDC)
//   final clip      DC::MakeTarget: visible area ∩ bitmap or surface ∩ clip region
//   DrawScope       brackets drawing calls (DIB section sync)
//   surface DCs     CreateSurfaceDC, DeleteSurfaceDC, SurfaceOfDC, SaveSurfacePng
//   memory DCs      CreateCompatibleDC, DeleteDC
//   state           SaveDC, RestoreDC, colours, modes, origins, LPtoDP/DPtoLP
//
// A DC holds one reference to each object selected in its current state and
// in each saved state; deleting the DC releases them all.
#include "gdi_internal.h"
#include "vt_fixme.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace vt::gdi {
namespace {

// A function-local static is built on first use, so a DC created during another file's static
// initialisation still finds a working mutex. It guards LiveDCs.
std::mutex& DCMutex() {
    static std::mutex m;
    return m;
}
// Allocated once and never freed, so lookups made while the process is shutting down still find a
// valid set. Hold DCMutex for each access.
std::unordered_set<const void*>& LiveDCs() {
    static auto* s = new std::unordered_set<const void*>;
    return *s;
}
// Counts DCs freed: a handle found live is still live while it is unchanged.
std::atomic<uint64_t> g_nDCsFreed{0};

// Takes one reference per selected object. Each copy of a DCState that is kept needs its own call,
// matched later by one ReleaseState.
void RetainState(const DCState& s) {
    Retain(s.pen);
    Retain(s.brush);
    Retain(s.font);
    Retain(s.bitmap);
}

void ReleaseState(const DCState& s) {
    Release(s.pen);
    Release(s.brush);
    Release(s.font);
    Release(s.bitmap);
}

// The references are taken before the DC enters the live set, so no other thread can look up a DC
// whose state is not yet counted.
DC* NewDC(bool memory) {
    auto* dc = new DC;
    dc->memory = memory;
    dc->st.pen = StockPen(BLACK_PEN);
    dc->st.brush = StockBrush(WHITE_BRUSH);
    dc->st.font = StockFont(SYSTEM_FONT);
    if (memory) {
        // A memory DC starts with the stock 1x1 monochrome bitmap.
        dc->st.bitmap = StockBitmap();
    }
    RetainState(dc->st);
    std::lock_guard<std::mutex> lock(DCMutex());
    LiveDCs().insert(dc);
    return dc;
}

// Leaves the live set first, so new lookups of the handle fail before anything is torn down. The
// counter rises under the same lock as the erase, which makes the handle cached by each thread in
// LookupDC go stale.
void FreeDC(DC* dc) {
    {
        std::lock_guard<std::mutex> lock(DCMutex());
        LiveDCs().erase(dc);
        g_nDCsFreed.fetch_add(1, std::memory_order_release);
    }
    // Clears the back pointer only where it names this DC; a bitmap that records another DC keeps
    // its mark. This runs before ReleaseState, since dropping the last reference may end the
    // bitmap's life.
    auto unselect = [dc](BitmapObj* b) {
        if (b && b->selectedIn == dc) b->selectedIn = nullptr;
    };
    unselect(dc->st.bitmap);
    // A bitmap may be held only by a saved state, for instance after SaveDC and then selecting
    // another one, so the saved states are searched as well.
    for (const DCState& s : dc->saved) unselect(s.bitmap);
    ReleaseState(dc->st);
    for (const DCState& s : dc->saved) ReleaseState(s);
    dc->magic = 0;
    delete dc;
}

}  // namespace

// Turns a handle into its DC, or null if it is null, unknown or already freed. Membership is
// tested by address before anything is dereferenced, so a stale handle is never read through.
DC* LookupDC(HDC h) {
    if (!h) return nullptr;
    // A painting calls in with the same DC again and again: the last handle
    // this thread found live needs no search while no DC was freed since.
    struct Last {
        HDC h;
        uint64_t nFreed;
    };
    // The initial-exec model reads the variable at a fixed offset from the thread pointer, without
    // a call to the TLS resolver.
    __attribute__((tls_model("initial-exec"))) static thread_local Last t_last = {nullptr, 0};
    Last& last = t_last;
    uint64_t nFreed = g_nDCsFreed.load(std::memory_order_acquire);
    // With a cached count of 5, the same handle skips the lock while the counter stays 5. Once any
    // thread frees any DC it becomes 6 and the set is searched again. Creating a DC need not raise
    // it, as that cannot make a live handle stale.
    if (h != last.h || nFreed != last.nFreed) {
        std::lock_guard<std::mutex> lock(DCMutex());
        if (!LiveDCs().count(h)) return nullptr;
        last.h = h;
        // Read again under the lock: FreeDC raises the counter while holding it, so this value
        // belongs to the set just searched. The mutex gives the ordering, hence the relaxed load.
        last.nFreed = g_nDCsFreed.load(std::memory_order_relaxed);
    }
    auto* dc = reinterpret_cast<DC*>(h);
    return dc->magic == kDCMagic ? dc : nullptr;
}

// Works out where drawing may land and caches it in finalClip. The returned target points into
// this DC, so it must not outlive the DC, and a later rebuild changes the clip it sees. Without a
// surface the target stays default-constructed.
Target DC::MakeTarget() {
    Target t;
    Surface* s = surface();
    if (!s) return t;
    // Only a changed surface or surface size is noticed here. Code that changes the clip region,
    // the visible area or the origin of a DC already in use must set clipDirty itself, as
    // RestoreDC does.
    if (clipDirty || clipFor != s || clipForW != s->width || clipForH != s->height) {
        RECT bounds{0, 0, s->width, s->height};
        if ((!st.clip || st.clip->rects.size() <= 1) && (memory || vis.size() <= 1)) {
            // The surface, at most one visible rectangle and at most one clip
            // rectangle (a cell's, on every draw call): their overlap, kept
            // in the list's own storage.
            RECT r = bounds;
            // Puts swapped edges in order before intersecting, so a rectangle given right to left
            // still covers its area.
            auto fnCut = [&r](RECT q) {
                if (q.left > q.right) std::swap(q.left, q.right);
                if (q.top > q.bottom) std::swap(q.top, q.bottom);
                r.left = std::max(r.left, q.left);
                r.top = std::max(r.top, q.top);
                r.right = std::min(r.right, q.right);
                r.bottom = std::min(r.bottom, q.bottom);
            };
            // Example: a 100x50 surface with visible {10,10,60,40}, origin (10,10) and clip
            // {30,20,80,90}. The clip moves to {40,30,90,100} and the overlap is {40,30,60,40}.
            if (!memory && !vis.empty()) fnCut(vis[0]);
            if (st.clip) {
                // No clip region means unrestricted, while a region without rectangles means that
                // nothing may be drawn.
                if (st.clip->rects.empty())
                    r = RECT{0, 0, 0, 0};
                else
                    fnCut(RECT{st.clip->rects[0].left + origin.x, st.clip->rects[0].top + origin.y,
                               st.clip->rects[0].right + origin.x, st.clip->rects[0].bottom + origin.y});
            }
            // clear() keeps the vector's capacity, so rebuilding for each cell needs no new
            // allocation. Rectangles that do not overlap leave the list empty.
            finalClip.clear();
            if (r.left < r.right && r.top < r.bottom) finalClip.push_back(r);
        } else {
            Rgn area = (memory || vis.empty()) ? Rgn::FromRect(bounds) : Intersect(Rgn::FromRects(vis), bounds);
            if (st.clip) {
                // The clip region is relative to the DC's origin, the visible area to the surface.
                // A copy is shifted so that the selected region keeps its own coordinates.
                Rgn c = *st.clip;
                c.Offset(origin.x, origin.y);
                area = Combine(area, c, RGN_AND);
            }
            finalClip = std::move(area.rects);
        }
        clipDirty = false;
        clipFor = s;
        clipForW = s->width;
        clipForH = s->height;
    }
    t.surface = s;
    t.clip = &finalClip;
    t.mono = mono();
    return t;
}

// Drops the top byte of the COLORREF, then reduces the pixel to a monochrome value if the target
// is monochrome.
uint32_t DC::Color(COLORREF c) const {
    uint32_t p = PixelFromColor(c & 0xFFFFFF);
    return mono() ? MonoPixel(p) : p;
}

namespace {
// A plain tally: no other data is published through it, so relaxed ordering is enough.
std::atomic<uint64_t> g_nDrawWork{0};
}  // namespace

void CountDrawWork() { g_nDrawWork.fetch_add(1, std::memory_order_relaxed); }
uint64_t DrawWorkTotal() { return g_nDrawWork.load(std::memory_order_relaxed); }

// Imports the DIB section's bits before the target is made, so drawing starts from what the
// program last wrote there. All drawing must happen while the scope lives, because the destructor
// copies the result back. A null DC leaves the target default and counts no work.
DrawScope::DrawScope(DC* dc, bool writes) : dc_(dc), writes_(writes) {
    if (!dc_) return;
    CountDrawWork();
    if (dc_->memory && dc_->st.bitmap) dc_->st.bitmap->ImportDib();
    t = dc_->MakeTarget();
}

DrawScope::~DrawScope() {
    if (dc_ && writes_ && dc_->memory && dc_->st.bitmap) dc_->st.bitmap->ExportDib();
}

Paint PenPaint(DC* dc) {
    Paint p;
    p.pixel = dc->Color(dc->st.pen ? dc->st.pen->lp.lopnColor : 0);
    p.rop = dc->st.rop2;
    return p;
}

// Returns false, leaving out untouched, when there is nothing to paint with. Otherwise the paint
// may point at the brush's own pattern, so the brush must outlive it.
bool BrushPaint(DC* dc, BrushObj* b, Paint& out) {
    if (!b || b->style == BS_NULL) return false;
    out = Paint();
    out.rop = dc->st.rop2;
    if (b->style == BS_PATTERN && b->pattern) {
        out.pattern = b->pattern.get();
        // On a monochrome DC the pattern is used as it stands. Elsewhere a recoloured copy is
        // made, because the brush may be used again with other text and background colours.
        if (b->patternMono && !dc->mono()) {
            // A monochrome pattern takes the DC's colours: black bits the
            // text colour, white bits the background colour.
            auto colored = std::make_shared<Surface>(*b->pattern);
            uint32_t fg = dc->Color(dc->st.text), bg = dc->Color(dc->st.bk);
            for (uint32_t& px : colored->pixels) px = px ? bg : fg;
            // The raw pointer is taken before the move. ownedPattern then keeps the copy alive as
            // long as the paint needs it.
            out.pattern = colored.get();
            out.ownedPattern = std::move(colored);
        }
        // The brush origin is relative to the DC: (5,3) in a DC whose origin is (100,40) anchors
        // the pattern at (105,43) on the surface.
        out.patOrg = POINT{dc->st.brushOrg.x + dc->origin.x, dc->st.brushOrg.y + dc->origin.y};
    } else {
        out.pixel = dc->Color(b->color);
    }
    return true;
}

}  // namespace vt::gdi

using namespace vt;
using namespace vt::gdi;

// ---------------------------------------------------------------- surface DCs

namespace vt {

// The DC stores the surface pointer without taking a reference, so the surface must outlive it. An
// empty clip list leaves the whole surface visible.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const std::vector<RECT>& clip) {
    if (!surface) return nullptr;
    DC* dc = NewDC(false);
    dc->windowSurface = surface;
    dc->origin = origin;
    dc->vis = clip;
    // An explicit visible area that is empty after normalising still means
    // "nothing": keep one empty rectangle so that it is not read as "all".
    if (!clip.empty()) {
        Rgn r = Rgn::FromRects(clip);
        dc->vis = r.rects.empty() ? std::vector<RECT>{RECT{0, 0, 0, 0}} : r.rects;
    }
    return reinterpret_cast<HDC>(dc);
}

uint64_t DrawWorkCount() { return gdi::DrawWorkTotal(); }

// Memory DCs are ignored here; DeleteDC, by contrast, frees either kind.
void DeleteSurfaceDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (dc && !dc->memory) FreeDC(dc);
}

// Imports DIB bits first so the caller sees the program's latest pixels. Nothing is exported
// afterwards, unlike with a writing DrawScope.
Surface* SurfaceOfDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc) return nullptr;
    if (dc->memory && dc->st.bitmap) dc->st.bitmap->ImportDib();
    return dc->surface();
}

// Writes the part of the surface inside area, or all of it when area is null. Fails before
// creating a file if that part is empty.
bool SaveSurfacePng(const Surface& surface, const char* path, const RECT* area) {
    if (!path) return false;
    RECT r{0, 0, surface.width, surface.height};
    if (area) {
        RECT a = *area;
        if (!IntersectRect(&r, &r, &a)) return false;
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // Built before setjmp, so an error jump out of libpng does not skip its destructor.
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    // libpng reports errors by jumping back here with a nonzero value; the partly written file is
    // then removed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            uint32_t p = surface.At(x, y);
            png_byte* d = &row[static_cast<size_t>(x - r.left) * 3];
            // Pixels hold red in bits 16 to 23, so 0xFF8040 is written as 255, 128, 64.
            d[0] = (p >> 16) & 0xFF;
            d[1] = (p >> 8) & 0xFF;
            d[2] = p & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a failing close counts as a failed save.
    return std::fclose(f) == 0;
}

}  // namespace vt

// ---------------------------------------------------------------- memory DCs

HDC CreateCompatibleDC(HDC) { return reinterpret_cast<HDC>(NewDC(true)); }

BOOL DeleteDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    FreeDC(dc);
    return TRUE;
}

// ---------------------------------------------------------------- state

int SaveDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    // The saved copy gets references of its own, so replacing an object in the current state
    // cannot free one that the copy still names.
    RetainState(dc->st);
    dc->saved.push_back(dc->st);
    // The new depth, counted from 1, is the number RestoreDC accepts; 0 is left to mean failure.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the newest. With three saved states, -1 gives 3 and -3
    // gives 1, while -4 gives 0 and is rejected.
    int target = nSavedDC < 0 ? n + 1 + nSavedDC : nSavedDC;
    if (target < 1 || target > n) return FALSE;
    BitmapObj* oldBitmap = dc->st.bitmap;
    // Pop the newer saved states, then make the target state current.
    while (static_cast<int>(dc->saved.size()) > target) {
        ReleaseState(dc->saved.back());
        dc->saved.pop_back();
    }
    // Copied out first, since pop_back destroys the element.
    DCState restored = dc->saved.back();
    dc->saved.pop_back();
    ReleaseState(dc->st);  // the restored state's references carry over
    dc->st = restored;
    if (oldBitmap != dc->st.bitmap) {
        if (oldBitmap && oldBitmap->selectedIn == dc) {
            bool stillUsed = false;
            for (const DCState& s : dc->saved) stillUsed |= s.bitmap == oldBitmap;
            if (!stillUsed) oldBitmap->selectedIn = nullptr;
        }
        // Stock bitmaps are shared between DCs, so they never record one as their holder.
        if (dc->st.bitmap && !dc->st.bitmap->stock) dc->st.bitmap->selectedIn = dc;
    }
    // The restored state may bring another clip region, which MakeTarget does not detect by
    // itself.
    dc->clipDirty = true;
    return TRUE;
}

// The resolution is that of the DC's own surface, not of a screen, and is 0 without one.
int GetDeviceCaps(HDC hdc, int index) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    Surface* s = dc->surface();
    switch (index) {
        case HORZRES: return s ? s->width : 0;
        case VERTRES: return s ? s->height : 0;
        case BITSPIXEL: return dc->mono() ? 1 : 32;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        default: return 0;
    }
}

int SetMapMode(HDC hdc, int iMode) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    if (iMode != MM_TEXT) {
        VtFixme("SetMapMode(%d): only MM_TEXT is supported", iMode);
        return 0;
    }
    return MM_TEXT;
}

int GetMapMode(HDC hdc) { return LookupDC(hdc) ? MM_TEXT : 0; }

namespace {

// The member pointer picks which origin to change, so one body serves all the setters. The old
// value is stored before the change. clipDirty can stay as it is, because MakeTarget does not use
// these points.
BOOL SetPoint(HDC hdc, POINT DCState::*member, int x, int y, LPPOINT old, bool offset) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    POINT& p = dc->st.*member;
    if (old) *old = p;
    if (offset) { p.x += x; p.y += y; }
    else { p.x = x; p.y = y; }
    return TRUE;
}

BOOL GetPoint(HDC hdc, POINT DCState::*member, LPPOINT out) {
    DC* dc = LookupDC(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.*member;
    return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT p) { return SetPoint(hdc, &DCState::vpOrg, x, y, p, false); }
BOOL GetViewportOrgEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, &DCState::vpOrg, p); }
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT p) { return SetPoint(hdc, &DCState::vpOrg, x, y, p, true); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT p) { return SetPoint(hdc, &DCState::winOrg, x, y, p, false); }
BOOL GetWindowOrgEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, &DCState::winOrg, p); }
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT p) { return SetPoint(hdc, &DCState::winOrg, x, y, p, true); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT p) { return SetPoint(hdc, &DCState::brushOrg, x, y, p, false); }
BOOL GetBrushOrgEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, &DCState::brushOrg, p); }
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT p) { return GetPoint(hdc, &DCState::cur, p); }

BOOL LPtoDP(HDC hdc, LPPOINT pts, int c) {
    DC* dc = LookupDC(hdc);
    if (!dc || (!pts && c > 0)) return FALSE;
    for (int i = 0; i < c; ++i) pts[i] = POINT{dc->DX(pts[i].x), dc->DY(pts[i].y)};
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int c) {
    DC* dc = LookupDC(hdc);
    if (!dc || (!pts && c > 0)) return FALSE;
    for (int i = 0; i < c; ++i) {
        // With a viewport origin of 10 and a window origin of 3, device x 25 becomes 25 - 10 + 3 =
        // 18.
        pts[i].x = pts[i].x - dc->st.vpOrg.x + dc->st.winOrg.x;
        pts[i].y = pts[i].y - dc->st.vpOrg.y + dc->st.winOrg.y;
    }
    return TRUE;
}

namespace {
// Stores the new value and returns the old one, or fail for a dead handle. The casts bridge the
// field's type and the API's.
template <class T, class V>
V Swap(HDC hdc, T DCState::*member, V value, V fail) {
    DC* dc = LookupDC(hdc);
    if (!dc) return fail;
    V old = static_cast<V>(dc->st.*member);
    dc->st.*member = static_cast<T>(value);
    return old;
}
template <class T, class V>
V Get(HDC hdc, T DCState::*member, V fail) {
    DC* dc = LookupDC(hdc);
    return dc ? static_cast<V>(dc->st.*member) : fail;
}
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF c) { return Swap(hdc, &DCState::text, c, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return Get(hdc, &DCState::text, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF c) { return Swap(hdc, &DCState::bk, c, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return Get(hdc, &DCState::bk, CLR_INVALID); }
int SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Swap(hdc, &DCState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return Get(hdc, &DCState::bkMode, 0); }
// Failure is GDI_ERROR rather than 0, because 0 is a valid alignment (TA_LEFT with TA_TOP).
UINT SetTextAlign(HDC hdc, UINT a) { return Swap(hdc, &DCState::align, a, GDI_ERROR); }
UINT GetTextAlign(HDC hdc) { return Get(hdc, &DCState::align, GDI_ERROR); }
int SetROP2(HDC hdc, int rop2) {
    // Valid codes start at 1, so 0 can report both a bad code and a dead handle.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return Swap(hdc, &DCState::rop2, rop2, 0);
}
int GetROP2(HDC hdc) { return Get(hdc, &DCState::rop2, 0); }
int SetPolyFillMode(HDC hdc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return Swap(hdc, &DCState::polyFill, mode, 0);
}
int GetPolyFillMode(HDC hdc) { return Get(hdc, &DCState::polyFill, 0); }
int SetStretchBltMode(HDC hdc, int mode) { return Swap(hdc, &DCState::stretchMode, mode, 0); }
int GetStretchBltMode(HDC hdc) { return Get(hdc, &DCState::stretchMode, 0); }

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    DC* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    // Goes to a pixel and back, so on a monochrome DC any colour comes out as one of the two it
    // can show.
    return ColorFromPixel(dc->Color(color));
}
