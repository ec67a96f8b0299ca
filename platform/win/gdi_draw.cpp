// gdi_draw.cpp - GDI drawing calls: lines, shapes, fills, blits, pixels,
// 3-D edges and frame controls.
//
// Index
//   pens          line styles, wide pens
//   lines         MoveToEx, LineTo, Polyline
//   shapes        Rectangle, Ellipse, Polygon
//   fills         FillRect, FrameRect, InvertRect, DrawFocusRect, PatBlt
//   blits         BitBlt, StretchBlt, GetPixel, SetPixel
//   edges         DrawEdge (classic 3-D colours)
//   frame ctrls   DrawFrameControl (push, check and radio buttons, scroll arrows)
//
// Each call turns logical geometry into surface pixels once (DC::SX/SY),
// builds its Target (the final clip) once, and leaves pixels to gdi_raster.
#include "gdi_internal.h"
#include "vt_fixme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace vt;
using namespace vt::gdi;

namespace {

// ---------------------------------------------------------------- pens

const std::vector<int>& StyleRuns(UINT style) {
    // The lists are static because callers get a reference to them. Solid, inside-frame and
    // unknown styles all share the empty list, so a caller needs no separate test for solid.
    static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH: return dash;
        case PS_DOT: return dot;
        case PS_DASHDOT: return dashDot;
        case PS_DASHDOTDOT: return dashDotDot;
        default: return none;
    }
}

// The selected pen, resolved once per drawing call. The gap paint matters just when opaqueGaps is
// set, and a default-constructed value means that no outline is drawn.
struct PenInfo {
    bool null = true;
    int width = 1;
    UINT style = PS_SOLID;
    Paint paint;
    Paint gap;
    bool opaqueGaps = false;
};

// Reads the DC's pen into a PenInfo. A missing pen and PS_NULL both return with null still true,
// so the shapes can test that one flag.
PenInfo GetPen(DC* dc) {
    PenInfo p;
    PenObj* pen = dc->st.pen;
    if (!pen || pen->lp.lopnStyle == PS_NULL) return p;
    p.null = false;
    // A pen width of 0 becomes 1, which sends it down the thin-line path in PenLine.
    p.width = std::max<int>(1, pen->lp.lopnWidth.x);
    p.style = pen->lp.lopnStyle;
    p.paint = PenPaint(dc);
    // Gaps of a styled pen take the background colour and go through the same ROP2 mode as the
    // dashes.
    p.gap.pixel = dc->Color(dc->st.bk);
    p.gap.rop = dc->st.rop2;
    p.opaqueGaps = dc->st.bkMode == OPAQUE;
    return p;
}

// A line in surface pixels with the DC's pen; the end point is not drawn.
void PenLine(const Target& t, const PenInfo& pen, int x0, int y0, int x1, int y1) {
    if (pen.null) return;
    // Styles are honoured on this path only; wider pens do not look at pen.style or the gap paint.
    if (pen.width <= 1) {
        Line(t, x0, y0, x1, y1, pen.paint, StyleRuns(pen.style), pen.opaqueGaps ? &pen.gap : nullptr);
        return;
    }
    // Wide pens are solid and square: a pen-sized square at every step.
    int w = pen.width, h0 = w / 2;
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dy == 0 || dx == 0) {
        // Horizontal and vertical lines become one rectangle covering the squares of all steps, so
        // each pixel is combined once. A width 3 pen from (10,5) to (20,5) gives x 9 to 21 and y 4
        // to 6 here, and the next line drops column 21 because the end point is excluded.
        RECT r{std::min(x0, x1) - h0, std::min(y0, y1) - h0, std::max(x0, x1) - h0 + w, std::max(y0, y1) - h0 + w};
        if (dy == 0) r.right -= 1;
        else r.bottom -= 1;
        // A line running left or up excludes its end on the opposite side, so the shortened
        // rectangle shifts by one. From (20,5) to (10,5) with width 3 it covers x 10 to 21 instead
        // of 9 to 20.
        if (dy == 0 && x1 < x0) { r.left += 1; r.right += 1; }
        if (dx == 0 && y1 < y0) { r.top += 1; r.bottom += 1; }
        FillSpan(t, r, pen.paint);
        return;
    }
    // Stepping along the longer axis leaves no holes. Both deltas are nonzero here, so n is at
    // least 1 and the divisions below hold. From (0,0) to (4,2) the squares sit at (0,0), (1,1),
    // (2,1) and (3,2), and the end is left out.
    int n = std::max(dx, dy);
    for (int i = 0; i < n; ++i) {
        int x = x0 + static_cast<int>(std::lround(static_cast<double>(x1 - x0) * i / n));
        int y = y0 + static_cast<int>(std::lround(static_cast<double>(y1 - y0) * i / n));
        FillSpan(t, RECT{x - h0, y - h0, x - h0 + w, y - h0 + w}, pen.paint);
    }
}

// Orders the corners so that left <= right and top <= bottom, which lets callers pass a box from
// any corner. Equal sides stay equal, so the result can still be empty.
RECT Normalized(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return RECT{l, t, r, b};
}

