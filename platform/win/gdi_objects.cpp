// gdi_objects.cpp - GDI objects behind the handles.
//
// Index
//   registry          live handles; lookups reject dead or foreign handles
//   stock objects     GetStockObject, the system colour brushes
//   pens, brushes     CreatePen(Indirect), CreateSolidBrush, CreatePatternBrush
//   fonts             CreateFontA, CreateFontIndirectA (realised lazily, gdi_font.cpp)
//   bitmaps           CreateBitmap, CreateCompatibleBitmap, CreateDIBSection,
//                     the BMP file parser, LoadBitmapA
//   generic           DeleteObject, SelectObject, GetObjectA, GetObjectType,
//                     GetCurrentObject
//
// Ownership: a handle is the object's address. The program owns what it
// creates and frees it with DeleteObject. A DC state (current or saved) that
// has an object selected holds a reference (Retain/Release); an object deleted
// while selected stays alive, and its handle valid, until the last DC lets it
// go. Stock objects live for the whole process and ignore DeleteObject.
#include "gdi_internal.h"
#include "winres.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace vt::gdi {
namespace {

// Guards Live and the increments of g_nDestroyed. It is not recursive, so nothing holding it may
// call Register, Lookup or Destroy.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
// Addresses of the objects that Register added and Destroy has not yet removed. The set is never
// freed, so lookups still work while statics are torn down at exit.
std::unordered_set<const void*>& Live() {
    static auto* s = new std::unordered_set<const void*>;
    return *s;
}
// Counts objects destroyed: a handle found live is still live while it is unchanged.
std::atomic<uint64_t> g_nDestroyed{0};

}  // namespace

// Makes the address acceptable to Lookup from here on. The counter need not change, because a new
// object cannot make a remembered handle invalid.
void Register(Object* o) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Live().insert(o);
}

// Returns the object behind a handle, or null if it is not live or not of the wanted type; type 0
// accepts any type. The address is dereferenced only after the thread's remembered handles or the
// live set have vouched for it.
Object* Lookup(HGDIOBJ h, DWORD type) {
    if (!h) return nullptr;
    // The last few handles this thread found live (the fonts, brushes and
    // pens of a painting) need no search while no object was destroyed since.
    struct Kept {
        HGDIOBJ ah[4];
        uint64_t nDestroyed;
        int nNext;
    };
    // The initial-exec model lets the thread's copy be reached without a runtime call, which suits
    // a function run for nearly each handle use.
    __attribute__((tls_model("initial-exec"))) static thread_local Kept t_kept = {{}, 0, 0};
    Kept& kept = t_kept;
    uint64_t nDestroyed = g_nDestroyed.load(std::memory_order_acquire);
    bool bKept = false;
    // Remembered handles count only while the destroy counter is unchanged. If the thread noted
    // count 7 and any object is destroyed, the counter reads 8 and even surviving handles are
    // searched again. Empty slots cannot match, because a null handle has already returned.
    if (nDestroyed == kept.nDestroyed)
        for (HGDIOBJ hKept : kept.ah)
            bKept = bKept || hKept == h;
    if (!bKept) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (!Live().count(h)) return nullptr;
        // Read again under the mutex, where the counter cannot move, so the stored count belongs
        // to the same moment as the successful search. The mutex gives the ordering, so a relaxed
        // load is enough.
        uint64_t nNow = g_nDestroyed.load(std::memory_order_relaxed);
        if (nNow != kept.nDestroyed) {
            // One stale slot could hold a freed address, and there is no telling which, so all are
            // dropped before the new count is stored.
            for (HGDIOBJ& hKept : kept.ah)
                hKept = nullptr;
            kept.nDestroyed = nNow;
        }
        kept.ah[kept.nNext] = h;
        // Slots are reused in turn, so a fifth distinct handle replaces the oldest.
        kept.nNext = (kept.nNext + 1) % 4;
    }
    auto* o = static_cast<Object*>(h);
    if (o->magic != kObjectMagic) return nullptr;
    if (type && o->type != type) return nullptr;
    return o;
}

