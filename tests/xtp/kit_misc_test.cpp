// The kit's other parts: the window class (created by name, subclassed
// afterwards), the themed button, colours, the popup menu seam, resources.
#include "xtp_test_util.h"

using namespace xtptest;

namespace {

class CCountingButton : public CXTButton {
public:
    int nDraws = 0;
    // The count goes up before the base class paints, so a positive nDraws shows that WM_DRAWITEM
    // came back to the button, while the pixels sampled later are still the kit's own drawing.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        nDraws++;
        CXTButton::DrawItem(lpDIS);
    }
};

struct MenuCall {
    HMENU hMenu = nullptr;
    UINT flags = 0;
    int x = 0, y = 0;
    HWND owner = nullptr;
};

// Plays the user's part at the popup menu: it copies the arguments into the MenuCall behind ctx
// and returns at once. The cast is unchecked, so ctx must point to a live MenuCall.
UINT AnswerMenu(HMENU hMenu, UINT flags, int x, int y, HWND owner, void* ctx) {
    MenuCall* pCall = static_cast<MenuCall*>(ctx);
    pCall->hMenu = hMenu;
    pCall->flags = flags;
    pCall->x = x;
    pCall->y = y;
    pCall->owner = owner;
    // The same id as the item the test appends, so the answer is a command the menu really holds.
    return 2022;
}

}  // namespace

TEST(ReportWindowClass, CreatedByNameThenSubclassed) {
    // CreateWindowEx finds "XTPReport" by name, so the class has to be registered first.
    ASSERT_TRUE(XTPRegisterReportControlClass());
    // The parent's state outlives a single test. Without this reset, notices left from an earlier
    // test would spoil the count of exactly one NM_CLICK.
    Parent() = ParentState();
    HWND hwndParent = CreateParentWindow(200, 120);
    // As a dialog template makes it: by class name, before any object is attached.
    HWND hwndGrid = ::CreateWindowEx(WS_EX_STATICEDGE, "XTPReport", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                     200, 120, hwndParent, (HMENU)(UINT_PTR)1001, nullptr, nullptr);
    ASSERT_NE(hwndGrid, nullptr);
    {
        // The inner scope ends the grid's life while the parent window still exists, so the check
        // after it sees what the grid's destructor did to the window.
        CXTPReportControl grid;
        ASSERT_TRUE(grid.SubclassWindow(hwndGrid));
        grid.AddColumn(new CXTPReportColumn(0, "A", 80));
        grid.AddRecord(MakeTextRecord({"x"}));
        grid.Populate();
        VtPumpMessages();
        EXPECT_EQ(grid.GetScreenRows()->GetCount(), 1);
        CPoint pt = grid.GetRows()->GetAt(0)->GetItemRect(grid.GetColumns()->GetAt(0)).CenterPoint();
        // Click takes parent coordinates, but GetItemRect answers in the grid's client area, which
        // the static edge insets from the window's corner. The copy is mapped for the click.
        CPoint ptTop(pt);
        ::MapWindowPoints(hwndGrid, hwndParent, &ptTop, 1);
        Click(hwndParent, ptTop.x, ptTop.y);
        EXPECT_EQ(grid.GetFocusedRowIndex(), 0);
        EXPECT_EQ(NoticesWithCode(NM_CLICK).size(), 1u);
        // The permanent map holds attached objects, not temporary wrappers, so equality shows that
        // SubclassWindow bound this very object to the handle.
        EXPECT_EQ(CWnd::FromHandlePermanent(hwndGrid), &grid);
    }
    EXPECT_FALSE(::IsWindow(hwndGrid)) << "the control object destroys its window";
    ::DestroyWindow(hwndParent);
    VtPumpMessages();
}