// Maps the two corners and does not reorder them. FromSurface is the way back.
RECT ToSurface(DC* dc, const RECT& r) { return RECT{dc->SX(r.left), dc->SY(r.top), dc->SX(r.right), dc->SY(r.bottom)}; }

// FillRect and friends accept a system colour index + 1 in place of a brush.
BrushObj* BrushArg(HBRUSH hbr) {
    auto v = reinterpret_cast<uintptr_t>(hbr);
    // Small values cannot go through the handle lookup directly: 6, for example, stands for system
    // colour 5. Zero is outside the range and falls through to the ordinary lookup.
    if (v >= 1 && v <= 31) return LookupAs<BrushObj>(GetSysColorBrush(static_cast<int>(v - 1)), OBJ_BRUSH);
    return LookupAs<BrushObj>(hbr, OBJ_BRUSH);
}

// A brush as a pattern-copy paint (FillRect and PatBlt ignore the ROP2 mode).
bool CopyBrush(DC* dc, BrushObj* b, Paint& p) {
    if (!BrushPaint(dc, b, p)) return false;
    // Set after BrushPaint so that it replaces whatever mode that call stored. When BrushPaint
    // fails, p must not be used.
    p.rop = R2_COPYPEN;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- lines

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // The old position has to be copied out before the next line overwrites it. Positions are kept
    // in logical units and mapped when a line is drawn.
    if (old) *old = dc->st.cur;
    dc->st.cur = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    {
        DrawScope scope(dc);
        PenLine(scope.t, GetPen(dc), dc->SX(dc->st.cur.x), dc->SY(dc->st.cur.y), dc->SX(x), dc->SY(y));
    }
    // The position moves even when the pen is null and nothing was drawn, so that a chain of
    // LineTo calls keeps its geometry.
    dc->st.cur = POINT{x, y};
    return TRUE;
}

// Draws connected segments without reading or moving the current position. Each segment omits its
// end point and the next one starts there, so a joint is not drawn by both; the very last point
// stays undrawn.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    DC* dc = LookupDC(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    DrawScope scope(dc);
    PenInfo pen = GetPen(dc);
    for (int i = 0; i + 1 < cpt; ++i)
        PenLine(scope.t, pen, dc->SX(apt[i].x), dc->SY(apt[i].y), dc->SX(apt[i + 1].x), dc->SY(apt[i + 1].y));
    return TRUE;
}

