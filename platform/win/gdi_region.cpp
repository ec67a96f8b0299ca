// gdi_region.cpp - regions (a list of non-overlapping rectangles in y-bands)
// and the clip region of a DC.
//
// Index
//   band algebra      Combine: one sweep over the y edges of both regions,
//                     combining the x spans of each band with the operation
//   region API        CreateRectRgn ... EqualRgn, FillRgn, PaintRgn
//   clip API          SelectClipRgn, ExtSelectClipRgn, IntersectClipRect,
//                     ExcludeClipRect, OffsetClipRgn, GetClipBox, GetClipRgn,
//                     PtVisible, RectVisible
#include "gdi_internal.h"

#include <algorithm>

namespace vt::gdi {
namespace {

// A half-open x range [l, r) within one band, so spans that share an edge touch without
// overlapping.
struct Span {
    LONG l, r;
    bool operator==(const Span& o) const { return l == o.l && r == o.r; }
};

// Decides whether a point belongs to the result from its membership in a and in b. RGN_DIFF is the
// one listed mode where the order of the operands matters.
bool Op(int mode, bool a, bool b) {
    switch (mode) {
        case RGN_AND: return a && b;
        case RGN_OR: return a || b;
        case RGN_XOR: return a != b;
        case RGN_DIFF: return a && !b;
        default: return a;
    }
}

// Spans of the band [y0, y1) of a canonical region (rectangles never cross a
// band edge taken from the same region's own edges).
void SpansIn(const Rgn& g, LONG y0, std::vector<Span>& out) {
    out.clear();
    for (const RECT& r : g.rects) {
        // The early exit needs the rectangles sorted by top, and the spans come out left to right
        // only because a band stores its rectangles in that order. CombineSpans depends on that
        // order.
        if (r.top > y0) break;
        if (r.bottom > y0) out.push_back({r.left, r.right});
    }
}

void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode, std::vector<Span>& out,
                  std::vector<LONG>& xs) {
    // The edges of both lists cut the x axis into pieces inside which membership cannot change.
    // For a = [0, 10) and b = [5, 15) the cuts are 0, 5, 10, 15: RGN_XOR keeps [0, 5) and [10,
    // 15), while RGN_OR keeps all three pieces and joins them into [0, 15).
    out.clear();
    xs.clear();
    for (const Span& s : a) { xs.push_back(s.l); xs.push_back(s.r); }
    for (const Span& s : b) { xs.push_back(s.l); xs.push_back(s.r); }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        LONG x0 = xs[k], x1 = xs[k + 1];
        while (ia < a.size() && a[ia].r <= x0) ++ia;
        while (ib < b.size() && b[ib].r <= x0) ++ib;
        // Spans ending at or before x0 have been skipped, so the current one covers the piece
        // exactly when it has started. The cuts only increase, so ia and ib never need to go back.
        bool inA = ia < a.size() && a[ia].l <= x0;
        bool inB = ib < b.size() && b[ib].l <= x0;
        if (!Op(mode, inA, inB)) continue;
        // Joining touching pieces gives an area a single possible span list. AppendBand and the
        // region comparison both compare lists directly and would miss equal areas otherwise.
        if (!out.empty() && out.back().r == x0) out.back().r = x1;
        else out.push_back({x0, x1});
    }
}

// Sorted, de-duplicated band edges of a region.
void Edges(const Rgn& g, std::vector<LONG>& ys) {
    // Appends without clearing, so the edges of two regions can be gathered in one list; Combine
    // then sorts it and removes the duplicates.
    for (const RECT& r : g.rects) { ys.push_back(r.top); ys.push_back(r.bottom); }
}

// Appends a band, merging it into the previous band when that one ends at
// y0 with the same spans.
void AppendBand(std::vector<RECT>& out, size_t& prevStart, LONG y0, LONG y1, const std::vector<Span>& spans) {
    // An empty band leaves a hole in y. The band before it then no longer ends at the next y0, so
    // bands on either side of a hole are not merged.
    if (spans.empty()) return;
    if (prevStart < out.size() && out[prevStart].bottom == y0 && out.size() - prevStart == spans.size()) {
        bool same = true;
        for (size_t i = 0; i < spans.size(); ++i)
            if (out[prevStart + i].left != spans[i].l || out[prevStart + i].right != spans[i].r) { same = false; break; }
        if (same) {
            // Growing the previous rectangles downwards keeps the list short and in one canonical
            // form, instead of stacking identical bands.
            for (size_t i = prevStart; i < out.size(); ++i) out[i].bottom = y1;
            return;
        }
    }
    prevStart = out.size();
    for (const Span& s : spans) out.push_back({s.l, y0, s.r, y1});
}

}  // namespace

