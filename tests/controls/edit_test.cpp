// The single-line edit: typing (Big5 as lead and trail WM_CHAR), Backspace
// and Delete never splitting a double-byte character, keyboard and mouse
// selection, EM_SETSEL / EM_GETSEL, limits and notifications.
#include "support.h"

using namespace ctltest;

namespace {

enum { ID_EDIT = 30, ID_OTHER = 31 };

const VT_DLGITEMTEMPLATE kItems[] = {
    {ID_EDIT, "Edit", "", 10, 10, 120, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
    {ID_OTHER, "Button", "Other", 10, 40, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
};

std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    return {a, b};
}

class EditTest : public DialogTest {
protected:
    void SetUp() override {
        static VT_DLGTEMPLATE t = MakeTemplate(kItems, 2);
        Open(t);
        edit = Item(ID_EDIT);
        SetFocus(edit);
        Pump();
        g_rec.Clear();
    }
    HWND edit = nullptr;
};

// A subclass that selects everything on the click that focuses it: default
// processing first, then EM_SETSEL (0, -1).
WNDPROC g_editDefault = nullptr;
LRESULT CALLBACK SelectAllOnClick(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) {
        bool hadFocus = GetFocus() == h;
        LRESULT r = CallWindowProc(g_editDefault, h, msg, wp, lp);
        if (!hadFocus) SendMessage(h, EM_SETSEL, 0, -1);
        return r;
    }
    return CallWindowProc(g_editDefault, h, msg, wp, lp);
}

}  // namespace

TEST_F(EditTest, TypingBig5AndBackspaceKeepCharactersWhole) {
    Chars("ab");
    Chars("許");  // B3 5C: the trail byte is a backslash
    Chars("c");
    EXPECT_EQ(Text(edit), "ab許c");
    EXPECT_EQ(Sel(edit), std::make_pair(5u, 5u));
    EXPECT_GE(g_rec.Count(ID_EDIT, EN_CHANGE), 4);
    EXPECT_EQ(g_rec.Count(ID_EDIT, EN_CHANGE), g_rec.Count(ID_EDIT, EN_UPDATE));

    Key(VK_LEFT);  // before c
    Key(VK_LEFT);  // before 許, a whole character
    EXPECT_EQ(Sel(edit), std::make_pair(2u, 2u));
    Key(VK_DELETE);
    EXPECT_EQ(Text(edit), "abc");
    Chars("功");  // A5 5C
    EXPECT_EQ(Text(edit), "ab功c");
    Key(VK_END);
    Chars("\b\b");
    EXPECT_EQ(Text(edit), "ab");
}

TEST_F(EditTest, KeyboardAndMessageSelection) {
    SetWindowText(edit, "a許bc");
    Key(VK_END);
    ShiftKey(VK_LEFT);
    ShiftKey(VK_LEFT);
    EXPECT_EQ(Sel(edit), std::make_pair(3u, 5u));
    ShiftKey(VK_HOME);
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 5u));
    Key(VK_RIGHT);  // collapses to the end of the selection
    EXPECT_EQ(Sel(edit), std::make_pair(5u, 5u));

    struct Case {
        int start, end;
        DWORD a, b;
    } cases[] = {
        {0, -1, 0, 5},  // all
        {1, 3, 1, 3},   // exactly 許
        {2, 2, 1, 1},   // inside 許: moves to its start
        {0, 2, 0, 3},   // an end inside 許 takes the whole character
        {4, 99, 4, 5},  // past the end: the end
        {3, 1, 1, 3},   // reversed: reported low to high
    };
    for (const Case& c : cases) {
        SendMessage(edit, EM_SETSEL, c.start, c.end);
        EXPECT_EQ(Sel(edit), std::make_pair(c.a, c.b)) << c.start << "," << c.end;
    }
    SendMessage(edit, EM_SETSEL, 1, 3);
    SendMessage(edit, EM_REPLACESEL, TRUE, (LPARAM)"XY");
    EXPECT_EQ(Text(edit), "aXYbc");
    EXPECT_EQ(Sel(edit), std::make_pair(3u, 3u));
}

TEST_F(EditTest, LimitReadOnlyAndFocusNotifications) {
    SendMessage(edit, EM_LIMITTEXT, 4, 0);
    Chars("ab");
    Chars("許許");  // only one fits: never half of the second
    EXPECT_EQ(Text(edit), "ab許");
    EXPECT_GE(g_rec.Count(ID_EDIT, EN_MAXTEXT), 1);
    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    Chars("\bz");
    EXPECT_EQ(Text(edit), "ab許");
    EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY);

    g_rec.Clear();
    SetFocus(Item(ID_OTHER));
    SetFocus(edit);
    EXPECT_EQ(g_rec.CodesOf(ID_EDIT), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
}