namespace {
// Erasing and counting happen under one lock, so no thread can pair the new count with the old
// set. The memory is freed only after both.
void Destroy(Object* o) {
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Live().erase(o);
        g_nDestroyed.fetch_add(1, std::memory_order_release);
    }
    delete o;
}
}  // namespace

// Selecting an object takes one count and letting go gives one back through Release; both accept
// null.
void Retain(Object* o) {
    if (o) ++o->selections;
}

void Release(Object* o) {
    if (!o) return;
    // The last release carries out a deletion that DeleteObject had put off. The count is held at
    // zero if releases outnumber retains, and stock objects are never destroyed here.
    if (--o->selections <= 0) {
        o->selections = 0;
        if (o->deletePending && !o->stock) Destroy(o);
    }
}

// ---------------------------------------------------------------- stock objects

namespace {

PenObj* MakePen(UINT style, int width, COLORREF c, bool stock) {
    auto* p = new PenObj;
    p->type = OBJ_PEN;
    p->stock = stock;
    p->lp.lopnStyle = style;
    p->lp.lopnWidth = POINT{width, 0};
    p->lp.lopnColor = c;
    // Registered last, once the fields are filled in, so that a lookup cannot find a half-built
    // pen. Brushes and fonts are made in the same order.
    Register(p);
    return p;
}

BrushObj* MakeBrush(UINT style, COLORREF c, bool stock) {
    auto* b = new BrushObj;
    b->type = OBJ_BRUSH;
    b->stock = stock;
    b->style = style;
    b->color = c;
    Register(b);
    return b;
}

FontObj* MakeFont(const LOGFONTA& lf, bool stock) {
    auto* f = new FontObj;
    f->type = OBJ_FONT;
    f->stock = stock;
    f->lf = lf;
    Register(f);
    return f;
}

// The struct starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the face name stays
// terminated.
LOGFONTA StockLogFont(int height, const char* face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = CHINESEBIG5_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The arrays follow the numbering of the Win32 constants, which the accessors below turn into
// indices. Reordering an array changes which object a constant returns.
struct Stock {
    BrushObj* brushes[6];
    PenObj* pens[3];
    FontObj* fonts[8];  // index - OEM_FIXED_FONT
    BrushObj* sysBrushes[31];
    Stock() {
        const COLORREF bc[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i) brushes[i] = MakeBrush(BS_SOLID, bc[i], true);
        brushes[5] = MakeBrush(BS_NULL, 0, true);
        pens[0] = MakePen(PS_SOLID, 1, RGB(255, 255, 255), true);
        pens[1] = MakePen(PS_SOLID, 1, RGB(0, 0, 0), true);
        pens[2] = MakePen(PS_NULL, 1, 0, true);
        // The fonts a Traditional Chinese desktop hands out for these slots.
        fonts[0] = MakeFont(StockLogFont(16, "Terminal"), true);         // OEM_FIXED_FONT
        fonts[1] = MakeFont(StockLogFont(-12, "Courier"), true);         // ANSI_FIXED_FONT
        fonts[2] = MakeFont(StockLogFont(-12, "MS Sans Serif"), true);   // ANSI_VAR_FONT
        fonts[3] = MakeFont(StockLogFont(16, "System"), true);           // SYSTEM_FONT
        fonts[4] = MakeFont(StockLogFont(16, "System"), true);           // DEVICE_DEFAULT_FONT
        fonts[5] = nullptr;                                              // DEFAULT_PALETTE (none)
        fonts[6] = MakeFont(StockLogFont(16, "Fixedsys"), true);         // SYSTEM_FIXED_FONT
        fonts[7] = MakeFont(StockLogFont(-12, "新細明體"), true);        // DEFAULT_GUI_FONT
        // System colours are read once, when the table is built; these brushes keep those values
        // afterwards.
        for (int i = 0; i < 31; ++i) sysBrushes[i] = MakeBrush(BS_SOLID, GetSysColor(i), true);
    }
};

// Built on first use and never freed. Initialisation of a local static runs once even when several
// threads arrive together.
Stock& GetStock() {
    static Stock* s = new Stock;
    return *s;
}

}  // namespace

// These accessors do no range check; GetStockObject does it for outside callers. DEFAULT_GUI_FONT
// is 17 and OEM_FIXED_FONT 10, so it takes slot 7.
PenObj* StockPen(int i) { return GetStock().pens[i - WHITE_PEN]; }
BrushObj* StockBrush(int i) { return GetStock().brushes[i]; }
FontObj* StockFont(int i) { return GetStock().fonts[i - OEM_FIXED_FONT]; }

// A single white monochrome pixel, shared by any number of DCs. SelectObject does not record an
// owner for it.
BitmapObj* StockBitmap() {
    static BitmapObj* b = [] {
        BitmapObj* o = NewBitmap(1, 1, true);
        o->stock = true;
        o->surface.pixels[0] = 0xFFFFFF;
        return o;
    }();
    return b;
}

// Negative sizes become zero here, but size limits are left to the callers. The new bitmap is
// owned by whoever receives it.
BitmapObj* NewBitmap(int w, int h, bool mono) {
    auto* b = new BitmapObj;
    b->type = OBJ_BITMAP;
    b->mono = mono;
    b->surface.Resize(std::max(w, 0), std::max(h, 0), mono ? 0 : 0);
    Register(b);
    return b;
}

// ---------------------------------------------------------------- DIB sections

void BitmapObj::ImportDib() {
    if (!dibBpp) return;
    int w = surface.width, h = surface.height;
    int bytes = dibBpp / 8;
    // DIB rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes, so the stride is 16.
    size_t stride = (static_cast<size_t>(w) * bytes + 3) & ~size_t(3);
    for (int y = 0; y < h; ++y) {
        // Bottom-up sections store the last row first: with 10 rows, surface row 0 comes from
        // memory row 9.
        const uint8_t* src = dibBits.data() + stride * (dibTopDown ? y : h - 1 - y);
        uint32_t* dst = surface.pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, src += bytes) dst[x] = (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
    }
}

// The reverse of ImportDib, for use after the surface has changed, so that the program sees the
// result through its pointer. At 32 bits the fourth byte of each pixel is left as it was.
void BitmapObj::ExportDib() {
    if (!dibBpp) return;
    int w = surface.width, h = surface.height;
    int bytes = dibBpp / 8;
    size_t stride = (static_cast<size_t>(w) * bytes + 3) & ~size_t(3);
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = dibBits.data() + stride * (dibTopDown ? y : h - 1 - y);
        const uint32_t* src = surface.pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, dst += bytes) {
            dst[0] = src[x] & 0xFF;
            dst[1] = (src[x] >> 8) & 0xFF;
            dst[2] = (src[x] >> 16) & 0xFF;
        }
    }
}

}  // namespace vt::gdi

