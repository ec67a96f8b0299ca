// afxctl.cpp - the control wrappers (each member sends the control's
// message) and CMenu over the menu functions of the dialog layer.
#include "afxctl.h"

// ---------------------------------------------------------------------------
// CButton

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::~CButton() = default;

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
// The result mixes the check state with the pushed and focus bits, so compare GetCheck, not this,
// with BST_CHECKED.
UINT CButton::GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, (WPARAM)bHighlight); }
int CButton::GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, (WPARAM)nCheck); }
// The button type and other BS_ bits sit in the low word of the window style; the mask drops the
// WS_ bits above them.
UINT CButton::GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, (LPARAM)bRedraw); }
// Returns the bitmap shown before, or null. The button does not take ownership, so the caller
// still has to delete both bitmaps when they are no longer shown.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) { return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap); }
HBITMAP CButton::GetBitmap() const { return (HBITMAP)SendMessage(BM_GETIMAGE, IMAGE_BITMAP); }
// Empty defaults: an owner-drawn button class overrides these two, and OnChildNotify calls them.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
void CButton::MeasureItem(LPMEASUREITEMSTRUCT) {}

// The parent's WM_DRAWITEM / WM_MEASUREITEM for this button come here.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_DRAWITEM) {
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        // TRUE is the message's own result, while the TRUE returned below reports that the button
        // has handled the notification.
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    // Other notifications go on to the base class, so an override of this method should end the
    // same way.
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// CStatic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

CStatic::~CStatic() = default;

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap); }
HBITMAP CStatic::GetBitmap() const { return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP); }

// ---------------------------------------------------------------------------
// CEdit

IMPLEMENT_DYNAMIC(CEdit, CWnd)

CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // An edit control has no caption; the null text makes it start empty.
    return CWnd::Create("Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}
// Packs the start into the low word and the end into the high word, so it only suits positions up
// to 65535. The overload with two ints has no such limit, because the control writes full 32-bit
// values through the pointers.
DWORD CEdit::GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    nStartChar = (int)s;
    nEndChar = (int)e;
}
// Low word start, high word end (a high word of 0xFFFF is -1: the end of the text).
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
    // The casts to short extend the sign: 0xFFFF0000 gives start 0 and end -1, which selects the
    // whole text.
    int nStart = (short)LOWORD(dwSelection), nEnd = (short)HIWORD(dwSelection);
    SetSel(nStart, nEnd, bNoScroll);
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)nStartChar, (LPARAM)nEndChar);
    // EM_SETSEL alone does not scroll, so the caret is brought into view separately unless the
    // caller asked for no scrolling.
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}
// With nothing selected, the text is inserted at the caret. Undo can take the change back only if
// bCanUndo is TRUE.
void CEdit::ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo) {
    SendMessage(EM_REPLACESEL, (WPARAM)bCanUndo, (LPARAM)lpszNewText);
}
// The limit applies to what the user enters; text set by the program may be longer, and text
// already present is not cut.
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, (WPARAM)nChars); }
void CEdit::SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)bReadOnly); }
int CEdit::GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
BOOL CEdit::GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
void CEdit::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, (WPARAM)bModified); }
// Deletes the selected text only, without touching the clipboard; it does not empty the control.
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
BOOL CEdit::Undo() { return (BOOL)SendMessage(EM_UNDO); }

