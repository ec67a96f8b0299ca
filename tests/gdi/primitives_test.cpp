// Pixel-exact tests of the drawing primitives, clipping and coordinate
// spaces on memory DCs and on window surfaces.
#include "gdi_test_util.h"

#include <set>
#include <utility>

using gditest::MemDC;
using gditest::Picture;

namespace {

// White doubles as the background of a MemDC created without a fill colour, so tests compare
// against it to show that a pixel was left alone.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Returns the coordinates of all pixels that are not white. A set drops the drawing order, so a
// line drawn right to left compares equal to the same pixels listed in any order. White ink is
// invisible to it, so use it only with dark pens on a white surface.
std::set<std::pair<int, int>> Inked(const vt::Surface& s) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != 0xFFFFFF) out.insert({x, y});
    return out;
}

// Edges follow the half-open rule: {2, 1, 6, 4} paints columns 2 to 5 and rows 1 to 3, which makes
// 4 by 3 pixels.
TEST(GdiFill, FillRectCoversLeftTopButNotRightBottom) {
    MemDC dc(8, 6);
    RECT r{2, 1, 6, 4};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Picture(dc.surface(), RECT{0, 0, 8, 6}),
              "........\n"
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "........\n"
              "........\n");
    // A system colour index + 1 stands for that colour's brush.
    RECT one{0, 5, 1, 6};
    // Adding 1 keeps colour index 0 distinct from a null brush handle. The pixel lies outside the
    // black rectangle, so its grey can only come from this call.
    FillRect(dc, &one, reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1));
    EXPECT_EQ(dc.At(0, 5), RGB(128, 128, 128));
    // Empty and inverted rectangles draw nothing.
    RECT inverted{5, 5, 3, 3};
    // Pixel (4, 4) lies between the swapped edges, so it would turn black if the rectangle were
    // put in order before filling.
    FillRect(dc, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(dc.At(4, 4), kWhite);
}

TEST(GdiFill, FrameRectAndRectangleOutlines) {
    MemDC dc(8, 6);
    RECT r{1, 1, 6, 5};
    // The brush paints a border one pixel wide just inside the rectangle, columns 1 to 5 and rows
    // 1 to 4, and leaves the interior alone.
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Picture(dc.surface(), RECT{0, 0, 8, 6}),
              "........\n"
              ".#####..\n"
              ".#...#..\n"
              ".#...#..\n"
              ".#####..\n"
              "........\n");

    // Rectangle: pen outline inside [left, right) x [top, bottom), brush within.
    MemDC dc2(8, 6);
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    HGDIOBJ oldBrush = SelectObject(dc2, grey);
    // The outline comes from the DC's default black pen. The last outlined pixel is (5, 4), one
    // short of right 6 and bottom 5; the two white checks sit just past it.
    Rectangle(dc2, 1, 1, 6, 5);
    EXPECT_EQ(dc2.At(1, 1), kBlack);
    EXPECT_EQ(dc2.At(5, 4), kBlack);
    EXPECT_EQ(dc2.At(6, 4), kWhite);
    EXPECT_EQ(dc2.At(5, 5), kWhite);
    EXPECT_EQ(dc2.At(2, 2), RGB(128, 128, 128));
    EXPECT_EQ(dc2.At(4, 3), RGB(128, 128, 128));
    // With the null pen the filled area is one pixel smaller on the right and bottom.
    MemDC dc3(8, 6);
    SelectObject(dc3, grey);
    SelectObject(dc3, GetStockObject(NULL_PEN));
    // With no outline to draw, the brush fills columns 1 to 4 and rows 1 to 3. Picture shows the
    // grey as '#', so the mark means "not background" here rather than black.
    Rectangle(dc3, 1, 1, 6, 5);
    EXPECT_EQ(Picture(dc3.surface(), RECT{0, 0, 8, 6}),
              "........\n"
              ".####...\n"
              ".####...\n"
              ".####...\n"
              "........\n"
              "........\n");
    // The grey brush is selected into two DCs, and both must let go of it before DeleteObject. A
    // stock brush does for dc3, whose earlier brush was not kept.
    SelectObject(dc3, GetStockObject(WHITE_BRUSH));
    SelectObject(dc2, oldBrush);
    DeleteObject(grey);
}

// One line to draw and the exact pixels it must leave: the start point is included and the end
// point is not.
struct LineCase {
    POINT from, to;
    std::set<std::pair<int, int>> pixels;
};

