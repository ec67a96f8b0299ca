// Dialogs from templates, data exchange, reflection to controls, the
// pre-translation walk with dialog keys, and the application object.
#include <gtest/gtest.h>

#include "afxwnd_test_util.h"

namespace {

// Runs dialogs, controls, message maps, the thread's message loop and the application object
// against resource tables defined here. Small subclasses count or log what reaches them. Most
// dialog tests share a fixture that creates CTestDialog as a child of a host frame, then send,
// inject or post messages, pump the queue and compare the counters and the log. The pump's filter
// reaches the thread under test through a global pointer that the fixture sets and clears.
constexpr UINT IDD_TEST = 4000;
constexpr UINT IDD_MODAL = 4100;
constexpr WORD IDC_EDIT = 4001;
constexpr WORD IDC_APPLY = 4002;
constexpr WORD IDC_LABEL = 4003;
constexpr WORD IDC_OWNER = 4004;

// The order of the items is also the tab order: edit, apply button, OK, Cancel. The label and the
// owner-drawn button have no WS_TABSTOP, so Tab passes over them. Positions are in dialog units,
// not pixels.
const VT_DLGITEMTEMPLATE kTestItems[] = {
    {IDC_EDIT, "Edit", "", 7, 7, 80, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {IDC_APPLY, "Button", "套用", 95, 7, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDC_LABEL, "Static", "股票", 7, 30, 40, 10, WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {IDC_OWNER, "Button", "", 60, 30, 40, 14, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0},
    {IDOK, "Button", "OK", 7, 60, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDCANCEL, "Button", "Cancel", 60, 60, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
// A child style, so that the dialog sits inside the host frame and the walk up the parents has a
// further window to reach.
const VT_DLGTEMPLATE kTestDialog = {WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL, 0, 0, 0, 200, 100, "",
                                    "新細明體", 9, 0x0404, kTestItems, (int)(sizeof kTestItems / sizeof kTestItems[0])};
const VT_DLGITEMTEMPLATE kModalItems[] = {
    {IDOK, "Button", "OK", 7, 7, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
};
const VT_DLGTEMPLATE kModalDialog = {WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 100, 40, "modal",
                                     "新細明體", 9, 0x0404, kModalItems, 1};
const VT_DLGRES kDialogs[] = {{IDD_TEST, &kTestDialog}, {IDD_MODAL, &kModalDialog}};
const VT_STRINGRES kStrings[] = {{61000, "字串資源"}};
// The counts are written by hand and must match the tables: one string, two dialogs, no bitmaps.
const VT_RESOURCES g_testResources = {kStrings, 1, kDialogs, 2, nullptr, 0};
// SetUp of the dialog fixture checks that this set is the one in force for the module.
VT_REGISTER_RESOURCES(g_testResources)

constexpr COLORREF kLabelText = RGB(200, 10, 20);
constexpr COLORREF kOwnerFill = RGB(255, 0, 0);

// Answers its parent's colour request itself, as a label with its own colours does.
class CLabel : public CStatic {
public:
    int nReflected = 0;
protected:
    // Returning a brush marks the reflected request as answered; a null brush would pass it on to
    // the parent's own handler.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT) {
        ++nReflected;
        pDC->SetTextColor(kLabelText);
        pDC->SetBkMode(TRANSPARENT);
        // A stock object, so nobody has to free it.
        return (HBRUSH)::GetStockObject(NULL_BRUSH);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class COwnerButton : public CButton {
public:
    int nDrawn = 0;
    // Reached when the parent reflects WM_DRAWITEM back to the button. FromHandle wraps the
    // system's device context without owning it, so it is neither kept nor deleted.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        ++nDrawn;
        CDC* pDC = CDC::FromHandle(lpDIS->hDC);
        pDC->FillSolidRect(&lpDIS->rcItem, kOwnerFill);
    }
};

// A button that handles its own click: the parent does not see it.
class CSelfClickButton : public CButton {
public:
    int nClicks = 0;
protected:
    afx_msg void OnClicked() { ++nClicks; }
    DECLARE_MESSAGE_MAP()
};
// A plain reflect entry ends the handling at the control. The _EX form would let the handler pass
// the click on to the parent.
BEGIN_MESSAGE_MAP(CSelfClickButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog(IDD_TEST) {}
    MessageLog log;
    CEdit m_edit;
    CLabel m_label;
    COwnerButton m_owner;
    CSelfClickButton m_apply;
    CString m_strText = "初值";
    // When TRUE, the dialog logs the key and declines it without trying its own keyboard handling,
    // so the walk goes on to the frame.
    BOOL bPassKeysUp = FALSE;

    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) log.Add("dlg.PreTranslate(%u)", (unsigned)pMsg->wParam);
        if (bPassKeysUp) return FALSE;
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    BOOL OnInitDialog() override {
        log.Add("OnInitDialog:begin");
        // The base call runs the data exchange, which attaches the control members. Before it they
        // have no window, so code that uses them belongs after it.
        CDialog::OnInitDialog();
        log.Add("OnInitDialog:end(%s)", m_edit.m_hWnd ? "attached" : "detached");
        return TRUE;
    }
    // Runs once for each direction: 0 copies the members to the controls and 1 reads them back.
    // The first pass also attaches the controls, and later passes must leave them attached.
    void DoDataExchange(CDataExchange* pDX) override {
        log.Add("DoDataExchange(%d)", pDX->m_bSaveAndValidate);
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_EDIT, m_edit);
        DDX_Control(pDX, IDC_LABEL, m_label);
        DDX_Control(pDX, IDC_OWNER, m_owner);
        DDX_Control(pDX, IDC_APPLY, m_apply);
        DDX_Text(pDX, IDC_EDIT, m_strText);
    }
    // Neither this nor OnCancel calls the base class, so the dialog stays open and one test can
    // press both Enter and Escape.
    void OnOK() override { log.Add("OnOK"); }
    void OnCancel() override { log.Add("OnCancel"); }
    // Has a map entry for the apply button, yet must not run, because the button handles its own
    // click.
    afx_msg void OnApply() { log.Add("parent.OnApply"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_BN_CLICKED(IDC_APPLY, OnApply)
END_MESSAGE_MAP()

CWinThread* g_pThread = nullptr;
// The pump takes a plain function with no context argument, hence the global. It may be used only
// while g_pThread is set.
BOOL PreTranslateThroughThread(MSG* pMsg) { return g_pThread->PreTranslateMessage(pMsg); }

class DialogTest : public ::testing::Test {
protected:
    CHostFrame frame;
    CTestDialog dlg;
    CWinThread thread;
    void SetUp() override {
        // Stops early if another resource set is registered, since the template lookups would then
        // fail for unclear reasons.
        ASSERT_EQ(VtGetResources(AfxGetResourceHandle()), &g_testResources);
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr,
                                   nullptr));
        ASSERT_TRUE(dlg.Create(IDD_TEST, &frame));
        // Delivers the messages left over from creation, so that each test starts from a settled
        // window.
        VtPumpMessages();
        g_pThread = &thread;
    }
    void TearDown() override {
        g_pThread = nullptr;
        // The handle is null if SetUp stopped before the dialog was created. The child goes before
        // its parent.
        if (dlg.m_hWnd) dlg.DestroyWindow();
        frame.DestroyWindow();
        VtPumpMessages();
    }
    // GetWindowRect answers in screen coordinates. They are moved to the dialog's client area so
    // that they can be compared with the template.
    CRect ChildRectInDialog(int id) {
        CRect r;
        dlg.GetDlgItem(id)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        return r;
    }
};

TEST_F(DialogTest, ModelessCreateFromTheModulesTemplateAsChildOfTheParent) {
    EXPECT_EQ(dlg.GetParent(), &frame);
    EXPECT_TRUE(dlg.GetStyle() & WS_CHILD);
    // The permanent map holds the object itself, so this is no temporary wrapper.
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    // Initialisation ran once, data exchange inside it, controls attached by then.
    const std::vector<std::string> want = {"OnInitDialog:begin", "DoDataExchange(0)", "OnInitDialog:end(attached)"};
    EXPECT_EQ(dlg.log.lines, want) << dlg.log.Joined();
    for (const VT_DLGITEMTEMPLATE& it : kTestItems) {
        // A rectangle from the template's position and size: the edit box becomes 7, 7, 87, 19
        // before it is mapped to pixels.
        CRect du(it.x, it.y, it.x + it.cx, it.y + it.cy);
        dlg.MapDialogRect(&du);
        EXPECT_EQ(ChildRectInDialog(it.id), du) << "control " << it.id;
    }
    CString text;
    dlg.m_edit.GetWindowText(text);
    EXPECT_STREQ((LPCSTR)text, "初值");
    // Attaching put the member into the handle map, so looking up the handle yields the member.
    EXPECT_EQ(CWnd::FromHandle(dlg.GetDlgItem(IDC_EDIT)->m_hWnd), &dlg.m_edit);
    // For a person to look at: the dialog with its label colour and owner-drawn button.
    EXPECT_TRUE(VtSaveWindowPng(frame.m_hWnd, VT_TEST_OUTPUT_DIR "/afxwnd_dialog.png"));
}

TEST_F(DialogTest, UpdateDataReadsBackAndKeepsTheAttachedControls) {
    dlg.m_edit.SetWindowText("新值");
    // The exchange below meets controls that are already attached. An unchanged count shows that
    // it does not try to attach them again.
    long asserts = VtGetAssertFailureCount();
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_STREQ((LPCSTR)dlg.m_strText, "新值");
    dlg.m_strText = "再寫";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    CString text;
    dlg.m_edit.GetWindowText(text);
    EXPECT_STREQ((LPCSTR)text, "再寫");
    EXPECT_EQ(VtGetAssertFailureCount(), asserts);
}

TEST_F(DialogTest, MissingTemplateFailsCleanly) {
    CDialog other;
    EXPECT_FALSE(other.Create(9999, &frame));
    EXPECT_EQ(other.m_hWnd, nullptr);
}

TEST_F(DialogTest, ColourRequestIsReflectedToTheLabel) {
    CClientDC dc(&dlg.m_label);
    // The label may already have painted during SetUp, so the checks count from here.
    int before = dlg.m_label.nReflected;
    // Sends the dialog what a static control sends its parent when painting. lParam names the
    // control, and the dialog uses it to hand the request back.
    LRESULT r = dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)dlg.m_label.m_hWnd);
    EXPECT_EQ((HBRUSH)r, (HBRUSH)::GetStockObject(NULL_BRUSH));
    EXPECT_EQ(dlg.m_label.nReflected, before + 1);
    EXPECT_EQ(dc.GetTextColor(), kLabelText);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    // The label's own painting asks its parent, and gets the same answer.
    dlg.m_label.Invalidate();
    // Paints at once instead of waiting for the pump.
    dlg.m_label.UpdateWindow();
    // How many requests one repaint makes is not fixed, so the check asks for more than one since
    // the baseline.
    EXPECT_GT(dlg.m_label.nReflected, before + 1);
}

TEST_F(DialogTest, OwnerDrawButtonDrawsThroughReflection) {
    dlg.m_owner.Invalidate();
    VtPumpMessages();
    EXPECT_GT(dlg.m_owner.nDrawn, 0);
    CRect r;
    dlg.m_owner.GetWindowRect(&r);
    // The pixels belong to the top-level window's surface, so the button's rectangle has to be in
    // the frame's coordinates.
    frame.ScreenToClient(&r);
    const vt::Surface* s = VtGetWindowSurface(frame.m_hWnd);
    ASSERT_NE(s, nullptr);
    CPoint c = r.CenterPoint();
    EXPECT_EQ(vt::ColorFromPixel(s->At(c.x, c.y)), kOwnerFill);
    EXPECT_EQ(vt::ColorFromPixel(s->At(r.left, r.top)), kOwnerFill);
    // The right and bottom edges are exclusive, so the last pixel inside is one less in each
    // direction.
    EXPECT_EQ(vt::ColorFromPixel(s->At(r.right - 1, r.bottom - 1)), kOwnerFill);
}

TEST_F(DialogTest, ControlReflectKeepsTheClickFromTheParent) {
    CRect r;
    dlg.m_apply.GetWindowRect(&r);
    frame.ScreenToClient(&r);
    // Press and release fall on the same point inside the button, which makes one click.
    VtInjectMouse(frame.m_hWnd, WM_LBUTTONDOWN, r.left + 3, r.top + 3);
    VtInjectMouse(frame.m_hWnd, WM_LBUTTONUP, r.left + 3, r.top + 3);
    VtPumpMessages(&PreTranslateThroughThread);
    EXPECT_EQ(dlg.m_apply.nClicks, 1);
    EXPECT_FALSE(dlg.log.Has("parent.OnApply")) << dlg.log.Joined();
}

TEST_F(DialogTest, PreTranslateWalksUpToTheTopLevelParent) {
    frame.pLog = &dlg.log;
    dlg.bPassKeysUp = TRUE;
    dlg.m_edit.SetFocus();
    dlg.log.Clear();
    // Built by hand and passed straight to the thread, so the queue plays no part. 'Q' is 81, the
    // number in the expected lines.
    MSG msg{dlg.m_edit.m_hWnd, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    EXPECT_FALSE(thread.PreTranslateMessage(&msg));
    const std::vector<std::string> walk = {"dlg.PreTranslate(81)", "frame.PreTranslate(81)"};
    EXPECT_EQ(dlg.log.lines, walk);
    // The first window that takes the message ends the walk.
    dlg.log.Clear();
    // The dialog still declines, so the frame is the one that takes the message, and the thread
    // reports it as handled.
    frame.bConsume = TRUE;
    EXPECT_TRUE(thread.PreTranslateMessage(&msg));
    dlg.bPassKeysUp = FALSE;
    frame.bConsume = FALSE;
    dlg.log.Clear();
    EXPECT_TRUE(thread.PreTranslateMessage(&msg));  // the dialog's keys: IsDialogMessage takes it
    // The frame is missing from the log: the dialog took the key first and the walk ended there.
    EXPECT_EQ(dlg.log.lines, std::vector<std::string>{"dlg.PreTranslate(81)"});

    // A message for another top-level window then goes to the main window's filter.
    CHostFrame other;
    ASSERT_TRUE(other.CreateFrame(50, 50));
    // The new window is not below the frame, so the walk from it cannot meet the frame. The
    // frame's line below must come from its role as main window; other has no log of its own.
    thread.m_pMainWnd = &frame;
    dlg.log.Clear();
    MSG elsewhere{other.m_hWnd, WM_KEYDOWN, 'Z', 0, 0, {0, 0}};
    EXPECT_FALSE(thread.PreTranslateMessage(&elsewhere));
    EXPECT_EQ(dlg.log.lines, std::vector<std::string>{"frame.PreTranslate(90)"});
    thread.m_pMainWnd = nullptr;
    other.DestroyWindow();
    // The log lives in dlg, which is destructed before frame, so the pointer is dropped here.
    frame.pLog = nullptr;
}

TEST_F(DialogTest, DialogKeysTabEnterEscape) {
    dlg.m_edit.SetFocus();
    VtInjectKey(WM_KEYDOWN, VK_TAB);
    VtInjectKey(WM_KEYUP, VK_TAB);
    VtPumpMessages(&PreTranslateThroughThread);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.m_apply);
    VtInjectKey(WM_KEYDOWN, VK_TAB);
    VtPumpMessages(&PreTranslateThroughThread);
    // The second Tab goes from the apply button to OK, past the label and the owner-drawn button,
    // which are not tab stops.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDOK));

    // Focus was on the OK button. Moving it to the edit makes sure that OnOK comes from Enter as a
    // dialog key and not from a focused button.
    dlg.m_edit.SetFocus();
    dlg.log.Clear();
    VtInjectKey(WM_KEYDOWN, VK_RETURN);
    VtPumpMessages(&PreTranslateThroughThread);
    VtInjectKey(WM_KEYDOWN, VK_ESCAPE);
    VtPumpMessages(&PreTranslateThroughThread);
    EXPECT_TRUE(dlg.log.Has("OnOK")) << dlg.log.Joined();
    EXPECT_TRUE(dlg.log.Has("OnCancel")) << dlg.log.Joined();
}

// A number field: text that is not a number fails the exchange with a
// message, puts the focus back on the field and leaves the member alone.
class CNumberDialog : public CDialog {
public:
    // Borrows the other dialog's template but exchanges just the edit field.
    CNumberDialog() : CDialog(IDD_TEST) {}
    int m_nValue = 12;
protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_EDIT, m_nValue); }
};

// Stands in for the user: it counts the box in the caller's int and answers OK, so that no box
// waits for input.
int CountBoxes(HWND, const char*, const char*, UINT, void* ctx) {
    ++*static_cast<int*>(ctx);
    return IDOK;
}

TEST(DataExchange, IntegerFieldValidates) {
    CHostFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    CNumberDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST, &frame));
    char buf[16] = {0};
    dlg.GetDlgItemText(IDC_EDIT, buf, sizeof buf);
    EXPECT_STREQ(buf, "12");
    int boxes = 0;
    VtSetMessageBoxAnswerer(&CountBoxes, &boxes);
    // The order of the rows matters: the failing ones expect -7, the value left by the last good
    // row. Blanks around a number are accepted, an empty field is not, and 99999999999 is beyond
    // the largest 32-bit int, 2147483647.
    const struct {
        const char* text;
        BOOL ok;
        int value;
    } rows[] = {{" 42 ", TRUE, 42}, {"-7", TRUE, -7}, {"abc", FALSE, -7}, {"", FALSE, -7}, {"99999999999", FALSE, -7}};
    for (const auto& r : rows) {
        dlg.SetDlgItemText(IDC_EDIT, r.text);
        EXPECT_EQ(dlg.UpdateData(TRUE), r.ok) << r.text;
        EXPECT_EQ(dlg.m_nValue, r.value) << r.text;
    }
    // One box for each of the three failing rows, none for the good ones.
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_EDIT));
    // The callback holds a pointer to the local counter, so it is removed before the test ends.
    VtSetMessageBoxAnswerer(nullptr, nullptr);
    dlg.DestroyWindow();
    frame.DestroyWindow();
}

