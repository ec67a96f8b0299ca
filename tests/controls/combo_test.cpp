// The drop-down list combo: sorted insertion and item data, the list opened
// and chosen by clicks and by keys, and its notifications.
#include "support.h"

using namespace ctltest;

namespace {

enum { ID_SORTED = 40, ID_PLAIN = 41, ID_OTHER = 42 };

const VT_DLGITEMTEMPLATE kItems[] = {
    {ID_SORTED, "ComboBox", "", 10, 10, 66, 100, 0x50210103, 0},
    {ID_PLAIN, "ComboBox", "", 90, 10, 66, 60, 0x50230003, 0},
    {ID_OTHER, "Button", "Other", 10, 90, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
};

class ComboTest : public DialogTest {
protected:
    void SetUp() override {
        static VT_DLGTEMPLATE t = MakeTemplate(kItems, 3, 220, 140);
        Open(t);
        sorted = Item(ID_SORTED);
        plain = Item(ID_PLAIN);
    }
    std::vector<std::string> Items(HWND c) {
        std::vector<std::string> v;
        int n = (int)SendMessage(c, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char buf[64];
            EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, i, (LPARAM)buf), SendMessage(c, CB_GETLBTEXTLEN, i, 0));
            v.push_back(buf);
        }
        return v;
    }
    HWND List() { return FindWindow(VT_COMBOLIST_CLASS, nullptr); }
    void FillPlain(int n) {
        for (int i = 0; i < n; ++i) {
            std::string s = "item" + std::to_string(i);
            int at = (int)SendMessage(plain, CB_ADDSTRING, 0, (LPARAM)s.c_str());
            SendMessage(plain, CB_SETITEMDATA, at, 100 + i);
        }
    }
    HWND sorted = nullptr, plain = nullptr;
};

}  // namespace