TEST_F(EditTest, MouseDragSelectsAndFocusingClickCanSelectAll) {
    SetWindowText(edit, "abcdef");
    RECT r = RectInDialog(edit);
    int y = (r.top + r.bottom) / 2;
    Mouse(WM_LBUTTONDOWN, POINT{r.left + 3, y}, MK_LBUTTON);
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 0u));
    Mouse(WM_MOUSEMOVE, POINT{r.right - 3, y}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{r.right - 3, y});
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 6u));

    // A click into an edit without focus: the default places the caret and
    // takes the focus; a subclass selecting all afterwards wins.
    SetFocus(Item(ID_OTHER));
    g_editDefault = (WNDPROC)SetWindowLongPtr(edit, GWLP_WNDPROC, (LONG_PTR)SelectAllOnClick);
    Click(POINT{r.left + 10, y});
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 6u));
    // A second click into the focused edit places the caret.
    Click(POINT{r.left + 3, y});
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 0u));
    SetWindowLongPtr(edit, GWLP_WNDPROC, (LONG_PTR)g_editDefault);
}

TEST_F(EditTest, AutoScrollKeepsTheCaretInView) {
    std::string longText(200, 'W');
    SetWindowText(edit, longText.c_str());
    Key(VK_END);
    // The caret sits at the end: the character there maps inside the client.
    LRESULT pos = SendMessage(edit, EM_POSFROMCHAR, longText.size(), 0);
    RECT client;
    GetClientRect(edit, &client);
    EXPECT_GT((short)LOWORD(pos), 0);
    EXPECT_LE((short)LOWORD(pos), client.right);
    Key(VK_HOME);
    pos = SendMessage(edit, EM_POSFROMCHAR, 0, 0);
    EXPECT_GE((short)LOWORD(pos), 0);
    EXPECT_LE((short)LOWORD(pos), 4);
}

TEST_F(EditTest, PasswordShowsOneMarkPerCharacterAndKeepsTheText) {
    SetWindowLong(edit, GWL_STYLE, GetWindowLong(edit, GWL_STYLE) | ES_PASSWORD);
    Chars("ab");
    Chars("許");
    EXPECT_EQ(Text(edit), "ab許");
    EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
    HDC hdc = GetDC(edit);
    HGDIOBJ old = SelectObject(hdc, (HFONT)SendMessage(edit, WM_GETFONT, 0, 0));
    SIZE three;
    GetTextExtentPoint32(hdc, "***", 3, &three);
    SelectObject(hdc, old);
    ReleaseDC(edit, hdc);
    int x0 = (short)LOWORD(SendMessage(edit, EM_POSFROMCHAR, 0, 0));
    int x4 = (short)LOWORD(SendMessage(edit, EM_POSFROMCHAR, 4, 0));
    EXPECT_EQ(x4 - x0, three.cx);  // 許 shows as one mark, like a and b
}

TEST_F(EditTest, WordsForCtrlArrowsAndDoubleClick) {
    SetWindowText(edit, "ab cd  許功 e");  // bytes: ab_cd__[許][功]_e
    auto ctrl = [&](WPARAM vk) {
        VtInjectKey(WM_KEYDOWN, VK_CONTROL);
        Key(vk);
        VtInjectKey(WM_KEYUP, VK_CONTROL);
        Pump();
    };
    const DWORD rights[] = {3, 7, 12, 13};
    for (DWORD want : rights) {
        ctrl(VK_RIGHT);
        EXPECT_EQ(Sel(edit).second, want);
    }
    const DWORD lefts[] = {12, 7, 3, 0};
    for (DWORD want : lefts) {
        ctrl(VK_LEFT);
        EXPECT_EQ(Sel(edit).second, want);
    }
    RECT r = RectInDialog(edit);
    LRESULT pos = SendMessage(edit, EM_POSFROMCHAR, 8, 0);  // inside 許功
    POINT p{r.left + 2 + (short)LOWORD(pos) + 2, (r.top + r.bottom) / 2};
    Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, p);
    Mouse(WM_LBUTTONDBLCLK, p, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, p);
    EXPECT_EQ(Sel(edit), std::make_pair(7u, 11u));
}
