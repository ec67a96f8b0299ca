// CRect arithmetic and the CDC wrappers drawing exact pixels.
#include <gtest/gtest.h>

#include "afxwnd_test_util.h"

namespace {

// Each row runs one operation, chosen by the first character of op, and checks both the resulting
// rectangle and the return value. The operators are checked after the table.
TEST(CRect, IntersectUnionSubtract) {
    struct Row {
        const char* op;
        CRect a, b, want;
        BOOL wantResult;
    };
    // SubtractRect trims a only when b spans its full width or full height. For b = (0, 0, 10, 4)
    // the whole width is covered, so the top moves from 0 to 4; a partial overlap leaves a as it
    // was.
    const Row rows[] = {
        {"&", {0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE},
        {"&", {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE},  // touching edges share nothing
        {"|", {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, TRUE},
        {"|", {0, 0, 0, 0}, {2, 3, 4, 5}, {2, 3, 4, 5}, TRUE},  // an empty one adds nothing
        {"-", {0, 0, 10, 10}, {0, 0, 10, 4}, {0, 4, 10, 10}, TRUE},   // covers the top side
        {"-", {0, 0, 10, 10}, {6, -1, 11, 11}, {0, 0, 6, 10}, TRUE},  // covers the right side
        {"-", {0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}, TRUE},    // a hole leaves it whole
        {"-", {0, 0, 10, 10}, {-1, -1, 11, 11}, {0, 0, 0, 0}, FALSE},
    };
    for (const Row& r : rows) {
        // The 99s make an untouched output visible: a row that expects (0, 0, 0, 0) passes only if
        // the call really wrote the zeros.
        CRect out(99, 99, 99, 99);
        // Any op other than '&' or '|' runs the subtraction, so a new operation needs its own
        // branch here.
        BOOL res = r.op[0] == '&' ? out.IntersectRect(&r.a, &r.b)
                 : r.op[0] == '|' ? out.UnionRect(&r.a, &r.b)
                                  : out.SubtractRect(&r.a, &r.b);
        EXPECT_EQ(out, r.want) << r.op << " (" << r.a.left << "," << r.a.top << ")";
        EXPECT_EQ(res, r.wantResult) << r.op;
    }
    // The binary operators must leave a unchanged: had & altered it, the union below would start
    // at (5, 5) instead of (0, 0). Only &= writes to a.
    CRect a(0, 0, 10, 10);
    EXPECT_EQ(a & CRect(5, 5, 20, 20), CRect(5, 5, 10, 10));
    EXPECT_EQ(a | CRect(5, 5, 20, 20), CRect(0, 0, 20, 20));
    a &= CRect(2, 2, 4, 4);
    EXPECT_EQ(a, CRect(2, 2, 4, 4));
}

// One rectangle is carried through the steps, so each expected value builds on the one before;
// inserting a step changes all the later numbers.
TEST(CRect, GeometryHelpers) {
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(20, 40));
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));  // right and bottom edges are outside
    EXPECT_FALSE(r.PtInRect(CPoint(10, 60)));
    // TopLeft gives a reference into the rectangle, so the assignment moves two edges while right
    // and bottom stay: 20 x 40 grows to 30 x 60.
    r.TopLeft() = CPoint(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 30, 60));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(-1, -2, 31, 62));
    // The four amounts are left, top, right and bottom, each moving inwards: -1+1=0, -2+2=0,
    // 31-3=28, 62-4=58.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(0, 0, 28, 58));
    r.OffsetRect(CPoint(5, 5));
    EXPECT_EQ(r, CRect(5, 5, 33, 63));
    EXPECT_EQ(r + CPoint(1, 1), CRect(6, 6, 34, 64));
    // Right is less than left here, which counts as empty, but null requires all four coordinates
    // to be zero. Normalizing swaps the reversed pairs.
    CRect n(10, 10, 0, 0);
    EXPECT_TRUE(n.IsRectEmpty());
    EXPECT_FALSE(n.IsRectNull());
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(0, 0, 10, 10));
    EXPECT_TRUE(CRect().IsRectNull());
    LPCRECT p = r;
    EXPECT_EQ(p->left, 5);
    // Each coordinate is a signed 16-bit half of the LPARAM: -3 is packed as 0xFFFD and must be
    // sign-extended, or it would come back as 65533.
    EXPECT_EQ(CPoint(MAKELPARAM(-3, 7)), CPoint(-3, 7));
}

