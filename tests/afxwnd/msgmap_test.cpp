// Message maps: every entry kind reaches its handler with the arguments of
// its usual signature, through real input where the window manager makes it;
// the handle map; subclassing and Default.
#include <gtest/gtest.h>

#include "afxwnd_test_util.h"

#include <functional>

namespace {

// The numeric values matter below: expected log lines spell them out as text, so changing a
// constant means changing those strings too.
constexpr UINT WM_MY_MESSAGE = WM_USER + 77;
constexpr UINT IDC_CHILD = 100;
constexpr UINT IDC_BUTTON = 101;
constexpr UINT IDC_STATIC_CHILD = 102;
constexpr UINT ID_CMD = 5000;
// Logged in decimal, this is 1376.
constexpr UINT NM_MY_CODE = 0x560;

// Each logging handler writes its unpacked arguments as one line, and the tests compare those
// lines as exact text, so the format strings are part of the contract. Apart from create and the
// two focus handlers, the handlers do not call the base class, so default processing does not
// follow.
class CRecorderWnd : public CWnd {
public:
    MessageLog log;
    // Returned as the answer to colour messages. The window does not own the brush; the test that
    // sets it must keep it alive while messages are sent.
    HBRUSH hbrAnswer = nullptr;

protected:
    // The base result is passed on because a return of -1 would make the creation fail.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        log.Add("OnCreate(%s)", cs->lpszName);
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT nType, int cx, int cy) { log.Add("OnSize(%u,%d,%d)", nType, cx, cy); }
    afx_msg void OnMove(int x, int y) { log.Add("OnMove(%d,%d)", x, y); }
    afx_msg void OnSetFocus(CWnd* pOldWnd) {
        log.Add("OnSetFocus(%s)", pOldWnd ? "wnd" : "null");
        CWnd::OnSetFocus(pOldWnd);
    }
    afx_msg void OnKillFocus(CWnd* pNewWnd) {
        log.Add("OnKillFocus(%s)", pNewWnd ? "wnd" : "null");
        CWnd::OnKillFocus(pNewWnd);
    }
    // Only the left button bit is logged, so modifier keys or other buttons cannot alter the text;
    // MK_LBUTTON is 1.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt) { log.Add("OnLButtonDown(%u,%ld,%ld)", nFlags & MK_LBUTTON, (long)pt.x, (long)pt.y); }
    afx_msg void OnLButtonUp(UINT, CPoint pt) { log.Add("OnLButtonUp(%ld,%ld)", (long)pt.x, (long)pt.y); }
    afx_msg void OnLButtonDblClk(UINT, CPoint pt) { log.Add("OnLButtonDblClk(%ld,%ld)", (long)pt.x, (long)pt.y); }
    afx_msg void OnRButtonDown(UINT, CPoint pt) { log.Add("OnRButtonDown(%ld,%ld)", (long)pt.x, (long)pt.y); }
    afx_msg void OnRButtonUp(UINT, CPoint pt) { log.Add("OnRButtonUp(%ld,%ld)", (long)pt.x, (long)pt.y); }
    afx_msg void OnMouseMove(UINT, CPoint pt) { log.Add("OnMouseMove(%ld,%ld)", (long)pt.x, (long)pt.y); }
    afx_msg BOOL OnMouseWheel(UINT, short zDelta, CPoint) {
        log.Add("OnMouseWheel(%d)", zDelta);
        return TRUE;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT) { log.Add("OnKeyDown(%u,%u)", nChar, nRepCnt); }
    afx_msg void OnKeyUp(UINT nChar, UINT, UINT) { log.Add("OnKeyUp(%u)", nChar); }
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT) { log.Add("OnChar(%c,%u)", (char)nChar, nRepCnt); }
    // Not logged; the test checks the value that SendMessage returns.
    afx_msg UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar) {
        log.Add("OnVScroll(%u,%u,%s)", nSBCode, nPos, pBar ? "bar" : "null");
    }
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { log.Add("OnHScroll(%u,%u)", nSBCode, nPos); }
    afx_msg void OnCaptureChanged(CWnd* pWnd) { log.Add("OnCaptureChanged(%s)", pWnd ? "wnd" : "null"); }
    // A missing child is logged as -1, and the kind as its CTLCOLOR number. The brush returned
    // becomes the result of the message.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        log.Add("OnCtlColor(%s,%d,%u)", pDC ? "dc" : "null", pWnd ? pWnd->GetDlgCtrlID() : -1, nCtlColor);
        return hbrAnswer;
    }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
        log.Add("OnSetCursor(%s,%u,0x%X)", pWnd == this ? "self" : "other", nHitTest, message);
        return TRUE;
    }
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) { log.Add("OnDrawItem(%d,%u)", nIDCtl, lpDIS->itemID); }
    afx_msg void OnSysColorChange() { log.Add("OnSysColorChange"); }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { log.Add("OnTimer(%u)", (unsigned)nIDEvent); }
    afx_msg void OnContextMenu(CWnd*, CPoint pos) { log.Add("OnContextMenu(%ld,%ld)", (long)pos.x, (long)pos.y); }
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) { log.Add("OnShowWindow(%d,%u)", bShow, nStatus); }
    afx_msg void OnEnable(BOOL bEnable) { log.Add("OnEnable(%d)", bEnable); }
    // TRUE says the background has been erased, so no default erase follows.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
        log.Add("OnEraseBkgnd(%s)", pDC ? "dc" : "null");
        return TRUE;
    }
    // The CPaintDC is needed even though nothing is drawn: its constructor and destructor bracket
    // the paint and validate the update region. Without it WM_PAINT would keep coming back.
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        log.Add("OnPaint(%s)", dc.m_hDC ? "dc" : "null");
    }
    afx_msg void OnDestroy() { log.Add("OnDestroy"); }
    // The fixed 42 lets a test see that the handler's result travels back to the sender.
    afx_msg LRESULT OnMyMessage(WPARAM wParam, LPARAM lParam) {
        log.Add("OnMyMessage(%u,%ld)", (unsigned)wParam, (long)lParam);
        return 42;
    }
    afx_msg void OnCmd() { log.Add("OnCmd"); }
    // One handler serves the whole range, so it is given the ID that was sent.
    afx_msg void OnCmdRange(UINT nID) { log.Add("OnCmdRange(%u)", nID); }
    afx_msg void OnBtnClicked() { log.Add("OnBtnClicked"); }
    afx_msg void OnChildSelChange() { log.Add("OnChildSelChange"); }
    afx_msg void OnChildEnChange() { log.Add("OnChildEnChange"); }
    // The value stored through pResult becomes the return value of the WM_NOTIFY send.
    afx_msg void OnNotifyChild(NMHDR* pNMHDR, LRESULT* pResult) {
        log.Add("OnNotifyChild(%u,%u)", (unsigned)pNMHDR->idFrom, pNMHDR->code);
        *pResult = 7;
    }
    afx_msg void OnNotifyRange(UINT id, NMHDR*, LRESULT*) { log.Add("OnNotifyRange(%u)", id); }
    DECLARE_MESSAGE_MAP()
};