using namespace vt;
using namespace vt::gdi;

HGDIOBJ GetStockObject(int i) {
    if (i >= WHITE_BRUSH && i <= NULL_BRUSH) return StockBrush(i);
    if (i >= WHITE_PEN && i <= NULL_PEN) return StockPen(i);
    // DEFAULT_PALETTE falls in this range and yields null, because its slot is empty.
    if (i >= OEM_FIXED_FONT && i <= DEFAULT_GUI_FONT) return StockFont(i);
    return nullptr;
}

// The brush is shared and marked as stock, so a caller's DeleteObject reports success and leaves
// it in place.
HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex > 30) return nullptr;
    return GetStock().sysBrushes[nIndex];
}

HBRUSH CreateSysColorBrush(int nIndex) { return GetSysColorBrush(nIndex); }

// ---------------------------------------------------------------- pens and brushes

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    int style = iStyle & PS_STYLE_MASK;
    // The mask keeps the low style bits; values above PS_INSIDEFRAME name no style handled here.
    if (style > PS_INSIDEFRAME) return nullptr;
    return MakePen(style, cWidth < 0 ? 0 : cWidth, color, false);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return nullptr;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return MakeBrush(BS_SOLID, color & 0xFFFFFF, false); }

HBRUSH CreatePatternBrush(HBITMAP hbm) {
    BitmapObj* bm = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
    if (!bm || bm->surface.width <= 0 || bm->surface.height <= 0) return nullptr;
    // Imported first, so the pattern shows what the program last wrote into a DIB section.
    bm->ImportDib();
    BrushObj* b = MakeBrush(BS_PATTERN, 0, false);
    // The brush gets its own surface, so the bitmap may be changed or deleted afterwards without
    // touching the brush.
    b->pattern = std::make_shared<Surface>(bm->surface);
    b->patternMono = bm->mono;
    return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
        case BS_SOLID: return CreateSolidBrush(lb->lbColor);
        case BS_NULL: return MakeBrush(BS_NULL, 0, false);
        // For a pattern brush, lbHatch carries the bitmap handle. Hatched and other styles give
        // null.
        case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
        default: return nullptr;
    }
}