// ---------------------------------------------------------------- shapes

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    // Draws the fill and the outline as separate areas that do not overlap, so a ROP2 mode such as
    // XOR does not combine the brush and the pen on the same pixel.
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    DrawScope scope(dc);
    RECT r = ToSurface(dc, Normalized(left, top, right, bottom));
    PenInfo pen = GetPen(dc);
    Paint fill;
    bool hasFill = BrushPaint(dc, dc->st.brush, fill);
    if (pen.null) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        if (hasFill) FillSpan(scope.t, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, fill);
        return TRUE;
    }
    // An empty box has no outline and still counts as success. The code below may therefore assume
    // at least one row and one column.
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    int w = pen.width;
    RECT outer = r;
    // PS_INSIDEFRAME keeps outer equal to the box, so the whole pen width lies inside it.
    // Otherwise, with width 3 and a box from 10 to 20, outer becomes 9 to 21, which puts the
    // three-pixel sides around columns 10 and 19.
    if (w > 1 && pen.style != PS_INSIDEFRAME) {
        // A wide pen is centred on the outline.
        outer = RECT{r.left - w / 2, r.top - w / 2, r.right - 1 - w / 2 + w, r.bottom - 1 - w / 2 + w};
    }
    // What remains inside the outline. It is inverted or empty when the pen covers the whole box,
    // hence the test before filling.
    RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    if (hasFill && inner.left < inner.right && inner.top < inner.bottom) FillSpan(scope.t, inner, fill);
    if (w <= 1 && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME) {
        // Styled thin outlines are walked clockwise. PenLine leaves out the end of each side, and
        // the next side begins on that corner.
        int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
        PenLine(scope.t, pen, l, t, rr, t);
        PenLine(scope.t, pen, rr, t, rr, b);
        PenLine(scope.t, pen, rr, b, l, b);
        PenLine(scope.t, pen, l, b, l, t);
        // In a 1 x 1 box all four sides have zero length, so the pixel has to be plotted
        // separately.
        if (rr == l || b == t) PlotPixel(scope.t, rr, b, pen.paint);
        return TRUE;
    }
    // A solid outline is laid out as strips that share no pixels. The top strip is cut off at
    // outer.bottom for boxes lower than the pen is wide.
    FillSpan(scope.t, RECT{outer.left, outer.top, outer.right, std::min(outer.top + w, outer.bottom)}, pen.paint);
    // There is a gap between the top and bottom strips only if the height exceeds twice the pen
    // width. Otherwise the rows below the top strip are filled as one block; at width 1 and height
    // 2 that is the second row.
    if (outer.bottom - w > outer.top + w) {
        FillSpan(scope.t, RECT{outer.left, outer.bottom - w, outer.right, outer.bottom}, pen.paint);
        FillSpan(scope.t, RECT{outer.left, outer.top + w, std::min(outer.left + w, outer.right), outer.bottom - w}, pen.paint);
        // The right strip starts no further left than the end of the left one. With width 3 and a
        // box 4 wide, the left strip takes columns 0 to 2 and the right one just column 3.
        FillSpan(scope.t, RECT{std::max(outer.right - w, outer.left + w), outer.top + w, outer.right, outer.bottom - w}, pen.paint);
    } else {
        FillSpan(scope.t, RECT{outer.left, outer.top + w, outer.right, outer.bottom}, pen.paint);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    DrawScope scope(dc);
    RECT r = ToSurface(dc, Normalized(left, top, right, bottom));
    int h = r.bottom - r.top, w = r.right - r.left;
    // Leaves before h sizes the vector and before the half axes a and b are used, so the division
    // by b cannot be by zero.
    if (w <= 0 || h <= 0) return TRUE;
    // Spans of the ellipse inscribed in the box, sampled at pixel centres.
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0, a = w / 2.0, b = h / 2.0;
    // One inclusive span per row. The initial {0, -1} is empty, so a row that is skipped below
    // draws nothing.
    std::vector<std::pair<int, int>> spans(h, {0, -1});
    for (int i = 0; i < h; ++i) {
        // The row centre as a fraction of the vertical half axis. In a 4 x 4 box at the origin,
        // row 0 gives -0.75 and a half width of about 1.32, hence columns 1 to 2; row 1 gives
        // -0.25 and columns 0 to 3.
        double dy = (r.top + i + 0.5 - cy) / b;
        if (std::fabs(dy) > 1) continue;
        double dx = a * std::sqrt(1 - dy * dy);
        int x0 = static_cast<int>(std::ceil(cx - dx - 0.5)), x1 = static_cast<int>(std::floor(cx + dx - 0.5));
        spans[i] = {std::max(x0, static_cast<int>(r.left)), std::min(x1, static_cast<int>(r.right) - 1)};
    }
    PenInfo pen = GetPen(dc);
    Paint fill;
    bool hasFill = BrushPaint(dc, dc->st.brush, fill);
    // Rows outside the box count as outside the ellipse, which makes the first and last rows come
    // out as outline.
    auto inside = [&](int i, int x) { return i >= 0 && i < h && x >= spans[i].first && x <= spans[i].second; };
    for (int i = 0; i < h; ++i) {
        int y = r.top + i;
        for (int x = spans[i].first; x <= spans[i].second; ++x) {
            // A pixel is outline if it ends its span or if the pixel above or below is outside. In
            // the 4 x 4 example, row 1 has its outline at columns 0 and 3 and its fill at 1 and 2.
            bool edge = x == spans[i].first || x == spans[i].second || !inside(i - 1, x) || !inside(i + 1, x);
            // With a null pen the outline pixels fall through to the brush, so the fill then
            // reaches the full shape. Whichever paint is chosen, a pixel is plotted once.
            if (edge && !pen.null) PlotPixel(scope.t, x, y, pen.paint);
            else if (hasFill) PlotPixel(scope.t, x, y, fill);
        }
    }
    return TRUE;
}

// Fills by scanline and then draws the closed outline over the fill. The caller need not repeat
// the first point, because the index wraps from the last point to the first.
BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    DC* dc = LookupDC(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    DrawScope scope(dc);
    std::vector<POINT> p(cpt);
    for (int i = 0; i < cpt; ++i) p[i] = POINT{dc->SX(apt[i].x), dc->SY(apt[i].y)};
    Paint fill;
    if (BrushPaint(dc, dc->st.brush, fill)) {
        LONG minY = p[0].y, maxY = p[0].y;
        for (const POINT& q : p) { minY = std::min(minY, q.y); maxY = std::max(maxY, q.y); }
        std::vector<std::pair<double, int>> xs;
        for (int y = minY; y < maxY; ++y) {
            // Rows are sampled at their centre. Vertices have integer coordinates, so a sample
            // line cannot pass exactly through one and count two edges at a corner.
            double yc = y + 0.5;
            xs.clear();
            for (int i = 0; i < cpt; ++i) {
                const POINT &a = p[i], &b = p[(i + 1) % cpt];
                // A horizontal edge crosses no sample line, and its zero height would be a divisor
                // in the crossing formula below.
                if (a.y == b.y) continue;
                if ((yc >= a.y && yc < b.y) || (yc >= b.y && yc < a.y))
                    xs.push_back({a.x + (yc - a.y) * (b.x - a.x) / double(b.y - a.y), b.y > a.y ? 1 : -1});
            }
            // Crossings must run from left to right, because the loop below treats neighbours as
            // the two ends of a span. Each carries +1 for an edge going down and -1 for one going
            // up.
            std::sort(xs.begin(), xs.end());
            int wind = 0;
            for (size_t k = 0; k + 1 < xs.size(); ++k) {
                wind += xs[k].second;
                // WINDING fills while the running sum is nonzero; the other mode fills every
                // second gap. Two nested outlines in the same direction sum to 1, 2, 1, 0, so
                // WINDING fills the middle while the alternate rule leaves it open.
                bool in = dc->st.polyFill == WINDING ? wind != 0 : (k % 2) == 0;
                if (!in) continue;
                // Takes the pixels whose centres lie from the left crossing up to, but not
                // including, the right one. Crossings at 2.5 and 5.25 give columns 2, 3 and 4.
                // Neighbouring spans round their common crossing alike, so they neither overlap
                // nor leave a gap.
                int x0 = static_cast<int>(std::ceil(xs[k].first - 0.5)), x1 = static_cast<int>(std::ceil(xs[k + 1].first - 0.5));
                FillSpan(scope.t, RECT{x0, y, x1, y + 1}, fill);
            }
        }
    }
    PenInfo pen = GetPen(dc);
    // The modulo adds the closing side. As each side omits its end point, the vertex is left to
    // the side that starts there.
    for (int i = 0; i < cpt; ++i) PenLine(scope.t, pen, p[i].x, p[i].y, p[(i + 1) % cpt].x, p[(i + 1) % cpt].y);
    return TRUE;
}

