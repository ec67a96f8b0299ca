// Modal UI: message boxes (answerer seam and the real box) and menus
// (the item calls, the answerer seam and a real popup chosen by clicks).
#include "support.h"

#include <functional>

using namespace ctltest;

namespace {

// A test posts this message to the owner and then makes a modal call, which does not return until
// the box or menu ends. The modal loop dispatches the message to OwnerProc, so g_action runs while
// the box or menu is up. The post has to come first, since no test code after the call runs before
// it returns.
const UINT WM_TEST_ACTION = WM_APP + 7;

// A top-level window that runs a closure when WM_TEST_ACTION arrives, and
// records the WM_COMMAND it gets.
std::function<void()> g_action;
// Second stage for a test that needs a later look at the modal state; OwnerProc runs it on
// WM_TIMER. SetUp and TearDown do not reset it, so a test that sets it puts it back to null
// itself, as the closure refers to the test's locals.
std::function<void()> g_timerAction;
std::vector<WPARAM> g_ownerCommands;
int g_posted = 0;

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TEST_ACTION) {
        ++g_posted;
        if (g_action) g_action();
        return 0;
    }
    if (msg == WM_TIMER) {
        // A window timer repeats until it is killed. Killing it before the closure runs makes it
        // fire once, even if the closure enters a message loop of its own.
        KillTimer(h, wp);
        if (g_timerAction) g_timerAction();
        return 0;
    }
    if (msg == WM_COMMAND) {
        g_ownerCommands.push_back(wp);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture is built anew for every test, but a window class stays registered for the
        // process, and a second registration under the same name would fail.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = "VtModalTestOwner";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            RegisterClassA(&wc);
            registered = true;
        }
        owner = CreateWindowExA(0, "VtModalTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                                300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        // Messages from the creation are dispatched before the records are reset below, so the
        // counts a test sees start at zero with its own actions.
        VtPumpMessages();
        g_action = nullptr;
        g_ownerCommands.clear();
        g_posted = 0;
    }
    // By now the test's locals are gone, while the answerers' contexts and g_action may still
    // refer to them. All are dropped before the window is destroyed and the last messages are
    // pumped, so that nothing calls back into them.
    void TearDown() override {
        VtSetMessageBoxAnswerer(nullptr, nullptr);
        VtSetPopupMenuAnswerer(nullptr, nullptr);
        g_action = nullptr;
        if (IsWindow(owner)) DestroyWindow(owner);
        VtPumpMessages();
    }
    HWND owner = nullptr;
};

struct BoxCall {
    HWND owner;
    std::string text, caption;
    UINT type;
    int postedBefore;
    BOOL ownerEnabled;
};
std::vector<BoxCall> g_boxCalls;
// The window whose enabled state Answer samples. The test sets it before the box call, so the
// sample does not depend on the owner handle that Answer receives.
HWND g_boxOwner = nullptr;

// Records the call and returns the int that ctx points to, so a test picks the answer through its
// own variable. The texts are copied into strings and can be checked after the call; neither may
// be null, as a std::string cannot be made from a null pointer.
int Answer(HWND o, const char* text, const char* caption, UINT type, void* ctx) {
    g_boxCalls.push_back({o, text, caption, type, g_posted, IsWindowEnabled(g_boxOwner)});
    return *(int*)ctx;
}

// Clicks the centre of a child of a top-level window through real input.
void ClickChild(HWND top, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // VtInjectMouse is given client coordinates of the top-level window, while GetWindowRect gives
    // screen ones. A child at 200..280 by 150..174 has its centre at (240, 162); with the client
    // origin at (130, 120) the click goes to (110, 42).
    ScreenToClient(top, &p);
    VtInjectMouse(top, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    VtInjectMouse(top, WM_LBUTTONUP, p.x, p.y);
}

}  // namespace