TEST(GdiLine, EndPointIsNotDrawnAndDiagonalsStepLikeBresenham) {
    // The long axis moves one pixel at a time and the other is rounded. For (0, 0) to (6, 2), y is
    // x / 3: x = 1 gives 0.33 and stays on row 0, x = 2 gives 0.67 and goes to row 1, x = 5 gives
    // 1.67 and goes to row 2. The steep case is the same line with the axes swapped.
    const LineCase cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},          // right
        {{5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},          // left: starts at 5, stops before 1
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},                  // down
        {{2, 3}, {2, 0}, {{2, 3}, {2, 2}, {2, 1}}},                  // up
        {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},          // 45 degrees
        {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},  // shallow: nearest pixel per column
        {{0, 0}, {2, 6}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},  // steep
        {{3, 3}, {3, 3}, {}},                                        // a zero-length line draws nothing
    };
    for (const LineCase& c : cases) {
        // A new bitmap for each case, since Inked reports the whole surface and would pick up ink
        // from an earlier line.
        MemDC dc(8, 8);
        MoveToEx(dc, c.from.x, c.from.y, nullptr);
        LineTo(dc, c.to.x, c.to.y);
        EXPECT_EQ(Inked(dc.surface()), c.pixels) << "from (" << c.from.x << "," << c.from.y << ") to (" << c.to.x
                                                 << "," << c.to.y << ")";
        // The current position moves to the end point even though that pixel is not drawn. A
        // following LineTo then starts by drawing it, so joined segments have no gap and no pixel
        // drawn twice.
        POINT cur;
        GetCurrentPositionEx(dc, &cur);
        EXPECT_EQ(cur.x, c.to.x);
        EXPECT_EQ(cur.y, c.to.y);
    }
}

TEST(GdiLine, PensColourWidthDotsAndNull) {
    MemDC dc(12, 6);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    // The original pen is kept so that it can be selected again at the end, which releases the
    // last test pen before the three are deleted.
    HGDIOBJ old = SelectObject(dc, red);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 3, 0);
    EXPECT_EQ(dc.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(3, 0), kWhite);
    // Dotted: three on, three off.
    HPEN dot = CreatePen(PS_DOT, 1, kBlack);
    SelectObject(dc, dot);
    // In OPAQUE mode the gaps of a dotted pen are painted in the background colour; TRANSPARENT
    // leaves them untouched.
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 2, nullptr);
    // Twelve pixels are two full periods of six, so the pattern must also repeat correctly.
    LineTo(dc, 12, 2);
    EXPECT_EQ(Picture(dc.surface(), RECT{0, 2, 12, 3}), "###...###...\n");
    // Wide pen: three pixels thick, centred on the line.
    HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
    SelectObject(dc, wide);
    MoveToEx(dc, 2, 4, nullptr);
    // The line runs along row 4, so a width of three covers rows 3 to 5, and 5 is the last row of
    // the bitmap.
    LineTo(dc, 6, 4);
    EXPECT_EQ(dc.At(2, 3), kBlack);
    EXPECT_EQ(dc.At(2, 5), kBlack);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // Row 1 has not been touched by the lines on rows 0 and 2 or by the wide one on rows 3 to 5,
    // so any ink found there would come from the null pen.
    MoveToEx(dc, 0, 1, nullptr);
    LineTo(dc, 12, 1);
    EXPECT_EQ(Picture(dc.surface(), RECT{0, 1, 12, 2}), "............\n");
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(dot);
    DeleteObject(wide);
}