// ---------------------------------------------------------------- fills

int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    DC* dc = LookupDC(hdc);
    BrushObj* b = BrushArg(hbr);
    if (!dc || !rc || !b) return FALSE;
    DrawScope scope(dc);
    Paint p;
    // An empty or reversed rectangle is not normalised: it paints nothing and still reports
    // success.
    if (rc->right > rc->left && rc->bottom > rc->top && CopyBrush(dc, b, p)) FillSpan(scope.t, ToSurface(dc, *rc), p);
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    DC* dc = LookupDC(hdc);
    BrushObj* b = BrushArg(hbr);
    if (!dc || !rc || !b) return FALSE;
    if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
    DrawScope scope(dc);
    Paint p;
    if (!CopyBrush(dc, b, p)) return TRUE;
    RECT r = ToSurface(dc, *rc);
    // A one-pixel frame from strips that do not overlap: the rows include the corners and the
    // columns run between them. The size tests keep a frame one pixel high or wide from painting
    // the same strip twice.
    FillSpan(scope.t, RECT{r.left, r.top, r.right, r.top + 1}, p);
    if (r.bottom - r.top > 1) FillSpan(scope.t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, p);
    FillSpan(scope.t, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, p);
    if (r.right - r.left > 1) FillSpan(scope.t, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, p);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return FALSE;
    DrawScope scope(dc);
    Paint p;
    // R2_NOT flips the destination and ignores the paint's colour, so no pixel value is set. A
    // second call with the same rectangle restores the picture.
    p.rop = R2_NOT;
    FillSpan(scope.t, ToSurface(dc, *rc), p);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return FALSE;
    if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
    DrawScope scope(dc);
    // Every other pixel of the outline is inverted; drawing twice restores it.
    RECT r = ToSurface(dc, *rc);
    Paint p;
    p.rop = R2_NOT;
    auto dot = [&](int x, int y) {
        // Parity counts from the rectangle's own corner, not from the surface origin, so the dots
        // move with the rectangle.
        if (((x - r.left) + (y - r.top)) % 2 == 0) PlotPixel(scope.t, x, y, p);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one row high, top and bottom are the same row, and inverting it twice
        // would erase it. The column loop guards its right side in the same way.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The corner rows are left out since the loop above has already inverted their dots.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

namespace {
// The operation's truth table is the byte in bits 16 to 23, indexed by pattern, source and
// destination as bits 2, 1 and 0. The source matters if entries two apart differ: SRCCOPY (0xCC)
// compares 0x33 with 0 and gives true, PATCOPY (0xF0) compares 0x30 with 0x30 and gives false.
bool RopUsesSource(DWORD rop) {
    int t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}
// The same test for the pattern, whose bit selects the upper or lower half of the table. PATCOPY
// compares 0xF with 0 and needs a brush; SRCCOPY compares 0xC with 0xC and does not.
bool RopUsesPattern(DWORD rop) {
    int t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}
}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DC* dc = LookupDC(hdc);
    // There is no source DC here, so an operation that reads one is refused. This is also why 0
    // can be passed as the source pixel below.
    if (!dc || RopUsesSource(rop)) return FALSE;
    DrawScope scope(dc);
    if (!scope.t.Valid()) return TRUE;
    Paint pat;
    bool hasPat = CopyBrush(dc, dc->st.brush, pat);
    // Operations that ignore the pattern, such as BLACKNESS or DSTINVERT, go on without a usable
    // brush.
    if (RopUsesPattern(rop) && !hasPat) return TRUE;
    // Negative sizes extend left or up from the start point: x = 10 with w = -4 covers columns 6
    // to 9.
    RECT r = ToSurface(dc, Normalized(x, y, x + w, y + h));
    if (rop == PATCOPY) {
        FillSpan(scope.t, r, pat);
        return TRUE;
    }
    // Without a usable pattern surface the brush is a single colour. The size test also protects
    // the remainder operations below from a zero divisor.
    const Surface* pPattern = pat.pattern != nullptr && pat.pattern->width > 0 && pat.pattern->height > 0
                                  ? pat.pattern
                                  : nullptr;
    // Pixels are written straight into the surface here, so the clip rectangles must lie within
    // it. They must not overlap either, or an operation like DSTINVERT would undo itself in the
    // shared part.
    for (const RECT& c : *scope.t.clip) {
        RECT q;
        if (!IntersectRect(&q, &c, &r)) continue;
        for (int yy = q.top; yy < q.bottom; ++yy) {
            uint32_t* drow = scope.t.surface->pixels.data() + static_cast<size_t>(yy) * scope.t.surface->width;
            if (pPattern == nullptr) {
                for (int xx = q.left; xx < q.right; ++xx) {
                    uint32_t v = ApplyRop3(rop, pat.pixel, 0, drow[xx]);
                    drow[xx] = scope.t.mono ? MonoPixel(v) : v;
                }
                continue;
            }
            // The pattern's row and column of the first pixel, then column by
            // column (what Paint::SourceAt gives for each pixel).
            int py = (yy - pat.patOrg.y) % pPattern->height;
            // The remainder keeps the sign of a negative offset. With a pattern 8 rows high, 3
            // rows above its origin gives -3, which becomes row 5.
            if (py < 0) py += pPattern->height;
            int px = (q.left - pat.patOrg.x) % pPattern->width;
            if (px < 0) px += pPattern->width;
            const uint32_t* prow = pPattern->pixels.data() + static_cast<size_t>(py) * pPattern->width;
            for (int xx = q.left; xx < q.right; ++xx) {
                uint32_t v = ApplyRop3(rop, prow[px], 0, drow[xx]);
                drow[xx] = scope.t.mono ? MonoPixel(v) : v;
                if (++px == pPattern->width) px = 0;
            }
        }
    }
    return TRUE;
}