TEST_F(ComboTest, SortedInsertionKeepsItemDataWithItsText) {
    const char* adds[] = {"b", "許功蓋", "A", "10", "a", "_x", "Zed", "中"};
    for (const char* s : adds) {
        int at = (int)SendMessage(sorted, CB_ADDSTRING, 0, (LPARAM)s);
        ASSERT_GE(at, 0);
        SendMessage(sorted, CB_SETITEMDATA, at, (LPARAM)s);  // data names its own text
    }
    // Symbols, digits, letters without regard to case (equal ones in the
    // order added), then Big5 by code: 中 A4A4 before 許 B3 5C.
    std::vector<std::string> want = {"_x", "10", "A", "a", "b", "Zed", "中", "許功蓋"};
    EXPECT_EQ(Items(sorted), want);
    for (int i = 0; i < (int)want.size(); ++i)
        EXPECT_STREQ((const char*)SendMessage(sorted, CB_GETITEMDATA, i, 0), want[(size_t)i].c_str());

    EXPECT_EQ(SendMessage(sorted, CB_FINDSTRING, (WPARAM)-1, (LPARAM)"z"), 5);
    EXPECT_EQ(SendMessage(sorted, CB_FINDSTRING, 2, (LPARAM)"a"), 3);   // starts after index 2
    EXPECT_EQ(SendMessage(sorted, CB_FINDSTRING, 3, (LPARAM)"a"), 2);   // wraps around
    EXPECT_EQ(SendMessage(sorted, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"ZED"), 5);
    EXPECT_EQ(SendMessage(sorted, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"Ze"), CB_ERR);
    EXPECT_EQ(SendMessage(sorted, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)"許"), 7);
    EXPECT_EQ(SendMessage(sorted, CB_GETCURSEL, 0, 0), 7);

    // Inserting at a position does not sort; deleting moves the selection.
    EXPECT_EQ(SendMessage(sorted, CB_INSERTSTRING, 0, (LPARAM)"zz"), 0);
    EXPECT_EQ(SendMessage(sorted, CB_GETCURSEL, 0, 0), 8);
    EXPECT_EQ(SendMessage(sorted, CB_DELETESTRING, 0, 0), 8);
    EXPECT_EQ(SendMessage(sorted, CB_GETCURSEL, 0, 0), 7);
    EXPECT_EQ(SendMessage(sorted, CB_DELETESTRING, 7, 0), 7);
    EXPECT_EQ(SendMessage(sorted, CB_GETCURSEL, 0, 0), CB_ERR);

    // Bad indexes.
    char buf[8];
    EXPECT_EQ(SendMessage(sorted, CB_GETLBTEXT, 99, (LPARAM)buf), CB_ERR);
    EXPECT_EQ(SendMessage(sorted, CB_SETITEMDATA, 99, 1), CB_ERR);
    EXPECT_EQ(SendMessage(sorted, CB_GETITEMDATA, (WPARAM)-1, 0), CB_ERR);
    EXPECT_EQ(SendMessage(sorted, CB_SETCURSEL, 99, 0), CB_ERR);
    EXPECT_EQ(SendMessage(sorted, CB_DELETESTRING, 99, 0), CB_ERR);
    EXPECT_EQ(SendMessage(sorted, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(sorted, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboTest, UnsortedKeepsAddOrder) {
    const char* adds[] = {"全部帳號", "b", "A"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessage(plain, CB_ADDSTRING, 0, (LPARAM)adds[i]), i);
    EXPECT_EQ(Items(plain), (std::vector<std::string>{"全部帳號", "b", "A"}));
}

TEST_F(ComboTest, ClickOpensTheListAndAClickChooses) {
    FillPlain(3);
    SendMessage(plain, CB_SETDROPPEDWIDTH, 300, 0);
    EXPECT_EQ(SendMessage(plain, CB_GETDROPPEDWIDTH, 0, 0), 300);
    Click(CenterInDialog(plain));
    EXPECT_TRUE(SendMessage(plain, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(g_rec.CodesOf(ID_PLAIN), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
    HWND list = List();
    ASSERT_NE(list, nullptr);
    RECT lr, cr;
    GetWindowRect(list, &lr);
    GetWindowRect(plain, &cr);
    EXPECT_EQ(lr.left, cr.left);
    EXPECT_EQ(lr.top, cr.bottom);
    EXPECT_EQ(lr.right - lr.left, 300);
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);  // three items fit

    g_rec.Clear();
    int ih = (int)SendMessage(plain, CB_GETITEMHEIGHT, 0, 0);
    POINT onSecond{20, ih + ih / 2};
    VtInjectMouse(list, WM_MOUSEMOVE, onSecond.x, onSecond.y);
    VtInjectMouse(list, WM_LBUTTONDOWN, onSecond.x, onSecond.y, MK_LBUTTON);
    VtInjectMouse(list, WM_LBUTTONUP, onSecond.x, onSecond.y);
    Pump();
    EXPECT_EQ(SendMessage(plain, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(plain, CB_GETITEMDATA, 1, 0), 101);
    EXPECT_EQ(g_rec.CodesOf(ID_PLAIN), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_FALSE(SendMessage(plain, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindow(list));

    // Open again and click outside the list: closed, nothing changed.
    Click(CenterInDialog(plain));
    ASSERT_TRUE(SendMessage(plain, CB_GETDROPPEDSTATE, 0, 0));
    g_rec.Clear();
    Click(POINT{5, 200});
    EXPECT_FALSE(SendMessage(plain, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(plain, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(g_rec.CodesOf(ID_PLAIN), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboTest, KeysChangeTheSelectionOpenOrClosed) {
    FillPlain(20);
    SetFocus(plain);
    SendMessage(plain, CB_SETCURSEL, 0, 0);
    g_rec.Clear();
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_EQ(SendMessage(plain, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(g_rec.Count(ID_PLAIN, CBN_SELCHANGE), 3);

    // Open with F4: many items, so the list scrolls; arrows move the
    // highlight only; Enter chooses.
    Key(VK_F4);
    ASSERT_TRUE(SendMessage(plain, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    g_rec.Clear();
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(plain, CB_GETCURSEL, 0, 0), 1);
    Key(VK_RETURN);
    EXPECT_EQ(SendMessage(plain, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(g_rec.CodesOf(ID_PLAIN), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(g_rec.Count(IDOK, BN_CLICKED), 0);  // Enter went to the list, not the dialog

    // Escape in the open list cancels and does not reach the dialog.
    Key(VK_F4);
    Key(VK_DOWN);
    g_rec.Clear();
    Key(VK_ESCAPE);
    EXPECT_EQ(SendMessage(plain, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(g_rec.CodesOf(ID_PLAIN), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(g_rec.Count(IDCANCEL, BN_CLICKED), 0);

    // Leaving the combo closes an open list.
    Key(VK_F4);
    SetFocus(Item(ID_OTHER));
    EXPECT_FALSE(SendMessage(plain, CB_GETDROPPEDSTATE, 0, 0));
}

// The rows of the list are as tall as Win32 makes a combo's list items for
// the combo's font: no glyph of an item is cut, its last ink row included.
TEST_F(ComboTest, ListRowsShowWholeGlyphs) {
    const char* texts[] = {"全部帳號", "gjpqy_", "國際"};
    for (const char* t : texts) SendMessage(plain, CB_ADDSTRING, 0, (LPARAM)t);
    HFONT font = (HFONT)SendMessage(plain, WM_GETFONT, 0, 0);

    // Ink rows of each text drawn alone, with room all around.
    auto inkRows = [](const vt::Surface& s, RECT r, COLORREF ink) {
        int first = -1, last = -1;
        for (int y = std::max<int>(0, r.top); y < std::min<int>(s.height, r.bottom); y++)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(s.width, r.right); x++)
                if (vt::ColorFromPixel(s.At(x, y)) == ink) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return std::pair<int, int>(first, last);
    };
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 60);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    HGDIOBJ oldFont = SelectObject(mem, font);
    std::vector<int> inkHeight;
    for (const char* t : texts) {
        RECT all{0, 0, 200, 60};
        FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SetTextColor(mem, RGB(0, 0, 0));
        SetBkMode(mem, TRANSPARENT);
        RECT tr{10, 20, 190, 60};
        DrawText(mem, t, -1, &tr, DT_SINGLELINE | DT_TOP | DT_LEFT | DT_NOPREFIX);
        vt::Surface* s = vt::SurfaceOfDC(mem);
        ASSERT_NE(s, nullptr);
        auto rows = inkRows(*s, all, RGB(0, 0, 0));
        ASSERT_GE(rows.first, 0) << t;
        inkHeight.push_back(rows.second - rows.first + 1);
    }
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    SendMessage(plain, CB_SETCURSEL, 2, 0);  // the highlighted row is the last one
    Click(CenterInDialog(plain));
    HWND list = List();
    ASSERT_NE(list, nullptr);
    const vt::Surface* surf = VtGetWindowSurface(list);
    ASSERT_NE(surf, nullptr);
    int ih = (int)SendMessage(plain, CB_GETITEMHEIGHT, 0, 0);
    RECT client;
    GetClientRect(list, &client);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    RECT wr;
    GetWindowRect(list, &wr);
    int top = origin.y - wr.top, left = origin.x - wr.left;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(texts[i]);
        RECT item{left, top + i * ih, left + client.right, top + (i + 1) * ih};
        COLORREF ink = GetSysColor(i == 2 ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        auto rows = inkRows(*surf, item, ink);
        ASSERT_GE(rows.first, 0);
        EXPECT_EQ(rows.second - rows.first + 1, inkHeight[i]);  // nothing cut at the bottom or the top
        EXPECT_LT(rows.second, item.bottom - 1);                // a clear row below the last glyph row
        EXPECT_GT(rows.first, item.top);
    }
}
