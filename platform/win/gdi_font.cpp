// gdi_font.cpp - fonts: face resolution through fontconfig, sizes and
// metrics, glyphs through FreeType.
//
// Index
//   resolution   ResolveFontFile: face name -> font file and face index
//   realising    Realize: LOGFONT -> RealFont (size, metrics), cached
//   glyphs       RealFont::GetGlyph: coverage bitmaps, cached per font
//   seams        VtPinFont, VtResolvedFontPath
//
// Face names: the classic Chinese and dialog faces (新細明體, 細明體,
// PMingLiU, MingLiU, MS Sans Serif, MS Shell Dlg, Tahoma, Arial, System) and
// every face that is not installed resolve to the Ming-style font of
// fonts-arphic-uming (AR PL UMing TW); when that font is missing, to any font
// with Traditional Chinese coverage, then to any font. An installed face asked
// for by its own family name is used as it is.
//
// Sizes follow Win32: a negative height is the em in pixels, a positive one
// the cell (ascent + descent). A font whose ascent + descent is within 5% of
// its em (the Ming fonts are drawn that way) is treated as cell = em, as its
// Windows counterpart is, so that height 12 and -12 give the same 12-pixel
// glyphs and the font's 12-pixel bitmap strike. Small sizes use the font's
// embedded bitmaps when it has a strike of that size; otherwise glyphs are
// grayscale anti-aliased (monochrome for NONANTIALIASED_QUALITY).
#include "gdi_internal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_TRUETYPE_TABLES_H

#include "winnls.h"
#include "vt_fixme.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>

namespace vt::gdi {
namespace {

std::recursive_mutex& FontMutex() {
    static std::recursive_mutex m;
    return m;
}

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) l = nullptr;
        return l;
    }();
    return lib;
}

std::string g_pinned;
FcFontSet* g_sortedFonts = nullptr;  // fallback candidates, built on first need

// fontconfig keeps its configuration until FcFini; release it at exit so
// that leak checkers see a clean process.
void ShutdownFontconfig() {
    if (g_sortedFonts) FcFontSetDestroy(g_sortedFonts);
    g_sortedFonts = nullptr;
    FcFini();
}

bool InitFontconfig() {
    static bool ready = [] {
        bool ok = FcInit();
        if (ok) std::atexit(ShutdownFontconfig);
        return ok;
    }();
    return ready;
}
int g_generation = 0;
std::map<std::string, std::pair<std::string, int>>& NameCache() {
    static auto* m = new std::map<std::string, std::pair<std::string, int>>;
    return *m;
}
std::map<std::string, std::unique_ptr<RealFont>>& RealCache() {
    static auto* m = new std::map<std::string, std::unique_ptr<RealFont>>;
    return *m;
}

// ---------------------------------------------------------------- resolution

const char* const kMingNames[] = {"新細明體", "細明體", "PMingLiU", "MingLiU", "MS Sans Serif", "MS Shell Dlg",
                                  "MS Shell Dlg 2", "Tahoma", "Arial", "System", ""};
constexpr const char* kMingFamily = "AR PL UMing TW";

// Face names compare without regard to ASCII case; Big5 names byte for byte
// (their trail bytes may be ASCII letters).
bool SameFaceName(const char* a, const char* b) {
    for (const char* p : {a, b})
        for (; *p; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80) return std::strcmp(a, b) == 0;
    return strcasecmp(a, b) == 0;
}

bool FamilyIs(FcPattern* p, const char* family) {
    FcChar8* f = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &f) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(f), family) == 0) return true;
    return false;
}

// Matches a pattern; `accept` decides whether the best match will do.
template <class Accept>
bool MatchFont(FcPattern* pat, Accept accept, std::string& path, int& index) {
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    bool ok = false;
    if (m && accept(m)) {
        FcChar8* file = nullptr;
        int idx = 0;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(m, FC_INDEX, 0, &idx);
            path = reinterpret_cast<const char*>(file);
            index = idx;
            ok = true;
        }
    }
    if (m) FcPatternDestroy(m);
    FcPatternDestroy(pat);
    return ok;
}