TEST(XTButton, TextWithoutAmpersandsAndOwnerDrawing) {
    // An MFC parent: it reflects WM_DRAWITEM to the button, as a dialog does.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 80, nullptr, nullptr));
    CCountingButton button;
    ASSERT_TRUE(button.Create("&Save && 查詢", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40),
                              &parent, 1101));
    // TRUE drops a single ampersand and turns a doubled one into one: "&Save &&" becomes "Save &".
    // FALSE returns the text as it was set.
    EXPECT_STREQ((LPCTSTR)button.GetButtonText(TRUE), "Save & 查詢");
    EXPECT_STREQ((LPCTSTR)button.GetButtonText(FALSE), "&Save && 查詢");
    // The low four bits of a button style hold its type. The button was asked for as
    // BS_PUSHBUTTON, so the kit must have replaced that type.
    EXPECT_EQ(button.GetButtonStyle() & 0x0F, (UINT)BS_OWNERDRAW);
    EXPECT_EQ(button.SetXButtonStyle(BS_XT_XPFLAT | BS_XT_CENTER), 0u);
    EXPECT_EQ(button.GetXButtonStyle(), 0x1010u);
    EXPECT_EQ(button.GetBorderGap(), 4);
    // Painting waits for the message loop, so the draw count can be checked only after pumping.
    VtPumpMessages();
    EXPECT_GT(button.nDraws, 0);

    // A flat face with a one-pixel shadow frame and the caption inside.
    COLORREF clrFrame = ::GetSysColor(COLOR_BTNSHADOW);
    // The button is 100 by 30, so (0, 15) lies halfway down its left edge and (50, 0) halfway
    // along its top edge.
    EXPECT_EQ(PixelAt(&button, 0, 15), clrFrame);
    EXPECT_EQ(PixelAt(&button, 50, 0), clrFrame);
    COLORREF clrFace = PixelAt(&button, 3, 3);
    int nTextPixels = 0;
    // The scan covers x 4 to 95 and y 4 to 25, four pixels clear of each side, so the frame cannot
    // be counted as text.
    for (int x = 4; x < 96; x++)
        for (int y = 4; y < 26; y++)
            if (PixelAt(&button, x, y) == ::GetSysColor(COLOR_BTNTEXT))
                nTextPixels++;
    EXPECT_GT(nTextPixels, 20);
    EXPECT_NE(clrFace, ::GetSysColor(COLOR_BTNTEXT));

    std::string path = std::string(VT_TEST_OUTPUT_DIR) + "/xtp_button.png";
    EXPECT_TRUE(VtSaveWindowPng(parent.GetSafeHwnd(), path.c_str()));

    // A placed caption is drawn at its point; the image point is kept.
    button.SetTextAndImagePos(CPoint(1, 2), CPoint(60, 8), FALSE);
    // The first point given is the image's and the second the caption's, the reverse of the order
    // in the method's name.
    EXPECT_EQ(button.GetImagePoint(), CPoint(1, 2));
    EXPECT_EQ(button.GetTextPoint(), CPoint(60, 8));
    button.Invalidate();
    int nLeftText = 0;
    // The scan stops at x 57, just short of the caption's x of 60. A caption still centred would
    // leave text pixels in this range.
    for (int x = 4; x < 58; x++)
        for (int y = 4; y < 26; y++)
            if (PixelAt(&button, x, y) == ::GetSysColor(COLOR_BTNTEXT))
                nLeftText++;
    EXPECT_EQ(nLeftText, 0) << "nothing left of the placed caption";
    button.DestroyWindow();

    // A dialog's button becomes owner-drawn when the kit button attaches to it.
    HWND hwndPlain = ::CreateWindowEx(0, "Button", "選取", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 60, 20,
                                      parent.GetSafeHwnd(), (HMENU)(UINT_PTR)1009, nullptr, nullptr);
    CXTButton attached;
    ASSERT_TRUE(attached.SubclassWindow(hwndPlain));
    EXPECT_EQ(attached.GetButtonStyle() & 0x0F, (UINT)BS_OWNERDRAW);
    attached.DestroyWindow();
    parent.DestroyWindow();
    VtPumpMessages();
}

TEST(KitServices, ColoursMenusAndResources) {
    CXTPColorManager* pColors = XTPColorManager();
    EXPECT_EQ(pColors, XTPColorManager());
    for (int nIndex : {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_GRAYTEXT, COLOR_3DDKSHADOW})
        EXPECT_EQ(pColors->GetColor(nIndex), ::GetSysColor(nIndex)) << nIndex;
    pColors->SetColor(COLOR_BTNFACE, RGB(1, 2, 3));
    EXPECT_EQ(pColors->GetColor(COLOR_BTNFACE), RGB(1, 2, 3));
    // Refreshing drops the override and takes the system colour again. The manager is shared, so
    // this also keeps the changed face colour from reaching later tests.
    pColors->RefreshColors();
    EXPECT_EQ(pColors->GetColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE));

    HWND hwndOwner = CreateParentWindow(50, 50);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 2022, "全部選取");
    MenuCall call;
    VtSetPopupMenuAnswerer(AnswerMenu, &call);
    // BOOL is an int, so the result can carry the command id 2022 and not merely TRUE.
    BOOL nCommand = CXTPCommandBars::TrackPopupMenu(&menu, 0x182, 30, 40, CWnd::FromHandle(hwndOwner));
    // The answerer holds a pointer to the local call, so it is removed before that variable goes
    // out of scope.
    VtSetPopupMenuAnswerer(nullptr, nullptr);
    EXPECT_EQ(nCommand, 2022);
    EXPECT_EQ(call.hMenu, menu.GetSafeHmenu());
    EXPECT_EQ(call.flags, 0x182u);
    EXPECT_EQ(call.x, 30);
    EXPECT_EQ(call.y, 40);
    EXPECT_EQ(call.owner, hwndOwner);
    EXPECT_FALSE(CXTPCommandBars::TrackPopupMenu(nullptr, 0x182, 0, 0, nullptr));
    ::DestroyWindow(hwndOwner);

    CXTPResourceManager* pResources = XTPResourceManager();
    pResources->SetResourceFile("Z:\\nowhere\\XTPResource.dll");
    EXPECT_STREQ((LPCTSTR)pResources->GetResourceFile(), "Z:\\nowhere\\XTPResource.dll");
    EXPECT_FALSE(pResources->IsResourceFileFound());
    CString strNoItems;
    // The resource file just set does not exist, yet the string still loads, so a missing file
    // must not leave the grid without its texts.
    EXPECT_TRUE(pResources->LoadString(&strNoItems, XTP_IDS_REPORT_NOITEMS));
    EXPECT_FALSE(strNoItems.IsEmpty());
    CXTPReportPaintManager pm;
    EXPECT_STREQ((LPCTSTR)pm.m_strNoItems, (LPCTSTR)strNoItems);
}
