// Buttons and statics through real input and real pixels.
#include "support.h"

using namespace ctltest;

namespace {

enum { ID_PUSH = 20, ID_OWNER = 21, ID_CHECK = 22, ID_LABEL = 23, ID_BOXED = 24 };

// The order here is the tab order: Push, Owner, Check. The statics have no WS_TABSTOP, so the
// keyboard passes over them.
const VT_DLGITEMTEMPLATE kItems[] = {
    {ID_PUSH, "Button", "Push", 10, 10, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
    {ID_OWNER, "Button", "Owner", 70, 10, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0},
    {ID_CHECK, "Button", "Check", 10, 30, 60, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {ID_LABEL, "Static", "MMMM", 10, 50, 60, 12, WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {ID_BOXED, "Static", "MMMM", 80, 50, 60, 12, WS_CHILD | WS_VISIBLE | SS_CENTER, 0},
};

class ButtonTest : public DialogTest {
protected:
    void SetUp() override {
        // Static, so the template is built once and serves every test of the suite. The count must
        // match the entries of kItems.
        static VT_DLGTEMPLATE t = MakeTemplate(kItems, 5);
        Open(t);
    }
};

}  // namespace

TEST_F(ButtonTest, ClickInsideFiresOnceReleaseOutsideFiresNothing) {
    HWND push = Item(ID_PUSH);
    POINT in = CenterInDialog(push);
    Mouse(WM_LBUTTONDOWN, in, MK_LBUTTON);
    EXPECT_TRUE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(GetFocus(), push);
    Mouse(WM_LBUTTONUP, in);
    EXPECT_EQ(g_rec.Count(ID_PUSH, BN_CLICKED), 1);
    EXPECT_FALSE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);

    g_rec.Clear();
    // Straight below the button and off it. The moves to this point still reach the button because
    // it captures the mouse from press to release; without capture it would never learn that the
    // pointer had left.
    POINT out{in.x, in.y + 60};
    Mouse(WM_LBUTTONDOWN, in, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, out, MK_LBUTTON);
    EXPECT_FALSE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);  // looks raised outside
    Mouse(WM_MOUSEMOVE, in, MK_LBUTTON);
    EXPECT_TRUE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // The last move before the release decides: the button was pushed again a moment ago, yet
    // letting go outside sends no BN_CLICKED.
    Mouse(WM_MOUSEMOVE, out, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, out);
    EXPECT_EQ(g_rec.Count(ID_PUSH, BN_CLICKED), 0);

    // Space clicks the focused button on release; a disabled one takes nothing.
    Key(VK_SPACE);
    EXPECT_EQ(g_rec.Count(ID_PUSH, BN_CLICKED), 1);
    // Disabled only after the Space click has been counted, and the record is cleared next, so the
    // expected zero covers just the mouse click that follows.
    EnableWindow(push, FALSE);
    g_rec.Clear();
    Click(in);
    EXPECT_EQ(g_rec.Count(ID_PUSH, BN_CLICKED), 0);
}

TEST_F(ButtonTest, AutoCheckBoxTogglesAndReports) {
    POINT p = CenterInDialog(Item(ID_CHECK));
    Click(p);
    EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_CHECK), (UINT)BST_CHECKED);
    Click(p);
    EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_CHECK), (UINT)BST_UNCHECKED);
    // One BN_CLICKED for each of the two clicks, for clearing the check as well as for setting it.
    EXPECT_EQ(g_rec.Count(ID_CHECK, BN_CLICKED), 2);
    CheckDlgButton(g_dlg, ID_CHECK, BST_CHECKED);
    EXPECT_EQ(SendMessage(Item(ID_CHECK), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ButtonTest, OwnerDrawGetsItsItemAndStates) {
    HWND owner = Item(ID_OWNER);
    InvalidateRect(owner, nullptr, TRUE);
    Pump();
    ASSERT_FALSE(g_rec.drawItems.empty());
    DRAWITEMSTRUCT d = g_rec.drawItems.back();
    RECT client;
    GetClientRect(owner, &client);
    EXPECT_EQ(d.CtlType, (UINT)ODT_BUTTON);
    EXPECT_EQ(d.CtlID, (UINT)ID_OWNER);
    EXPECT_EQ(d.hwndItem, owner);
    EXPECT_EQ(d.itemAction, (UINT)ODA_DRAWENTIRE);
    EXPECT_TRUE(EqualRect(&d.rcItem, &client));
    EXPECT_NE(d.hDC, nullptr);
    // Nothing has been clicked yet and the dialog's first focus goes to Push, the first tab stop,
    // so this draw carries neither state.
    EXPECT_EQ(d.itemState & (ODS_SELECTED | ODS_FOCUS), 0u);

    g_rec.drawItems.clear();
    POINT p = CenterInDialog(owner);
    Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
    // One press causes separate draws for the focus and for the pushed look. Each flag is set if
    // any recorded draw matches, so neither their order nor an extra draw matters.
    bool sawFocus = false, sawSelect = false;
    for (const DRAWITEMSTRUCT& x : g_rec.drawItems) {
        sawFocus = sawFocus || (x.itemAction == ODA_FOCUS && (x.itemState & ODS_FOCUS));
        sawSelect = sawSelect || (x.itemAction == ODA_SELECT && (x.itemState & ODS_SELECTED));
    }
    EXPECT_TRUE(sawFocus);
    EXPECT_TRUE(sawSelect);
    g_rec.drawItems.clear();
    Mouse(WM_LBUTTONUP, p);
    ASSERT_FALSE(g_rec.drawItems.empty());
    // The first draw after the release must be the change back to raised: action ODA_SELECT with
    // ODS_SELECTED already gone from the state.
    EXPECT_EQ(g_rec.drawItems.front().itemAction, (UINT)ODA_SELECT);
    EXPECT_EQ(g_rec.drawItems.front().itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(g_rec.Count(ID_OWNER, BN_CLICKED), 1);

    EnableWindow(owner, FALSE);
    // Cleared after EnableWindow, so a draw caused by the disabling itself does not count; the
    // state is read from the repaint requested below.
    g_rec.drawItems.clear();
    InvalidateRect(owner, nullptr, TRUE);
    Pump();
    ASSERT_FALSE(g_rec.drawItems.empty());
    EXPECT_TRUE(g_rec.drawItems.back().itemState & ODS_DISABLED);
}

TEST_F(ButtonTest, StaticTakesItsParentsColoursAndNullBrushIsTransparent) {
    // The dialog paints green; the label answers red text on the null brush,
    // so the green shows through; the other static is answered with blue.
    g_rec.dialogBrush = CreateSolidBrush(RGB(0, 160, 0));
    g_rec.colorId = ID_LABEL;
    g_rec.colorText = RGB(255, 0, 0);
    g_rec.colorBrush = (HBRUSH)GetStockObject(NULL_BRUSH);
    InvalidateRect(g_dlg, nullptr, TRUE);
    Pump();

    HWND label = Item(ID_LABEL);
    RECT r = RectInDialog(label);
    // Each pixel of the label falls into one class. Smoothed glyph edges mix red with the green
    // behind: three quarters red gives about (191, 40, 0) and counts as red, while an even mix,
    // about (127, 80, 0), fails the 150 limit and counts as other.
    int green = 0, red = 0, other = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = PixelAt(POINT{x, y});
            if (c == RGB(0, 160, 0))
                ++green;
            else if (GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 100)
                ++red;
            else
                ++other;
        }
    // Over half of the label must be the dialog's exact green. A label that filled its own
    // background would leave almost none.
    EXPECT_GT(green, (r.right - r.left) * (r.bottom - r.top) / 2);
    EXPECT_GT(red, 10);  // the text
    // Edge pixels are allowed, but limited in proportion to the text, so a background in some
    // third colour fails.
    EXPECT_LT(other, red * 3);

    // A static that is not answered gets the button-face default.
    RECT b = RectInDialog(Item(ID_BOXED));
    // One pixel in from the corner is clear of the centred text, so this reads pure background.
    EXPECT_EQ(PixelAt(POINT{b.left + 1, b.top + 1}), GetSysColor(COLOR_BTNFACE));
    // The dialog itself is painted with its WM_CTLCOLORDLG brush.
    EXPECT_EQ(PixelAt(POINT{2, 2}), RGB(0, 160, 0));
}

TEST_F(DialogTest, ArrowKeysMoveWithinARadioGroupAndCheck) {
    // WS_GROUP on 60 starts the radio group and WS_GROUP on 63 ends it, so the arrows cycle
    // through 60, 61 and 62. Only 60 is a tab stop among them, which is why the focus starts
    // there.
    static const VT_DLGITEMTEMPLATE items[] = {
        {60, "Button", "One", 10, 10, 50, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
        {61, "Button", "Two", 10, 25, 50, 12, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0},
        {62, "Button", "Three", 10, 40, 50, 12, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0},
        {63, "Button", "Next group", 10, 60, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0},
    };
    static VT_DLGTEMPLATE t = MakeTemplate(items, 4);
    Open(t);
    ASSERT_EQ(GetFocus(), Item(60));
    CheckDlgButton(g_dlg, 60, BST_CHECKED);
    Key(VK_DOWN);
    EXPECT_EQ(GetFocus(), Item(61));
    EXPECT_EQ(IsDlgButtonChecked(g_dlg, 61), (UINT)BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(g_dlg, 60), (UINT)BST_UNCHECKED);
    Key(VK_DOWN);
    Key(VK_DOWN);  // wraps within the group, never into the next one
    EXPECT_EQ(GetFocus(), Item(60));
    EXPECT_EQ(IsDlgButtonChecked(g_dlg, 62), (UINT)BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(g_dlg, 60), (UINT)BST_CHECKED);
    // Three arrow presses, 60 to 61 to 62 and back to 60, click the button they land on once each.
    // Neither the initial focus nor CheckDlgButton adds a click.
    EXPECT_EQ(g_rec.Count(60, BN_CLICKED) + g_rec.Count(61, BN_CLICKED) + g_rec.Count(62, BN_CLICKED), 3);
}

TEST_F(ButtonTest, EnterWithoutADefaultButtonSendsIdok) {
    // The focus is on a check box, which Enter does not press. The dialog therefore answers with
    // IDOK, although no item has that id, and the box stays unchecked.
    SetFocus(Item(ID_CHECK));
    Key(VK_RETURN);
    EXPECT_EQ(g_rec.Count(IDOK, BN_CLICKED), 1);
    EXPECT_EQ(SendMessage(g_dlg, DM_GETDEFID, 0, 0), 0);
    EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_CHECK), (UINT)BST_UNCHECKED);
}