TEST_F(ModalTest, AnswererRunsThePostedMessagesFirstWithTheOwnerDisabled) {
    int answer = IDNO;
    g_boxCalls.clear();
    g_boxOwner = owner;
    VtSetMessageBoxAnswerer(Answer, &answer);
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    int r = MessageBox(owner, "部分條件執行中, 無法刪除", "訊息", 0x10030);
    EXPECT_EQ(r, IDNO);
    ASSERT_EQ(g_boxCalls.size(), 1u);
    EXPECT_EQ(g_boxCalls[0].owner, owner);
    EXPECT_EQ(g_boxCalls[0].text, "部分條件執行中, 無法刪除");
    EXPECT_EQ(g_boxCalls[0].caption, "訊息");
    EXPECT_EQ(g_boxCalls[0].type, 0x10030u);
    EXPECT_EQ(g_boxCalls[0].postedBefore, 1);  // dispatched before the answer
    EXPECT_FALSE(g_boxCalls[0].ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ModalTest, RealBoxRunsItsLoopAndAnswersWithTheClickedButton) {
    // While the box is up: the posted message is dispatched by its loop, the
    // owner is disabled, and a click on 是 ends it.
    BOOL ownerEnabledDuring = TRUE;
    // Null here and TRUE above are the opposite of what is expected below, so the checks fail if
    // the closure never ran.
    HWND box = nullptr;
    g_action = [&] {
        box = FindWindow("#32770", "問題");
        ownerEnabledDuring = IsWindowEnabled(owner);
        if (box) ClickChild(box, GetDlgItem(box, IDYES));
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    int r = MessageBox(owner, "要刪除嗎?", "問題", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(g_posted, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_EQ(r, IDYES);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(IsWindowEnabled(owner));

    // Enter takes the default button (the second one here); Escape on an
    // OK-only box answers IDOK.
    struct Case {
        UINT type;
        WPARAM key;
        int want;
    } cases[] = {{MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
                 {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
                 {MB_OK | MB_ICONEXCLAMATION, VK_ESCAPE, IDOK},
                 {MB_RETRYCANCEL | MB_ICONERROR, VK_RETURN, IDRETRY}};
    for (const Case& c : cases) {
        // The closure holds c by reference. That is good only because MessageBox runs it before
        // the same pass of the loop ends.
        g_action = [&] {
            VtInjectKey(WM_KEYDOWN, c.key);
            VtInjectKey(WM_KEYUP, c.key);
        };
        PostMessage(owner, WM_TEST_ACTION, 0, 0);
        EXPECT_EQ(MessageBox(owner, "text", "cap", c.type), c.want) << c.type;
    }
}

TEST_F(ModalTest, MessageBoxPicture) {
    // The box exists only while MessageBox is running, so the picture is taken from inside its
    // loop. Enter comes last because it ends the box. A failed ASSERT in here leaves the closure,
    // not the test.
    g_action = [&] {
        HWND box = FindWindow("#32770", "訊息");
        ASSERT_NE(box, nullptr);
        std::string path = std::string(VT_TEST_OUTPUT_DIR) + "/message_box.png";
        EXPECT_TRUE(VtSaveWindowPng(box, path.c_str()));
        VtInjectKey(WM_KEYDOWN, VK_RETURN);
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(MessageBox(owner, "輸入日期有誤, 請檢查日期是否正確", "訊息", 0x10030), IDOK);
}

// Ends the dialog with 42, which differs from IDOK, so the caller can tell the value given to
// EndDialog from the ID of the button.
INT_PTR CALLBACK EndOnOk(HWND h, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
        EndDialog(h, 42);
        return TRUE;
    }
    return FALSE;
}

TEST_F(ModalTest, DialogBoxDisablesItsOwnerUntilEndDialog) {
    static const VT_DLGITEMTEMPLATE items[] = {
        {IDOK, "Button", "OK", 10, 10, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    };
    VT_DLGTEMPLATE t = MakeTemplate(items, 1, 100, 40);
    // MakeTemplate sets WS_VISIBLE. Without it the showing is left to the modal call, and the
    // dialog must still take the Enter key below.
    t.style &= ~WS_VISIBLE;
    BOOL enabledDuring = TRUE;
    HWND dlg = nullptr;
    g_action = [&] {
        enabledDuring = IsWindowEnabled(owner);
        dlg = GetActiveWindow();
        // Enter presses the default button, which sends WM_COMMAND with IDOK to EndOnOk; that
        // calls EndDialog, and the modal call returns 42.
        VtInjectKey(WM_KEYDOWN, VK_RETURN);  // the dialog keys run inside the modal loop
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, EndOnOk, 0), 42);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_NE(dlg, owner);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, nullptr, owner, EndOnOk, 0), -1);
}

TEST(Menus, ItemCallsKeepTheirStates) {
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 30, "Thirty");
    HMENU m = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(m, MF_STRING, 2022, "全部選取"));
    ASSERT_TRUE(AppendMenu(m, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenu(m, MF_STRING | MF_GRAYED, 2023, "全部取消"));
    ASSERT_TRUE(AppendMenu(m, MF_POPUP, (UINT_PTR)sub, "More"));
    EXPECT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(GetMenuItemID(m, 0), 2022u);
    EXPECT_EQ(GetMenuItemID(m, 1), 0u);
    // A popup item has no command ID and answers -1, unlike the separator, which answers the 0 it
    // was added with.
    EXPECT_EQ(GetMenuItemID(m, 3), (UINT)-1);
    EXPECT_EQ(GetSubMenu(m, 3), sub);
    char buf[32];
    // The length is in bytes without the terminator: four characters of two bytes each give 8.
    EXPECT_EQ(GetMenuString(m, 2023, buf, sizeof buf, MF_BYCOMMAND), 8);
    EXPECT_STREQ(buf, "全部取消");
    EXPECT_EQ(GetMenuState(m, 2023, MF_BYCOMMAND), (UINT)MF_GRAYED);
    // For a popup item the state carries the number of items in its submenu in the second byte.
    // The submenu holds one item, so the value is 0x100 with MF_POPUP added.
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), (1u << 8) | MF_POPUP);
    // The call returns the state from before the change, so MF_GRAYED here means the item was grey
    // until now.
    EXPECT_EQ(EnableMenuItem(m, 2023, MF_ENABLED), (UINT)MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(m, 30, MF_CHECKED), (DWORD)MF_UNCHECKED);  // found in the submenu
    EXPECT_EQ(GetMenuState(sub, 30, MF_BYCOMMAND), (UINT)MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(m, 999, MF_GRAYED), (UINT)-1);
    ASSERT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 1, "first"));
    // With MF_BYCOMMAND the 1 is the ID of "first", not a position. The item at position 0
    // therefore changes, and its ID becomes 11.
    ASSERT_TRUE(ModifyMenu(m, 1, MF_BYCOMMAND | MF_STRING, 11, "renamed"));
    EXPECT_EQ(GetMenuItemID(m, 0), 11u);

    // Deleting from the last to the first empties the menu; a deleted popup
    // item's submenu is destroyed, a removed one is not.
    HMENU keep = CreatePopupMenu();
    AppendMenu(m, MF_POPUP, (UINT_PTR)keep, "Keep");
    // The menu has six items here: the four from the start, "first" and "Keep". Position 5 is thus
    // "Keep", and removing it hands its submenu back to the test, which destroys it separately at
    // the end.
    ASSERT_TRUE(RemoveMenu(m, GetMenuItemCount(m) - 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(keep));
    // Going down from 4 to 0 keeps the positions still to be visited valid. The first one deleted
    // is "More", moved from 3 to 4 by the insertion, and its submenu goes with it.
    for (int i = GetMenuItemCount(m) - 1; i >= 0; --i) ASSERT_TRUE(DeleteMenu(m, i, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(m), 0);
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(DeleteMenu(m, 0, MF_BYPOSITION));
    DestroyMenu(m);
    DestroyMenu(keep);
    EXPECT_FALSE(IsMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1);
}

struct MenuCall {
    HMENU menu;
    UINT flags;
    int x, y;
    HWND owner;
};
std::vector<MenuCall> g_menuCalls;
// Stands in for the user's choice: the UINT behind ctx is the chosen command ID, or 0 for a
// cancelled menu. The test can change it between calls.
UINT AnswerMenu(HMENU m, UINT flags, int x, int y, HWND o, void* ctx) {
    g_menuCalls.push_back({m, flags, x, y, o});
    return *(UINT*)ctx;
}

TEST_F(ModalTest, MenuAnswererRecordsAndAnswers) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 2022, "全部選取");
    UINT answer = 2022;
    g_menuCalls.clear();
    VtSetPopupMenuAnswerer(AnswerMenu, &answer);
    EXPECT_EQ(TrackPopupMenu(m, 0x182, 40, 60, 0, owner, nullptr), 2022);
    ASSERT_EQ(g_menuCalls.size(), 1u);
    EXPECT_EQ(g_menuCalls[0].menu, m);
    EXPECT_EQ(g_menuCalls[0].flags, 0x182u);
    EXPECT_EQ(g_menuCalls[0].x, 40);
    EXPECT_EQ(g_menuCalls[0].y, 60);
    EXPECT_EQ(g_menuCalls[0].owner, owner);
    answer = 0;
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);

    // Without TPM_RETURNCMD the command is posted to the owner.
    answer = 2022;
    EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 0, 0, 0, owner, nullptr));
    // The command is posted, not sent, so the owner has seen nothing until the messages are
    // pumped.
    EXPECT_TRUE(g_ownerCommands.empty());
    VtPumpMessages();
    ASSERT_EQ(g_ownerCommands.size(), 1u);
    EXPECT_EQ(LOWORD(g_ownerCommands[0]), 2022);
    DestroyMenu(m);
}