// Messages without an entry here go on to the CWnd map. The command range includes both ends, 5010
// to 5019. The SELCHANGE and CHANGE entries share one control ID and are told apart by
// notification code alone.
BEGIN_MESSAGE_MAP(CRecorderWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_CAPTURECHANGED()
    ON_WM_CTLCOLOR()
    ON_WM_SETCURSOR()
    ON_WM_DRAWITEM()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
    ON_WM_SHOWWINDOW()
    ON_WM_ENABLE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_MY_MESSAGE, OnMyMessage)
    ON_COMMAND(ID_CMD, OnCmd)
    ON_COMMAND_RANGE(ID_CMD + 10, ID_CMD + 19, OnCmdRange)
    ON_BN_CLICKED(IDC_BUTTON, OnBtnClicked)
    ON_CBN_SELCHANGE(IDC_CHILD, OnChildSelChange)
    ON_EN_CHANGE(IDC_CHILD, OnChildEnChange)
    ON_NOTIFY(NM_MY_CODE, IDC_CHILD, OnNotifyChild)
    ON_NOTIFY_RANGE(NM_MY_CODE, 200, 209, OnNotifyRange)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
protected:
    CHostFrame frame;
    CRecorderWnd rec;
    // Creation itself logs lines, so the queue is drained and the log cleared last; each test then
    // starts with an empty log. The child sits at (10, 20) in the frame's client area, the offset
    // behind the mouse coordinates used below.
    void SetUp() override {
        ASSERT_TRUE(frame.CreateFrame());
        ASSERT_TRUE(rec.Create(nullptr, "recorder", WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 120), &frame, IDC_CHILD));
        VtPumpMessages();
        rec.log.Clear();
    }
    // A test may have destroyed a window already, which leaves m_hWnd null. The child goes first,
    // while both C++ objects still exist to receive the closing messages.
    void TearDown() override {
        if (rec.m_hWnd) rec.DestroyWindow();
        if (frame.m_hWnd) frame.DestroyWindow();
        VtPumpMessages();
    }
};