// The focus rectangle follows the window's keyboard cues, as on Win32: a
// focus set by the mouse (or by the program) shows none, a move with the
// keyboard shows it from then on, for push buttons, check boxes and owner
// drawn buttons alike (the owner is told with ODS_NOFOCUSRECT).
TEST_F(ButtonTest, FocusRectangleShowsOnlyAfterKeyboardUse) {
    HWND push = Item(ID_PUSH), check = Item(ID_CHECK), owner = Item(ID_OWNER);
    // Reads a control row by row into a flat list, so two snapshots of the same control can be
    // compared index by index.
    auto pixels = [&](HWND c) {
        RECT r = RectInDialog(c);
        std::vector<COLORREF> v;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) v.push_back(PixelAt(POINT{x, y}));
        return v;
    };
    auto differing = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
        return n;
    };
    // The state given with the latest owner draw, or 0 when none has been recorded.
    auto lastOwnerState = [&]() { return g_rec.drawItems.empty() ? 0u : g_rec.drawItems.back().itemState; };
    Click(CenterInDialog(push));
    EXPECT_EQ(GetFocus(), push);
    // Taken with the button focused and the cue hidden. The later pushShown is also taken focused,
    // so the cue is what sets the two apart.
    std::vector<COLORREF> pushHidden = pixels(push);
    SetFocus(check);
    Pump();
    std::vector<COLORREF> checkHidden = pixels(check);
    SetFocus(owner);
    Pump();
    EXPECT_TRUE(lastOwnerState() & ODS_FOCUS);
    EXPECT_TRUE(lastOwnerState() & ODS_NOFOCUSRECT);
    EXPECT_EQ(SendMessage(g_dlg, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, UISF_HIDEFOCUS);

    Key(VK_TAB);  // owner -> check, with the keyboard
    EXPECT_EQ(GetFocus(), check);
    // Tab moved from owner to check, yet push is asked: the cue state changes for the dialog's
    // other controls too, not just for the two involved in the move.
    EXPECT_EQ(SendMessage(push, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0);
    EXPECT_GT(differing(checkHidden, pixels(check)), 10);  // a dotted frame around the caption
    ShiftKey(VK_TAB);
    EXPECT_EQ(GetFocus(), owner);
    EXPECT_TRUE(lastOwnerState() & ODS_FOCUS);
    EXPECT_FALSE(lastOwnerState() & ODS_NOFOCUSRECT);
    ShiftKey(VK_TAB);
    EXPECT_EQ(GetFocus(), push);
    std::vector<COLORREF> pushShown = pixels(push);
    EXPECT_GT(differing(pushHidden, pushShown), 20);
    // Once shown the cue stays, also for a later click.
    Click(CenterInDialog(push));
    // After the click the button is focused and raised again, exactly as in pushShown, so even one
    // differing pixel means the cue was lost.
    EXPECT_EQ(differing(pushShown, pixels(push)), 0);
}