// A memory DC over a white 40 x 30 bitmap.
class DcTest : public ::testing::Test {
protected:
    CDC dc;
    CBitmap bmp;
    CBitmap* pOldBitmap = nullptr;
    // A new memory DC holds only a 1 x 1 monochrome bitmap, so bmp has to be selected before
    // anything is drawn. At 32 bits per pixel the colours read back exactly.
    void SetUp() override {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bmp.CreateBitmap(40, 30, 1, 32, nullptr));
        pOldBitmap = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    }
    // Members are destroyed in reverse order, bmp before dc, and a bitmap still selected into a DC
    // cannot be deleted; the old one therefore goes back first.
    void TearDown() override { dc.SelectObject(pOldBitmap); }
    // The rows of the area as characters: '.' for white, the key's letter otherwise.
    std::string Picture(int x0, int y0, int x1, int y1, std::initializer_list<std::pair<COLORREF, char>> keys) {
        // x1 and y1 are exclusive, and each row ends in a newline. A colour that is neither white
        // nor a key becomes '?', so a stray pixel shows up in the comparison.
        std::string s;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                COLORREF c = dc.GetPixel(x, y);
                char ch = c == RGB(255, 255, 255) ? '.' : '?';
                for (auto& [k, v] : keys)
                    if (c == k) ch = v;
                s += ch;
            }
            s += '\n';
        }
        return s;
    }
};

// The rectangle covers columns 1 to 5 and rows 1 to 4. The top-right and bottom-left corners take
// the bottom-right colour, so the top edge has four T pixels, not five.
TEST_F(DcTest, Draw3dRectPutsTheCornersWhereTheClassLibraryDoes) {
    const COLORREF tl = RGB(0, 0, 255), br = RGB(0, 128, 0);
    dc.Draw3dRect(CRect(1, 1, 6, 5), tl, br);
    EXPECT_EQ(Picture(0, 0, 7, 6, {{tl, 'T'}, {br, 'B'}}),
              ".......\n"
              ".TTTTB.\n"
              ".T...B.\n"
              ".T...B.\n"
              ".BBBBB.\n"
              ".......\n");
}

TEST_F(DcTest, FillSolidRectSetsTheBackgroundColourAndFillsExactly) {
    const COLORREF c = RGB(10, 20, 30);
    // A distinct starting background makes the change by FillSolidRect visible in GetBkColor.
    dc.SetBkColor(RGB(1, 1, 1));
    dc.FillSolidRect(CRect(2, 2, 4, 5), c);
    EXPECT_EQ(dc.GetBkColor(), c);
    EXPECT_EQ(Picture(1, 1, 5, 6, {{c, '#'}}),
              "....\n"
              ".##.\n"
              ".##.\n"
              ".##.\n"
              "....\n");
}

// LineTo stops one pixel short of its end, so 1 to 5 paints columns 1 to 4, yet the current
// position becomes the end point itself. MoveTo returns the position it replaces.
TEST_F(DcTest, MoveToLineToLeaveTheEndPointAndRestoreThePen) {
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* pOld = dc.SelectObject(&red);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->m_hObject, ::GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.MoveTo(1, 1), CPoint(0, 0));
    dc.LineTo(5, 1);
    EXPECT_EQ(dc.MoveTo(CPoint(1, 3)), CPoint(5, 1));
    dc.LineTo(1, 6);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(1, 6));
    // The pen must leave the DC before red is destroyed at the end of the test. The handle that
    // comes back maps to the same C++ object, not to a new wrapper.
    EXPECT_EQ(dc.SelectObject(pOld), &red);
    EXPECT_EQ(Picture(0, 0, 6, 7, {{RGB(255, 0, 0), 'r'}}),
              "......\n"
              ".rrrr.\n"
              "......\n"
              ".r....\n"
              ".r....\n"
              ".r....\n"
              "......\n");
}

TEST_F(DcTest, ClippingAndViewportOriginMoveTheDrawing) {
    const COLORREF c = RGB(0, 0, 0);
    dc.SetViewportOrg(10, 10);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(10, 10));
    dc.FillSolidRect(0, 0, 2, 2, c);
    EXPECT_EQ(dc.GetPixel(0, 0), c);  // logical (0, 0) is device (10, 10)
    dc.SetViewportOrg(0, 0);
    EXPECT_EQ(dc.GetPixel(10, 10), c);
    EXPECT_EQ(dc.GetPixel(9, 9), RGB(255, 255, 255));

    // The saved state has no clip rectangle. It must be restored before the pixels are read,
    // because GetPixel outside the clip region returns CLR_INVALID rather than the colour.
    int saved = dc.SaveDC();
    dc.IntersectClipRect(20, 20, 22, 22);
    CRect box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(20, 20, 22, 22));
    EXPECT_TRUE(dc.PtVisible(21, 21));
    EXPECT_FALSE(dc.PtVisible(22, 21));
    // The fill asks for the whole bitmap, but only columns and rows 20 and 21 may change.
    dc.FillSolidRect(0, 0, 40, 30, c);
    dc.RestoreDC(saved);
    EXPECT_EQ(dc.GetPixel(21, 21), c);
    EXPECT_EQ(dc.GetPixel(19, 21), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(22, 22), RGB(255, 255, 255));
}

TEST_F(DcTest, TextExtentAndTextColourGoThroughTheDc) {
    CFont font;
    // A negative height asks for the character height rather than the cell height, and GetLogFont
    // must report it with its sign.
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "新細明體"));
    LOGFONT lf{};
    ASSERT_GT(font.GetLogFont(&lf), 0);
    EXPECT_EQ(lf.lfHeight, -12);
    CFont* pOld = dc.SelectObject(&font);
    CSize one = dc.GetTextExtent("W", 1);
    CSize two = dc.GetTextExtent(CString("WW"));
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(dc.SetTextColor(RGB(0, 0, 255)), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, CString("W"));
    // Any pixel that is not white counts, since smoothed glyph edges need not be pure blue.
    bool anyBlue = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) anyBlue |= dc.GetPixel(x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(anyBlue);
    dc.SelectObject(pOld);
}