TEST(GdiClip, RegionsViewportOriginAndSurfaceOrigin) {
    // The clip region is in device coordinates; the viewport origin moves
    // drawing but not the clip.
    MemDC dc(10, 10);
    HRGN clip = CreateRectRgn(0, 0, 4, 4);
    EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
    SetViewportOrgEx(dc, 2, 2, nullptr);
    RECT all{0, 0, 10, 10};
    // The origin moves the fill to device 2 to 12 on each axis, while the clip still ends at 4.
    // What is left is device columns and rows 2 and 3, a 2 by 2 block.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Picture(dc.surface(), RECT{0, 0, 6, 6}),
              "......\n"
              "......\n"
              "..##..\n"
              "..##..\n"
              "......\n"
              "......\n");
    RECT box;
    // The box is returned in logical coordinates: device 0 to 4 minus the origin of 2 gives -2 to
    // 2.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, -2);  // logical coordinates of device (0, 0)
    EXPECT_EQ(box.right, 2);
    POINT p{1, 1};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 3);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 1);
    // PtVisible takes logical points. (0, 0) is device (2, 2), inside the clip; (2, 2) is device
    // (4, 4), the first point past its edge.
    EXPECT_TRUE(PtVisible(dc, 0, 0));
    EXPECT_FALSE(PtVisible(dc, 2, 2));
    // Removing the clip region reaches the whole bitmap again.
    SelectClipRgn(dc, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    RECT corner{9, 9, 10, 10};
    FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(dc.At(9, 9), kBlack);
    DeleteObject(clip);

    // A window's DC: logical (0, 0) at surface (5, 5), drawing limited to the
    // visible area, further cut by the selected clip region (device coordinates).
    vt::Surface surf;
    surf.Resize(20, 20);
    // The visible rectangle is given in surface coordinates, so 5 to 15 on the surface is 0 to 10
    // in the DC's own device coordinates.
    HDC wdc = vt::CreateSurfaceDC(&surf, POINT{5, 5}, {RECT{5, 5, 15, 15}});
    ASSERT_NE(wdc, nullptr);
    EXPECT_EQ(vt::SurfaceOfDC(wdc), &surf);
    RECT big{-100, -100, 100, 100};
    HRGN two = CreateRectRgn(0, 0, 3, 3);
    HRGN other = CreateRectRgn(7, 7, 20, 20);
    // The destination may also be one of the sources: two is read and then replaced by the union.
    CombineRgn(two, two, other, RGN_OR);
    SelectClipRgn(wdc, two);
    // The Picture starts at surface (4, 4), so its index 1 is device 0. The first square is device
    // 0 to 2. The second starts at device 7 and is cut at 10 by the visible area, although its
    // region reaches 20.
    FillRect(wdc, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Picture(surf, RECT{4, 4, 16, 16}),
              "............\n"
              ".###........\n"
              ".###........\n"
              ".###........\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "........###.\n"
              "........###.\n"
              "........###.\n"
              "............\n");
    // Two separate rectangles make the clip complex, but the box is their common bounds, from 0 to
    // 10.
    EXPECT_EQ(GetClipBox(wdc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 10);
    // IntersectClipRect and ExcludeClipRect work on the current clip.
    SelectClipRgn(wdc, nullptr);
    IntersectClipRect(wdc, 0, 0, 6, 6);
    // Cutting 1 to 5 out of 0 to 6 leaves a ring one pixel wide: (0, 3) is on it and (3, 3) is in
    // the hole.
    ExcludeClipRect(wdc, 1, 1, 5, 5);
    // GetClipRgn fills a region that already exists, so an empty one is made first. It returns 1
    // when the DC has a clip region.
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(wdc, got), 1);
    EXPECT_TRUE(PtInRegion(got, 0, 3));
    EXPECT_FALSE(PtInRegion(got, 3, 3));
    vt::DeleteSurfaceDC(wdc);
    // After deletion the old handle no longer leads to the surface.
    EXPECT_EQ(vt::SurfaceOfDC(wdc), nullptr);
    DeleteObject(two);
    DeleteObject(other);
    DeleteObject(got);
}