// ---------------------------------------------------------------- blits

namespace {

// The pattern a raster operation combines: the destination's brush (none
// when it cannot be read).
Paint BlitPattern(DC* dc) {
    Paint pat;
    // A failed attempt is replaced by a fresh Paint, so nothing half set reaches the blit.
    if (!CopyBrush(dc, dc->st.brush, pat)) pat = Paint();
    return pat;
}

// The colours of a blit from src to dc for its mono conversions (see
// BlitColors): the source's background colour, the destination's background
// and text colours.
BlitColors BlitColorsOf(DC* dc, DC* src) {
    BlitColors colors;
    // The mask below keeps the red, green and blue bytes of a COLORREF and drops its top byte.
    colors.srcMono = src->mono();
    colors.srcBk = PixelFromColor(src->st.bk & 0xFFFFFF);
    colors.dstBk = PixelFromColor(dc->st.bk & 0xFFFFFF);
    colors.dstText = PixelFromColor(dc->st.text & 0xFFFFFF);
    return colors;
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // Operations without a source go to PatBlt before any lookup, so hdcSrc may be null for them.
    // Negative sizes also work on that route, while the copy below treats them as nothing to draw.
    if (!RopUsesSource(rop)) return PatBlt(hdc, x, y, cx, cy, rop);
    DC* dc = LookupDC(hdc);
    DC* src = LookupDC(hdcSrc);
    if (!dc || !src) return FALSE;
    if (cx <= 0 || cy <= 0) return TRUE;
    // The source's scope opens before the destination's, with false as in GetPixel, where the DC
    // is just read. Both stay open until the blit has finished.
    DrawScope srcScope(src, false);
    Surface* ss = src->surface();
    DrawScope scope(dc);
    if (!ss || !scope.t.Valid()) return TRUE;
    Paint pat = BlitPattern(dc);
    BlitColors colors = BlitColorsOf(dc, src);
    Blit(scope.t, dc->SX(x), dc->SY(y), cx, cy, *ss, src->SX(x1), src->SY(y1), rop, pat, colors);
    return TRUE;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
    // Equal positive sizes need no scaling. Equal negative sizes do not take this shortcut and
    // continue to StretchBlit.
    if (wDest == wSrc && hDest == hSrc && wDest > 0 && hDest > 0)
        return BitBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, rop);
    if (!RopUsesSource(rop)) return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
    DC* dc = LookupDC(hdcDest);
    DC* src = LookupDC(hdcSrc);
    if (!dc || !src) return FALSE;
    DrawScope srcScope(src, false);
    Surface* ss = src->surface();
    DrawScope scope(dc);
    if (!ss || !scope.t.Valid()) return TRUE;
    Paint pat = BlitPattern(dc);
    BlitColors colors = BlitColorsOf(dc, src);
    // The corners are deliberately left unordered, so a negative width or height arrives as right
    // < left or bottom < top and its direction is kept. With xDest = 50 and wDest = -10, d runs
    // from 50 to 40 before the DC offset.
    RECT d{dc->SX(xDest), dc->SY(yDest), dc->SX(xDest + wDest), dc->SY(yDest + hDest)};
    RECT s{src->SX(xSrc), src->SY(ySrc), src->SX(xSrc + wSrc), src->SY(ySrc + hSrc)};
    StretchBlit(scope.t, d, *ss, s, rop, pat, colors);
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    DrawScope scope(dc, false);
    int sx = dc->SX(x), sy = dc->SY(y);
    // The check must precede At, which is given coordinates that may be clipped or off the
    // surface. Such a point gives CLR_INVALID.
    if (!PixelVisible(scope.t, sx, sy)) return CLR_INVALID;
    return ColorFromPixel(scope.t.surface->At(sx, sy));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    DrawScope scope(dc);
    int sx = dc->SX(x), sy = dc->SY(y);
    if (!PixelVisible(scope.t, sx, sy)) return CLR_INVALID;
    Paint p;
    // The DC's ROP2 mode is not carried into this paint. The return value is derived from the
    // converted pixel, so it can differ from the colour requested.
    p.pixel = dc->Color(color);
    PlotPixel(scope.t, sx, sy, p);
    return ColorFromPixel(p.pixel);
}