Rgn Combine(const Rgn& a, const Rgn& b, int mode) {
    if (mode == RGN_COPY) return a;
    // An empty side leaves the other as it is (both are already in band form).
    if (a.rects.empty() || b.rects.empty()) {
        // With one side empty, XOR and OR both reduce to the other side, and RGN_DIFF to a, which
        // may itself be the empty one.
        switch (mode) {
            case RGN_AND: return Rgn();
            case RGN_OR:
            case RGN_XOR: return a.rects.empty() ? b : a;
            case RGN_DIFF: return a;
            default: break;
        }
    }
    Rgn out;
    if (mode == RGN_AND && a.rects.size() <= 1 && b.rects.size() <= 1) {
        // Two rectangles (a clip and a cell, every draw call): their overlap,
        // which is what the sweep below gives for them.
        if (a.rects.empty() || b.rects.empty()) return out;
        RECT r = a.rects[0];
        const RECT& q = b.rects[0];
        r.left = std::max(r.left, q.left);
        r.top = std::max(r.top, q.top);
        r.right = std::min(r.right, q.right);
        r.bottom = std::min(r.bottom, q.bottom);
        // Rectangles that only share an edge have no common pixels and leave the result empty.
        if (r.left < r.right && r.top < r.bottom) out.rects.push_back(r);
        return out;
    }
    // The sweep's working lists are kept per thread between calls.
    struct Scratch {
        std::vector<LONG> ys, xs;
        std::vector<Span> sa, sb, sc;
    };
    // Keeping the vectors alive avoids allocating on each call, and one set per thread means no
    // locking. Nothing from here may be handed out, since the next call on the thread overwrites
    // it; the result is built in out.
    __attribute__((tls_model("initial-exec"))) static thread_local Scratch t_scratch;
    Scratch& w = t_scratch;
    std::vector<LONG>& ys = w.ys;
    ys.clear();
    Edges(a, ys);
    Edges(b, ys);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // No band has been written yet, and this value fails the prevStart < out.size() test in
    // AppendBand.
    size_t prevStart = SIZE_MAX;
    // Between two neighbouring y edges neither region changes, so one row of spans stands for the
    // whole band. RGN_OR of (0,0,10,10) and (5,5,15,15) gives x 0 to 10 for y 0 to 5, x 0 to 15
    // for y 5 to 10, and x 5 to 15 for y 10 to 15.
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        SpansIn(a, ys[k], w.sa);
        SpansIn(b, ys[k], w.sb);
        CombineSpans(w.sa, w.sb, mode, w.sc, w.xs);
        AppendBand(out.rects, prevStart, ys[k], ys[k + 1], w.sc);
    }
    return out;
}

// Corners may come in any order. A rectangle without width or height becomes a region with no
// rectangles, so an empty region has one form only.
Rgn Rgn::FromRect(const RECT& r0) {
    RECT r = r0;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    Rgn g;
    if (r.left < r.right && r.top < r.bottom) g.rects.push_back(r);
    return g;
}

Rgn Rgn::FromRects(const std::vector<RECT>& rs) {
    if (rs.size() == 1) return FromRect(rs[0]);
    Rgn g;
    // The input may overlap, repeat or be unsorted, since each union restores the band form. Every
    // added rectangle costs another Combine over the region built so far.
    for (const RECT& r : rs) g = Combine(g, FromRect(r), RGN_OR);
    return g;
}

Rgn Intersect(const Rgn& a, const RECT& r) { return Combine(a, Rgn::FromRect(r), RGN_AND); }

// The first rectangle belongs to the topmost band, so its top is already the minimum; the other
// three sides have to be searched.
RECT Rgn::Box() const {
    if (rects.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Rgn::Contains(int x, int y) const {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// The comparisons are strict, so touching edges do not count as overlap, and an inverted q never
// matches. Callers have to order the corners first.
bool Rgn::Intersects(const RECT& q) const {
    for (const RECT& r : rects)
        if (std::max(r.left, q.left) < std::min(r.right, q.right) && std::max(r.top, q.top) < std::min(r.bottom, q.bottom))
            return true;
    return false;
}

void Rgn::Offset(int dx, int dy) {
    // Moving all rectangles by the same amount keeps their order and band structure, so no rebuild
    // is needed.
    for (RECT& r : rects) { r.left += dx; r.right += dx; r.top += dy; r.bottom += dy; }
}

// Comparing the lists in order is enough because the band form describes an area in one way only.
bool Rgn::operator==(const Rgn& o) const {
    if (rects.size() != o.rects.size()) return false;
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT &a = rects[i], &b = o.rects[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
    }
    return true;
}

}  // namespace vt::gdi

using namespace vt;
using namespace vt::gdi;

namespace {
RegionObj* R(HRGN h) { return LookupAs<RegionObj>(h, OBJ_REGION); }
}

// ---------------------------------------------------------------- region API

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto* o = new RegionObj;
    o->type = OBJ_REGION;
    // Equal or reversed coordinates are accepted: a zero-area rectangle still yields a valid
    // handle, to an empty region.
    o->rgn = Rgn::FromRect(RECT{x1, y1, x2, y2});
    Register(o);
    return o;
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (!r) return nullptr;
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
    RegionObj* o = R(h);
    if (!o) return FALSE;
    o->rgn = Rgn::FromRect(RECT{left, top, right, bottom});
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    RegionObj* d = R(dst);
    RegionObj* a = R(src1);
    // The range test relies on the RGN_ modes being consecutive, with RGN_COPY the last. For
    // RGN_COPY src2 is not looked up at all, so it may be null.
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY) {
        d->rgn = a->rgn;
    } else {
        RegionObj* b = R(src2);
        if (!b) return ERROR;
        // dst may be the same region as a source, because Combine builds a separate result before
        // the assignment.
        d->rgn = Combine(a->rgn, b->rgn, mode);
    }
    return d->rgn.Type();
}