// No messages are pumped between Create and the checks: WM_CREATE is sent, not posted, so the
// handler has run by the time Create returns.
TEST_F(MessageMapTest, CreateReachesOnCreateBeforeCreateReturns) {
    CRecorderWnd w;
    ASSERT_TRUE(w.Create(nullptr, "second", WS_CHILD, CRect(0, 0, 10, 10), &frame, 300));
    EXPECT_TRUE(w.log.Has("OnCreate(second)")) << w.log.Joined();
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
}

TEST_F(MessageMapTest, RealMouseAndKeyInputArrivesWithUnpackedArguments) {
    // Frame client (60, 70) is child client (50, 50).
    VtInjectMouse(frame.m_hWnd, WM_MOUSEMOVE, 60, 70);
    VtInjectMouse(frame.m_hWnd, WM_LBUTTONDOWN, 60, 70);
    // The offset (10, 20) is subtracted on the way to the child: (61, 72) becomes (51, 52), and
    // (15, 25) becomes (5, 5).
    VtInjectMouse(frame.m_hWnd, WM_LBUTTONUP, 61, 72);
    VtInjectMouse(frame.m_hWnd, WM_RBUTTONDOWN, 15, 25);
    VtInjectMouse(frame.m_hWnd, WM_RBUTTONUP, 15, 25);
    // The mouse input is handled before the focus moves, so the two groups do not mix.
    VtPumpMessages();
    // Keyboard input goes to the focus window, so the focus must be set before the keys are
    // pumped. The expected "wnd" also requires that another window held it before.
    rec.SetFocus();
    VtInjectKey(WM_KEYDOWN, 'A');
    VtInjectKey(WM_CHAR, 'a');
    VtInjectKey(WM_KEYUP, 'A');
    // The wheel distance is the signed high word. -120 travels as 0xFF88 and must reach the
    // handler as -120 again, not as 65416.
    VtInjectMouse(frame.m_hWnd, WM_MOUSEWHEEL, 60, 70, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA));
    VtPumpMessages();
    // Only the presence of each line is checked, not the order, so extra lines do no harm.
    for (const char* want : {"OnMouseMove(50,50)", "OnLButtonDown(1,50,50)", "OnLButtonUp(51,52)",
                             "OnRButtonDown(5,5)", "OnRButtonUp(5,5)", "OnSetFocus(wnd)", "OnKeyDown(65,1)",
                             "OnChar(a,1)", "OnKeyUp(65)", "OnMouseWheel(-120)"})
        EXPECT_TRUE(rec.log.Has(want)) << want << "\n" << rec.log.Joined();
}