// ---------------------------------------------------------------- edges

namespace {

uint32_t Sys(int i) { return PixelFromColor(GetSysColor(i)); }

// One border ring in surface pixels; the bottom and right sides own the corners.
void Ring(const Target& t, RECT& r, UINT sides, uint32_t tl, uint32_t br) {
    // An empty rectangle is neither drawn nor shrunk, which stops nested rings from turning a tiny
    // rectangle inside out.
    if (r.right <= r.left || r.bottom <= r.top) return;
    Paint a, b;
    a.pixel = tl;
    b.pixel = br;
    // Left and top stop one pixel short where the bottom or right side is drawn too. In a 10 x 10
    // box the left side covers rows 0 to 8 and row 9 belongs to the bottom.
    if (sides & BF_LEFT) FillSpan(t, RECT{r.left, r.top, r.left + 1, (sides & BF_BOTTOM) ? r.bottom - 1 : r.bottom}, a);
    if (sides & BF_TOP) FillSpan(t, RECT{r.left, r.top, (sides & BF_RIGHT) ? r.right - 1 : r.right, r.top + 1}, a);
    if (sides & BF_RIGHT) FillSpan(t, RECT{r.right - 1, r.top, r.right, r.bottom}, b);
    if (sides & BF_BOTTOM) FillSpan(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b);
    // Shrinks r on the drawn sides so that the next ring nests inside this one. With all four
    // sides, 0 to 10 becomes 1 to 9.
    if (sides & BF_LEFT) ++r.left;
    if (sides & BF_TOP) ++r.top;
    if (sides & BF_RIGHT) --r.right;
    if (sides & BF_BOTTOM) --r.bottom;
}

// Draws the outer ring, then the inner one, then the middle. The order matters because each ring
// shrinks r, and on return r is the interior that callers draw into or report back.
void EdgeInSurface(const Target& t, RECT& r, UINT edge, UINT flags) {
    UINT sides = flags & BF_RECT;
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & (BF_FLAT | BF_MONO)) {
        // Flat and mono edges: one colour per ring.
        uint32_t oc = (flags & BF_MONO) ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_3DSHADOW);
        uint32_t ic = (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_3DFACE);
        if (outer) Ring(t, r, sides, oc, oc);
        if (inner) Ring(t, r, sides, ic, ic);
    } else {
        // Soft edges swap the top and left colours of the two rings: a raised edge then has the
        // highlight outside and the light colour inside. The bottom and right colours stay the
        // same.
        bool soft = (flags & BF_SOFT) != 0;
        if (outer) {
            bool raised = outer & BDR_RAISEDOUTER;
            uint32_t tl = raised ? Sys(soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT) : Sys(soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW);
            uint32_t br = raised ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_3DHILIGHT);
            Ring(t, r, sides, tl, br);
        }
        if (inner) {
            bool raised = inner & BDR_RAISEDINNER;
            uint32_t tl = raised ? Sys(soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT) : Sys(soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW);
            uint32_t br = raised ? Sys(COLOR_3DSHADOW) : Sys(COLOR_3DLIGHT);
            Ring(t, r, sides, tl, br);
        }
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top) {
        Paint m;
        m.pixel = (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_3DFACE);
        FillSpan(t, r, m);
    }
}

// Undoes ToSurface by subtracting where the logical origin lands: with SX(0) = 30, surface column
// 32 becomes 2. This holds as long as the mapping is a pure offset.
RECT FromSurface(DC* dc, const RECT& r) {
    int ox = dc->SX(0), oy = dc->SY(0);
    return RECT{r.left - ox, r.top - oy, r.right - ox, r.bottom - oy};
}

}  // namespace

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
    DC* dc = LookupDC(hdc);
    if (!dc || !qrc) return FALSE;
    if (flags & BF_DIAGONAL) {
        VtFixme("DrawEdge with BF_DIAGONAL is not drawn");
        return FALSE;
    }
    DrawScope scope(dc);
    RECT r = ToSurface(dc, *qrc);
    EdgeInSurface(scope.t, r, edge, flags);
    // The caller's rectangle changes on request only, and then becomes the area inside the drawn
    // rings.
    if (flags & BF_ADJUST) *qrc = FromSurface(dc, r);
    return TRUE;
}

// ---------------------------------------------------------------- frame controls