bool ResolveMing(std::string& path, int& index) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(kMingFamily));
    if (MatchFont(p, [](FcPattern* m) { return FamilyIs(m, kMingFamily); }, path, index)) return true;
    p = FcPatternCreate();
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("zh-tw"));
    FcPatternAddLangSet(p, FC_LANG, ls);
    FcLangSetDestroy(ls);
    auto hasZhTw = [](FcPattern* m) {
        FcLangSet* have = nullptr;
        return FcPatternGetLangSet(m, FC_LANG, 0, &have) == FcResultMatch &&
               FcLangSetHasLang(have, reinterpret_cast<const FcChar8*>("zh-tw")) == FcLangEqual;
    };
    if (MatchFont(p, hasZhTw, path, index)) return true;
    return MatchFont(FcPatternCreate(), [](FcPattern*) { return true; }, path, index);
}

}  // namespace

std::string ResolveFontFile(const LOGFONTA& lf, int* faceIndex) {
    std::lock_guard<std::recursive_mutex> lock(FontMutex());
    if (faceIndex) *faceIndex = 0;
    if (!g_pinned.empty()) return g_pinned;
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
    auto it = NameCache().find(name);
    if (it != NameCache().end()) {
        if (faceIndex) *faceIndex = it->second.second;
        return it->second.first;
    }
    bool fcReady = InitFontconfig();
    std::string path;
    int index = 0;
    bool ming = false;
    for (const char* m : kMingNames) ming |= SameFaceName(m, name);
    bool found = false;
    if (!ming && fcReady) {
        std::string utf8 = VtAnsiToUtf8(name);
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
        found = MatchFont(p, [&](FcPattern* m) { return FamilyIs(m, utf8.c_str()); }, path, index);
    }
    if (!found && fcReady) found = ResolveMing(path, index);
    if (!found) {
        path.clear();
        index = 0;
    }
    NameCache()[name] = {path, index};
    if (faceIndex) *faceIndex = index;
    return path;
}

// ---------------------------------------------------------------- realising

namespace {

FT_Face OpenFace(const std::string& path, int index) {
    FT_Library lib = Library();
    FT_Face f = nullptr;
    if (!lib || path.empty() || FT_New_Face(lib, path.c_str(), index, &f)) return nullptr;
    return f;
}

void SizeFace(FT_Face f, const RealFont& r) {
    if (FT_IS_SCALABLE(f)) {
        FT_Set_Pixel_Sizes(f, static_cast<FT_UInt>(r.xppem), static_cast<FT_UInt>(r.ppem));
    } else if (f->num_fixed_sizes > 0) {
        // A bitmap-only font: the strike nearest to the size.
        int best = 0;
        for (int i = 1; i < f->num_fixed_sizes; ++i)
            if (std::abs(f->available_sizes[i].height - r.ppem) < std::abs(f->available_sizes[best].height - r.ppem))
                best = i;
        FT_Select_Size(f, best);
    }
    if (r.italic) {
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
        FT_Set_Transform(f, &shear, nullptr);
    }
}

int RoundDiv(int64_t a, int64_t b) { return static_cast<int>((a * 2 + b) / (2 * b)); }

// For a font drawn with cell = em: the ascent that keeps the glyphs of the
// common scripts inside the cell at this size, measured on the glyphs as they
// are drawn (the scaled font metrics over-state the extent by a few percent).
// Bitmap strikes fill the em exactly, bars and brackets included; outlines
// are measured on letters and Chinese. 0 when nothing could be measured.
int MeasuredAscent(const std::string& path, int index, int em) {
    FT_Face f = OpenFace(path, index);
    if (!f) return 0;
    bool strike = false;
    for (int i = 0; i < f->num_fixed_sizes; ++i) strike |= (f->available_sizes[i].y_ppem + 32) / 64 == em;
    int above = INT32_MIN, below = INT32_MAX;  // rows above the baseline of the first and last ink rows
    if (!FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em))) {
        std::vector<uint32_t> probes{0x41, 0x67, 0x6A, 0x79, 0x570B, 0x9F98};
        if (strike) probes.insert(probes.end(), {0x7C, 0x28, 0xFF08});
        for (uint32_t cp : probes) {
            FT_UInt gi = FT_Get_Char_Index(f, cp);
            if (!gi || FT_Load_Glyph(f, gi, FT_LOAD_DEFAULT | FT_LOAD_RENDER)) continue;
            const FT_Bitmap& b = f->glyph->bitmap;
            for (int y = 0; y < static_cast<int>(b.rows); ++y) {
                const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
                bool ink = false;
                for (int x = 0; x < static_cast<int>(b.width) && !ink; ++x)
                    ink = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] & (0x80 >> (x % 8))) != 0 : row[x] > 0x20;
                if (!ink) continue;
                above = std::max(above, f->glyph->bitmap_top - y);
                below = std::min(below, f->glyph->bitmap_top - y);
            }
        }
    }
    FT_Done_Face(f);
    if (above == INT32_MIN) return 0;
    // The cell needs `above` rows for the ascent and 1 - `below` for the descent.
    int needA = above, needD = 1 - below;
    int slack = em - needA - needD;
    int ascent = slack >= 0 ? needA + slack / 2 : needA + slack / 2;  // overflow is cut evenly
    return std::clamp(ascent, (em + 1) / 2, em - 1);
}

}  // namespace