// Messages the window manager generates, and messages sent directly: each
// row is an action and the line its handler must log.
TEST_F(MessageMapTest, EachEntryCallsItsHandler) {
    struct Row {
        const char* name;
        std::function<void(CRecorderWnd&, CHostFrame&)> act;
        const char* want;
    };
    // The rows run in this order on one window and share its state. The move row repeats the size
    // 150 x 60 from the row before, so that only the position changes. Paint and erase come before
    // the row that hides the window, since a hidden window gets no WM_PAINT.
    const Row rows[] = {
        {"size", [](CRecorderWnd& w, CHostFrame&) { w.MoveWindow(10, 20, 150, 60); }, "OnSize(0,150,60)"},
        {"move", [](CRecorderWnd& w, CHostFrame&) { w.MoveWindow(30, 40, 150, 60); }, "OnMove(30,40)"},
        {"kill focus", [](CRecorderWnd& w, CHostFrame& f) { w.SetFocus(); f.SetFocus(); }, "OnKillFocus(wnd)"},
        {"double click", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 4)); },
         "OnLButtonDblClk(3,4)"},
        {"vscroll", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 17), 0); },
         "OnVScroll(4,17,null)"},
        {"hscroll", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0); },
         "OnHScroll(1,0)"},
        {"capture", [](CRecorderWnd& w, CHostFrame&) { w.SetCapture(); ::ReleaseCapture(); }, "OnCaptureChanged(null)"},
        {"set cursor", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_SETCURSOR, (WPARAM)w.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)); },
         "OnSetCursor(self,1,0x200)"},
        {"draw item", [](CRecorderWnd& w, CHostFrame&) {
             // CtlID stays zero on purpose of the check: the logged 5 can come only from the
             // WPARAM, and the 3 from itemID.
             DRAWITEMSTRUCT dis{};
             dis.CtlType = ODT_BUTTON;
             dis.itemID = 3;
             w.SendMessage(WM_DRAWITEM, 5, (LPARAM)&dis);
         }, "OnDrawItem(5,3)"},
        {"syscolor", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_SYSCOLORCHANGE); }, "OnSysColorChange"},
        {"timer", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_TIMER, 9); }, "OnTimer(9)"},
        {"context menu", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_CONTEXTMENU, (WPARAM)w.m_hWnd, MAKELPARAM(100, 200)); },
         "OnContextMenu(100,200)"},
        {"paint", [](CRecorderWnd& w, CHostFrame&) { w.Invalidate(); w.UpdateWindow(); }, "OnPaint(dc)"},
        {"erase", [](CRecorderWnd& w, CHostFrame&) { w.Invalidate(TRUE); w.UpdateWindow(); }, "OnEraseBkgnd(dc)"},
        {"show", [](CRecorderWnd& w, CHostFrame&) { w.ShowWindow(SW_HIDE); }, "OnShowWindow(0,0)"},
        {"enable", [](CRecorderWnd& w, CHostFrame&) { w.EnableWindow(FALSE); }, "OnEnable(0)"},
        {"command", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_COMMAND, ID_CMD, 0); }, "OnCmd"},
        {"command range", [](CRecorderWnd& w, CHostFrame&) { w.SendMessage(WM_COMMAND, ID_CMD + 12, 0); }, "OnCmdRange(5012)"},
    };
    for (const Row& r : rows) {
        // Clearing for each row keeps a line logged by an earlier action from satisfying a later
        // one.
        rec.log.Clear();
        r.act(rec, frame);
        // Some effects, such as activation or painting, may arrive through the queue, so it is
        // drained before the log is read.
        VtPumpMessages();
        EXPECT_TRUE(rec.log.Has(r.want)) << r.name << ": want " << r.want << "\n" << rec.log.Joined();
    }
    // The negative argument checks that the LPARAM keeps its sign.
    EXPECT_EQ(rec.SendMessage(WM_MY_MESSAGE, 3, -9), 42);
    EXPECT_TRUE(rec.log.Has("OnMyMessage(3,-9)"));
    EXPECT_EQ(rec.SendMessage(WM_GETDLGCODE), (LRESULT)DLGC_WANTALLKEYS);
    // A command outside every range is not handled.
    rec.log.Clear();
    // 5020 is the first ID past the inclusive end of the range, 5019.
    rec.SendMessage(WM_COMMAND, ID_CMD + 20, 0);
    EXPECT_TRUE(rec.log.lines.empty()) << rec.log.Joined();
}

