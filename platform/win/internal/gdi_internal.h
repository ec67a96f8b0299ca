// gdi_internal.h - the drawing layer's private model, shared by its gdi_*.cpp
// files. Nothing here is part of the platform API.
//
// Index
//   Rgn        a region as canonical y-bands of non-overlapping rectangles
//   Paint      what a pixel primitive writes (colour, raster op, pattern)
//   Target     a surface plus the final clip, in surface pixels
//   raster     pixel primitives (gdi_raster.cpp): spans, lines, glyphs, blits
//   objects    GDI objects behind the handles (gdi_objects.cpp)
//   DC         device context state and its coordinate spaces (gdi_dc.cpp)
//   fonts      realised fonts and glyphs (gdi_font.cpp)
//
// Coordinate spaces of a DC: logical --(- window origin + viewport origin)-->
// device --(+ surface origin)--> surface pixels. Clip regions selected by the
// program are in device coordinates; the window manager's visible area is in
// surface pixels. Every drawing call builds its Target once (the final clip in
// surface pixels) and hands surface-pixel geometry to the raster functions.
#pragma once

#include "wingdi.h"
#include "vt_surface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vt::gdi {

// ---------------------------------------------------------------- regions

// Rectangles sorted by band (top, bottom) and within a band by left; the
// rectangles of a band share top and bottom, do not touch each other, and
// two vertically adjacent bands with the same spans are merged. Equal areas
// thus have equal representations.
struct Rgn {
    std::vector<RECT> rects;

    static Rgn FromRect(const RECT& r);
    static Rgn FromRects(const std::vector<RECT>& rs);  // any rectangles, overlapping allowed
    bool Empty() const { return rects.empty(); }
    int Type() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
    RECT Box() const;
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& r) const;
    void Offset(int dx, int dy);
    bool operator==(const Rgn& o) const;
};
// RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF (RGN_COPY is a plain copy of a).
Rgn Combine(const Rgn& a, const Rgn& b, int mode);
Rgn Intersect(const Rgn& a, const RECT& r);

// ---------------------------------------------------------------- raster

// What a primitive writes. `rop` is a binary raster op (R2_*) for pens and
// brushes; a pattern (when set) replaces the colour, tiled from patOrg.
struct Paint {
    uint32_t pixel = 0;  // 0x00RRGGBB
    int rop = R2_COPYPEN;
    const Surface* pattern = nullptr;
    POINT patOrg{0, 0};
    std::shared_ptr<const Surface> ownedPattern;  // a pattern made for this paint (keeps `pattern` alive)

    uint32_t SourceAt(int x, int y) const;
};

struct Target {
    Surface* surface = nullptr;
    const std::vector<RECT>* clip = nullptr;  // surface pixels, non-overlapping
    bool mono = false;                         // a 1-bit bitmap: colours become black or white
    bool Valid() const { return surface && clip; }
};

uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t ApplyRop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst);
uint32_t MonoPixel(uint32_t pixel);  // nearest of black and white

void FillSpan(const Target& t, RECT r, const Paint& p);              // r in surface pixels
void PlotPixel(const Target& t, int x, int y, const Paint& p);
bool PixelVisible(const Target& t, int x, int y);
// A one-pixel line from (x0, y0) to (x1, y1), the end point excluded.
// `style` is a dash pattern of on/off run lengths (empty: solid); gaps are
// painted with `gap` when it is set (opaque background mode).
void Line(const Target& t, int x0, int y0, int x1, int y1, const Paint& p,
          const std::vector<int>& style = {}, const Paint* gap = nullptr);
// Blends a coverage mask (0..255 per pixel) in colour `pixel` at (x, y).
void BlendMask(const Target& t, int x, int y, const uint8_t* cov, int w, int h, int pitch, uint32_t pixel);
// Copies src pixels (sx, sy, w, h) to (dx, dy) with a ternary raster op.
// `pat` is used when the op reads the pattern. Mono conversions:
// colour -> mono: pixels equal to srcBk become white, others black;
// mono -> colour: white becomes dstBk, black dstText.
struct BlitColors {
    uint32_t srcBk = 0xFFFFFF;
    uint32_t dstBk = 0xFFFFFF;
    uint32_t dstText = 0;
    bool srcMono = false;
};
void Blit(const Target& t, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
          DWORD rop, const Paint& pat, const BlitColors& colors);
void StretchBlit(const Target& t, RECT dst, const Surface& src, RECT srcRect, DWORD rop,
                 const Paint& pat, const BlitColors& colors);

// ---------------------------------------------------------------- objects

constexpr uint32_t kObjectMagic = 0x47444930;  // "GDI0"
constexpr uint32_t kDCMagic = 0x47444443;      // "GDDC"

struct RealFont;

struct Object {
    uint32_t magic = kObjectMagic;
    DWORD type = 0;
    bool stock = false;
    int selections = 0;          // DC states (current and saved) holding it
    bool deletePending = false;  // deleted while selected: freed on the last release
    virtual ~Object() { magic = 0; }
};

struct PenObj : Object {
    LOGPEN lp{};
};

struct BrushObj : Object {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    std::shared_ptr<Surface> pattern;  // BS_PATTERN
    bool patternMono = false;          // drawn in the DC's text (black) and background (white) colours
};

struct FontObj : Object {
    LOGFONTA lf{};
    RealFont* real = nullptr;  // owned by the font cache
    int realGeneration = -1;   // font resolution generation `real` belongs to
};

