// Text: face resolution, metrics and extents, DrawText layout, background
// modes. Fonts are pinned to the Ming font file except where resolution
// itself is under test.
#include "gdi_test_util.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using gditest::InkBox;
using gditest::MemDC;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

HFONT Ming(int height, int weight = FW_NORMAL) {
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "新細明體");
}

class GdiText : public ::testing::Test {
protected:
    void SetUp() override { VtPinFont(gditest::UmingPath()); }
    void TearDown() override { VtPinFont(nullptr); }
};

TEST(GdiFontResolution, ChineseAndDialogFacesResolveToTheMingFont) {
    for (const char* face : {"新細明體", "細明體", "PMingLiU", "MS Shell Dlg", "Tahoma", "System", "NoSuchFace 123"}) {
        HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, 0, 0, 0, 0, face);
        const char* path = VtResolvedFontPath(f);
        ASSERT_NE(path, nullptr) << face;
        EXPECT_NE(std::strstr(path, "uming"), nullptr) << face << " -> " << path;
        DeleteObject(f);
    }
    // An installed face asked for by name is that face.
    HFONT dv = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    ASSERT_NE(VtResolvedFontPath(dv), nullptr);
    EXPECT_NE(std::strstr(VtResolvedFontPath(dv), "DejaVuSans"), nullptr);
    // Pinning overrides every face, and unpinning restores resolution.
    VtPinFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    HFONT m = Ming(-12);
    EXPECT_NE(std::strstr(VtResolvedFontPath(m), "DejaVuSans"), nullptr);
    VtPinFont(nullptr);
    EXPECT_NE(std::strstr(VtResolvedFontPath(m), "uming"), nullptr);
    EXPECT_EQ(VtResolvedFontPath(nullptr), nullptr);
    DeleteObject(m);
    DeleteObject(dv);
}

// Resolution when the Ming font is not installed: a child process swaps
// fontconfig's configuration for one that knows only the given folder.
int ResolveWithOnly(const char* fontDir, const char* face, const char* expect) {
    FcConfig* cfg = FcConfigCreate();
    FcConfigAppFontAddDir(cfg, reinterpret_cast<const FcChar8*>(fontDir));
    FcConfigBuildFonts(cfg);
    FcConfigSetCurrent(cfg);
    FcConfigDestroy(cfg);  // the current configuration keeps its own reference
    HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
    const char* path = VtResolvedFontPath(f);
    return path && std::strstr(path, expect) ? 0 : 1;
}