TEST_F(MessageMapTest, ControlNotificationsAndNotifyCarryIdsAndResults) {
    // A real push button clicked with the mouse sends BN_CLICKED to its parent.
    CButton btn;
    ASSERT_TRUE(btn.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 10, 180, 40), &rec, IDC_BUTTON));
    VtPumpMessages();
    // The point is built from the child's offset (10, 20) plus (120, 20) inside the child. The
    // button starts at (100, 10) there, so the click lands at (20, 10) in the button. Press and
    // release must both fall inside it to count as a click.
    VtInjectMouse(frame.m_hWnd, WM_LBUTTONDOWN, 10 + 120, 20 + 20);
    VtInjectMouse(frame.m_hWnd, WM_LBUTTONUP, 10 + 120, 20 + 20);
    VtPumpMessages();
    EXPECT_TRUE(rec.log.Has("OnBtnClicked")) << rec.log.Joined();

    rec.log.Clear();
    HWND hFake = btn.m_hWnd;  // any child handle will do as the sender
    // The low word holds the control ID and the high word the code. A nonzero LPARAM marks the
    // message as coming from a control rather than from a menu.
    rec.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHILD, CBN_SELCHANGE), (LPARAM)hFake);
    rec.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHILD, EN_CHANGE), (LPARAM)hFake);
    EXPECT_TRUE(rec.log.Has("OnChildSelChange"));
    EXPECT_TRUE(rec.log.Has("OnChildEnChange"));

    // The ID in the message decides the route: it says 100, although the window named as sender is
    // the button created with ID 101. The result 7 is what the handler stored through pResult.
    NMHDR nm{hFake, IDC_CHILD, NM_MY_CODE};
    EXPECT_EQ(rec.SendMessage(WM_NOTIFY, IDC_CHILD, (LPARAM)&nm), 7);
    EXPECT_TRUE(rec.log.Has("OnNotifyChild(100,1376)")) << rec.log.Joined();
    // 204 falls inside the range 200 to 209, and the handler receives the ID itself.
    NMHDR nm2{hFake, 204, NM_MY_CODE};
    rec.SendMessage(WM_NOTIFY, 204, (LPARAM)&nm2);
    EXPECT_TRUE(rec.log.Has("OnNotifyRange(204)"));
    // Another code from the same control is not routed to the handler.
    rec.log.Clear();
    // The ID matches an entry but the code does not; both are needed, so nothing is logged and the
    // result stays 0.
    NMHDR nm3{hFake, IDC_CHILD, NM_MY_CODE + 1};
    EXPECT_EQ(rec.SendMessage(WM_NOTIFY, IDC_CHILD, (LPARAM)&nm3), 0);
    EXPECT_TRUE(rec.log.lines.empty());
}

// A control that answers its own notification; with the _EX form it can
// let the parent see it too.
class CNotifyingChild : public CWnd {
public:
    // Read by the _EX handler only: TRUE makes it decline the notification.
    BOOL bLetParentSee = FALSE;
    // Counts the runs of both handlers, whether or not the notification is then passed on.
    int nReflected = 0;
    // Sends to the parent, as a real control would, and returns the answer. The header may live on
    // the stack because SendMessage returns only after the handling is done. The window and its
    // parent must exist.
    LRESULT Notify(UINT code) {
        NMHDR nm{m_hWnd, (UINT_PTR)GetDlgCtrlID(), code};
        return GetParent()->SendMessage(WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
    }
protected:
    // The plain form ends the handling here. Its 9 differs from the 7 of the parent's handler, so
    // the result shows who answered.
    afx_msg void OnReflect(NMHDR*, LRESULT* pResult) {
        ++nReflected;
        *pResult = 9;
    }
    // TRUE means handled and stops the routing; FALSE lets the parent's map have its turn. Hence
    // the negated flag.
    afx_msg BOOL OnReflectEx(NMHDR*, LRESULT*) {
        ++nReflected;
        return !bLetParentSee;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNotifyingChild, CWnd)
    ON_NOTIFY_REFLECT(NM_MY_CODE, OnReflect)
    ON_NOTIFY_REFLECT_EX(NM_MY_CODE + 1, OnReflectEx)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, NotifyReflectionGoesToTheControlFirst) {
    // The child uses IDC_CHILD, for which the parent has a matching entry with NM_MY_CODE. Without
    // reflection that entry would answer 7 and log a line.
    CNotifyingChild child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), &rec, IDC_CHILD));
    EXPECT_EQ(child.Notify(NM_MY_CODE), 9);
    EXPECT_EQ(child.nReflected, 1);
    EXPECT_FALSE(rec.log.Has("OnNotifyChild(100,1376)")) << rec.log.Joined();
    // The _EX handler declining passes it on to the parent's map.
    child.bLetParentSee = TRUE;
    child.Notify(NM_MY_CODE + 1);
    EXPECT_EQ(child.nReflected, 2);
    rec.log.Clear();
    child.bLetParentSee = FALSE;
    // The count rises again here, as it did when the handler declined: the control is asked first
    // in both cases.
    child.Notify(NM_MY_CODE + 1);
    EXPECT_EQ(child.nReflected, 3);
}

