// gdi_raster.cpp - pixel primitives on a surface and a final clip.
//
// Everything here works in surface pixels and knows nothing of DCs, pens or
// logical coordinates: the GDI layer above clips once (it builds the Target)
// and hands over geometry. Index: raster ops, spans, pixels, lines, coverage
// masks (text), blits.
#include "gdi_internal.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vt::gdi {

// ---------------------------------------------------------------- raster ops

uint32_t MonoPixel(uint32_t p) {
    // The weights add up to 100, so the threshold is scaled by 100 and no division is needed. Grey
    // 128 gives exactly 12800 and turns white, grey 127 gives 12700 and turns black; pure green
    // (255 * 59 = 15045) is white while pure red (255 * 30 = 7650) is black.
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFF : 0;
}

// The switch answers the frequent codes directly and other codes go through the truth table.
// R2_COPYPEN and R2_NOP hand back their input unmasked, so the upper byte of a pixel survives
// them; the computed results are cut to 24 bits.
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst) {
    switch (rop2) {
        case R2_COPYPEN: return pen;
        case R2_XORPEN: return (pen ^ dst) & 0xFFFFFF;
        case R2_NOT: return ~dst & 0xFFFFFF;
        case R2_NOP: return dst;
        default: break;
    }
    // R2 code - 1 is a truth table over (pen, dst): bit (P * 2 + D).
    int table = (rop2 - 1) & 15;
    // Each set table bit adds the pixels bits whose pen and destination match that index.
    // R2_MASKPEN is 9, so the table is 8, only index 3 is set, and the result is pen & dst.
    uint32_t out = 0;
    for (int idx = 0; idx < 4; ++idx) {
        if (!(table & (1 << idx))) continue;
        uint32_t mp = (idx & 2) ? pen : ~pen;
        uint32_t md = (idx & 1) ? dst : ~dst;
        out |= mp & md;
    }
    return out & 0xFFFFFF;
}

// Bits 16 to 23 of the code pick the operation and the remaining bits are ignored. The cases are
// shortcuts that must agree with the loop below, which can evaluate any of the 256 tables.
uint32_t ApplyRop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst) {
    int table = (rop >> 16) & 0xFF;
    switch (table) {
        case 0xCC: return src;
        case 0xF0: return pat;
        case 0x88: return src & dst;
        case 0xEE: return src | dst;
        case 0x66: return (src ^ dst) & 0xFFFFFF;
        case 0x5A: return (pat ^ dst) & 0xFFFFFF;
        case 0xA0: return pat & dst & 0xFFFFFF;     // dotted grid lines: the mask
        case 0xFA: return (pat | dst) & 0xFFFFFF;   // and the ink
        case 0x55: return ~dst & 0xFFFFFF;
        case 0x00: return 0;
        case 0xFF: return 0xFFFFFF;
        default: break;
    }
    // The op code's index byte is a truth table over (P, S, D): bit P*4 + S*2 + D.
    uint32_t out = 0;
    // Index byte 0x22 has bits 1 and 5 set: index 1 adds ~pat & ~src & dst, index 5 adds pat &
    // ~src & dst, and together they make ~src & dst whatever the pattern holds.
    for (int idx = 0; idx < 8; ++idx) {
        if (!(table & (1 << idx))) continue;
        uint32_t mp = (idx & 4) ? pat : ~pat;
        uint32_t ms = (idx & 2) ? src : ~src;
        uint32_t md = (idx & 1) ? dst : ~dst;
        out |= mp & ms & md;
    }
    // The complements above set the upper byte, so it has to be cleared here to keep pixels in
    // 24-bit form.
    return out & 0xFFFFFF;
}

uint32_t Paint::SourceAt(int x, int y) const {
    // A missing or zero-sized pattern falls back to the solid colour, which also keeps the modulo
    // below from dividing by zero.
    if (!pattern || pattern->width <= 0 || pattern->height <= 0) return pixel;
    int px = (x - patOrg.x) % pattern->width;
    int py = (y - patOrg.y) % pattern->height;
    // The remainder takes the sign of the dividend, so points left of or above the origin need one
    // tile added. With x = 3, patOrg.x = 5 and width 8, -2 % 8 is -2 and becomes column 6.
    if (px < 0) px += pattern->width;
    if (py < 0) py += pattern->height;
    return pattern->At(px, py);
}