struct DC;
struct BitmapObj : Object {
    Surface surface;
    bool mono = false;
    DC* selectedIn = nullptr;
    // DIB sections: the caller-visible bytes, kept in step with `surface`.
    std::vector<uint8_t> dibBits;
    int dibBpp = 0;
    bool dibTopDown = false;
    void ImportDib();  // dibBits -> surface
    void ExportDib();  // surface -> dibBits
};

struct RegionObj : Object {
    Rgn rgn;
};

// Registry of live handles. Lookup returns null for dead handles or other types.
void Register(Object* o);
Object* Lookup(HGDIOBJ h, DWORD type = 0);
template <class T> T* LookupAs(HGDIOBJ h, DWORD type) { return static_cast<T*>(Lookup(h, type)); }
void Retain(Object* o);
void Release(Object* o);  // frees a delete-pending object on its last release

PenObj* StockPen(int i);
BrushObj* StockBrush(int i);
FontObj* StockFont(int i);
BitmapObj* NewBitmap(int w, int h, bool mono);
BitmapObj* StockBitmap();  // the 1x1 monochrome bitmap of a new memory DC

// ---------------------------------------------------------------- DC

struct DCState {
    PenObj* pen = nullptr;
    BrushObj* brush = nullptr;
    FontObj* font = nullptr;
    BitmapObj* bitmap = nullptr;
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT align = TA_LEFT | TA_TOP;
    POINT vpOrg{0, 0};
    POINT winOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT cur{0, 0};
    std::optional<Rgn> clip;  // device coordinates
};

struct DC {
    uint32_t magic = kDCMagic;
    bool memory = false;
    Surface* windowSurface = nullptr;  // surface DCs
    POINT origin{0, 0};                // device (0, 0) in surface pixels
    std::vector<RECT> vis;             // surface pixels; empty = whole surface
    DCState st;
    std::vector<DCState> saved;

    // The final clip in surface pixels, rebuilt when something it depends on changes.
    std::vector<RECT> finalClip;
    bool clipDirty = true;
    const Surface* clipFor = nullptr;
    int clipForW = -1, clipForH = -1;

    Surface* surface() const { return memory ? (st.bitmap ? &st.bitmap->surface : nullptr) : windowSurface; }
    bool mono() const { return memory && st.bitmap && st.bitmap->mono; }
    // Logical -> surface pixels.
    int SX(int x) const { return x - st.winOrg.x + st.vpOrg.x + origin.x; }
    int SY(int y) const { return y - st.winOrg.y + st.vpOrg.y + origin.y; }
    // Logical -> device.
    int DX(int x) const { return x - st.winOrg.x + st.vpOrg.x; }
    int DY(int y) const { return y - st.winOrg.y + st.vpOrg.y; }
    Target MakeTarget();
    uint32_t Color(COLORREF c) const;  // COLORREF -> surface pixel (mono-mapped on 1-bit bitmaps)
};

DC* LookupDC(HDC h);

// Adds one to the drawing work count (see vt::DrawWorkCount): every drawing
// call on a DC, and every line of text that DrawText draws.
void CountDrawWork();
uint64_t DrawWorkTotal();

// Brackets a drawing call on a DC: syncs a selected DIB section's bytes in
// and out and provides the Target. `t.Valid()` is false when there is
// nothing to draw into.
class DrawScope {
public:
    explicit DrawScope(DC* dc, bool writes = true);
    ~DrawScope();
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    Target t;

private:
    DC* dc_;
    bool writes_;
};

Paint PenPaint(DC* dc);
// A brush as paint; false for a null brush.
bool BrushPaint(DC* dc, BrushObj* b, Paint& out);

// ---------------------------------------------------------------- fonts

struct Glyph {
    int advance = 0;  // pixels
    int left = 0;     // bitmap offset from the pen position
    int top = 0;      // bitmap top above the baseline
    int w = 0, h = 0;
    std::vector<uint8_t> cov;  // w*h coverage
};

struct RealFont {
    std::string path;
    int faceIndex = 0;
    int ppem = 12;
    int ascent = 0, descent = 0, height = 0;
    int internalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int underlinePos = 0, underlineThickness = 1;  // pixels below baseline
    int strikePos = 0;                             // pixels above baseline
    bool bold = false, italic = false, mono = false;
    int xppem = 12;
    bool underline = false, strikeOut = false;
    bool cellIsEm = false;
    void* face = nullptr;  // FT_Face, owned by the font cache
    std::unordered_map<std::string, void*> fallbackFaces;  // "path|index" -> FT_Face
    std::unordered_map<uint32_t, Glyph> glyphs;  // never erased: a glyph stays where it is
    // The glyphs of the basic plane once made, by code point in pages of 256,
    // read without the font lock (an entry is set after its glyph is in the
    // map; a page, once made, stays).
    struct GlyphPage {
        std::atomic<const Glyph*> glyphs[256] = {};
    };
    std::atomic<GlyphPage*> glyphPages[256] = {};
    ~RealFont();
    const Glyph& GetGlyph(uint32_t cp);
    const Glyph& MakeGlyph(uint32_t cp);  // under the font lock
};

RealFont* Realize(FontObj* f);
std::string ResolveFontFile(const LOGFONTA& lf, int* faceIndex);

// Text as UTF-16 with, per code unit, the byte offset it came from.
struct Text16 {
    std::u16string s;
    std::vector<int> byteOf;  // size s.size() + 1
};
Text16 DecodeAnsi(const char* p, int len);
void DecodeAnsiInto(const char* p, int len, Text16& out);  // reuses out's storage
Text16 FromWide(const WCHAR* p, int len);
// Code point at i (surrogate pairs joined); advances i.
uint32_t NextCodePoint(const std::u16string& s, size_t& i);

}  // namespace vt::gdi
