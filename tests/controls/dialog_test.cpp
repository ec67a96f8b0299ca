// The dialog manager: templates become windows at the pixel rectangles of the
// dialog font's units, and the dialog keyboard (Tab, Enter, Escape) behaves
// as Win32's IsDialogMessage.
#include "support.h"

#include <cstdio>

using namespace ctltest;

namespace {

// Base units of the 8-point dialog font, computed here independently.
void ExpectedBaseUnits(int* bx, int* by) {
    // A negative height asks for the character height without internal leading: 8 points at 96 dpi
    // is 8 * 96 / 72 = 10.67, which MulDiv rounds to 11 pixels.
    HFONT f = CreateFont(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, f);
    SIZE sz;
    // The average width comes from all 52 letters: dividing the extent by 26 gives twice the
    // average, and adding 1 before halving rounds it to the nearest pixel. A single letter's width
    // would not do in a proportional font.
    GetTextExtentPoint32(hdc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
    TEXTMETRICA tm;
    GetTextMetrics(hdc, &tm);
    // The old font goes back first, because a font still selected into a device context must not
    // be deleted.
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    DeleteObject(f);
    *bx = (sz.cx / 26 + 1) / 2;
    *by = tm.tmHeight;
}

// Dialog 1000's first row, as the module's template has it.
const VT_DLGITEMTEMPLATE kRow[] = {
    {1002, "ComboBox", "", 7, 7, 66, 100, 0x50230003, 0},
    {1104, "Static", "股票", 83, 9, 20, 10, 0x50020000, 0},
    {1105, "Edit", "", 105, 7, 43, 14, 0x50810080, 0},
    {1101, "Button", "查詢", 153, 7, 35, 14, 0x50010000, 0},
    {1102, "SysDateTimePick32", "DateTimePicker1", 78, 30, 76, 13, 0x50010024, 0},
};

}  // namespace

// Halves round away from zero: 7 * 6 / 4 = 10.5 gives 11, and -7.5 gives -8. A zero divisor yields
// -1 instead of a fault. The layout tests below build their expected pixels with MulDiv, so they
// rely on this rounding.
TEST(DialogUnits, MulDivRoundsAndRejectsZero) {
    struct Case {
        int a, b, c, want;
    } cases[] = {{7, 6, 4, 11}, {5, 6, 4, 8}, {-5, 6, 4, -8}, {3, 1, 2, 2}, {1, 1, 0, -1}, {100, 13, 8, 163}};
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

// Adds nothing to DialogTest. The tests under this name each build their own template, so there is
// no shared SetUp.
class DialogLayoutTest : public DialogTest {};

// Rebuilds each pixel rectangle from the template's units and the independently measured font,
// then compares it with the real windows.
TEST_F(DialogLayoutTest, ControlsSitAtTheirDialogUnitRectangles) {
    int bx, by;
    ExpectedBaseUnits(&bx, &by);
    ASSERT_GT(bx, 3);
    ASSERT_GT(by, 8);
    VT_DLGTEMPLATE t = MakeTemplate(kRow, 5, 457, 202);
    t.style = (t.style & ~DS_MODALFRAME);
    Open(t);

    RECT client;
    GetClientRect(g_dlg, &client);
    // A horizontal unit is a quarter of the base width and a vertical unit an eighth of the base
    // height. With a base of 6 by 13, 457 x 202 units become 686 x 328 pixels.
    EXPECT_EQ(client.right, MulDiv(457, bx, 4));
    EXPECT_EQ(client.bottom, MulDiv(202, by, 8));
    RECT mapped{7, 7, 7 + 66, 7 + 100};
    // MapDialogRect converts four edges, not a position and a size, so the far edges here are 73
    // and 107 units.
    MapDialogRect(g_dlg, &mapped);

    // Position and size are rounded separately, so a right edge can differ from its mapped
    // coordinate. With a base width of 6, the edit at 105 with width 43 gets left 158 and width
    // 65, ending at 223, while 148 units map to 222.
    for (const VT_DLGITEMTEMPLATE& it : kRow) {
        HWND c = Item(it.id);
        ASSERT_NE(c, nullptr) << it.id;
        RECT r = RectInDialog(c);
        EXPECT_EQ(r.left, MulDiv(it.x, bx, 4)) << it.id;
        EXPECT_EQ(r.top, MulDiv(it.y, by, 8)) << it.id;
        EXPECT_EQ(r.right - r.left, MulDiv(it.cx, bx, 4)) << it.id;
        // The combo's height follows another rule and is checked after the loop.
        if (it.id != 1002) {
            EXPECT_EQ(r.bottom - r.top, MulDiv(it.cy, by, 8)) << it.id;
        }
        // The low word holds the styles that belong to the control's class; the general WS_ bits
        // in the high word are not compared.
        EXPECT_EQ((DWORD)GetWindowLong(c, GWL_STYLE) & 0xFFFF, it.style & 0xFFFF) << it.id;
        EXPECT_EQ((HFONT)SendMessage(c, WM_GETFONT, 0, 0), (HFONT)SendMessage(g_dlg, WM_GETFONT, 0, 0));
    }
    // The combo keeps the field's height; its template height is the list's.
    HWND combo = Item(1002);
    RECT cr = RectInDialog(combo);
    // Index -1 asks for the height of the selection field rather than of a list item. The closed
    // control is 6 pixels taller than that field.
    EXPECT_EQ(cr.bottom - cr.top, SendMessage(combo, CB_GETITEMHEIGHT, (WPARAM)-1, 0) + 6);
    RECT dropped;
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
    EXPECT_EQ(dropped.bottom - dropped.top, MulDiv(100, by, 8));
    EXPECT_EQ(mapped.left, MulDiv(7, bx, 4));
    EXPECT_EQ(mapped.bottom, MulDiv(107, by, 8));
}

TEST_F(DialogLayoutTest, ChildDialogLivesInsideItsParentAndFocusesFirstTabStop) {
    // A modeless child dialog (the module's templates are WS_CHILD with a
    // modal frame) becomes a child of the given parent; WM_INITDIALOG
    // returning TRUE puts the focus on the first tab stop.
    VT_DLGTEMPLATE top = MakeTemplate(nullptr, 0, 300, 200);
    // This empty dialog only serves as the parent; Open leaves it in g_dlg.
    Open(top);
    VT_DLGTEMPLATE t = MakeTemplate(kRow, 5, 200, 60);
    // Replaces the whole style, so WS_CHILD makes g_dlg the real parent and not merely an owner.
    t.style = WS_CHILD | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    HWND child = CreateDialogIndirectParam(nullptr, &t, g_dlg, RecordingProc, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), g_dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(child, 1002));
    char cls[32];
    GetClassName(child, cls, sizeof cls);
    // "#32770" is the class name Windows gives its standard dialogs.
    EXPECT_STREQ(cls, "#32770");
    DestroyWindow(child);
}

class DialogKeysTest : public DialogTest {
protected:
    void SetUp() override {
        // The items cover the reasons for Tab to skip a control: 11 and 16 lack WS_TABSTOP, 12 is
        // disabled and 14 is hidden. That leaves 10, 13, 15 and IDOK as stops.
        static const VT_DLGITEMTEMPLATE items[] = {
            {10, "Edit", "first", 5, 5, 60, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
            {11, "Static", "label", 5, 25, 60, 10, WS_CHILD | WS_VISIBLE, 0},
            {12, "Edit", "disabled", 5, 40, 60, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | WS_BORDER, 0},
            {13, "Button", "Go", 70, 5, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
            {14, "Edit", "hidden", 5, 60, 60, 14, WS_CHILD | WS_TABSTOP | WS_BORDER, 0},
            {15, "Edit", "second", 70, 40, 60, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0},
            {IDOK, "Button", "OK", 120, 80, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
            {16, "Button", "&Save", 120, 60, 40, 14, WS_CHILD | WS_VISIBLE, 0},
        };
        static VT_DLGTEMPLATE t = MakeTemplate(items, 8);
        Open(t);
    }
};

TEST_F(DialogKeysTest, TabVisitsVisibleEnabledTabStopsInTemplateOrder) {
    ASSERT_EQ(GetFocus(), Item(10));
    // Starting from 10, the last step wraps from IDOK back to the first stop; the backward list
    // wraps at once from 10 to IDOK.
    const int forward[] = {13, 15, IDOK, 10};
    for (int id : forward) {
        Key(VK_TAB);
        EXPECT_EQ(GetFocus(), Item(id)) << "forward to " << id;
    }
    const int backward[] = {IDOK, 15, 13, 10};
    for (int id : backward) {
        ShiftKey(VK_TAB);
        EXPECT_EQ(GetFocus(), Item(id)) << "back to " << id;
    }
    // Tabbing into an edit selects its whole text.
    Key(VK_TAB);
    // Two tabs from 10 pass the button 13 and land on 15, whose text "second" is 6 bytes long,
    // hence the selection 0 to 6.
    Key(VK_TAB);
    ASSERT_EQ(GetFocus(), Item(15));
    DWORD a = 0, b = 0;
    SendMessage(Item(15), EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 6u);
}

TEST_F(DialogKeysTest, DefaultLookFollowsTabbingOntoPushButtons) {
    // Button types are values within BS_TYPEMASK, not separate flags, so the masked value has to
    // be compared. Testing the bit alone would also accept BS_AUTOCHECKBOX, which is 3.
    auto isDefault = [&](int id) { return (GetWindowLong(Item(id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; };
    EXPECT_TRUE(isDefault(IDOK));
    Key(VK_TAB);  // onto "Go"
    EXPECT_TRUE(isDefault(13));
    EXPECT_FALSE(isDefault(IDOK));
    Key(VK_TAB);  // onto an edit: the dialog's default gets it back
    EXPECT_FALSE(isDefault(13));
    EXPECT_TRUE(isDefault(IDOK));
    // The look moved to 13 and back, yet the dialog's own default id is still IDOK.
    EXPECT_EQ(SendMessage(g_dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
}

TEST_F(DialogKeysTest, EnterPressesTheDefaultOrFocusedButtonAndEscapeCancels) {
    Key(VK_RETURN);  // focus in an edit: the default button
    EXPECT_EQ(g_rec.Count(IDOK, BN_CLICKED), 1);
    Key(VK_TAB);  // to the "Go" push button
    // Drops the IDOK click recorded above; otherwise the count of zero below could not hold.
    g_rec.Clear();
    Key(VK_RETURN);
    EXPECT_EQ(g_rec.Count(13, BN_CLICKED), 1);
    EXPECT_EQ(g_rec.Count(IDOK, BN_CLICKED), 0);
    g_rec.Clear();
    // No item in this template has the id IDCANCEL: Escape sends the command all the same.
    Key(VK_ESCAPE);
    EXPECT_EQ(g_rec.Count(IDCANCEL, BN_CLICKED), 1);
    // The keys' characters never reach the edit.
    EXPECT_EQ(Text(Item(10)), "first");
    // DM_SETDEFID moves the default; Enter from an edit then clicks it.
    SendMessage(g_dlg, DM_SETDEFID, 13, 0);
    EXPECT_EQ(SendMessage(g_dlg, DM_GETDEFID, 0, 0), MAKELRESULT(13, DC_HASDEFID));
    // Focus must leave button 13 first. Enter on a focused button clicks that button, which would
    // hide whether the new default id took effect.
    SetFocus(Item(10));
    g_rec.Clear();
    Key(VK_RETURN);
    EXPECT_EQ(g_rec.Count(13, BN_CLICKED), 1);
}

TEST_F(DialogKeysTest, MnemonicClicksItsButtonUnlessTheFocusTakesCharacters) {
    // An edit reports that it wants characters, so the dialog does not look for a mnemonic and the
    // letter is ordinary typing.
    Chars("s");  // the edit takes characters
    EXPECT_EQ(g_rec.Count(16, BN_CLICKED), 0);
    Key(VK_TAB);  // to the "Go" button, which takes none
    g_rec.Clear();
    Chars("S");
    EXPECT_EQ(g_rec.Count(16, BN_CLICKED), 1);
    // Button 16 is no tab stop, but its mnemonic still gives it the focus.
    EXPECT_EQ(GetFocus(), Item(16));
}

TEST_F(DialogKeysTest, DialogItemHelpers) {
    // The TRUE marks the value as signed, so the text is "-42"; without it the same bits would
    // read 4294967254.
    SetDlgItemInt(g_dlg, 10, (UINT)-42, TRUE);
    BOOL ok = FALSE;
    EXPECT_EQ((int)GetDlgItemInt(g_dlg, 10, &ok, TRUE), -42);
    EXPECT_TRUE(ok);
    // Surrounding blanks are accepted, while a minus sign in an unsigned read, empty text and
    // anything above 4294967295 fail. Failure returns 0, which only the ok flag tells apart from a
    // real zero.
    struct Case {
        const char* text;
        BOOL sign;
        BOOL ok;
        UINT value;
    } cases[] = {{" 17 ", FALSE, TRUE, 17}, {"abc", FALSE, FALSE, 0}, {"-3", FALSE, FALSE, 0},
                 {"4294967295", FALSE, TRUE, 4294967295u}, {"4294967296", FALSE, FALSE, 0}, {"", TRUE, FALSE, 0}};
    for (const Case& c : cases) {
        SetDlgItemText(g_dlg, 15, c.text);
        UINT v = GetDlgItemInt(g_dlg, 15, &ok, c.sign);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    char buf[8];
    // No item has id 99. The buffer starts uninitialized, so the empty string checked next must
    // have been written by the call.
    EXPECT_EQ(GetDlgItemText(g_dlg, 99, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
}

TEST_F(DialogLayoutTest, PictureOfADialogWithEveryControl) {
    static const VT_DLGITEMTEMPLATE items[] = {
        {1, "Button", "委託條件", 7, 4, 246, 60, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
        {2, "Static", "股票", 15, 19, 30, 10, WS_CHILD | WS_VISIBLE, 0},
        {3, "Edit", "2330", 50, 17, 80, 14, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
        {4, "ComboBox", "", 140, 17, 100, 80, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
        {5, "SysDateTimePick32", "", 50, 38, 90, 13, WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT, 0},
        {6, "Button", "全部帳號", 150, 39, 80, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {IDOK, "Button", "確定", 146, 70, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {IDCANCEL, "Button", "取消", 203, 70, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
    };
    VT_DLGTEMPLATE t = MakeTemplate(items, 8, 260, 92);
    Open(t);
    SendMessage(Item(4), CB_ADDSTRING, 0, (LPARAM)"9801-0012345 王小明");
    SendMessage(Item(4), CB_SETCURSEL, 0, 0);
    CheckDlgButton(g_dlg, 6, BST_CHECKED);
    std::string path = std::string(VT_TEST_OUTPUT_DIR) + "/controls_dialog.png";
    // Removes the picture of an earlier run, so that the file opened below can only come from this
    // save.
    std::remove(path.c_str());
    ASSERT_TRUE(VtSaveWindowPng(g_dlg, path.c_str()));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // Bytes 1 to 3 of a PNG signature spell "PNG"; the first byte is not a letter.
    EXPECT_EQ(sig[1], 'P');
    // The dialog's background is the button face; the edit's inside is white.
    EXPECT_EQ(PixelAt(POINT{3, 3}), GetSysColor(COLOR_BTNFACE));
    RECT er = RectInDialog(Item(3));
    // The bottom right corner lies inside the border and clear of the short, left-aligned text, so
    // the pixel shows plain background.
    EXPECT_EQ(PixelAt(POINT{er.right - 4, er.bottom - 4}), GetSysColor(COLOR_WINDOW));

    // The dropped list and the calendar, for a person to look at.
    Click(CenterInDialog(Item(4)));
    // The dropped list is a top-level window, not a child of the dialog, so it is looked up by
    // class.
    HWND list = FindWindow(VT_COMBOLIST_CLASS, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(VtSaveWindowPng(list, (std::string(VT_TEST_OUTPUT_DIR) + "/combo_list.png").c_str()));
    // Closes the list before the focus moves on to the date picker, where F4 opens the calendar.
    Key(VK_ESCAPE);
    SetFocus(Item(5));
    Key(VK_F4);
    // The picker returns a calendar handle only while the calendar is open, so this has to follow
    // F4.
    HWND cal = (HWND)SendMessage(Item(5), DTM_GETMONTHCAL, 0, 0);
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(VtSaveWindowPng(cal, (std::string(VT_TEST_OUTPUT_DIR) + "/month_calendar.png").c_str()));
    Key(VK_ESCAPE);
}

TEST_F(DialogLayoutTest, CreateDialogParamFindsTheModulesTemplate) {
    static const VT_DLGITEMTEMPLATE items[] = {
        {5, "Button", "OK", 5, 5, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
    };
    // The resource tables refer to each other by address, from res to dialogs to t, so all of them
    // are static.
    static const VT_DLGTEMPLATE t = MakeTemplate(items, 1, 80, 40);
    static const VT_DLGRES dialogs[] = {{700, &t}};
    static const VT_RESOURCES res = {nullptr, 0, dialogs, 1, nullptr, 0};
    HINSTANCE inst = VtInstanceFromAddress(&res);
    // Keeps the resources registered for this instance, because the next call replaces them; the
    // end of the test puts them back.
    const VT_RESOURCES* before = VtGetResources(inst);
    VtRegisterResources(inst, &res);
    // Stored in g_dlg because Item, used below, takes no dialog argument.
    g_dlg = CreateDialogParam(inst, MAKEINTRESOURCE(700), nullptr, RecordingProc, 0);
    ASSERT_NE(g_dlg, nullptr);
    EXPECT_NE(Item(5), nullptr);
    // Only 700 is in the table, so an unknown id yields null and no window.
    EXPECT_EQ(CreateDialogParam(inst, MAKEINTRESOURCE(701), nullptr, RecordingProc, 0), nullptr);
    // Restores the earlier registration, or removes this one if there was none, so later tests do
    // not see the one-dialog table.
    if (before)
        VtRegisterResources(inst, before);
    else
        VtUnregisterResources(inst);
}