namespace {

// There is no bounds check: callers pass rows taken from the clip list, so the clip rectangles
// must lie inside the surface. The cast comes before the multiplication so that the offset is not
// computed in int.
inline uint32_t* Row(Surface* s, int y) { return s->pixels.data() + static_cast<size_t>(y) * s->width; }

// n pixels of one colour: four at a time where the processor stores 16 bytes
// at once (the compiler writes a plain fill one pixel at a time).
inline void FillPixels(uint32_t* p, int n, uint32_t v) {
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi32(static_cast<int>(v));
    int i = 0;
    // Two unaligned stores cover eight pixels per pass, so p needs no 16-byte alignment. For n =
    // 11 one pass writes eight and the loop below writes the last three.
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), q);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), q);
    }
    for (; i < n; ++i) p[i] = v;
#else
    std::fill(p, p + n, v);
#endif
}

// The caller must have clipped (x, y) already. The destination is read only when the raster op
// needs it, and reduction to black or white comes after the op, so a monochrome surface never
// stores an intermediate colour.
inline void Put(const Target& t, uint32_t* px, int x, int y, const Paint& p) {
    uint32_t src = p.SourceAt(x, y);
    uint32_t v = p.rop == R2_COPYPEN ? src : ApplyRop2(p.rop, src, *px);
    *px = t.mono ? MonoPixel(v) : v;
}

// Shrinks r in place. When it returns false r may be inverted and must be dropped, which is why
// callers hand in a fresh copy for each clip rectangle.
bool ClipRect(RECT& r, const RECT& c) {
    r.left = std::max(r.left, c.left);
    r.top = std::max(r.top, c.top);
    r.right = std::min(r.right, c.right);
    r.bottom = std::min(r.bottom, c.bottom);
    return r.left < r.right && r.top < r.bottom;
}

}  // namespace

// ---------------------------------------------------------------- spans and pixels

void FillSpan(const Target& t, RECT r, const Paint& p) {
    if (!t.Valid()) return;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // Only a solid copy can skip the per-pixel work, because a pattern depends on the position and
    // other raster ops may read the destination. The monochrome conversion is then done once for
    // the whole fill.
    bool plain = p.rop == R2_COPYPEN && !p.pattern;
    uint32_t v = t.mono ? MonoPixel(p.pixel) : p.pixel;
    // This relies on the clip rectangles not overlapping: a pixel covered by two of them would get
    // R2_XORPEN or R2_NOT twice and end up as it began.
    for (const RECT& c : *t.clip) {
        RECT q = r;
        if (!ClipRect(q, c)) continue;
        for (int y = q.top; y < q.bottom; ++y) {
            uint32_t* row = Row(t.surface, y);
            if (plain) {
                FillPixels(row + q.left, q.right - q.left, v);
            } else {
                for (int x = q.left; x < q.right; ++x) Put(t, row + x, x, y, p);
            }
        }
    }
}

bool PixelVisible(const Target& t, int x, int y) {
    if (!t.Valid()) return false;
    for (const RECT& c : *t.clip)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
    return false;
}

void PlotPixel(const Target& t, int x, int y, const Paint& p) {
    if (PixelVisible(t, x, y)) Put(t, Row(t.surface, y) + x, x, y, p);
}

// ---------------------------------------------------------------- lines