// The folders are those of fonts-droid-fallback (a font with Traditional
// Chinese coverage that is not the Ming font) and fonts-dejavu-core (a font
// without it); scripts/install-deps.sh installs both.
TEST(GdiFontResolution, FallsBackToTraditionalChineseCoverageThenToAnyFont) {
    for (const char* dir : {"/usr/share/fonts/truetype/droid", "/usr/share/fonts/truetype/dejavu"})
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir << " is missing: run scripts/install-deps.sh";
    EXPECT_EXIT(std::exit(ResolveWithOnly("/usr/share/fonts/truetype/droid", "Fallback Probe A", "DroidSansFallback")),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(ResolveWithOnly("/usr/share/fonts/truetype/dejavu", "Fallback Probe B", "DejaVu")),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(GdiText, MetricsAndExtentsOfChineseAndAscii) {
    MemDC dc(40, 20);
    for (int height : {-12, 12}) {  // the Ming font's cell is its em: both give 12-pixel glyphs
        HFONT f = Ming(height);
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        EXPECT_EQ(tm.tmHeight, 12) << height;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmAveCharWidth, 6);
        EXPECT_EQ(tm.tmMaxCharWidth, 12);
        EXPECT_EQ(tm.tmCharSet, CHINESEBIG5_CHARSET);
        SIZE sz{};
        ASSERT_TRUE(GetTextExtentPoint32(dc, "國", 2, &sz));
        EXPECT_EQ(sz.cx, 12);
        EXPECT_EQ(sz.cy, 12);
        GetTextExtentPoint32(dc, "Ab1", 3, &sz);
        EXPECT_EQ(sz.cx, 18);
        GetTextExtentPoint32(dc, "許A", 3, &sz);  // a trail byte that is a backslash is still part of 許
        EXPECT_EQ(sz.cx, 18);
        GetTextExtentPoint32W(dc, u"國x", 2, &sz);
        EXPECT_EQ(sz.cx, 18);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    HFONT big = Ming(-16);
    SelectObject(dc, big);
    SIZE sz{};
    GetTextExtentPoint32(dc, "國", 2, &sz);
    EXPECT_EQ(sz.cx, 16);
    EXPECT_EQ(sz.cy, 16);
    char face[LF_FACESIZE] = {};
    EXPECT_GT(GetTextFace(dc, sizeof(face), face), 0);
    EXPECT_STREQ(face, "新細明體");
    int fit = 0, dx[6] = {};
    GetTextExtentExPoint(dc, "a國b", 4, 30, &fit, dx, &sz);
    EXPECT_EQ(fit, 3);  // 'a' and 國 (two bytes) fit in 30 pixels, 'b' does not
    EXPECT_EQ(dx[0], 8);
    EXPECT_EQ(dx[1], 24);  // both bytes of 國 end where it ends
    EXPECT_EQ(dx[2], 24);
    EXPECT_EQ(dx[3], 32);
    EXPECT_EQ(sz.cx, 32);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(big);
}

TEST_F(GdiText, SmallChineseTextUsesTheBitmapStrike) {
    MemDC dc(40, 16);
    HFONT f = Ming(-12);
    SelectObject(dc, f);
    TextOut(dc, 2, 2, "國字", 4);
    RECT ink = InkBox(dc.surface());
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.right, 26);
    EXPECT_LE(ink.bottom, 14);
    EXPECT_GT(ink.right - ink.left, 18);
    // Bitmap glyphs: every pixel is text colour or background, no grey.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            COLORREF c = dc.At(x, y);
            EXPECT_TRUE(c == kWhite || c == kBlack) << x << "," << y;
        }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, GlyphsStayInsideTheirCellAtEverySmallSize) {
    // A cell clipped to its line height (as grid cells and DrawText are)
    // must not cut the tallest or lowest glyphs. The bitmap strikes (11 to 16
    // pixels) fill the em exactly; the outlines of letters and Chinese reach
    // a little past the em at some sizes, by at most an anti-aliased pixel.
    for (int em = 11; em <= 24; ++em) {
        MemDC dc(200, 40);
        HFONT f = Ming(-em);
        SelectObject(dc, f);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        EXPECT_EQ(tm.tmHeight, em);
        const char* text = em <= 16 ? "|gjy_國齘（）" : "Agjy_國齘";
        TextOut(dc, 0, 10, text, static_cast<int>(std::strlen(text)));
        RECT ink = InkBox(dc.surface());
        int spill = em <= 16 ? 0 : 1;
        EXPECT_GE(ink.top, 10 - spill) << em;
        EXPECT_LE(ink.bottom, 10 + tm.tmHeight + spill) << em;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

TEST_F(GdiText, OpaqueFillsTheCellTransparentLeavesIt) {
    HFONT f = Ming(-12);
    for (int mode : {OPAQUE, TRANSPARENT}) {
        MemDC dc(30, 16);
        SelectObject(dc, f);
        SetBkMode(dc, mode);
        SetBkColor(dc, RGB(255, 0, 0));
        SetTextColor(dc, RGB(0, 0, 255));
        TextOut(dc, 1, 2, "國", 2);
        // Outside the text's ink but inside its cell (1..13, 2..14).
        int cellPixels = 0, red = 0, blue = 0;
        for (int y = 2; y < 14; ++y)
            for (int x = 1; x < 13; ++x) {
                ++cellPixels;
                red += dc.At(x, y) == RGB(255, 0, 0);
                blue += dc.At(x, y) == RGB(0, 0, 255);
            }
        EXPECT_GT(blue, 10) << mode;
        if (mode == OPAQUE) EXPECT_EQ(red + blue, cellPixels);
        else EXPECT_EQ(red, 0);
        EXPECT_EQ(dc.At(0, 2), kWhite) << mode;   // nothing outside the cell
        EXPECT_EQ(dc.At(13, 2), kWhite) << mode;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    // ETO_OPAQUE fills its rectangle even in transparent mode; ETO_CLIPPED cuts the text.
    MemDC dc(30, 16);
    SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(0, 255, 0));
    RECT r{0, 0, 8, 16};
    ExtTextOut(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "國國", 4, nullptr);
    EXPECT_EQ(dc.At(7, 15), RGB(0, 255, 0));
    EXPECT_EQ(InkBox(dc.surface()).right, 8);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, DrawTextAlignmentFlagsPlaceTheCell) {
    HFONT f = Ming(-12);
    struct {
        UINT flags;
        int x, y;  // top-left of the 12 x 12 cell of "國" in the 40 x 20 rectangle at (0, 0)
        int result;
    } const cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, 0, 0, 12},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 14, 4, 16},  // returns the offset of the bottom
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 28, 8, 20},
        {DT_CENTER | DT_VCENTER, 14, 0, 12},  // vertical centring needs a single line
    };
    for (const auto& c : cases) {
        MemDC dc(40, 20);
        SelectObject(dc, f);
        RECT r{0, 0, 40, 20};
        EXPECT_EQ(DrawText(dc, "國", -1, &r, c.flags), c.result) << c.flags;
        RECT ink = InkBox(dc.surface());
        EXPECT_GE(ink.left, c.x) << c.flags;
        EXPECT_GE(ink.top, c.y) << c.flags;
        EXPECT_LE(ink.right, c.x + 12) << c.flags;
        EXPECT_LE(ink.bottom, c.y + 12) << c.flags;
        EXPECT_GE(ink.right - ink.left, 9) << c.flags;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(f);
}