TEST(GdiRegion, CombineModesAndCanonicalForm) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    // The box is only the bounds of the result, so each case also names a point inside and a point
    // outside. For RGN_OR, (12, 2) is within the bounds 0 to 15 but in neither square. For
    // RGN_DIFF, the L shape left over keeps the full bounds of a.
    struct {
        int mode, type;
        RECT box;
        POINT in, out;
    } const cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 2}, {7, 7}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    for (const auto& c : cases) {
        // The same d is the destination each time; every combine replaces its former contents.
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type) << c.mode;
        EXPECT_EQ(GetRgnBox(d, &box), c.type);
        EXPECT_TRUE(EqualRect(&box, &c.box)) << c.mode;
        EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
    }
    // An empty operand, and two rectangles that do not meet.
    HRGN e = CreateRectRgn(0, 0, 0, 0), far = CreateRectRgn(20, 20, 30, 30);
    // Each pair with the empty region is tried in both orders because RGN_DIFF is not symmetric: a
    // minus e is a, while e minus a is empty.
    struct {
        HRGN x, y;
        int mode, type;
        HRGN same;  // the area of the result; null for none
    } const edges[] = {
        {a, e, RGN_AND, NULLREGION, nullptr}, {e, a, RGN_AND, NULLREGION, nullptr},
        {a, e, RGN_OR, SIMPLEREGION, a},      {e, a, RGN_OR, SIMPLEREGION, a},
        {a, e, RGN_XOR, SIMPLEREGION, a},     {e, a, RGN_XOR, SIMPLEREGION, a},
        {a, e, RGN_DIFF, SIMPLEREGION, a},    {e, a, RGN_DIFF, NULLREGION, nullptr},
        {a, far, RGN_AND, NULLREGION, nullptr}, {a, far, RGN_DIFF, SIMPLEREGION, a},
    };
    for (const auto& c : edges) {
        EXPECT_EQ(CombineRgn(d, c.x, c.y, c.mode), c.type) << c.mode;
        EXPECT_TRUE(EqualRgn(d, c.same != nullptr ? c.same : e)) << c.mode;
    }
    // The point (15, 15) lies in the gap between the squares but inside their bounds, so this
    // fails if only the bounding box is tested.
    EXPECT_EQ(CombineRgn(d, a, far, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 25, 25));
    EXPECT_FALSE(PtInRegion(d, 15, 15));
    // The same area built two ways is the same region.
    HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
    // The halves share the edge x = 5 and must merge into one rectangle. Left as two, the type
    // would be COMPLEXREGION instead of SIMPLEREGION.
    CombineRgn(d, left, right, RGN_OR);
    EXPECT_TRUE(EqualRgn(d, a));
    EXPECT_EQ(GetRgnBox(d, &box), SIMPLEREGION);
    CombineRgn(d, a, a, RGN_DIFF);
    EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
    // The first rectangle shares just the pixel (9, 9) with a; the second starts at 10, where a
    // has already ended.
    RECT probe{9, 9, 20, 20}, miss{10, 10, 20, 20};
    EXPECT_TRUE(RectInRegion(a, &probe));
    EXPECT_FALSE(RectInRegion(a, &miss));
    // OffsetRgn changes a itself, to 10 to 20 across, so it must come after the checks that use a
    // in its first position.
    EXPECT_EQ(OffsetRgn(a, 10, 0), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(a, 15, 5));
    // RGN_AND needs two sources, so a null second one gives ERROR.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
    for (HRGN r : {a, b, d, e, far, left, right}) EXPECT_TRUE(DeleteObject(r));
    EXPECT_FALSE(DeleteObject(a));  // a dead handle
}

TEST(GdiEdge, ClassicColoursOnEachSide) {
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilite = GetSysColor(COLOR_3DHILIGHT),
                   shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
                   face = GetSysColor(COLOR_3DFACE);
    // These shades are pinned to fixed values; the table below looks its colours up, so it would
    // follow a changed palette without failing.
    EXPECT_EQ(shadow, RGB(128, 128, 128));
    EXPECT_EQ(dark, RGB(64, 64, 64));
    EXPECT_EQ(face, RGB(212, 208, 200));
    // An edge is two rings, each one pixel wide, with one colour for top and left and another for
    // bottom and right. BF_SOFT swaps the two top-left colours of the raised edge, and BF_FLAT
    // uses one colour all round each ring.
    struct {
        UINT edge, flags;
        COLORREF outerTL, outerBR, innerTL, innerBR;
    } const cases[] = {
        {EDGE_RAISED, BF_RECT, light, dark, hilite, shadow},
        {EDGE_SUNKEN, BF_RECT, shadow, hilite, dark, light},
        {EDGE_ETCHED, BF_RECT, shadow, hilite, hilite, shadow},
        {EDGE_BUMP, BF_RECT, light, dark, dark, light},
        {EDGE_RAISED, BF_RECT | BF_SOFT, hilite, dark, light, shadow},
        {EDGE_RAISED, BF_RECT | BF_FLAT, shadow, shadow, face, face},
    };
    for (const auto& c : cases) {
        MemDC dc(8, 8);
        RECT r{1, 1, 7, 7};
        // BF_ADJUST shrinks the rectangle past both rings, so 1 becomes 3 and 7 becomes 5.
        EXPECT_TRUE(DrawEdge(dc, &r, c.edge, c.flags | BF_ADJUST | BF_MIDDLE));
        EXPECT_EQ(r.left, 3);
        EXPECT_EQ(r.bottom, 5);
        EXPECT_EQ(dc.At(1, 1), c.outerTL) << c.edge;
        EXPECT_EQ(dc.At(1, 5), c.outerTL) << c.edge;   // left side
        EXPECT_EQ(dc.At(1, 6), c.outerBR) << c.edge;   // bottom-left corner belongs to the bottom
        EXPECT_EQ(dc.At(6, 1), c.outerBR) << c.edge;   // top-right corner belongs to the right
        EXPECT_EQ(dc.At(2, 2), c.innerTL) << c.edge;
        EXPECT_EQ(dc.At(5, 5), c.innerBR) << c.edge;
        EXPECT_EQ(dc.At(3, 3), face) << c.edge;        // BF_MIDDLE
        EXPECT_EQ(dc.At(0, 0), kWhite) << c.edge;
    }
    // Only the sides asked for.
    MemDC dc(8, 8);
    RECT r{1, 1, 7, 7};
    // BDR_SUNKENOUTER is a single ring, so the bottom moves by one, from 7 to 6, and the sides not
    // asked for keep their coordinates.
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_BOTTOM | BF_ADJUST);
    EXPECT_EQ(r.bottom, 6);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(dc.At(3, 6), hilite);
    EXPECT_EQ(dc.At(1, 1), kWhite);
}