// ---------------------------------------------------------------------------
// CComboBox

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::~CComboBox() = default;

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
int CComboBox::GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
// Passing -1 clears the selection. The control then returns CB_ERR, although nothing has failed.
int CComboBox::SetCurSel(int nSelect) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)(INT_PTR)nSelect); }
// Returns the index the string received, which depends on the sort order in a CBS_SORT box, or a
// negative CB_ERR or CB_ERRSPACE. Use the returned index for a following SetItemData.
int CComboBox::AddString(LPCSTR lpszString) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)lpszString); }
// Index -1 appends at the end. Unlike AddString, this does not sort, even in a CBS_SORT box.
int CComboBox::InsertString(int nIndex, LPCSTR lpszString) {
    return (int)SendMessage(CB_INSERTSTRING, (WPARAM)(INT_PTR)nIndex, (LPARAM)lpszString);
}
int CComboBox::DeleteString(UINT nIndex) { return (int)SendMessage(CB_DELETESTRING, nIndex); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
// A failure comes back as CB_ERR, which cannot be told apart from a stored value of -1.
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)(INT_PTR)nIndex);
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return (int)SendMessage(CB_SETITEMDATA, (WPARAM)(INT_PTR)nIndex, (LPARAM)dwItemData);
}
void* CComboBox::GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
int CComboBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
// The buffer must hold GetLBTextLen plus one characters, since the control is not told its size
// and also writes the terminating zero.
int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const {
    return (int)SendMessage(CB_GETLBTEXT, (WPARAM)(INT_PTR)nIndex, (LPARAM)lpszText);
}
void CComboBox::GetLBText(int nIndex, CString& rString) const {
    int n = GetLBTextLen(nIndex);
    // A bad index yields CB_ERR (-1), which must not reach GetBuffer as a length; the caller gets
    // an empty string instead.
    if (n < 0) {
        rString.Empty();
        return;
    }
    GetLBText(nIndex, rString.GetBuffer(n));
    // The control wrote straight into the buffer, so the string has to recompute its length from
    // the terminating zero.
    rString.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int nIndex) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)(INT_PTR)nIndex); }
// Matches the beginning of an item without regard to case, whereas FindStringExact needs the whole
// text. The search starts after the given index and wraps around; -1 searches from the top.
int CComboBox::FindString(int nStartAfter, LPCSTR lpszString) const {
    return (int)SendMessage(CB_FINDSTRING, (WPARAM)(INT_PTR)nStartAfter, (LPARAM)lpszString);
}
int CComboBox::FindStringExact(int nIndexStart, LPCSTR lpszFind) const {
    return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)nIndexStart, (LPARAM)lpszFind);
}
int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString) {
    return (int)SendMessage(CB_SELECTSTRING, (WPARAM)(INT_PTR)nStartAfter, (LPARAM)lpszString);
}
int CComboBox::SetDroppedWidth(UINT nWidth) { return (int)SendMessage(CB_SETDROPPEDWIDTH, nWidth); }
int CComboBox::GetDroppedWidth() const { return (int)SendMessage(CB_GETDROPPEDWIDTH); }
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, (WPARAM)bShowIt); }
BOOL CComboBox::GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
void CComboBox::GetDroppedControlRect(LPRECT lprect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect); }
BOOL CComboBox::LimitText(int nMaxChars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)nMaxChars); }
// Index -1 sets the height of the selection field; 0 sets that of the list items, unless the box
// is owner-drawn with variable heights.
int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    return (int)SendMessage(CB_SETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex, (LPARAM)cyItemHeight);
}
int CComboBox::GetItemHeight(int nIndex) const { return (int)SendMessage(CB_GETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex); }

// ---------------------------------------------------------------------------
// CDateTimeCtrl

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

CDateTimeCtrl::~CDateTimeCtrl() = default;

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysDateTimePick32", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Returns GDT_VALID, GDT_NONE when the control's check box is cleared, or GDT_ERROR. GDT_VALID is
// 0, so test the result by comparison and not as a truth value.
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const {
    return (DWORD)SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest);
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew) {
    // A null pointer selects GDT_NONE, which clears the date; the control accepts that only with
    // the DTS_SHOWNONE style.
    return (BOOL)SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, (LPARAM)pTimeNew);
}