class CQuickModal : public CDialog {
public:
    CQuickModal() : CDialog(IDD_MODAL) {}
    bool bInit = false;
protected:
    BOOL OnInitDialog() override {
        bInit = true;
        CDialog::OnInitDialog();
        // Posted, not sent, so the command waits until initialisation is over and the modal loop
        // runs. The default OK handling then ends the dialog with IDOK.
        PostMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
};

TEST(Dialog, DoModalRunsUntilEndDialog) {
    CQuickModal dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.bInit);
    // Once DoModal has returned, the window is gone and only the C++ object remains.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

class CCountingWnd : public CWnd {
public:
    int nSeen = 0;
protected:
    afx_msg LRESULT OnPing(WPARAM, LPARAM) {
        ++nSeen;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
    ON_MESSAGE(WM_USER + 5, OnPing)
END_MESSAGE_MAP()

TEST(WinThread, RunDispatchesQueuedMessagesUntilQuit) {
    CCountingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Both messages are queued before the loop starts. The quit message is delivered after other
    // posted messages, so the two are counted before Run ends.
    wnd.PostMessage(WM_USER + 5);
    wnd.PostMessage(WM_USER + 5);
    ::PostQuitMessage(5);
    CWinThread thread;
    // Run returns the code given to PostQuitMessage.
    EXPECT_EQ(thread.Run(), 5);
    EXPECT_EQ(wnd.nSeen, 2);
    wnd.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Application object

struct BoxCall {
    // Copies, because the pointers passed to the callback belong to its caller.
    std::string caption, text;
};
int RecordBox(HWND, const char* text, const char* caption, UINT, void* ctx) {
    auto* c = static_cast<BoxCall*>(ctx);
    // A std::string must not be built from a null pointer, so null becomes empty text.
    c->caption = caption ? caption : "";
    c->text = text ? text : "";
    return IDOK;
}

TEST(WinApp, RegistersItselfInItsModulesStateAndNamesMessageBoxes) {
    // Needs a process with no application object alive, since the constructor registers the new
    // one as current.
    ASSERT_EQ(AfxGetApp(), nullptr);
    // On the heap, so that the test can end its life and see the registration go before it creates
    // a second one.
    auto* app = new CWinApp("測試程式");
    EXPECT_EQ(AfxGetApp(), app);
    EXPECT_EQ(AfxGetModuleState()->m_pCurrentWinApp, app);
    EXPECT_STREQ(AfxGetAppName(), "測試程式");
    EXPECT_TRUE(app->InitInstance());
    EXPECT_EQ(app->ExitInstance(), 0);

    CHostFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    app->m_pMainWnd = &frame;
    EXPECT_EQ(AfxGetMainWnd(), &frame);
    BoxCall call;
    VtSetMessageBoxAnswerer(&RecordBox, &call);
    EXPECT_EQ(frame.MessageBox("內容"), IDOK);
    // The call gave no caption, so the application's name is used.
    EXPECT_EQ(call.caption, "測試程式");
    EXPECT_EQ(call.text, "內容");
    // The unsigned argument picks the overload that takes a string resource id; 61000 is the entry
    // in kStrings.
    EXPECT_EQ(AfxMessageBox(61000u), IDOK);
    EXPECT_EQ(call.text, "字串資源");
    VtSetMessageBoxAnswerer(nullptr, nullptr);
    frame.DestroyWindow();
    delete app;
    EXPECT_EQ(AfxGetApp(), nullptr);

    // Without a name, the application is named after its program file.
    CWinApp unnamed;
    EXPECT_STREQ(unnamed.m_pszAppName, "test_afxwnd");
}

}  // namespace