RealFont* Realize(FontObj* fo) {
    std::lock_guard<std::recursive_mutex> lock(FontMutex());
    if (!fo) return nullptr;
    if (fo->real && fo->realGeneration == g_generation) return fo->real;
    const LOGFONTA& lf = fo->lf;
    int index = 0;
    std::string path = ResolveFontFile(lf, &index);

    // Metrics of the face in font units: the Windows ascent and descent.
    static std::map<std::string, std::array<int, 3>> unitCache;  // path|index -> upem, asc, desc
    std::string fileKey = path + "|" + std::to_string(index);
    auto uc = unitCache.find(fileKey);
    if (uc == unitCache.end()) {
        std::array<int, 3> u{1000, 800, 200};
        if (FT_Face f = OpenFace(path, index)) {
            u[0] = f->units_per_EM ? f->units_per_EM : 1000;
            auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
            if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
                u[1] = os2->usWinAscent;
                u[2] = os2->usWinDescent;
            } else if (f->ascender - f->descender > 0) {
                u[1] = f->ascender;
                u[2] = -f->descender;
            }
            FT_Done_Face(f);
        }
        uc = unitCache.emplace(fileKey, u).first;
    }
    const int upem = uc->second[0], asc = uc->second[1], desc = uc->second[2];
    const bool cellIsEm = std::abs(asc + desc - upem) * 20 <= upem;

    int em;
    if (lf.lfHeight < 0) em = -lf.lfHeight;
    else if (lf.lfHeight > 0) em = cellIsEm ? lf.lfHeight : RoundDiv(int64_t(lf.lfHeight) * upem, asc + desc);
    else em = 12;
    em = std::clamp(em, 1, 2048);
    // A width asks for that average character width; the average of a
    // Chinese font is half its em.
    int xppem = lf.lfWidth > 0 ? std::clamp(static_cast<int>(lf.lfWidth) * 2, 1, 4096) : em;
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    bool mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    if (lf.lfEscapement != 0 || lf.lfOrientation != 0) {
        VtFixme("rotated text (lfEscapement) is drawn horizontally");
    }

    std::string key = fileKey + "|" + std::to_string(em) + "|" + std::to_string(xppem) + "|" + (bold ? "b" : "") +
                      (italic ? "i" : "") + (mono ? "m" : "") + (lf.lfUnderline ? "u" : "") +
                      (lf.lfStrikeOut ? "s" : "");
    auto& cache = RealCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto r = std::make_unique<RealFont>();
        r->path = path;
        r->faceIndex = index;
        r->ppem = em;
        r->xppem = xppem;
        r->bold = bold;
        r->italic = italic;
        r->mono = mono;
        r->underline = lf.lfUnderline != 0;
        r->strikeOut = lf.lfStrikeOut != 0;
        r->cellIsEm = cellIsEm;
        if (cellIsEm) {
            r->ascent = MeasuredAscent(path, index, em);
            if (r->ascent <= 0) r->ascent = RoundDiv(int64_t(em) * asc, asc + desc);
            r->descent = em - r->ascent;
        } else {
            r->ascent = RoundDiv(int64_t(em) * asc, upem);
            r->descent = RoundDiv(int64_t(em) * desc, upem);
        }
        r->height = r->ascent + r->descent;
        r->internalLeading = std::max(0, r->height - em);
        FT_Face f = OpenFace(path, index);
        r->face = f;
        if (f) {
            SizeFace(f, *r);
            int ulPos = f->underline_position ? -f->underline_position : upem / 10;
            int ulThick = f->underline_thickness ? f->underline_thickness : upem / 20;
            r->underlinePos = std::max(1, RoundDiv(int64_t(em) * ulPos, upem));
            r->underlineThickness = std::max(1, RoundDiv(int64_t(em) * ulThick, upem));
        } else {
            r->underlinePos = 1;
        }
        r->underlinePos = std::min(r->underlinePos, std::max(r->descent - 1, 0));
        r->strikePos = std::max(1, r->ascent / 3);
        RealFont* raw = r.get();
        it = cache.emplace(key, std::move(r)).first;
        const Glyph& x = raw->GetGlyph('x');
        raw->aveCharWidth = x.advance > 0 ? x.advance : (em + 1) / 2;
        const Glyph& wide = raw->GetGlyph(0x570B);  // 國: the full width of the font
        raw->maxCharWidth = std::max({wide.advance, raw->aveCharWidth, 1});
    }
    fo->real = it->second.get();
    fo->realGeneration = g_generation;
    return fo->real;
}