// Passes on the GDT_ code, so 0 means success here, unlike the COleDateTime overload, which
// returns TRUE. Without a valid date timeDest keeps its old value.
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
    SYSTEMTIME st{};
    DWORD r = GetTime(&st);
    if (r == GDT_VALID) timeDest = CTime(st);
    return r;
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
    // The cast picks the SYSTEMTIME overload; a bare nullptr would fit the CTime pointer as well
    // and be ambiguous.
    if (!pTimeNew) return SetTime((LPSYSTEMTIME) nullptr);
    SYSTEMTIME st{};
    if (!pTimeNew->GetAsSystemTime(st)) return FALSE;
    return SetTime(&st);
}

// FALSE covers two cases: no date chosen, where timeDest becomes null, and an error, where
// timeDest is left as it was.
BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const {
    SYSTEMTIME st{};
    DWORD r = GetTime(&st);
    if (r == GDT_VALID) {
        timeDest = COleDateTime(st);
        return TRUE;
    }
    if (r == GDT_NONE) timeDest.SetStatus(COleDateTime::null);
    return FALSE;
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) {
    // A null date clears the control, while an invalid one is refused below and leaves the
    // control's date unchanged.
    if (timeNew.GetStatus() == COleDateTime::null) return SetTime((LPSYSTEMTIME) nullptr);
    SYSTEMTIME st{};
    if (timeNew.GetStatus() != COleDateTime::valid || !timeNew.GetAsSystemTime(st)) return FALSE;
    return SetTime(&st);
}

// The control reads a limit only if its flag is set. A limit that is missing, not valid or not
// convertible is left out without an error, and the other one is still sent.
BOOL CDateTimeCtrl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange) {
    SYSTEMTIME st[2]{};
    WPARAM flags = 0;
    if (pMinRange && pMinRange->GetStatus() == COleDateTime::valid && pMinRange->GetAsSystemTime(st[0]))
        flags |= GDTR_MIN;
    if (pMaxRange && pMaxRange->GetStatus() == COleDateTime::valid && pMaxRange->GetAsSystemTime(st[1]))
        flags |= GDTR_MAX;
    return (BOOL)SendMessage(DTM_SETRANGE, flags, (LPARAM)st);
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange) {
    // Slot 0 is the minimum and slot 1 the maximum, as DTM_SETRANGE expects.
    SYSTEMTIME st[2]{};
    WPARAM flags = 0;
    if (pMinRange && pMinRange->GetAsSystemTime(st[0])) flags |= GDTR_MIN;
    if (pMaxRange && pMaxRange->GetAsSystemTime(st[1])) flags |= GDTR_MAX;
    return (BOOL)SendMessage(DTM_SETRANGE, flags, (LPARAM)st);
}

// A limit the control does not have is reported as a null date, and the returned flags tell the
// same. Either pointer may be null if that limit is not wanted.
DWORD CDateTimeCtrl::GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const {
    SYSTEMTIME st[2]{};
    DWORD flags = (DWORD)SendMessage(DTM_GETRANGE, 0, (LPARAM)st);
    if (pMinRange) {
        if (flags & GDTR_MIN) *pMinRange = COleDateTime(st[0]);
        else pMinRange->SetStatus(COleDateTime::null);
    }
    if (pMaxRange) {
        if (flags & GDTR_MAX) *pMaxRange = COleDateTime(st[1]);
        else pMaxRange->SetStatus(COleDateTime::null);
    }
    return flags;
}

// CTime gets no null marker here: a limit the control lacks leaves the caller's variable
// untouched, so check the returned flags before using it.
DWORD CDateTimeCtrl::GetRange(CTime* pMinRange, CTime* pMaxRange) const {
    SYSTEMTIME st[2]{};
    DWORD flags = (DWORD)SendMessage(DTM_GETRANGE, 0, (LPARAM)st);
    if (pMinRange && (flags & GDTR_MIN)) *pMinRange = CTime(st[0]);
    if (pMaxRange && (flags & GDTR_MAX)) *pMaxRange = CTime(st[1]);
    return flags;
}