TEST(GdiFrameControl, CheckBoxRadioPushAndScrollArrow) {
    // The background is the face colour, so a pixel that a control leaves alone can be told from
    // its white parts. The controls sit side by side with gaps between them, so none draws over
    // another.
    MemDC dc(60, 16, RGB(212, 208, 200));
    RECT check{0, 0, 13, 13};
    EXPECT_TRUE(DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(dc.At(0, 0), RGB(128, 128, 128));  // sunken box
    EXPECT_EQ(dc.At(12, 12), RGB(255, 255, 255));
    EXPECT_EQ(dc.At(2, 2), RGB(255, 255, 255));  // the well
    EXPECT_EQ(dc.At(9, 3), kBlack);              // tip of the check mark
    EXPECT_EQ(dc.At(3, 5), kBlack);
    RECT unchecked{15, 0, 28, 13};
    DrawFrameControl(dc, &unchecked, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE);
    EXPECT_EQ(dc.At(21, 6), RGB(212, 208, 200));  // an inactive box has a grey well and no mark
    RECT radio{30, 0, 42, 12};
    DrawFrameControl(dc, &radio, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    EXPECT_EQ(dc.At(30, 0), RGB(212, 208, 200));  // round: the corner stays
    EXPECT_EQ(dc.At(35, 5), kBlack);              // the dot
    RECT push{44, 0, 60, 16};
    DrawFrameControl(dc, &push, DFC_BUTTON, DFCS_BUTTONPUSH);
    EXPECT_EQ(dc.At(44, 0), RGB(255, 255, 255));
    EXPECT_EQ(dc.At(59, 15), RGB(64, 64, 64));
    // Scroll arrow: the tip row of an up arrow is one pixel, the widest row below it.
    MemDC sc(16, 16);
    RECT up{0, 0, 16, 16};
    DrawFrameControl(sc, &up, DFC_SCROLL, DFCS_SCROLLUP);
    RECT ink = gditest::InkBox(sc.surface(), RGB(212, 208, 200));
    EXPECT_EQ(ink.left, 0);
    int tipRow = -1, widest = 0, widestRow = -1;
    // Rows and columns 2 to 13 leave out the two-pixel edge of the button, so only the arrow's
    // black is counted. The strict comparison keeps the first of equally wide rows. Widths of 1,
    // 3, 5 and 7 put the widest row three below the tip.
    for (int y = 2; y < 14; ++y) {
        int n = 0;
        for (int x = 2; x < 14; ++x) n += sc.At(x, y) == kBlack;
        if (n && tipRow < 0) tipRow = y;
        if (n > widest) { widest = n; widestRow = y; }
    }
    EXPECT_EQ(widest, 7);
    EXPECT_EQ(widestRow, tipRow + 3);
}

TEST(GdiBlit, CopyMaskAndMonochromeConversion) {
    // Magenta is the key colour that will become transparent; the one blue pixel at (1, 1) is the
    // image.
    MemDC src(4, 4, RGB(255, 0, 255));
    SetPixel(src, 1, 1, RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(src, 1, 1), RGB(0, 0, 255));
    // Reading outside the bitmap gives CLR_INVALID rather than a colour.
    EXPECT_EQ(GetPixel(src, 9, 9), CLR_INVALID);
    MemDC dst(6, 6, RGB(0, 255, 0));
    // The copy lands two pixels right and down, so source (1, 1) arrives at (3, 3), and (1, 1) of
    // the target keeps its green.
    EXPECT_TRUE(BitBlt(dst, 2, 2, 4, 4, src, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(3, 3), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(2, 2), RGB(255, 0, 255));
    EXPECT_EQ(dst.At(1, 1), RGB(0, 255, 0));

    // The classic transparent blit: a monochrome mask from the key colour,
    // then SRCAND / SRCPAINT.
    HDC maskDC = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDC, mask);
    // When colour is copied to monochrome, pixels equal to the source DC's background colour
    // become white and the others black, so this must be set before the blit.
    SetBkColor(src, RGB(255, 0, 255));
    BitBlt(maskDC, 0, 0, 4, 4, src, 0, 0, SRCCOPY);  // key colour -> white, the rest black
    EXPECT_EQ(GetPixel(maskDC, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(maskDC, 1, 1), kBlack);
    MemDC scene(4, 4, RGB(0, 255, 0));
    // Going from monochrome to colour, white bits take the target's background colour and black
    // bits its text colour. White and black here make the mask a plain AND: white keeps a pixel
    // and black clears it.
    SetBkColor(scene, kWhite);
    SetTextColor(scene, kBlack);
    BitBlt(scene, 0, 0, 4, 4, maskDC, 0, 0, SRCAND);  // keeps the scene where the mask is white
    // The colours are now reversed, so the mask's white bits clear the key colour and its black
    // bits keep the image. This has to wait until the mask is made, which needed magenta as the
    // background.
    SetBkColor(src, kBlack);
    SetTextColor(src, kWhite);
    BitBlt(src, 0, 0, 4, 4, maskDC, 0, 0, SRCAND);     // the key colour becomes black in the source
    EXPECT_EQ(src.At(0, 0), kBlack);
    EXPECT_EQ(src.At(1, 1), RGB(0, 0, 255));
    // OR joins the two halves: at (0, 0) green with black stays green, and at (1, 1) the cleared
    // hole with blue gives blue.
    BitBlt(scene, 0, 0, 4, 4, src, 0, 0, SRCPAINT);   // the image over the hole
    EXPECT_EQ(scene.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(scene.At(1, 1), RGB(0, 0, 255));
    SelectObject(maskDC, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDC);

    // A monochrome pattern brush paints in the text and background colours.
    HBITMAP checker = CreateBitmap(2, 2, 1, 1, nullptr);
    HDC cdc = CreateCompatibleDC(nullptr);
    HGDIOBJ oc = SelectObject(cdc, checker);
    // White bits on the diagonal will paint in the background colour, and the other two in the
    // text colour.
    SetPixel(cdc, 0, 0, kWhite);
    SetPixel(cdc, 1, 1, kWhite);
    SelectObject(cdc, oc);
    DeleteDC(cdc);
    HBRUSH pat = CreatePatternBrush(checker);
    MemDC pd(4, 2);
    SetTextColor(pd, RGB(255, 0, 0));
    SetBkColor(pd, RGB(0, 0, 255));
    RECT pr{0, 0, 4, 2};
    // The 2 by 2 pattern repeats across the rectangle: (2, 0) matches (0, 0) and (3, 1) matches
    // (1, 1), both blue.
    FillRect(pd, &pr, pat);
    EXPECT_EQ(pd.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(pd.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(pd.At(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(pd.At(3, 1), RGB(0, 0, 255));
    DeleteObject(pat);
    DeleteObject(checker);

    // PatBlt inverts; a second inversion restores.
    MemDC inv(2, 2, RGB(10, 20, 30));
    // Each channel becomes 255 minus itself: 10, 20, 30 turn into 245, 235, 225.
    PatBlt(inv, 0, 0, 2, 2, DSTINVERT);
    EXPECT_EQ(inv.At(0, 0), RGB(245, 235, 225));
    RECT r{0, 0, 2, 2};
    InvertRect(inv, &r);
    EXPECT_EQ(inv.At(1, 1), RGB(10, 20, 30));
    // DrawFocusRect twice leaves nothing behind.
    MemDC focus(6, 6);
    RECT f{0, 0, 6, 6};
    // The frame is XORed onto alternate pixels, so (0, 0) turns black and (1, 0) stays white. The
    // same call again undoes it, and a right edge of 0 then means that no ink is left.
    DrawFocusRect(focus, &f);
    EXPECT_EQ(focus.At(0, 0), kBlack);
    EXPECT_EQ(focus.At(1, 0), kWhite);
    DrawFocusRect(focus, &f);
    EXPECT_EQ(gditest::InkBox(focus.surface()).right, 0);
}

TEST(GdiObjects, StockSelectionSaveRestoreAndLazyDelete) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    BITMAP bm{};
    ASSERT_EQ(GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);  // a new memory DC is 1x1 monochrome
    // The bitmap follows the one selected in the DC, not the screen. A new memory DC holds a
    // monochrome bitmap, so the result has 1 bit per pixel.
    HBITMAP compat = CreateCompatibleBitmap(dc, 5, 5);
    GetObject(compat, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(compat);
    compat = CreateCompatibleBitmap(nullptr, 5, 5);  // the screen's: colour
    GetObject(compat, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    DeleteObject(compat);

    // Stock objects survive DeleteObject.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    // The two names are the same colour index, so they must give the same brush handle.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_3DFACE));

    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    // The pen is selected before SaveDC, so the saved state holds it as well as the current one.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));

    int saved = SaveDC(dc);
    EXPECT_EQ(saved, 1);
    SetTextColor(dc, RGB(9, 9, 9));
    SetBkMode(dc, TRANSPARENT);
    // The current state now lets go of the pen, which leaves the saved state as its only holder.
    SelectObject(dc, GetStockObject(WHITE_PEN));
    // Deleted while a saved state still holds it: it stays alive until released.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    // -1 means the most recent save. It brings back the text colour, background mode and pen
    // together, and uses up that saved level, so a second call fails.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_FALSE(RestoreDC(dc, -1));  // nothing saved any more
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetObjectType(pen), 0u);  // freed with its last selection

    // A bitmap is selected into one DC at a time.
    HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_NE(old, nullptr);
    // The failed selection returns null and leaves other as it was; once dc has released the
    // bitmap, the same call succeeds.
    EXPECT_EQ(SelectObject(other, b), nullptr);
    SelectObject(dc, old);
    EXPECT_NE(SelectObject(other, b), nullptr);
    // Deleting the DC releases the bitmap still selected in it, so the DC goes before the bitmap.
    DeleteDC(other);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(GdiRect, HelpersFollowWin32) {
    RECT a, b{0, 0, 10, 10}, c{5, 5, 15, 15}, out;
    SetRect(&a, 1, 2, 3, 4);
    EXPECT_EQ(a.right, 3);
    EXPECT_TRUE(IntersectRect(&out, &b, &c));
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.right, 10);
    RECT far{20, 20, 30, 30};
    // With no overlap the call returns false and also sets the output to an empty rectangle, so
    // the earlier result does not linger.
    EXPECT_FALSE(IntersectRect(&out, &b, &far));
    EXPECT_TRUE(IsRectEmpty(&out));
    EXPECT_TRUE(UnionRect(&out, &b, &c));
    EXPECT_EQ(out.right, 15);
    // The union is 0 to 15 on both axes. A negative amount shrinks, so left goes from 0 to 1,
    // while the positive one grows the height and top goes to -2.
    InflateRect(&out, -1, 2);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.top, -2);
    OffsetRect(&out, 1, 1);
    EXPECT_EQ(out.left, 2);
    RECT top{0, 0, 10, 4};
    // The cut spans the full width of b, so what remains is still a rectangle, from row 4 to 10.
    EXPECT_TRUE(SubtractRect(&out, &b, &top));
    EXPECT_EQ(out.top, 4);
    EXPECT_TRUE(SubtractRect(&out, &b, &c));  // not a whole side: unchanged
    EXPECT_TRUE(EqualRect(&out, &b));
    EXPECT_TRUE(PtInRect(&b, POINT{0, 0}));
    // The right edge is outside, the same half-open rule that the fills follow.
    EXPECT_FALSE(PtInRect(&b, POINT{10, 5}));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(10, 36, 106));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

}  // namespace