TEST(GdiObjects, FromHandleGivesTypedTemporariesAndOwnersDelete) {
    CGdiObject* pStock = CGdiObject::FromHandle(::GetStockObject(NULL_BRUSH));
    ASSERT_NE(pStock, nullptr);
    // The wrapper's class follows the type of the handle, so a brush handle yields a CBrush even
    // through the base class lookup.
    EXPECT_TRUE(pStock->IsKindOf(RUNTIME_CLASS(CBrush)));
    EXPECT_EQ(CBrush::FromHandle(::GetStockObject(NULL_BRUSH)), pStock);
    HBRUSH h;
    {
        CBrush b(RGB(1, 2, 3));
        h = b;
        EXPECT_EQ(CGdiObject::FromHandle(h), &b);  // the permanent wrapper
        EXPECT_EQ(b.GetObjectType(), (UINT)OBJ_BRUSH);
    }
    EXPECT_EQ(::GetObjectType(h), 0u);  // the owner deleted it

    CRgn a, b2, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b2.CreateRectRgn(5, 0, 15, 10);
    // CombineRgn needs a destination region that already exists, so c is created empty. The inputs
    // overlap in x from 5 to 10 and join into one rectangle, hence SIMPLEREGION.
    c.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.CombineRgn(&a, &b2, RGN_OR), SIMPLEREGION);
    CRect box;
    c.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 15, 10));
    EXPECT_TRUE(c.PtInRegion(14, 9));
    EXPECT_FALSE(c.PtInRegion(15, 9));
}

TEST(ImageList, StripWithMaskColourDrawsTransparently) {
    // A 32 x 16 strip: image 0 magenta with a 4 x 4 blue square, image 1 green.
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap strip;
    ASSERT_TRUE(strip.CreateBitmap(32, 16, 1, 32, nullptr));
    CBitmap* pOld = mem.SelectObject(&strip);
    mem.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 255));
    mem.FillSolidRect(6, 6, 4, 4, RGB(0, 0, 255));
    mem.FillSolidRect(16, 0, 16, 16, RGB(0, 255, 0));
    // The strip must be out of the DC before the image list can read it.
    mem.SelectObject(pOld);

    CImageList il;
    ASSERT_TRUE(il.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1));
    // Add returns the index of the first new image; the 32 pixel wide strip is cut into 32 / 16 =
    // 2 images.
    EXPECT_EQ(il.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(il.GetImageCount(), 2);

    CBitmap target;
    ASSERT_TRUE(target.CreateBitmap(20, 20, 1, 32, nullptr));
    pOld = mem.SelectObject(&target);
    mem.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    // Drawn at (2, 2), the blue square at 6 to 9 lands on 8 to 11, so (9, 9) is inside it.
    EXPECT_TRUE(il.Draw(&mem, 0, CPoint(2, 2), ILD_TRANSPARENT));
    EXPECT_EQ(mem.GetPixel(2, 2), RGB(255, 255, 255));  // the mask colour stays out
    EXPECT_EQ(mem.GetPixel(9, 9), RGB(0, 0, 255));
    mem.SelectObject(pOld);
    EXPECT_EQ(CImageList::FromHandle(il.m_hImageList), &il);
}

TEST(Menu, WrapperOwnsItsMenuAndTemporariesWrapSubmenus) {
    HMENU hSub;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 2022, "全部選取");
        menu.AppendMenu(MF_STRING, 2023, "全部取消");
        CMenu sub;
        sub.CreatePopupMenu();
        sub.AppendMenu(MF_STRING, 7, "x");
        // Detach gives up ownership, because the parent menu destroys its submenus; otherwise the
        // handle would have two owners.
        hSub = sub.Detach();
        menu.AppendMenu(MF_POPUP, (UINT_PTR)hSub, "more");
        EXPECT_EQ(menu.GetMenuItemCount(), 3u);
        EXPECT_EQ(menu.GetMenuItemID(1), 2023u);
        CString s;
        menu.GetMenuString(2022, s, MF_BYCOMMAND);
        EXPECT_STREQ((LPCSTR)s, "全部選取");
        CMenu* pSub = menu.GetSubMenu(2);
        ASSERT_NE(pSub, nullptr);
        EXPECT_EQ(pSub->m_hMenu, hSub);
        EXPECT_EQ(pSub->GetMenuItemID(0), 7u);
        // Deleting position 0 moves the later items up, so 2023 is now first.
        menu.DeleteMenu(0, MF_BYPOSITION);
        EXPECT_EQ(menu.GetMenuItemID(0), 2023u);
    }
    EXPECT_FALSE(::IsMenu(hSub));  // destroyed with its parent menu
}

}  // namespace