// ---------------------------------------------------------------- fonts

HFONT CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) return nullptr;
    LOGFONTA lf = *lplf;
    // A caller's name may fill the whole array without a terminator; this cuts it to LF_FACESIZE -
    // 1 bytes.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return MakeFont(lf, false);
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Reduced to 0 or 1 because the field is a byte: a plain cast of 256 would turn a true flag
    // into 0.
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfStrikeOut = bStrikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return MakeFont(lf, false);
}

// ---------------------------------------------------------------- bitmaps

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1) return nullptr;
    // The product is taken in 64 bits, since two large ints would overflow. The limit is 2^28
    // pixels, which is 1 GiB at four bytes each.
    if (static_cast<int64_t>(nWidth) * nHeight > (int64_t(1) << 28)) return nullptr;
    // A zero extent gives a fresh 1 by 1 monochrome bitmap, not the shared stock one, so the
    // caller deletes it as usual.
    if (nWidth == 0 || nHeight == 0) return NewBitmap(1, 1, true);
    bool mono = nBitCount == 1;
    if (!mono && nBitCount != 24 && nBitCount != 32) return nullptr;
    BitmapObj* b = NewBitmap(nWidth, nHeight, mono);
    if (lpBits) {
        const auto* p = static_cast<const uint8_t*>(lpBits);
        // Device-dependent rows are padded to 16 bits.
        size_t stride = ((static_cast<size_t>(nWidth) * nBitCount + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y) {
            const uint8_t* row = p + stride * y;
            uint32_t* dst = b->surface.pixels.data() + static_cast<size_t>(y) * nWidth;
            for (int x = 0; x < nWidth; ++x) {
                if (mono) {
                    // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 of byte 1. A
                    // set bit becomes white.
                    dst[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
                } else {
                    const uint8_t* px = row + x * (nBitCount / 8);
                    dst[x] = (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
                }
            }
        }
    }
    return b;
}

// Compatible with the DC's current bitmap: monochrome for a memory DC that
// still has its initial bitmap, colour otherwise (a null DC is the screen).
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    DC* dc = hdc ? LookupDC(hdc) : nullptr;
    // A null DC means the screen, but a handle that is given and not live is an error.
    if ((hdc && !dc) || cx < 0 || cy < 0) return nullptr;
    if (cx == 0 || cy == 0) return NewBitmap(1, 1, true);
    if (static_cast<int64_t>(cx) * cy > (int64_t(1) << 28)) return nullptr;
    return NewBitmap(cx, cy, dc && dc->mono());
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
    if (ppvBits) *ppvBits = nullptr;
    // Only sections with direct RGB colours and memory owned by the bitmap are supported; a file
    // mapping handle is refused.
    if (!pbmi || usage != DIB_RGB_COLORS || hSection) return nullptr;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return nullptr;
    if (h.biBitCount != 24 && h.biBitCount != 32) return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && h.biBitCount == 32)) return nullptr;
    // A negative height marks a top-down section; its absolute value is the row count.
    int w = h.biWidth, hh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (w <= 0 || hh <= 0 || static_cast<int64_t>(w) * hh > (int64_t(1) << 28)) return nullptr;
    BitmapObj* b = NewBitmap(w, hh, false);
    b->dibBpp = h.biBitCount;
    b->dibTopDown = h.biHeight < 0;
    size_t stride = (static_cast<size_t>(w) * (h.biBitCount / 8) + 3) & ~size_t(3);
    // The program keeps a raw pointer into this vector, so it must not be resized or reassigned
    // while the bitmap lives. It starts zeroed, which is black.
    b->dibBits.assign(stride * hh, 0);
    if (ppvBits) *ppvBits = b->dibBits.data();
    return b;
}