void Line(const Target& t, int x0, int y0, int x1, int y1, const Paint& p, const std::vector<int>& style,
          const Paint* gap) {
    if (!t.Valid()) return;
    // The end point is never drawn, so a line that ends where it starts has no pixels.
    if (x0 == x1 && y0 == y1) return;
    if (style.empty()) {
        // Horizontal and vertical lines are spans: [x0, x1) or (x1, x0].
        if (y0 == y1) {
            // Going left, the rectangle shifts by one so that the start stays in and the end stays
            // out: x0 = 5, x1 = 2 gives [3, 6), pixels 5, 4 and 3.
            RECT r = x1 > x0 ? RECT{x0, y0, x1, y0 + 1} : RECT{x1 + 1, y0, x0 + 1, y0 + 1};
            FillSpan(t, r, p);
            return;
        }
        if (x0 == x1) {
            RECT r = y1 > y0 ? RECT{x0, y0, x0 + 1, y1} : RECT{x0, y1 + 1, x0 + 1, y0 + 1};
            FillSpan(t, r, p);
            return;
        }
    }
    // Bresenham over the major axis; the end point is left out. Ties step
    // the minor axis only once the error passes the midpoint.
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    bool xMajor = dx >= dy;
    int n = xMajor ? dx : dy;
    // From (0,0) to (4,2) err starts at 0 and is tested before each step: the pixels are (0,0),
    // (1,0), (2,1) and (3,1), and the loop stops before plotting (4,2).
    int err = xMajor ? 2 * dy - dx : 2 * dx - dy;
    int x = x0, y = y0;
    size_t si = 0;
    int run = style.empty() ? 0 : style[0];
    for (int i = 0; i < n; ++i) {
        bool on = true;
        if (!style.empty()) {
            // Even entries of the style are dashes and odd ones gaps. The state is read before the
            // run is counted down, so {3, 1} draws three pixels, skips one and repeats. With an
            // odd number of entries the last dash runs straight into the first.
            on = (si % 2) == 0;
            if (--run <= 0) {
                si = (si + 1) % style.size();
                run = style[si];
            }
        }
        // Clipping is done per pixel rather than by shortening the line, so the slope error and
        // the dash phase do not depend on the clip. Without a gap paint the pixels between dashes
        // stay untouched.
        if (on) PlotPixel(t, x, y, p);
        else if (gap) PlotPixel(t, x, y, *gap);
        if (xMajor) {
            if (err > 0) { y += sy; err -= 2 * dx; }
            err += 2 * dy;
            x += sx;
        } else {
            if (err > 0) { x += sx; err -= 2 * dy; }
            err += 2 * dx;
            y += sy;
        }
    }
}

// ---------------------------------------------------------------- coverage masks

void BlendMask(const Target& t, int x, int y, const uint8_t* cov, int w, int h, int pitch, uint32_t pixel) {
    if (!t.Valid() || w <= 0 || h <= 0) return;
    const unsigned sr = (pixel >> 16) & 0xFF, sg = (pixel >> 8) & 0xFF, sb = pixel & 0xFF;
    const RECT area{x, y, x + w, y + h};
    for (const RECT& c : *t.clip) {
        RECT q = area;
        if (!ClipRect(q, c)) continue;
        for (int yy = q.top; yy < q.bottom; ++yy) {
            uint32_t* row = Row(t.surface, yy);
            // The mask is indexed from the unclipped corner (x, y), so clipping skips mask rows
            // and columns without shifting the glyph. The pitch is the distance in bytes between
            // mask rows and may exceed w.
            const uint8_t* m = cov + static_cast<size_t>(yy - y) * pitch;
            for (int xx = q.left; xx < q.right; ++xx) {
                unsigned a = m[xx - x];
                if (!a) continue;
                uint32_t& d = row[xx];
                if (t.mono) {
                    // A monochrome surface cannot hold a blend, so coverage is cut at one half:
                    // 128 and up writes the ink, less leaves the pixel alone.
                    if (a >= 128) d = MonoPixel(pixel);
                    continue;
                }
                if (a == 255) {
                    d = pixel;
                    continue;
                }
                unsigned dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
                // Adding 127 rounds to the nearest value. Ink 255 over 0 with a = 128 gives (32640
                // + 127) / 255 = 128, and equal ink and background come back unchanged at every
                // coverage.
                dr = (sr * a + dr * (255 - a) + 127) / 255;
                dg = (sg * a + dg * (255 - a) + 127) / 255;
                db = (sb * a + db * (255 - a) + 127) / 255;
                d = (dr << 16) | (dg << 8) | db;
            }
        }
    }
}

// ---------------------------------------------------------------- blits

namespace {

inline uint32_t ConvertSource(uint32_t s, const Target& t, const BlitColors& c) {
    // Going from monochrome to colour, a nonzero source pixel takes the background colour and a
    // zero one the text colour.
    if (c.srcMono && !t.mono) return s ? c.dstBk : c.dstText;
    // Going the other way, only an exact match with srcBk becomes white; a nearly equal colour
    // still turns black.
    if (!c.srcMono && t.mono) return s == c.srcBk ? 0xFFFFFF : 0;
    return s;
}

}  // namespace