// A control that follows its own scroll messages (a slider of its own kind).
class CSelfScrollBar : public CWnd {
public:
    MessageLog log;
protected:
    // The reflected form has no scroll bar argument, since the window handling the message is
    // itself the bar.
    afx_msg void VScroll(UINT nSBCode, UINT nPos) { log.Add("VScroll(%u,%u)", nSBCode, nPos); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfScrollBar, CWnd)
    ON_WM_VSCROLL_REFLECT()
END_MESSAGE_MAP()

TEST_F(MessageMapTest, ScrollMessagesOfAControlAreReflectedToIt) {
    CSelfScrollBar bar;
    // The bar begins as a child of the frame and is moved under the recorder window later, so both
    // kinds of parent are tried with one control.
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(300, 0, 316, 90), &frame, 150));
    // The frame has no scroll handler of its own: the default hands it to the bar.
    frame.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 33), (LPARAM)bar.m_hWnd);
    // SB_THUMBTRACK is 5, and the position comes from the high word of the WPARAM.
    EXPECT_TRUE(bar.log.Has("VScroll(5,33)")) << bar.log.Joined();
    // A parent that handles the message itself keeps it.
    bar.log.Clear();
    ::SetParent(bar.m_hWnd, rec.m_hWnd);
    // The recorder's own OnVScroll does not call the base class, where the reflection would
    // happen, so the bar stays silent. The new position 34 sets this message apart from the first.
    rec.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 34), (LPARAM)bar.m_hWnd);
    EXPECT_TRUE(rec.log.Has("OnVScroll(5,34,bar)")) << rec.log.Joined();
    EXPECT_TRUE(bar.log.lines.empty());
}

TEST_F(MessageMapTest, CtlColorGetsTheKindAndTheChild) {
    CStatic st;
    ASSERT_TRUE(st.Create("text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &rec, IDC_STATIC_CHILD));
    CBrush brush(RGB(1, 2, 3));
    // The handler returns this handle, and the brush object stays in scope for both sends.
    rec.hbrAnswer = brush;
    CClientDC dc(&st);
    LRESULT r = rec.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)st.m_hWnd);
    EXPECT_EQ((HBRUSH)r, (HBRUSH)brush);
    // The kind is the distance from WM_CTLCOLORMSGBOX: 0x138 - 0x132 = 6 for a static and 0x133 -
    // 0x132 = 1 for an edit.
    EXPECT_TRUE(rec.log.Has("OnCtlColor(dc,102,6)")) << rec.log.Joined();
    // The same static control is passed with the edit message: the kind follows the message, not
    // the class of the window.
    rec.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)st.m_hWnd);
    EXPECT_TRUE(rec.log.Has("OnCtlColor(dc,102,1)"));
}