// Parses a complete BMP file held in memory into a colour bitmap. Each check comes before the
// allocation, so a rejected file leaves no object behind, and the data may be freed after the
// call.
HBITMAP VtCreateBitmapFromBmp(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return nullptr;
    // Assembles little-endian values byte by byte, so offsets need no alignment: the pixel offset
    // sits at byte 10. Neither reader checks bounds; the caller must have compared the offset with
    // size.
    auto rd16 = [&](size_t o) { return uint32_t(p[o]) | (uint32_t(p[o + 1]) << 8); };
    auto rd32 = [&](size_t o) { return rd16(o) | (rd16(o + 2) << 16); };
    if (p[0] != 'B' || p[1] != 'M') return nullptr;
    uint32_t offBits = rd32(10);
    const size_t ih = sizeof(BITMAPFILEHEADER);
    uint32_t hdrSize = rd32(ih);
    // Headers shorter than 40 bytes lack the fields read below; longer ones are accepted and their
    // extra fields skipped.
    if (hdrSize < 40 || ih + hdrSize > size) return nullptr;
    int32_t w = static_cast<int32_t>(rd32(ih + 4));
    int32_t hRaw = static_cast<int32_t>(rd32(ih + 8));
    uint32_t planes = rd16(ih + 12), bpp = rd16(ih + 14), comp = rd32(ih + 16), clrUsed = rd32(ih + 32);
    // INT32_MIN is refused because it has no positive counterpart for the negation below.
    if (planes != 1 || w <= 0 || hRaw == 0 || hRaw == INT32_MIN) return nullptr;
    int32_t h = hRaw < 0 ? -hRaw : hRaw;
    if (static_cast<int64_t>(w) * h > (int64_t(1) << 26)) return nullptr;
    bool bitfields = comp == BI_BITFIELDS && bpp == 32;
    if (comp != BI_RGB && !bitfields) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    // Palette of the indexed formats.
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        // Zero means the full palette for the depth, such as 16 entries at 4 bits. A file may give
        // fewer, and pixels that index past the end become black.
        uint32_t n = clrUsed ? clrUsed : (1u << bpp);
        if (n > 256) return nullptr;
        size_t po = ih + hdrSize;
        if (po + size_t(n) * 4 > size) return nullptr;
        for (uint32_t i = 0; i < n; ++i)
            palette.push_back((uint32_t(p[po + i * 4 + 2]) << 16) | (uint32_t(p[po + i * 4 + 1]) << 8) | p[po + i * 4]);
    }
    // Channel masks of 32-bit bit-field images (only byte-aligned masks).
    int rs = 16, gs = 8, bs = 0;
    if (bitfields) {
        // The masks lie 40 bytes into the header: right after a 40-byte one, or inside a longer
        // one.
        size_t mo = ih + 40;
        if (mo + 12 > size) return nullptr;
        // Turns a mask into its shift: 0x00FF0000 gives 16 and 0x000000FF gives 0. A mask that is
        // not one whole byte gives -1 and the file is refused.
        auto shift = [](uint32_t m) {
            for (int s = 0; s <= 24; s += 8)
                if (m == (0xFFu << s)) return s;
            return -1;
        };
        rs = shift(rd32(mo));
        gs = shift(rd32(mo + 4));
        bs = shift(rd32(mo + 8));
        if (rs < 0 || gs < 0 || bs < 0) return nullptr;
    }
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // Comparing offBits first keeps the subtraction from wrapping below zero, which would let an
    // offset past the end through.
    if (offBits > size || stride * h > size - offBits) return nullptr;
    BitmapObj* b = NewBitmap(w, h, false);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = p + offBits + stride * (hRaw < 0 ? y : h - 1 - y);
        uint32_t* dst = b->surface.pixels.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            uint32_t v = 0;
            switch (bpp) {
                case 1: {
                    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                    uint32_t i = (row[x / 8] >> (7 - x % 8)) & 1;
                    v = i < palette.size() ? palette[i] : 0;
                    break;
                }
                case 4: {
                    // The left pixel of a pair is the high nibble: x = 2 reads the upper half of
                    // byte 1 and x = 3 the lower.
                    uint32_t i = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
                    v = i < palette.size() ? palette[i] : 0;
                    break;
                }
                case 8: v = row[x] < palette.size() ? palette[row[x]] : 0; break;
                case 24: v = (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3]; break;
                case 32: {
                    uint32_t px = uint32_t(row[x * 4]) | (uint32_t(row[x * 4 + 1]) << 8) |
                                  (uint32_t(row[x * 4 + 2]) << 16) | (uint32_t(row[x * 4 + 3]) << 24);
                    // Each channel is shifted down by its own amount and placed in the surface's
                    // order, red highest. Without bit fields the shifts stay 16, 8 and 0.
                    v = (((px >> rs) & 0xFF) << 16) | (((px >> gs) & 0xFF) << 8) | ((px >> bs) & 0xFF);
                    break;
                }
            }
            dst[x] = v;
        }
    }
    return b;
}

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    if (!hInstance || !lpBitmapName) return nullptr;
    // Resources are numbered; "#123" names resource 123.
    UINT id = 0;
    if (IS_INTRESOURCE(lpBitmapName)) {
        id = LOWORD(reinterpret_cast<ULONG_PTR>(lpBitmapName));
    } else if (lpBitmapName[0] == '#' && lpBitmapName[1]) {
        for (const char* p = lpBitmapName + 1; *p; ++p) {
            // The range test comes before the multiplication, so id never passes 65535 * 10 + 9
            // and cannot wrap round to another resource's number.
            if (*p < '0' || *p > '9' || id > 0xFFFF) return nullptr;
            id = id * 10 + (*p - '0');
        }
    } else {
        return nullptr;
    }
    const VT_RESOURCES* res = VtGetResources(hInstance);
    if (!res || !res->pBitmaps) return nullptr;
    for (int i = 0; i < res->cBitmaps; ++i)
        if (res->pBitmaps[i].nID == id) return VtCreateBitmapFromBmp(res->pBitmaps[i].pData, res->pBitmaps[i].cbData);
    return nullptr;
}