namespace {

// The classic check mark, 7 x 7.
const char* const kCheckMark[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

// The classic 12 x 12 radio button: S outer shadow, K inner dark shadow,
// H outer highlight, L inner light, W the well.
const char* const kRadio[12] = {"....SSSS....", "..SSKKKKSS..", ".SKKWWWWKLH.", ".SKWWWWWWLH.",
                                "SKWWWWWWWWLH", "SKWWWWWWWWLH", "SKWWWWWWWWLH", "SKWWWWWWWWLH",
                                ".SKWWWWWWLH.", ".SLLWWWWLLH.", "..HHLLLLHH..", "....HHHH...."};
// Four pixels square, so the offset of 4 used in RadioButton centres it in the 12 x 12 button.
const char* const kRadioDot[4] = {".##.", "####", "####", ".##."};

// Plots the cells equal to one letter and leaves the rest untouched. A picture in several colours
// is built by one call per letter. Rows are read up to their terminating zero, so n must not
// exceed the number of rows.
void Glyph(const Target& t, int x, int y, const char* const* rows, int n, char on, uint32_t pixel) {
    Paint p;
    p.pixel = pixel;
    for (int j = 0; j < n; ++j)
        for (int i = 0; rows[j][i]; ++i)
            if (rows[j][i] == on) PlotPixel(t, x + i, y + j, p);
}

void DrawArrow(const Target& t, const RECT& r, UINT kind, uint32_t pixel, int shift) {
    int w = r.right - r.left, h = r.bottom - r.top;
    int side = std::min(w, h);
    // A 16 x 16 button gives (16 - 4) / 3 = 4 rows, 1, 3, 5 and 7 pixels wide. Very small buttons
    // still get one row.
    int ah = std::max(1, (side - 4) / 3);  // rows of the arrow: widths 1, 3, 5, ...
    int cx = r.left + (w - 1) / 2 + shift, cy = r.top + (h - 1) / 2 + shift;
    Paint p;
    p.pixel = pixel;
    for (int i = 0; i < ah; ++i) {
        int len = i;  // half width of row i, counted from the tip
        switch (kind) {
            case DFCS_SCROLLUP: {
                int y = cy - ah / 2 + i;
                FillSpan(t, RECT{cx - len, y, cx + len + 1, y + 1}, p);
                break;
            }
            case DFCS_SCROLLDOWN:
            case DFCS_SCROLLCOMBOBOX: {
                // Counts backwards so that the tip, row 0, lands lowest. In the 16 x 16 case at
                // the origin cy is 7, the tip is on row 9 and the widest row on row 6.
                int y = cy - ah / 2 + (ah - 1 - i) + 1;
                FillSpan(t, RECT{cx - len, y, cx + len + 1, y + 1}, p);
                break;
            }
            case DFCS_SCROLLLEFT: {
                int x = cx - ah / 2 + i;
                FillSpan(t, RECT{x, cy - len, x + 1, cy + len + 1}, p);
                break;
            }
            case DFCS_SCROLLRIGHT: {
                int x = cx - ah / 2 + (ah - 1 - i) + 1;
                FillSpan(t, RECT{x, cy - len, x + 1, cy + len + 1}, p);
                break;
            }
        }
    }
}

bool PushButton(const Target& t, RECT& r, UINT state) {
    // A checked button is drawn sunken like a pushed one; the dither below tells the two apart.
    bool down = state & (DFCS_PUSHED | DFCS_CHECKED);
    UINT flags = BF_RECT | BF_SOFT | ((state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE);
    if (state & DFCS_MONO) flags |= BF_MONO;
    else if (state & DFCS_FLAT) flags |= BF_FLAT;
    // From here on r is the interior, which bounds the dither and is what DrawFrameControl returns
    // for DFCS_ADJUSTRECT.
    EdgeInSurface(t, r, down ? EDGE_SUNKEN : EDGE_RAISED, flags);
    if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED) && !(state & DFCS_TRANSPARENT)) {
        // A checked (latched) button shows a light dither in its well.
        Paint a;
        a.pixel = Sys(COLOR_3DHILIGHT);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((x + y) % 2 == 0) PlotPixel(t, x, y, a);
    }
    return true;
}

bool CheckBox(const Target& t, const RECT& r0, UINT state) {
    int w = r0.right - r0.left, h = r0.bottom - r0.top;
    int side = std::min(w, h);
    // The box is the largest centred square: 20 x 13 gives a 13 x 13 box moved 3 pixels right. The
    // caller's rectangle is not shrunk.
    RECT r{r0.left + (w - side) / 2, r0.top + (h - side) / 2, 0, 0};
    r.right = r.left + side;
    r.bottom = r.top + side;
    UINT flags = BF_RECT;
    if (state & DFCS_MONO) flags |= BF_MONO;
    else if (state & DFCS_FLAT) flags |= BF_FLAT;
    RECT in = r;
    // Flat and mono boxes have one ring, the classic box two, so a 13-pixel box leaves a well of
    // 11 or 9 pixels.
    EdgeInSurface(t, in, (flags & (BF_FLAT | BF_MONO)) ? BDR_SUNKENOUTER : EDGE_SUNKEN, flags);
    Paint well;
    well.pixel = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW);
    FillSpan(t, in, well);
    if (state & DFCS_CHECKED) {
        uint32_t ink = (state & (DFCS_INACTIVE | DFCS_BUTTON3STATE)) ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT);
        int gx = in.left + (in.right - in.left - 7) / 2, gy = in.top + (in.bottom - in.top - 7) / 2;
        // The mark has a fixed size and would spill over the border of a small box: in a well 5
        // wide it starts one pixel too far left. A copied target with the clip cut down to the
        // well prevents that. It points at the local vector, which must outlive the Glyph call.
        Target inner = t;
        std::vector<RECT> clip;
        for (const RECT& c : *t.clip) {
            RECT q;
            if (IntersectRect(&q, &c, &in)) clip.push_back(q);
        }
        inner.clip = &clip;
        Glyph(inner, gx, gy, kCheckMark, 7, '#', ink);
    }
    return true;
}