TEST_F(MessageMapTest, DestroyRunsOnDestroyAndDetaches) {
    // The handle is kept aside because destruction clears m_hWnd, and the lookups below need the
    // old value.
    HWND h = rec.m_hWnd;
    rec.DestroyWindow();
    EXPECT_TRUE(rec.log.Has("OnDestroy"));
    EXPECT_EQ(rec.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    // A dead handle yields null; no temporary is made for it.
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

// ---------------------------------------------------------------------------
// Handle map

TEST(HandleMap, PermanentTemporaryAndDead) {
    CHostFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    EXPECT_EQ(CWnd::FromHandle(frame.m_hWnd), &frame);
    EXPECT_EQ(CWnd::FromHandlePermanent(frame.m_hWnd), &frame);

    // Created through the plain API, so no C++ object is attached. For a child window the menu
    // argument carries the control ID, here 7.
    HWND hPlain = ::CreateWindowExA(0, "Static", "plain", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame.m_hWnd,
                                    (HMENU)7, nullptr, nullptr);
    ASSERT_NE(hPlain, nullptr);
    // This lookup only searches and creates nothing, unlike FromHandle, which makes a temporary on
    // the next call.
    EXPECT_EQ(CWnd::FromHandlePermanent(hPlain), nullptr);
    CWnd* pTemp = CWnd::FromHandle(hPlain);
    ASSERT_NE(pTemp, nullptr);
    EXPECT_EQ(pTemp->m_hWnd, hPlain);
    EXPECT_EQ(CWnd::FromHandle(hPlain), pTemp);  // one temporary per handle
    EXPECT_EQ(pTemp->GetDlgCtrlID(), 7);
    // The temporary's class is chosen from the window class, so a "Static" window gets a CStatic.
    EXPECT_TRUE(pTemp->IsKindOf(RUNTIME_CLASS(CStatic)));
    // GetDlgItem goes through the same map and finds the existing temporary.
    EXPECT_EQ(frame.GetDlgItem(7), pTemp);

    // Attaching makes the permanent object the answer.
    CStatic perm;
    ASSERT_TRUE(perm.Attach(hPlain));
    EXPECT_EQ(CWnd::FromHandle(hPlain), &perm);
    // Detaching removes the permanent entry but leaves the window alive, so the test destroys it
    // through the API afterwards.
    perm.Detach();
    EXPECT_EQ(CWnd::FromHandlePermanent(hPlain), nullptr);

    ::DestroyWindow(hPlain);
    EXPECT_EQ(CWnd::FromHandle(hPlain), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    frame.DestroyWindow();
    VtPumpMessages();
}

// Temporaries made during a dispatch are gone when it returns; a handler
// that keeps one would be reading freed memory (the sanitizer build checks
// that nothing in the library does).
class CTempProbeWnd : public CWnd {
public:
    // A window without a C++ object, so that looking it up requires a temporary.
    HWND hOther = nullptr;
    // Kept for comparing addresses only; the test must not dereference either pointer once the
    // dispatch has returned.
    CWnd* pSeen = nullptr;
    CWnd* pSeenAgain = nullptr;
protected:
    // Looks the same handle up before and after a nested send. If the inner dispatch had cleared
    // the map, the second lookup would have had to make a new object.
    afx_msg LRESULT OnProbe(WPARAM, LPARAM) {
        pSeen = CWnd::FromHandle(hOther);
        // A nested dispatch does not free the outer one's temporaries.
        SendMessage(WM_NULL);
        pSeenAgain = CWnd::FromHandle(hOther);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTempProbeWnd, CWnd)
    ON_MESSAGE(WM_USER + 1, OnProbe)
END_MESSAGE_MAP()

TEST(HandleMap, TemporariesLiveThroughNestedDispatch) {
    CHostFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    CTempProbeWnd probe;
    ASSERT_TRUE(probe.Create(nullptr, "probe", WS_CHILD, CRect(0, 0, 5, 5), &frame, 1));
    probe.hOther = ::CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 5, 5, frame.m_hWnd, nullptr, nullptr, nullptr);
    probe.SendMessage(WM_USER + 1);
    ASSERT_NE(probe.pSeen, nullptr);
    // Equal addresses show that the first temporary was still in the map at the second lookup.
    EXPECT_EQ(probe.pSeen, probe.pSeenAgain);
    frame.DestroyWindow();
}

TEST(HandleMap, EachModuleHasItsOwnMapButDispatchStillReachesTheObject) {
    CHostFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    CRecorderWnd rec;
    ASSERT_TRUE(rec.Create(nullptr, "r", WS_CHILD, CRect(0, 0, 5, 5), &frame, 1));
    // The address of a static object lies inside the image of this module, which is how its module
    // state can be found; a local variable on the stack would not serve.
    static const char s_anchor = 0;
    // Another module's state: a shared object of the platform stands in for it.
    AFX_MODULE_STATE* pOther = AfxGetModuleStateFor(VtInstanceFromAddress((const void*)&AfxWndProc));
    ASSERT_NE(pOther, nullptr);
    // The two states must differ, or the checks below would query the same map twice.
    ASSERT_NE(pOther, AfxGetModuleStateFor(VtInstanceFromAddress(&s_anchor)));
    {
        // The switch lasts until the end of the enclosing braces, where the previous state comes
        // back.
        AFX_MAINTAIN_STATE2 state(pOther);
        EXPECT_EQ(CWnd::FromHandlePermanent(rec.m_hWnd), nullptr);
        // The window is alive but unknown to this map, so the lookup makes a temporary instead of
        // returning the recorder object.
        CWnd* pTemp = CWnd::FromHandle(rec.m_hWnd);
        EXPECT_NE(pTemp, &rec);
        EXPECT_NE(pTemp, nullptr);
        EXPECT_EQ(rec.SendMessage(WM_MY_MESSAGE, 1, 2), 42);  // dispatch switches to the window's module
    }
    // Back in the first state, the permanent entry is still there: the temporary in the other map
    // did not replace it.
    EXPECT_EQ(CWnd::FromHandlePermanent(rec.m_hWnd), &rec);
    frame.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Subclassing and Default

class CCharCounterEdit : public CEdit {
public:
    int nChars = 0;
    int nSwallowed = 0;
protected:
    // Counts each character that arrives, including a swallowed one.
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
        ++nChars;
        if (nChar == 'x') {
            ++nSwallowed;  // never reaches the edit
            return;
        }
        CEdit::OnChar(nChar, nRepCnt, nFlags);  // the default: the edit's own procedure
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCharCounterEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(Subclass, DefaultReachesTheControlsOwnProcedureAndUnsubclassRestoresIt) {
    CHostFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    HWND hEdit = ::CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, frame.m_hWnd, (HMENU)55,
                                   nullptr, nullptr);
    // Read before subclassing, since afterwards the window holds AfxWndProc; it is compared again
    // once the control is unsubclassed.
    WNDPROC original = (WNDPROC)::GetWindowLongPtrA(hEdit, GWLP_WNDPROC);
    CCharCounterEdit edit;
    // Finds the control by its ID within the frame, then attaches the object and installs the
    // library's window procedure.
    ASSERT_TRUE(edit.SubclassDlgItem(55, &frame));
    EXPECT_EQ((WNDPROC)::GetWindowLongPtrA(hEdit, GWLP_WNDPROC), &AfxWndProc);
    ::SetFocus(hEdit);
    // The keys go to the edit because it has the focus. All four characters reach OnChar, but 'x'
    // returns early, so the control itself receives only a, b and c.
    for (char c : std::string("axbc")) VtInjectKey(WM_CHAR, (WPARAM)c);
    VtPumpMessages();
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ((LPCSTR)text, "abc");
    EXPECT_EQ(edit.nChars, 4);
    EXPECT_EQ(edit.nSwallowed, 1);

    // Returns the handle it let go of; the window lives on with its own procedure.
    EXPECT_EQ(edit.UnsubclassWindow(), hEdit);
    EXPECT_EQ((WNDPROC)::GetWindowLongPtrA(hEdit, GWLP_WNDPROC), original);
    // The same character that was swallowed before now goes straight to the edit, which turns
    // "abc" into "abcx".
    VtInjectKey(WM_CHAR, 'x');
    VtPumpMessages();
    edit.nChars = 0;
    char buf[16] = {0};
    ::GetWindowTextA(hEdit, buf, sizeof buf);
    EXPECT_STREQ(buf, "abcx");
    frame.DestroyWindow();
}

}  // namespace