TEST_F(ModalTest, RealPopupIsChosenByClicksKeysAndCancelledOutside) {
    // The popup is itself the top-level window here, so its client coordinates are used without
    // conversion. The client rectangle starts at 0, so half its right and bottom edges is the
    // centre.
    auto clickCentre = [](HWND w) {
        RECT c;
        GetClientRect(w, &c);
        int x = c.right / 2, y = c.bottom / 2;
        VtInjectMouse(w, WM_MOUSEMOVE, x, y);
        VtInjectMouse(w, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        VtInjectMouse(w, WM_LBUTTONUP, x, y);
    };
    HMENU one = CreatePopupMenu();
    AppendMenu(one, MF_STRING, 2022, "全部選取");

    // A click on the item chooses it; the popup sat at the point given.
    HWND seen = nullptr;
    RECT where{};
    g_action = [&] {
        seen = VtGetTrackedMenuWindow();
        ASSERT_NE(seen, nullptr);
        // The rectangle is read while the popup is up, as the window is gone once TrackPopupMenu
        // returns.
        GetWindowRect(seen, &where);
        clickCentre(seen);
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(TrackPopupMenu(one, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, 150, 160, 0, owner, nullptr), 2022);
    EXPECT_EQ(where.left, 150);
    EXPECT_EQ(where.top, 160);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(VtGetTrackedMenuWindow(), nullptr);

    // Right- and bottom-aligned; without TPM_RETURNCMD the command is posted.
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    // The closure from the first step is still set, so it clicks again and refills the rectangle.
    // With these flags the given point is the bottom right corner of the popup.
    EXPECT_TRUE(TrackPopupMenu(one, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 150, 160, 0, owner, nullptr));
    EXPECT_EQ(where.right, 150);
    EXPECT_EQ(where.bottom, 160);
    VtPumpMessages();
    ASSERT_EQ(g_ownerCommands.size(), 1u);
    EXPECT_EQ(LOWORD(g_ownerCommands[0]), 2022);

    // A press outside the popup cancels: 0 and nothing posted.
    g_ownerCommands.clear();
    g_action = [&] {
        VtInjectMouse(owner, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        VtInjectMouse(owner, WM_LBUTTONUP, 5, 5);
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(TrackPopupMenu(one, TPM_RETURNCMD, 150, 160, 0, owner, nullptr), 0);

    // A grey item takes no click; Escape then cancels.
    HMENU grey = CreatePopupMenu();
    AppendMenu(grey, MF_STRING | MF_GRAYED, 2023, "全部取消");
    g_action = [&] {
        // If the grey item took the click, the call would return 2023. The 0 expected below shows
        // that the menu stayed up until Escape.
        clickCentre(VtGetTrackedMenuWindow());
        VtInjectKey(WM_KEYDOWN, VK_ESCAPE);
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(TrackPopupMenu(grey, TPM_RETURNCMD, 150, 160, 0, owner, nullptr), 0);

    // Keys: Down visits the grey item and skips the separator; Enter chooses.
    HMENU more = CreatePopupMenu();
    AppendMenu(more, MF_STRING, 2030, "Deep");
    HMENU four = CreatePopupMenu();
    AppendMenu(four, MF_STRING, 2022, "全部選取");
    AppendMenu(four, MF_STRING | MF_GRAYED, 2023, "全部取消");
    AppendMenu(four, MF_SEPARATOR, 0, nullptr);
    AppendMenu(four, MF_STRING | MF_CHECKED, 2024, "第三項\tCtrl+3");
    AppendMenu(four, MF_POPUP, (UINT_PTR)more, "更多");
    g_action = [&] {
        std::string path = std::string(VT_TEST_OUTPUT_DIR) + "/popup_menu.png";
        // Three Downs in all: the first selects 2022, the second the grey 2023, and the third
        // passes the separator and reaches 2024, which Enter chooses. Were the grey item skipped,
        // the third would reach the submenu item instead. The picture is taken after the first,
        // with one item selected.
        VtInjectKey(WM_KEYDOWN, VK_DOWN);
        EXPECT_TRUE(VtSaveWindowPng(VtGetTrackedMenuWindow(), path.c_str()));
        for (int i = 0; i < 2; ++i) VtInjectKey(WM_KEYDOWN, VK_DOWN);
        VtInjectKey(WM_KEYDOWN, VK_RETURN);
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(TrackPopupMenu(four, TPM_RETURNCMD, 150, 160, 0, owner, nullptr), 2024);

    DestroyMenu(one);
    DestroyMenu(grey);
    // This destroys the attached submenu too, so the test makes no call of its own for it.
    DestroyMenu(four);
}

TEST_F(ModalTest, PopupSubmenuOpensOnHoverAndItsItemIsChosen) {
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 31, "Deep");
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_POPUP, (UINT_PTR)sub, "更多");
    HWND root = nullptr, deep = nullptr;
    g_action = [&] {
        root = VtGetTrackedMenuWindow();
        RECT c;
        GetClientRect(root, &c);
        VtInjectMouse(root, WM_MOUSEMOVE, c.right / 2, c.bottom / 2);
        // The timer comes after the queued input: by then the submenu is open.
        SetTimer(owner, 1, 0, nullptr);
    };
    g_timerAction = [&] {
        deep = VtGetTrackedMenuWindow();
        // If the submenu did not open, the tracked window is still the root, and the closure
        // clicks nothing. Otherwise it is the submenu, whose only item is clicked to give 31.
        if (deep == root) return;
        RECT c;
        GetClientRect(deep, &c);
        VtInjectMouse(deep, WM_MOUSEMOVE, c.right / 2, c.bottom / 2);
        VtInjectMouse(deep, WM_LBUTTONDOWN, c.right / 2, c.bottom / 2, MK_LBUTTON);
        VtInjectMouse(deep, WM_LBUTTONUP, c.right / 2, c.bottom / 2);
    };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 160, 0, owner, nullptr), 31);
    ASSERT_NE(deep, nullptr);
    EXPECT_NE(deep, root);
    g_timerAction = nullptr;
    DestroyMenu(m);
}

// "&&" stands for an ampersand in a menu item, as in a dialog: the mnemonic
// of "Fish && &Chips" is C.
TEST_F(ModalTest, PopupMnemonicsSkipDoubledAmpersands) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, "&Bread");
    AppendMenu(menu, MF_STRING, 2, "Fish && &Chips");
    // The doubled ampersand is passed over, and the single one marks the C. The lower-case c
    // matches it and chooses item 2, as the first item answers to B.
    g_action = [&] { VtInjectKey(WM_CHAR, 'c'); };
    PostMessage(owner, WM_TEST_ACTION, 0, 0);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 2);
    DestroyMenu(menu);
}