// ---------------------------------------------------------------- glyphs

namespace {

// A face of another font for a character the primary face lacks.
FT_Face FallbackFor(RealFont& r, uint32_t cp, FT_UInt& gi) {
    gi = 0;
    if (!g_pinned.empty() || !InitFontconfig()) return nullptr;
    static std::map<uint32_t, std::pair<std::string, int>> byChar;
    auto it = byChar.find(cp);
    if (it == byChar.end()) {
        // Installed fonts in order of preference (Traditional Chinese first),
        // sorted once; the first that has the character is used.
        if (!g_sortedFonts) g_sortedFonts = [] {
            FcPattern* p = FcPatternCreate();
            FcLangSet* ls = FcLangSetCreate();
            FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("zh-tw"));
            FcPatternAddLangSet(p, FC_LANG, ls);
            FcLangSetDestroy(ls);
            FcConfigSubstitute(nullptr, p, FcMatchPattern);
            FcDefaultSubstitute(p);
            FcResult res;
            FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &res);
            FcPatternDestroy(p);
            return set;
        }();
        FcFontSet* sorted = g_sortedFonts;
        std::pair<std::string, int> found{"", 0};
        for (int i = 0; sorted && i < sorted->nfont; ++i) {
            FcCharSet* have = nullptr;
            FcChar8* file = nullptr;
            int idx = 0;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &have) != FcResultMatch ||
                !FcCharSetHasChar(have, cp) ||
                FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &idx);
            found = {reinterpret_cast<const char*>(file), idx};
            break;
        }
        it = byChar.emplace(cp, found).first;
    }
    if (it->second.first.empty()) return nullptr;
    std::string key = it->second.first + "|" + std::to_string(it->second.second);
    auto& faces = r.fallbackFaces;
    auto f = faces.find(key);
    if (f == faces.end()) {
        FT_Face face = OpenFace(it->second.first, it->second.second);
        if (face) SizeFace(face, r);
        f = faces.emplace(key, face).first;
    }
    auto* face = static_cast<FT_Face>(f->second);
    if (face) gi = FT_Get_Char_Index(face, cp);
    return gi ? face : nullptr;
}