void Blit(const Target& t, int dx, int dy, int w, int h, const Surface& src0, int sx, int sy, DWORD rop,
          const Paint& pat, const BlitColors& colors) {
    if (!t.Valid() || w <= 0 || h <= 0) return;
    // Keep the source inside its surface; pixels outside it are not copied.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    // The destination moves along with the cut so the remaining rows land where they would have:
    // sy = -3, dy = 20, h = 10 becomes sy = 0, dy = 23, h = 7.
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min(w, src0.width - sx);
    h = std::min(h, src0.height - sy);
    if (w <= 0 || h <= 0) return;
    // Copying within one surface (scrolling): read from a snapshot.
    Surface tmp;
    const Surface* src = &src0;
    int ox = sx, oy = sy;
    // Without the snapshot, scrolling down would read rows that this same call had already
    // overwritten. The snapshot holds just the wanted w by h block, so reading starts again at (0,
    // 0).
    if (&src0 == t.surface) {
        tmp.Resize(w, h);
        for (int y = 0; y < h; ++y)
            std::memcpy(tmp.pixels.data() + static_cast<size_t>(y) * w,
                        src0.pixels.data() + static_cast<size_t>(sy + y) * src0.width + sx, sizeof(uint32_t) * w);
        src = &tmp;
        ox = oy = 0;
    }
    // Rows can be copied as raw memory only when neither the source conversion nor the monochrome
    // reduction would change a pixel.
    const bool plainCopy = rop == SRCCOPY && !colors.srcMono && !t.mono;
    const RECT area{dx, dy, dx + w, dy + h};
    for (const RECT& c : *t.clip) {
        RECT q = area;
        if (!ClipRect(q, c)) continue;
        for (int y = q.top; y < q.bottom; ++y) {
            uint32_t* drow = Row(t.surface, y);
            // The row pointer is biased by ox - dx so that it can be indexed with destination x:
            // with dx = 10 and ox = 4, srow[10] is source column 4.
            const uint32_t* srow = src->pixels.data() + static_cast<size_t>(oy + y - dy) * src->width + (ox - dx);
            if (plainCopy) {
                std::memcpy(drow + q.left, srow + q.left, sizeof(uint32_t) * (q.right - q.left));
                continue;
            }
            for (int x = q.left; x < q.right; ++x) {
                uint32_t s = ConvertSource(srow[x], t, colors);
                uint32_t v = ApplyRop3(rop, pat.SourceAt(x, y), s, drow[x]);
                drow[x] = t.mono ? MonoPixel(v) : v;
            }
        }
    }
}

void StretchBlit(const Target& t, RECT dst, const Surface& src, RECT sr, DWORD rop, const Paint& pat,
                 const BlitColors& colors) {
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    if (!t.Valid() || dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    // Mirroring: a negative extent on one side flips the image.
    bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
    // The signs were recorded in the flip flags above, so both rectangles can now be put in order.
    // If source and destination are both mirrored on an axis, the flips cancel out.
    RECT d{std::min(dst.left, dst.right), std::min(dst.top, dst.bottom), std::max(dst.left, dst.right),
           std::max(dst.top, dst.bottom)};
    RECT s{std::min(sr.left, sr.right), std::min(sr.top, sr.bottom), std::max(sr.left, sr.right),
           std::max(sr.top, sr.bottom)};
    dw = d.right - d.left;
    dh = d.bottom - d.top;
    sw = s.right - s.left;
    sh = s.bottom - s.top;
    Surface copy = src;  // the source may be the destination
    for (const RECT& c : *t.clip) {
        RECT q = d;
        if (!ClipRect(q, c)) continue;
        for (int y = q.top; y < q.bottom; ++y) {
            int ry = y - d.top;
            if (flipY) ry = dh - 1 - ry;
            // Each destination row picks one source row by truncation; nothing is averaged.
            // Stretching 2 rows to 4 reads 0, 0, 1, 1 and shrinking 4 rows to 2 reads 0 and 2. The
            // product is 64-bit so large extents do not overflow, and ry counts from the unclipped
            // edge, so clipping does not change the scaling.
            int syy = s.top + static_cast<int>((static_cast<int64_t>(ry) * sh) / dh);
            if (syy < 0 || syy >= copy.height) continue;
            uint32_t* drow = Row(t.surface, y);
            for (int x = q.left; x < q.right; ++x) {
                int rx = x - d.left;
                if (flipX) rx = dw - 1 - rx;
                int sxx = s.left + static_cast<int>((static_cast<int64_t>(rx) * sw) / dw);
                // Columns that map outside the source leave the destination as it was, as the row
                // test above does.
                if (sxx < 0 || sxx >= copy.width) continue;
                uint32_t sv = ConvertSource(copy.At(sxx, syy), t, colors);
                uint32_t v = ApplyRop3(rop, pat.SourceAt(x, y), sv, drow[x]);
                drow[x] = t.mono ? MonoPixel(v) : v;
            }
        }
    }
}

}  // namespace vt::gdi