// ---------------------------------------------------------------- generic

BOOL DeleteObject(HGDIOBJ ho) {
    Object* o = Lookup(ho);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    // While a DC holds the object, deletion is only noted and Release completes it. The handle
    // stays live until then, so a second call also returns TRUE.
    if (o->selections > 0) {
        o->deletePending = true;
        return TRUE;
    }
    Destroy(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
    if (Object* o = Lookup(h)) return o->type;
    // DCs are looked up through LookupDC, so a handle that Lookup rejects may still be one.
    if (DC* dc = LookupDC(static_cast<HDC>(h))) return dc->memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    Object* o = Lookup(h);
    if (!o) return 0;
    // With no buffer it returns the size needed; otherwise it copies at most c bytes and returns
    // how many, so a short buffer gets a truncated struct.
    auto out = [&](const void* src, int n) {
        if (!pv) return n;
        int k = std::min(c, n);
        if (k <= 0) return 0;
        std::memcpy(pv, src, k);
        return k;
    };
    switch (o->type) {
        case OBJ_PEN: return out(&static_cast<PenObj*>(o)->lp, sizeof(LOGPEN));
        case OBJ_BRUSH: {
            auto* b = static_cast<BrushObj*>(o);
            LOGBRUSH lb{b->style, b->color, 0};
            return out(&lb, sizeof(lb));
        }
        case OBJ_FONT: return out(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONTA));
        case OBJ_BITMAP: {
            auto* b = static_cast<BitmapObj*>(o);
            BITMAP bm{};
            bm.bmWidth = b->surface.width;
            bm.bmHeight = b->surface.height;
            bm.bmPlanes = 1;
            bm.bmBitsPixel = b->mono ? 1 : (b->dibBpp ? b->dibBpp : 32);
            // DIB rows are padded to 4 bytes and the rest to 2: a monochrome bitmap 17 pixels wide
            // reports 4 bytes per row.
            if (b->dibBpp) bm.bmWidthBytes = ((bm.bmWidth * b->dibBpp / 8) + 3) & ~3;
            else bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
            // Only a DIB section exposes its pixels, through the same pointer that
            // CreateDIBSection handed out.
            bm.bmBits = b->dibBpp ? b->dibBits.data() : nullptr;
            return out(&bm, sizeof(bm));
        }
        default: return 0;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DC* dc = LookupDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN: return dc->st.pen;
        case OBJ_BRUSH: return dc->st.brush;
        case OBJ_FONT: return dc->st.font;
        case OBJ_BITMAP: return dc->st.bitmap;
        default: return nullptr;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DC* dc = LookupDC(hdc);
    Object* o = Lookup(h);
    if (!dc || !o) return nullptr;
    // The new object is retained before the old is released. When the same object is selected
    // again with a deletion pending, its count goes 1, 2, 1; the other order would reach 0 and
    // destroy it.
    auto swap = [&](auto*& slot, auto* obj) -> HGDIOBJ {
        auto* old = slot;
        Retain(obj);
        slot = obj;
        Release(old);
        return old;
    };
    switch (o->type) {
        case OBJ_PEN: return swap(dc->st.pen, static_cast<PenObj*>(o));
        case OBJ_BRUSH: return swap(dc->st.brush, static_cast<BrushObj*>(o));
        case OBJ_FONT: return swap(dc->st.font, static_cast<FontObj*>(o));
        case OBJ_BITMAP: {
            auto* bm = static_cast<BitmapObj*>(o);
            // Bitmaps can be selected into memory DCs only.
            if (!dc->memory) return nullptr;
            // A bitmap is selected into one DC at a time (the stock one into any).
            if (!bm->stock && bm->selectedIn && bm->selectedIn != dc) return nullptr;
            BitmapObj* old = dc->st.bitmap;
            // Done before the swap, because the swap's Release may destroy the old bitmap.
            // Clearing the owner lets another DC take it.
            if (old && old != bm) old->selectedIn = nullptr;
            if (!bm->stock) bm->selectedIn = dc;
            // The new bitmap may differ in size, so the clip has to be worked out again.
            dc->clipDirty = true;
            return swap(dc->st.bitmap, bm);
        }
        case OBJ_REGION: {
            // A region is handed to SelectClipRgn and does not go through the swap, so the caller
            // gets that call's int result cast to a handle, not a previous object.
            int type = SelectClipRgn(hdc, h);
            return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(type));
        }
        default: return nullptr;
    }
}