int OffsetRgn(HRGN h, int x, int y) {
    RegionObj* o = R(h);
    if (!o) return ERROR;
    o->rgn.Offset(x, y);
    return o->rgn.Type();
}

BOOL PtInRegion(HRGN h, int x, int y) {
    RegionObj* o = R(h);
    return o && o->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN h, const RECT* r) {
    RegionObj* o = R(h);
    if (!o || !r) return FALSE;
    // The corners are ordered on a copy since Intersects would find no overlap for an inverted
    // rectangle, and the caller's rectangle is const.
    RECT q = *r;
    if (q.left > q.right) std::swap(q.left, q.right);
    if (q.top > q.bottom) std::swap(q.top, q.bottom);
    return o->rgn.Intersects(q);
}

int GetRgnBox(HRGN h, LPRECT r) {
    RegionObj* o = R(h);
    if (!o || !r) return ERROR;
    *r = o->rgn.Box();
    return o->rgn.Type();
}

BOOL EqualRgn(HRGN h1, HRGN h2) {
    RegionObj* a = R(h1);
    RegionObj* b = R(h2);
    if (!a || !b) return ERROR;
    return a->rgn == b->rgn;
}

namespace {
BOOL FillRegionWith(HDC hdc, const Rgn& logical, BrushObj* brush) {
    DC* dc = LookupDC(hdc);
    if (!dc || !brush) return FALSE;
    DrawScope scope(dc);
    // Having nowhere to draw counts as success; FALSE is kept for a bad DC or brush.
    if (!scope.t.Valid()) return TRUE;
    Paint p;
    if (!BrushPaint(dc, brush, p)) return TRUE;
    // The mapping of the point (0, 0) is used as an offset for the whole region, so this holds
    // only while logical to surface mapping is a pure shift without scaling.
    int dx = dc->SX(0), dy = dc->SY(0);
    for (RECT r : logical.rects) {
        OffsetRect(&r, dx, dy);
        // The region's rectangles do not overlap, so a raster op that reads the destination
        // touches each pixel once.
        FillSpan(scope.t, r, p);
    }
    return TRUE;
}
}  // namespace

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    RegionObj* o = R(hrgn);
    if (!o) return FALSE;
    return FillRegionWith(hdc, o->rgn, LookupAs<BrushObj>(hbr, OBJ_BRUSH));
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) {
    RegionObj* o = R(hrgn);
    DC* dc = LookupDC(hdc);
    if (!o || !dc) return FALSE;
    // Uses the brush currently selected into the DC; if there is none, FillRegionWith returns
    // FALSE.
    return FillRegionWith(hdc, o->rgn, dc->st.brush);
}

// ---------------------------------------------------------------- clip API