void CopyBitmap(const FT_Bitmap& bm, Glyph& g) {
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    g.cov.assign(static_cast<size_t>(g.w) * g.h, 0);
    for (int y = 0; y < g.h; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.w; ++x) {
            uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = bm.num_grays == 256 ? row[x] : static_cast<uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
            g.cov[static_cast<size_t>(y) * g.w + x] = v;
        }
    }
}

}  // namespace

RealFont::~RealFont() {
    for (std::atomic<GlyphPage*>& page : glyphPages)
        delete page.load(std::memory_order_relaxed);
}

const Glyph& RealFont::GetGlyph(uint32_t cp) {
    if (cp < 0x10000)
        if (GlyphPage* pPage = glyphPages[cp >> 8].load(std::memory_order_acquire))
            if (const Glyph* pKnown = pPage->glyphs[cp & 0xFF].load(std::memory_order_acquire))
                return *pKnown;
    std::lock_guard<std::recursive_mutex> lock(FontMutex());
    const Glyph& g = MakeGlyph(cp);
    if (cp < 0x10000) {
        GlyphPage* pPage = glyphPages[cp >> 8].load(std::memory_order_relaxed);
        if (pPage == nullptr) {
            pPage = new GlyphPage;
            glyphPages[cp >> 8].store(pPage, std::memory_order_release);
        }
        pPage->glyphs[cp & 0xFF].store(&g, std::memory_order_release);
    }
    return g;
}

const Glyph& RealFont::MakeGlyph(uint32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    auto* f = static_cast<FT_Face>(face);
    // Control characters have no ink and no width.
    if (cp < 0x20 || cp == 0x7F) return glyphs.emplace(cp, g).first->second;
    FT_UInt gi = f ? FT_Get_Char_Index(f, cp) : 0;
    if (f && !gi) {
        FT_UInt fgi = 0;
        if (FT_Face ff = FallbackFor(*this, cp, fgi)) {
            f = ff;
            gi = fgi;
        }
    }
    if (f) {
        FT_Int32 flags = FT_LOAD_DEFAULT;
        if (italic) flags |= FT_LOAD_NO_BITMAP;
        flags |= mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
        if (!FT_Load_Glyph(f, gi, flags)) {
            FT_GlyphSlot slot = f->glyph;
            if (slot->format != FT_GLYPH_FORMAT_BITMAP)
                FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            CopyBitmap(slot->bitmap, g);
        }
    }
    if (!f) g.advance = (ppem + 1) / 2;
    // Simulated bold: the glyph is smeared one pixel to the right.
    if (bold && g.w > 0) {
        Glyph b = g;
        b.w = g.w + 1;
        b.cov.assign(static_cast<size_t>(b.w) * b.h, 0);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                uint8_t a = x < g.w ? g.cov[static_cast<size_t>(y) * g.w + x] : 0;
                uint8_t c = x > 0 ? g.cov[static_cast<size_t>(y) * g.w + x - 1] : 0;
                b.cov[static_cast<size_t>(y) * b.w + x] = std::max(a, c);
            }
        g = std::move(b);
    }
    return glyphs.emplace(cp, std::move(g)).first->second;
}

}  // namespace vt::gdi

using namespace vt::gdi;

void VtPinFont(const char* fontFilePath) {
    std::lock_guard<std::recursive_mutex> lock(FontMutex());
    g_pinned = fontFilePath ? fontFilePath : "";
    ++g_generation;  // font objects realise again on next use
}

const char* VtResolvedFontPath(HFONT hFont) {
    FontObj* f = LookupAs<FontObj>(hFont, OBJ_FONT);
    if (!f) return nullptr;
    RealFont* r = Realize(f);
    return r ? r->path.c_str() : nullptr;
}