bool RadioButton(const Target& t, const RECT& r0, UINT state) {
    int w = r0.right - r0.left, h = r0.bottom - r0.top;
    // The button keeps its 12 x 12 size and is centred rather than scaled.
    int x = r0.left + (w - 12) / 2, y = r0.top + (h - 12) / 2;
    if (state & (DFCS_MONO | DFCS_FLAT)) {
        uint32_t ring = (state & DFCS_MONO) ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_3DSHADOW);
        // Flat and mono buttons reuse the same picture: both outer arcs take the ring colour and
        // both inner arcs the window colour.
        for (char c : {'S', 'H'}) Glyph(t, x, y, kRadio, 12, c, ring);
        for (char c : {'K', 'L'}) Glyph(t, x, y, kRadio, 12, c, Sys(COLOR_WINDOW));
    } else {
        Glyph(t, x, y, kRadio, 12, 'S', Sys(COLOR_3DSHADOW));
        Glyph(t, x, y, kRadio, 12, 'K', Sys(COLOR_3DDKSHADOW));
        Glyph(t, x, y, kRadio, 12, 'H', Sys(COLOR_3DHILIGHT));
        Glyph(t, x, y, kRadio, 12, 'L', Sys(COLOR_3DLIGHT));
    }
    Glyph(t, x, y, kRadio, 12, 'W', (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
    if (state & DFCS_CHECKED)
        Glyph(t, x + 4, y + 4, kRadioDot, 4, '#', (state & DFCS_INACTIVE) ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT));
    return true;
}

bool ScrollButton(const Target& t, RECT& r, UINT state) {
    // The low byte selects the arrow. DFCS_SCROLLUP is 0, so a state without direction bits draws
    // an up arrow.
    UINT kind = state & 0xFF;
    if (kind != DFCS_SCROLLUP && kind != DFCS_SCROLLDOWN && kind != DFCS_SCROLLLEFT && kind != DFCS_SCROLLRIGHT &&
        kind != DFCS_SCROLLCOMBOBOX)
        return false;
    // The border is drawn on a copy, because the arrow is sized and centred on the whole button,
    // not on its interior.
    RECT frame = r;
    bool pushed = state & DFCS_PUSHED;
    UINT flags = BF_RECT | BF_SOFT | BF_MIDDLE;
    if (state & DFCS_MONO) flags |= BF_MONO;
    else if (state & DFCS_FLAT || pushed) flags |= BF_FLAT;
    EdgeInSurface(t, frame, pushed ? BDR_SUNKENOUTER : EDGE_RAISED, flags);
    int shift = pushed ? 1 : 0;
    if (state & DFCS_INACTIVE) {
        // A disabled arrow looks engraved: the highlight goes first, one pixel down and right, and
        // the shadow arrow then covers most of it.
        DrawArrow(t, r, kind, Sys(COLOR_3DHILIGHT), shift + 1);
        DrawArrow(t, r, kind, Sys(COLOR_3DSHADOW), shift);
    } else {
        DrawArrow(t, r, kind, Sys(COLOR_BTNTEXT), shift);
    }
    r = frame;
    return true;
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
    DC* dc = LookupDC(hdc);
    if (!dc || !lprc) return FALSE;
    DrawScope scope(dc);
    RECT r = ToSurface(dc, *lprc);
    bool ok = false;
    if (uType == DFC_BUTTON) {
        // The push bit is tested first, then the radio bits. DFCS_BUTTONCHECK is 0 and cannot be
        // tested, so check boxes are what remains.
        if (uState & DFCS_BUTTONPUSH) ok = PushButton(scope.t, r, uState);
        else if (uState & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) ok = RadioButton(scope.t, r, uState);
        else ok = CheckBox(scope.t, r, uState);
    } else if (uType == DFC_SCROLL) {
        ok = ScrollButton(scope.t, r, uState);
    }
    if (!ok) {
        VtFixme("DrawFrameControl type %u state 0x%x is not drawn", uType, uState);
        return FALSE;
    }
    // Push and scroll buttons have shrunk r to their interior by now; check boxes and radio
    // buttons leave it as it was.
    if (uState & DFCS_ADJUSTRECT) *lprc = FromSurface(dc, r);
    return TRUE;
}