// A null format restores the default format of the control's style.
BOOL CDateTimeCtrl::SetFormat(LPCSTR pstrFormat) { return (BOOL)SendMessage(DTM_SETFORMATA, 0, (LPARAM)pstrFormat); }
COLORREF CDateTimeCtrl::SetMonthCalColor(int iColor, COLORREF ref) {
    return (COLORREF)SendMessage(DTM_SETMCCOLOR, (WPARAM)iColor, (LPARAM)ref);
}
void CDateTimeCtrl::SetMonthCalFont(HFONT hFont, BOOL bRedraw) {
    SendMessage(DTM_SETMCFONT, (WPARAM)hFont, (LPARAM)bRedraw);
}

// ---------------------------------------------------------------------------
// CMenu

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {
// Creates the wrapper for a handle that has no permanent CMenu. It sets m_hMenu directly instead
// of calling Attach, which would enter it in the permanent map.
CObject* NewMenuTemp(const void* h) {
    CMenu* p = new CMenu;
    p->m_hMenu = (HMENU)const_cast<void*>(h);
    return p;
}
void ReleaseMenuTemp(CObject* p) {
    // Clearing the handle first keeps the destructor from destroying a menu that the temporary
    // wrapper does not own.
    static_cast<CMenu*>(p)->m_hMenu = nullptr;
    delete p;
}
}  // namespace

// An attached menu dies with its object; call Detach first if the handle has to live on, for
// example after giving it to a window.
CMenu::~CMenu() { DestroyMenu(); }

// A permanent object wins over a temporary one, so a menu attached to a CMenu gives back that very
// object. The caller must not delete the result.
CMenu* CMenu::FromHandle(HMENU hMenu) {
    if (!hMenu) return nullptr;
    if (CObject* p = vt::afxmap::FindPermanent(vt::afxmap::kMenu, hMenu)) return static_cast<CMenu*>(p);
    return static_cast<CMenu*>(vt::afxmap::FindOrMakeTemporary(vt::afxmap::kMenu, hMenu, NewMenuTemp, ReleaseMenuTemp));
}

// Takes over the handle, which the destructor will then destroy. Fails for a null handle or when
// this object already holds a menu.
BOOL CMenu::Attach(HMENU hMenu) {
    if (!hMenu || m_hMenu) return FALSE;
    m_hMenu = hMenu;
    // The temporary entry goes before the permanent one is made, so that one handle is not
    // represented by two wrappers.
    vt::afxmap::DropTemporary(vt::afxmap::kMenu, hMenu);
    vt::afxmap::SetPermanent(vt::afxmap::kMenu, hMenu, this);
    return TRUE;
}

// Gives the handle back to the caller, who must destroy it from then on; returns null if nothing
// was attached.
HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    if (h) vt::afxmap::RemovePermanent(vt::afxmap::kMenu, h, this);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detach runs before the system call, so the map no longer holds the handle once it is
    // destroyed. Submenus are destroyed along with their parent menu.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
// Also destroys the submenu an item opens. RemoveMenu only takes the item out and leaves its
// submenu alive, for the caller to reuse or destroy.
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
// The system's -1 for failure becomes 0xFFFFFFFF here, so a loop up to this count needs a valid
// menu.
UINT CMenu::GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
// An item that opens a submenu has no command ID and gives 0xFFFFFFFF.
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
// For an item with a submenu, the low byte holds the flags and the high byte the submenu's item
// count: three entries under a plain popup item give 0x0310. A missing item gives 0xFFFFFFFF.
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // The first call, without a buffer, only asks for the length. For "Open" it is 4, so the
    // second call passes 5 to leave room for the terminating zero.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return 0;
    }
    ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n), n + 1, nFlags);
    rString.ReleaseBuffer();
    return rString.GetLength();
}
// Null when the item opens no submenu. The submenu still belongs to its parent menu, so do not
// destroy it through the result.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return (UINT)::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
// The window given receives the menu's messages. With TPM_RETURNCMD in nFlags the result is the
// chosen command ID, or 0 if none was chosen, rather than a success flag.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