namespace {

// The area a DC can draw in, in device coordinates, before any clip region
// (the bitmap of a memory DC, the visible area of a surface DC).
Rgn DeviceArea(DC* dc) {
    Surface* s = dc->surface();
    if (!s) return Rgn();
    Rgn area;
    // A memory DC, or one with an empty visible list, gets the whole surface. Otherwise the
    // visible rectangles are cut to the surface, so the area never reaches outside the pixels.
    if (dc->memory || dc->vis.empty()) area = Rgn::FromRect(RECT{0, 0, s->width, s->height});
    else area = Intersect(Rgn::FromRects(dc->vis), RECT{0, 0, s->width, s->height});
    // Up to here the area is in surface pixels. Subtracting the origin makes it comparable with
    // st.clip: with origin.x = 100, surface column 100 becomes device column 0.
    area.Offset(-dc->origin.x, -dc->origin.y);
    return area;
}

int ClipType(DC* dc) {
    // The stored clip can reach beyond the device, for example after RGN_OR, so the type returned
    // is that of the part that can really be drawn on.
    Rgn area = DeviceArea(dc);
    if (dc->st.clip) area = Combine(area, *dc->st.clip, RGN_AND);
    return area.Type();
}

RECT LogicalToDeviceRect(DC* dc, int l, int t, int r, int b) {
    // The corners may come out reversed; both callers pass the result through Rgn::FromRect, which
    // orders them.
    return RECT{dc->DX(l), dc->DY(t), dc->DX(r), dc->DY(b)};
}

}  // namespace

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    if (!hrgn) {
        // A null region means "no clip" and makes sense only for a copy; the other modes need a
        // second operand.
        if (mode != RGN_COPY) return ERROR;
        dc->st.clip.reset();
    } else {
        RegionObj* o = R(hrgn);
        if (!o || mode < RGN_AND || mode > RGN_COPY) return ERROR;
        if (mode == RGN_COPY) {
            dc->st.clip = o->rgn;
        } else {
            // Without a clip region the current clip is the whole device.
            Rgn cur = dc->st.clip ? *dc->st.clip : DeviceArea(dc);
            dc->st.clip = Combine(cur, o->rgn, mode);
        }
    }
    // Set after st.clip has changed, as in the other functions here that modify it. Code that
    // changes the clip elsewhere has to do the same.
    dc->clipDirty = true;
    return ClipType(dc);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    // The rectangle arrives in logical coordinates and is converted, whereas a region given to
    // ExtSelectClipRgn is taken as device coordinates without conversion.
    Rgn r = Rgn::FromRect(LogicalToDeviceRect(dc, left, top, right, bottom));
    // With no clip yet, this stores an explicit one based on the device area at this moment; a
    // visible area that grows later does not widen it.
    dc->st.clip = dc->st.clip ? Combine(*dc->st.clip, r, RGN_AND) : Combine(DeviceArea(dc), r, RGN_AND);
    dc->clipDirty = true;
    return ClipType(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    Rgn r = Rgn::FromRect(LogicalToDeviceRect(dc, left, top, right, bottom));
    // Subtraction needs something to subtract from, so without a clip region the device area
    // stands in, and the DC has an explicit clip from then on.
    dc->st.clip = Combine(dc->st.clip ? *dc->st.clip : DeviceArea(dc), r, RGN_DIFF);
    dc->clipDirty = true;
    return ClipType(dc);
}

int OffsetClipRgn(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    // Without a clip region there is nothing to move: the device area stays put, and only its type
    // is reported. The offsets are added as they are, in device units.
    if (dc->st.clip) {
        dc->st.clip->Offset(x, y);
        dc->clipDirty = true;
    }
    return ClipType(dc);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    DC* dc = LookupDC(hdc);
    if (!dc || !lprect) return ERROR;
    Rgn area = DeviceArea(dc);
    if (dc->st.clip) area = Combine(area, *dc->st.clip, RGN_AND);
    RECT b = area.Box();
    // Device -> logical.
    int ox = dc->st.winOrg.x - dc->st.vpOrg.x, oy = dc->st.winOrg.y - dc->st.vpOrg.y;
    // An empty box stays at (0, 0, 0, 0) instead of being moved to the window origin. Otherwise,
    // with winOrg.x = 50 and vpOrg.x = 0, device column 0 is reported as logical 50.
    if (!area.Empty()) OffsetRect(&b, ox, oy);
    *lprect = b;
    return area.Type();
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
    DC* dc = LookupDC(hdc);
    RegionObj* o = R(hrgn);
    if (!dc || !o) return -1;
    // Returns 0 when no clip region is set and leaves hrgn unchanged, so callers must not read the
    // region unless the result is 1.
    if (!dc->st.clip) return 0;
    o->rgn = *dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return -1;
    Target t = dc->MakeTarget();
    // The target's clip is in surface pixels, so the point goes through SX and SY rather than DX
    // and DY.
    return t.Valid() && PixelVisible(t, dc->SX(x), dc->SY(y));
}

BOOL RectVisible(HDC hdc, const RECT* r) {
    DC* dc = LookupDC(hdc);
    if (!dc || !r) return FALSE;
    Target t = dc->MakeTarget();
    if (!t.Valid()) return FALSE;
    // The corners are ordered before mapping because IntersectRect treats an inverted rectangle as
    // empty, which would report a visible area as hidden.
    RECT q{dc->SX(std::min(r->left, r->right)), dc->SY(std::min(r->top, r->bottom)),
           dc->SX(std::max(r->left, r->right)), dc->SY(std::max(r->top, r->bottom))};
    for (const RECT& c : *t.clip) {
        RECT i;
        if (IntersectRect(&i, &c, &q)) return TRUE;
    }
    return FALSE;
}