TEST_F(GdiText, DrawTextCalcRectLinesBreaksAndPrefixes) {
    MemDC dc(10, 10);
    HFONT f = Ming(-12);
    SelectObject(dc, f);
    struct {
        const char* text;
        UINT flags;
        int width;  // rectangle width given
        int cx, cy;  // computed size
    } const cases[] = {
        {"AB\n國國", 0, 100, 24, 24},                    // two lines: the wider decides
        {"AB\r\n國國\r\n", 0, 100, 24, 24},              // CR LF; a final line feed adds no line
        {"AB\n國國", DT_SINGLELINE, 100, 36, 12},        // single line ignores line feeds
        {"國國國國", DT_WORDBREAK, 25, 24, 24},          // Chinese breaks between any two characters
        {"ab cd", DT_WORDBREAK, 20, 12, 24},             // at the blank, which neither line keeps
        {"abcdef", DT_WORDBREAK, 20, 36, 12},            // one word longer than the line stays whole
        {"abcdef", DT_WORDBREAK | DT_EDITCONTROL, 20, 18, 24},  // unless it is an edit control's text
        {"ab 國國", DT_WORDBREAK, 30, 30, 24},           // "ab 國" fills the line exactly
        {"&File", 0, 100, 24, 12},                       // the prefix takes no room
        {"&File", DT_NOPREFIX, 100, 30, 12},
        {"a&&b", 0, 100, 18, 12},                        // "&&" is one ampersand
        {"a\tb", DT_EXPANDTABS, 100, 54, 12},            // a tab stop every 8 average widths
        {"", 0, 100, 0, 12},
    };
    for (const auto& c : cases) {
        RECT r{5, 7, 5 + c.width, 100};
        int h = DrawText(dc, c.text, -1, &r, c.flags | DT_CALCRECT);
        EXPECT_EQ(r.left, 5) << c.text;
        EXPECT_EQ(r.top, 7) << c.text;
        EXPECT_EQ(r.right - r.left, c.cx) << c.text << " flags " << c.flags;
        EXPECT_EQ(r.bottom - r.top, c.cy) << c.text << " flags " << c.flags;
        EXPECT_EQ(h, c.cy) << c.text;
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, DrawTextDrawsLinesClipsAndUnderlinesMnemonics) {
    HFONT f = Ming(-12);
    {
        // Word-broken lines start one line height apart, each centred.
        MemDC dc(30, 30);
        SelectObject(dc, f);
        RECT r{0, 0, 30, 30};
        EXPECT_EQ(DrawText(dc, "國國國", -1, &r, DT_WORDBREAK | DT_CENTER), 24);
        RECT top = InkBox(dc.surface());
        EXPECT_GE(top.left, 3);  // (30 - 24) / 2
        EXPECT_LE(top.right, 27);
        EXPECT_GE(top.bottom, 13);  // a second line below the first
        int secondLineLeft = 30;
        for (int y = 12; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                if (dc.At(x, y) != kWhite) secondLineLeft = std::min(secondLineLeft, x);
        EXPECT_GE(secondLineLeft, 9);  // (30 - 12) / 2
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    {
        // Clipped to the rectangle unless DT_NOCLIP.
        for (UINT extra : {0u, static_cast<UINT>(DT_NOCLIP)}) {
            MemDC dc(40, 16);
            SelectObject(dc, f);
            RECT r{0, 0, 10, 16};
            DrawText(dc, "國國國", -1, &r, DT_SINGLELINE | extra);
            EXPECT_EQ(InkBox(dc.surface()).right > 10, extra != 0);
            SelectObject(dc, GetStockObject(SYSTEM_FONT));
        }
    }
    {
        // "&F" underlines the F; with DT_NOPREFIX nothing is underlined.
        MemDC a(30, 16), b(30, 16);
        SelectObject(a, f);
        SelectObject(b, f);
        RECT r{0, 0, 30, 16};
        DrawText(a, "&F", -1, &r, DT_SINGLELINE);
        DrawText(b, "F", -1, &r, DT_SINGLELINE);
        int diff = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 30; ++x) diff += a.At(x, y) != b.At(x, y);
        EXPECT_GE(diff, 4);
        SelectObject(a, GetStockObject(SYSTEM_FONT));
        SelectObject(b, GetStockObject(SYSTEM_FONT));
    }
    {
        // An ellipsis ends text that does not fit.
        MemDC dc(60, 16);
        SelectObject(dc, f);
        RECT r{0, 0, 40, 16};
        DrawText(dc, "abcdefghijkl", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
        EXPECT_LE(InkBox(dc.surface()).right, 40);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(f);
}

TEST_F(GdiText, AlignmentModesOfTextOut) {
    HFONT f = Ming(-12);
    TEXTMETRIC tm{};
    struct {
        UINT align;
        int left, top;  // of the cell when drawn at (20, 15)
    } const cases[] = {
        {TA_LEFT | TA_TOP, 20, 15},
        {TA_RIGHT | TA_TOP, 8, 15},
        {TA_CENTER | TA_BOTTOM, 14, 3},
        {TA_LEFT | TA_BASELINE, 20, -1},  // top = 15 - ascent, filled in below
    };
    for (auto c : cases) {
        MemDC dc(40, 30);
        SelectObject(dc, f);
        GetTextMetrics(dc, &tm);
        if (c.top < 0) c.top = 15 - tm.tmAscent;
        SetTextAlign(dc, c.align);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, kBlack);
        TextOut(dc, 20, 15, "國", 2);
        RECT cell = InkBox(dc.surface());
        EXPECT_EQ(cell.left, c.left) << c.align;
        EXPECT_EQ(cell.top, c.top) << c.align;
        EXPECT_EQ(cell.right - cell.left, 12);
        EXPECT_EQ(cell.bottom - cell.top, 12);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    // TA_UPDATECP draws at the current position and moves it.
    MemDC dc(40, 30);
    SelectObject(dc, f);
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 3, 4, nullptr);
    TextOut(dc, 0, 0, "AB", 2);
    POINT cur;
    GetCurrentPositionEx(dc, &cur);
    EXPECT_EQ(cur.x, 15);
    EXPECT_GE(InkBox(dc.surface()).left, 3);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

}  // namespace
