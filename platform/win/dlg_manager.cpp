// dlg_manager.cpp - the dialog manager: dialogs from templates, the dialog
// class "#32770" and DefDlgProc, dialog units, modal dialogs and the dialog
// keyboard (IsDialogMessage).
//
// Call flow of CreateDialogIndirectParam:
//   dialog font (DS_SETFONT) -> base units -> CreateWindowEx("#32770")
//   -> DWLP_DLGPROC set -> WM_SETFONT to the dialog -> controls in template
//   order, each with WM_SETFONT -> WM_INITDIALOG -> focus to the first tab
//   stop (unless the procedure returned FALSE) -> shown if WS_VISIBLE.
// DefDlgProc calls the dialog procedure first; when it returns FALSE the
// dialog's default handling runs (background, fonts, default button, focus,
// WM_CLOSE as IDCANCEL), then DefWindowProc.
#include "ctl_common.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace vt::ctl {
namespace {

// State of one dialog window, made in CreateFromTemplate and erased on WM_NCDESTROY. A window of
// the dialog class created directly has none, so code that looks it up must cope with null.
struct DlgState {
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 0, baseY = 0;
    bool modal = false;
    // Set by EndDialog, which does not destroy the window; RunModalLoop sees the flag on its next
    // turn and returns result.
    bool ended = false;
    INT_PTR result = 0;
    int defId = 0;  // the default push button's ID (template or DM_SETDEFID); 0: none
    bool focusMovedDefault = false;  // the default look has followed the focus
    // May name a control that has since been destroyed or moved, so it is checked with IsWindow
    // and IsChild before use.
    HWND lastFocus = nullptr;
    std::vector<HWND> controls;  // template order
};

StateMap<DlgState>& Dialogs() {
    static StateMap<DlgState> m;
    return m;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Base units of a font as Win32 computes them: the average width of the 52
// letters, rounded, and the text-metric height.
void BaseUnitsOf(HFONT font, int* bx, int* by) {
    SIZE sz{0, 0};
    TEXTMETRICA tm{};
    {
        MeasureDC m(nullptr, font);
        // Halving in two steps rounds the average: a total width of 341 gives 341 / 26 = 13 and
        // (13 + 1) / 2 = 7.
        GetTextExtentPoint32(m.dc(), kAlphabet, 52, &sz);
        GetTextMetrics(m.dc(), &tm);
    }
    *bx = (int)((sz.cx / 26 + 1) / 2);
    *by = (int)tm.tmHeight;
    // Fallbacks for a failed measurement; a zero unit would collapse all the dialog's controls to
    // nothing.
    if (*bx <= 0) *bx = 8;
    if (*by <= 0) *by = 16;
}

// For these messages the dialog procedure's return value is itself the answer, for example a brush
// or a comparison result. For other messages DefDlgProcA takes the answer from DWLP_MSGRESULT.
bool IsDirectResultMessage(UINT msg) {
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM ||
           msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == WM_INITDIALOG || msg == 0x0037 /*QUERYDRAGICON*/;
}

DWORD StyleOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }
DWORD ExStyleOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_EXSTYLE); }

// Children in dialog order: the template's controls first, then any other
// child in z order; children that are control parents (DS_CONTROL dialogs)
// are entered.
void CollectControls(HWND hDlg, std::vector<HWND>& out) {
    std::vector<HWND> order;
    if (DlgState* st = Dialogs().Get(hDlg)) {
        // Controls that were destroyed or given another parent since creation are left out.
        for (HWND c : st->controls)
            if (IsWindow(c) && GetParent(c) == hDlg) order.push_back(c);
    }
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        bool known = false;
        for (HWND k : order) known = known || k == c;
        if (!known) order.push_back(c);
    }
    for (HWND c : order) {
        // The children of an entered container take its place in the list. A hidden or disabled
        // container is listed as a single item, so nothing inside it can be reached by Tab or a
        // mnemonic.
        if ((ExStyleOf(c) & WS_EX_CONTROLPARENT) && (StyleOf(c) & WS_VISIBLE) && !(StyleOf(c) & WS_DISABLED))
            CollectControls(c, out);
        else
            out.push_back(c);
    }
}

bool IsTabCandidate(HWND c) {
    DWORD s = StyleOf(c);
    return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The control among `all` that is hCtl or contains it (index), or -1.
int IndexOfControl(const std::vector<HWND>& all, HWND hCtl) {
    // Walking up the parents maps a focus deep inside a composite control, such as the edit of a
    // combo box, to the listed control.
    for (HWND h = hCtl; h; h = GetParent(h)) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == h) return (int)i;
        // Stops at the first window that is not a child, since GetParent would go on to its owner,
        // which is outside the dialog.
        if (!(StyleOf(h) & WS_CHILD)) break;
    }
    return -1;
}

void SelectAllIfEdit(HWND h) {
    // Asks the control instead of comparing class names, so any control that reports a selection
    // is covered.
    if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(h, EM_SETSEL, 0, -1);
}

// Moves the focus as the dialog manager does on Tab: to the control, with its
// whole text selected when it has a selection.
void SetDefaultButton(HWND hDlg, int id);

// The dialog manager's focus moves give the default look to the focused push
// button, and back to the dialog's default button when the focus goes to any
// other control.
void ShowDefaultFor(HWND hDlg, HWND hCtl) {
    DlgState* st = Dialogs().Get(hDlg);
    // Controls inside a nested dialog are left alone; they belong to that dialog's own default
    // handling.
    if (!st || GetParent(hCtl) != hDlg) return;
    LRESULT code = SendMessage(hCtl, WM_GETDLGCODE, 0, 0);
    DWORD type = StyleOf(hCtl) & BS_TYPEMASK;
    // The dialog code is needed as well as the style: the low style bits mean button types only
    // for buttons, and other classes use the same bits for something else.
    bool push = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) &&
                (type == (DWORD)BS_PUSHBUTTON || type == (DWORD)BS_DEFPUSHBUTTON);
    // Until a push button has received the focus, the template's default still has the look and
    // nothing needs restyling.
    if (!push && !st->focusMovedDefault) return;
    st->focusMovedDefault = true;
    SetDefaultButton(hDlg, push ? GetDlgCtrlID(hCtl) : st->defId);
}

void DialogSetFocus(HWND hDlg, HWND hCtl, bool selectAll) {
    if (!hCtl) return;
    // Recorded before SetFocus, whose handlers may already ask for it.
    if (DlgState* st = Dialogs().Get(hDlg)) st->lastFocus = hCtl;
    SetFocus(hCtl);
    if (selectAll) SelectAllIfEdit(hCtl);
    // The focus handlers may have destroyed the control.
    if (IsWindow(hCtl)) ShowDefaultFor(hDlg, hCtl);
}

HWND FindDefaultButton(HWND hDlg) {
    std::vector<HWND> all;
    CollectControls(hDlg, all);
    for (HWND c : all)
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
    return nullptr;
}

// Makes id the default push button: the old default loses BS_DEFPUSHBUTTON,
// the new one gets it (push buttons only).
void SetDefaultButton(HWND hDlg, int id) {
    // An id that matches no push button, such as 0, takes the default look away from the present
    // holder and gives it to nobody.
    std::vector<HWND> all;
    CollectControls(hDlg, all);
    for (HWND c : all) {
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
        DWORD type = StyleOf(c) & BS_TYPEMASK;
        if (type != (DWORD)BS_PUSHBUTTON && type != (DWORD)BS_DEFPUSHBUTTON) continue;  // owner drawn keeps its style
        bool want = GetDlgCtrlID(c) == id;
        // Buttons already in the wanted state get no message, which spares them a redraw.
        if (want && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, (StyleOf(c) & ~BS_TYPEMASK) | BS_DEFPUSHBUTTON, TRUE);
        else if (!want && (code & DLGC_DEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, (StyleOf(c) & ~BS_TYPEMASK) | BS_PUSHBUTTON, TRUE);
    }
}

bool IsDescendantOrSelf(HWND top, HWND h) { return h && (h == top || IsChild(top, h)); }

// The "&x" of a control's text, upper-cased; 0 when there is none.
char MnemonicOf(HWND c) {
    char buf[256];
    int n = GetWindowTextA(c, buf, sizeof buf);
    return MnemonicOfText(buf, n > 0 ? (size_t)n : 0);
}

// A mnemonic character: a button with it is clicked (and focused), a static
// with it moves the focus to the next tab stop after it. TRUE when found.
bool Mnemonic(HWND hDlg, HWND focus, char ch) {
    char want = (char)UpperAscii(ch);
    std::vector<HWND> all;
    CollectControls(hDlg, all);
    int n = (int)all.size();
    int start = IndexOfControl(all, focus);
    for (int k = 1; k <= n; ++k) {
        // Starts after the focused control and wraps, reaching the focused one last. With n = 5
        // and start = 3 the order is 4, 0, 1, 2, 3. Pressing the same letter again therefore
        // cycles through controls that share it. Without a focused control it starts at 0.
        HWND c = all[(size_t)(((start < 0 ? -1 : start) + k) % n)];
        DWORD s = StyleOf(c);
        if (!(s & WS_VISIBLE) || (s & WS_DISABLED) || MnemonicOf(c) != want) continue;
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_STATIC) {
            // With SS_NOPREFIX the ampersand is plain text and marks no mnemonic.
            if (s & SS_NOPREFIX) continue;
            // A label cannot take the focus itself, so it passes it to the next tab stop.
            HWND next = GetNextDlgTabItem(hDlg, c, FALSE);
            if (next) DialogSetFocus(hDlg, next, true);
            return true;
        }
        if (code & DLGC_BUTTON) {
            DialogSetFocus(hDlg, c, false);
            SendMessage(c, BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}

// Runs when the dialog procedure is absent or returned FALSE, and on WM_NCDESTROY in any case. st
// is null for messages that arrive before CreateFromTemplate has made the state.
LRESULT DefaultDialogHandling(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    DlgState* st = Dialogs().Get(h);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC hdc = (HDC)wp;
        // Sent to the dialog itself so that the dialog procedure can choose the brush; unanswered,
        // it comes back to the WM_CTLCOLOR cases below.
        HBRUSH br = (HBRUSH)SendMessage(h, WM_CTLCOLORDLG, wp, (LPARAM)h);
        if (!br) br = GetSysColorBrush(COLOR_BTNFACE);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(hdc, &rc, br);
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return (LRESULT)DefaultControlColor((HDC)wp, msg);
    case WM_SETFONT:
        if (st) st->font = (HFONT)wp;
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return st ? (LRESULT)st->font : 0;
    case DM_GETDEFID: {
        int id = st ? st->defId : 0;
        // The search by look is valid only until the look starts following the focus. After that
        // the button wearing it may be merely the focused one.
        if (!id && st && !st->focusMovedDefault) {
            HWND b = FindDefaultButton(h);
            id = b ? GetDlgCtrlID(b) : 0;
        }
        // The high word marks a valid ID. A result of 0 makes IsDialogMessageA fall back to IDOK.
        return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        if (st) st->defId = (int)wp;
        SetDefaultButton(h, (int)wp);
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word means wp is the control's handle; otherwise wp is a direction,
        // nonzero for backwards.
        if (LOWORD(lp))
            target = (HWND)wp;
        else
            target = GetNextDlgTabItem(h, GetFocus(), wp != 0);
        DialogSetFocus(h, target, true);
        return 0;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(h, IDCANCEL);
        // A disabled Cancel button blocks closing. Without a Cancel button the command is still
        // posted, with a null control handle.
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case WM_SETFOCUS: {
        // The dialog window hands the focus on: to the last focused control if it still exists
        // inside the dialog, otherwise to the first tab stop.
        HWND target = st && IsWindow(st->lastFocus) && IsChild(h, st->lastFocus) ? st->lastFocus
                                                                                 : GetNextDlgTabItem(h, nullptr, FALSE);
        if (target && IsWindowEnabled(target)) SetFocus(target);
        return 0;
    }
    case WM_ACTIVATE:
        if (st) {
            HWND f = GetFocus();
            if (LOWORD(wp) == WA_INACTIVE) {
                // Remembered on deactivation so that the branch below can restore it when the
                // dialog becomes active again.
                if (f && IsChild(h, f)) st->lastFocus = f;
            } else if (!IsDescendantOrSelf(h, f) && IsWindow(st->lastFocus) && IsChild(h, st->lastFocus) &&
                       IsWindowEnabled(st->lastFocus)) {
                SetFocus(st->lastFocus);
            }
        }
        return DefWindowProc(h, msg, wp, lp);
    case WM_NCDESTROY:
        if (st) {
            if (st->ownsFont && st->font) DeleteObject(st->font);
            // Erases the state, so st must not be used after this.
            Dialogs().Erase(h);
        }
        return DefWindowProc(h, msg, wp, lp);
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// Pixel rectangle of a template rectangle in dialog units (x and width,
// y and height mapped separately as Win32 does).
RECT MapTemplateRect(int bx, int by, int x, int y, int cx, int cy) {
    RECT r;
    // Position and size are rounded separately, so controls of equal size in units stay equal in
    // pixels. With bx = 7, x = 10 and cx = 50: left is 18 and the width 88, so right is 106, while
    // mapping the edge at 60 directly would give 105.
    r.left = MulDiv(x, bx, 4);
    r.top = MulDiv(y, by, 8);
    r.right = r.left + MulDiv(cx, bx, 4);
    r.bottom = r.top + MulDiv(cy, by, 8);
    return r;
}

HWND CreateFromTemplate(HINSTANCE hInst, const VT_DLGTEMPLATE* t, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal) {
    RegisterDialogClass();
    if (!t) return nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
    if ((t->style & DS_SETFONT) && t->pszFaceName) {
        // A negative height asks for the character height without internal leading. Points are
        // converted at 96 dots per inch: 9 points gives -12.
        font = CreateFont(-MulDiv(t->wPointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                          t->pszFaceName);
        // Marks the font for deletion with the dialog. The stock font used as fallback below must
        // never be marked.
        ownsFont = font != nullptr;
    }
    if (!font) font = (HFONT)GetStockObject(SYSTEM_FONT);
    int bx, by;
    BaseUnitsOf(font, &bx, &by);

    // Kept hidden until the controls exist and WM_INITDIALOG has run; t->style still tells at the
    // end whether to show it.
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD ex = t->dwExtendedStyle;
    if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
        // This style is what makes CollectControls of the outer dialog step into this one.
        ex |= WS_EX_CONTROLPARENT;
    }
    // A modal dialog's owner is disabled while it runs, and a child window would be cut off from
    // input along with it.
    if (modal) style &= ~WS_CHILD;
    // The template gives the client area; the window grows by its frame, and
    // its origin moves by the frame so that the client lands at (x, y).
    bool child = (style & WS_CHILD) != 0;
    RECT rc{0, 0, MulDiv(t->cx, bx, 4), MulDiv(t->cy, by, 8)};
    AdjustWindowRectEx(&rc, style, FALSE, ex);
    int w = rc.right - rc.left, hgt = rc.bottom - rc.top;
    // AdjustWindowRectEx made rc.left and rc.top negative by the frame size. With a 3-pixel frame
    // and x mapped to 18, the window starts at 15 and its client area at 18.
    POINT org{rc.left + MulDiv(t->x, bx, 4), rc.top + MulDiv(t->y, by, 8)};
    if (!child) {
        if (parent && !(style & DS_ABSALIGN)) ClientToScreen(parent, &org);
        if (style & (DS_CENTER | DS_CENTERMOUSE)) {
            RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            // Centres over the parent's top-level window, or over the screen without a parent. An
            // area from 100 to 900 and a width of 300 give 100 + (800 - 300) / 2 = 350.
            if (parent) GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
            org.x = area.left + (area.right - area.left - w) / 2;
            org.y = area.top + (area.bottom - area.top - hgt) / 2;
        }
    }
    rc = RECT{org.x, org.y, org.x + w, org.y + hgt};
    HWND hDlg = CreateWindowExA(ex, WC_DIALOG, t->pszCaption ? t->pszCaption : "", style, rc.left, rc.top,
                                rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, hInst, nullptr);
    if (!hDlg) {
        // No state owns the font yet, so it has to be released here.
        if (ownsFont) DeleteObject(font);
        return nullptr;
    }
    // Has to exist before the font and the controls are set up, because their messages to the
    // dialog look it up.
    DlgState* st = Dialogs().Get(hDlg);
    if (!st) st = Dialogs().Create(hDlg);
    st->font = font;
    st->ownsFont = ownsFont;
    st->baseX = bx;
    st->baseY = by;
    st->modal = modal;
    // Messages sent during CreateWindowExA came before this, so the dialog procedure does not see
    // them.
    SetWindowLongPtr(hDlg, DWLP_DLGPROC, (LONG_PTR)proc);
    SendMessage(hDlg, WM_SETFONT, (WPARAM)font, FALSE);

    for (int i = 0; i < t->cItems; ++i) {
        const VT_DLGITEMTEMPLATE& it = t->pItems[i];
        RECT r = MapTemplateRect(bx, by, it.x, it.y, it.cx, it.cy);
        // A control is always a child of the dialog, whatever the template says.
        DWORD cstyle = (it.style | WS_CHILD) & ~WS_POPUP;
        DWORD cex = it.dwExtendedStyle | WS_EX_NOPARENTNOTIFY;
        // In a dialog an edit's flat border becomes the sunken client edge
        // of the 3-D look, as the Win32 dialog manager does.
        if ((cstyle & WS_BORDER) && it.pszClass && !IS_INTRESOURCE(it.pszClass) &&
            (strcasecmp(it.pszClass, "Edit") == 0 || strcasecmp(it.pszClass, "ListBox") == 0)) {
            cstyle &= ~WS_BORDER;
            cex |= WS_EX_CLIENTEDGE;
        }
        // For a child window the menu argument carries the control ID.
        HWND c = CreateWindowExA(cex, it.pszClass, it.pszText ? it.pszText : "", cstyle, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 hDlg, (HMENU)(UINT_PTR)it.id, hInst, nullptr);
        if (!c) {
            std::fprintf(stderr, "dialog: control %u of class \"%s\" could not be created\n", (unsigned)it.id,
                         it.pszClass ? it.pszClass : "");
            if (!(t->style & DS_NOFAILCREATE)) {
                // Destroying the dialog also frees its font and state through WM_NCDESTROY, so
                // nothing else is left to clean up.
                DestroyWindow(hDlg);
                return nullptr;
            }
            continue;
        }
        // Creating a control runs its handlers and possibly the dialog procedure, so the state is
        // fetched again in case the dialog has gone.
        if ((st = Dialogs().Get(hDlg))) st->controls.push_back(c);
        SendMessage(c, WM_SETFONT, (WPARAM)font, FALSE);
    }
    if (!IsWindow(hDlg)) return nullptr;
    // An ID already set through DM_SETDEFID during creation is kept.
    if ((st = Dialogs().Get(hDlg)) && !st->defId) {
        HWND def = FindDefaultButton(hDlg);
        st->defId = def ? GetDlgCtrlID(def) : 0;
    }

    HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    // wParam is the control about to get the focus. A FALSE answer means the procedure has placed
    // the focus itself.
    LRESULT r = SendMessage(hDlg, WM_INITDIALOG, (WPARAM)first, param);
    // The procedure may have destroyed the dialog, in which case the caller gets null.
    if (!IsWindow(hDlg)) return nullptr;
    if (r && first && IsWindow(first)) DialogSetFocus(hDlg, first, true);
    if (t->style & WS_VISIBLE) ShowWindow(hDlg, SW_SHOWNORMAL);
    return hDlg;
}

LRESULT CALLBACK DialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefDlgProcA(h, msg, wp, lp); }

}  // namespace

void RegisterDialogClass() {
    static bool done = false;
    if (done) return;
    done = true;
    // The extra window bytes hold the procedure pointer and message result that DWLP_DLGPROC and
    // DWLP_MSGRESULT address.
    RegisterLibraryClass(WC_DIALOG, DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, DLGWINDOWEXTRA);
}

// Returns the window only when this call disabled it. If it was disabled already, the result is
// null and the caller must not enable it; that keeps an owner disabled by an outer dialog locked
// when an inner one ends.
HWND DisableOwnerForModal(HWND owner) {
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (top && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        return top;
    }
    return nullptr;
}

INT_PTR RunModalLoop(HWND hDlg) {
    for (;;) {
        // Looked up again on each turn, since a dispatched message may have destroyed the dialog.
        // That case returns -1, while EndDialog returns its own result. Testing ended before
        // waiting lets a dialog that ended in WM_INITDIALOG return at once.
        DlgState* st = Dialogs().Get(hDlg);
        if (!st || !IsWindow(hDlg)) return -1;
        if (st->ended) return st->result;
        MSG m;
        if (!NextModalMessage(&m)) {
            // The queue ran dry with no input source, or the thread quits:
            // the dialog ends as cancelled (the quit is left for the outer
            // loop).
            if ((st = Dialogs().Get(hDlg))) {
                st->ended = true;
                st->result = IDCANCEL;
            }
            return IDCANCEL;
        }
        // IsDialogMessageA dispatches the messages it accepts; this branch handles the others,
        // such as those for windows outside the dialog.
        if (!IsWindow(hDlg) || !IsDialogMessageA(hDlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

}  // namespace vt::ctl

using namespace vt::ctl;

VT_API int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    // The product of two 32-bit values fits in 64 bits, so no intermediate step overflows.
    long long p = (long long)nNumber * nNumerator;
    long long d = nDenominator;
    if (d < 0) {
        d = -d;
        p = -p;
    }
    // Rounds halves away from zero: 5 / 2 gives 3 and -5 / 2 gives -3. Working on the positive
    // value keeps both signs symmetrical.
    long long q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    // A result outside int gives -1, as a zero denominator does; callers cannot tell either from a
    // true -1.
    if (q > 0x7FFFFFFFLL || q < -0x7FFFFFFFLL - 1) return -1;
    return (int)q;
}

VT_API LRESULT DefDlgProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    DLGPROC proc = (DLGPROC)GetWindowLongPtr(h, DWLP_DLGPROC);
    if (proc) {
        // Cleared first so that a procedure returning TRUE without setting a result yields 0 and
        // not a leftover from an earlier message.
        SetWindowLongPtr(h, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(h, msg, wp, lp);
        // Passed on whatever the procedure returned, because the font and state are freed there.
        if (msg == WM_NCDESTROY) return DefaultDialogHandling(h, msg, wp, lp);
        // The procedure may have destroyed the window, and its extra bytes can no longer be read.
        if (!IsWindow(h)) return r;
        if (r) return IsDirectResultMessage(msg) ? r : GetWindowLongPtr(h, DWLP_MSGRESULT);
    }
    return DefaultDialogHandling(h, msg, wp, lp);
}

VT_API HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return CreateFromTemplate(hInstance, lpTemplate, hWndParent, lpDialogFunc, dwInitParam, false);
}

static const VT_DLGTEMPLATE* FindDialogTemplate(HINSTANCE hInstance, LPCSTR name) {
    HRSRC res = FindResource(hInstance, name, RT_DIALOG);
    if (!res) return nullptr;
    HGLOBAL g = LoadResource(hInstance, res);
    // The data is used in place as a VT_DLGTEMPLATE. A resource that is not found gives null,
    // which the create functions turn into null and the modal ones into -1.
    return g ? (const VT_DLGTEMPLATE*)LockResource(g) : nullptr;
}

VT_API HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
    return CreateFromTemplate(hInstance, FindDialogTemplate(hInstance, lpTemplateName), hWndParent, lpDialogFunc,
                              dwInitParam, false);
}

VT_API INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE t, HWND hWndParent, DLGPROC lpDialogFunc,
                                       LPARAM dwInitParam) {
    if (!t) return -1;
    // Taking the top-level window lets callers pass a child window as parent; the whole window is
    // disabled, not just that child.
    HWND owner = hWndParent ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
    HWND disabled = DisableOwnerForModal(owner);
    HWND hDlg = CreateFromTemplate(hInstance, t, owner, lpDialogFunc, dwInitParam, true);
    if (!hDlg) {
        // The owner was disabled before creation, so a failure has to undo that or the application
        // would stay locked.
        if (disabled) EnableWindow(disabled, TRUE);
        return -1;
    }
    // A dialog that already ended in WM_INITDIALOG is not shown. Otherwise it is shown even if the
    // template lacks WS_VISIBLE.
    if (!(Dialogs().Get(hDlg) && Dialogs().Get(hDlg)->ended)) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
    }
    INT_PTR r = RunModalLoop(hDlg);
    // Comes before the dialog is destroyed: a disabled owner cannot be activated, and activation
    // would pass to some other window.
    if (disabled) EnableWindow(disabled, TRUE);
    if (IsWindow(hDlg)) DestroyWindow(hDlg);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return r;
}

VT_API INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
    return DialogBoxIndirectParamA(hInstance, FindDialogTemplate(hInstance, lpTemplateName), hWndParent,
                                   lpDialogFunc, dwInitParam);
}

VT_API BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    DlgState* st = Dialogs().Get(hDlg);
    if (!st) return FALSE;
    // Only marks and hides. DialogBoxIndirectParamA destroys the window after its loop, so the
    // procedure can go on using it after this call; a modeless dialog just stays hidden.
    st->ended = true;
    st->result = nResult;
    ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

VT_API BOOL MapDialogRect(HWND hDlg, LPRECT r) {
    if (!r) return FALSE;
    int bx, by;
    if (DlgState* st = Dialogs().Get(hDlg)) {
        bx = st->baseX;
        by = st->baseY;
    } else {
        LONG u = GetDialogBaseUnits();
        bx = LOWORD(u);
        by = HIWORD(u);
    }
    // Each edge is mapped by itself, unlike in MapTemplateRect, so a width may differ by a pixel
    // from that of a control created with the same units.
    r->left = MulDiv(r->left, bx, 4);
    r->right = MulDiv(r->right, bx, 4);
    r->top = MulDiv(r->top, by, 8);
    r->bottom = MulDiv(r->bottom, by, 8);
    return TRUE;
}

VT_API LONG GetDialogBaseUnits() {
    static int bx = 0, by = 0;
    // Measured once. BaseUnitsOf never leaves a zero, so a nonzero bx means the values are ready.
    if (!bx) BaseUnitsOf((HFONT)GetStockObject(SYSTEM_FONT), &bx, &by);
    return MAKELONG(bx, by);
}

VT_API HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> all;
    CollectControls(hDlg, all);
    int n = (int)all.size();
    if (!n) return nullptr;
    int start = hCtl ? IndexOfControl(all, hCtl) : -1;
    if (start < 0) {
        // No current control: the first (or last) tab stop.
        for (int k = 0; k < n; ++k) {
            HWND c = all[bPrevious ? n - 1 - k : k];
            if (IsTabCandidate(c)) return c;
        }
        return nullptr;
    }
    for (int k = 1; k <= n; ++k) {
        // The second modulo corrects negative remainders: going back 3 from index 1 of 5 gives -2,
        // then 3. k reaches n, so the starting control is tried last.
        int i = ((bPrevious ? start - k : start + k) % n + n) % n;
        if (IsTabCandidate(all[i])) return all[i];
    }
    return hCtl;
}

VT_API HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> all;
    CollectControls(hDlg, all);
    int n = (int)all.size();
    if (!n) return nullptr;
    int at = hCtl ? IndexOfControl(all, hCtl) : 0;
    if (at < 0) at = 0;
    // The group: from the nearest control with WS_GROUP at or before `at` up to
    // the control before the next WS_GROUP.
    int first = at;
    while (first > 0 && !(StyleOf(all[first]) & WS_GROUP)) --first;
    // last is one past the group. The search starts after at, because WS_GROUP on at itself begins
    // its group and does not end it.
    int last = at + 1;
    while (last < n && !(StyleOf(all[last]) & WS_GROUP)) ++last;
    int count = last - first;
    for (int k = 1; k <= count; ++k) {
        // Wraps inside the group. With a group at indexes 3 to 5, going back from 3 gives -1,
        // corrected to 2, which is index 5.
        int rel = ((at - first) + (bPrevious ? -k : k)) % count;
        if (rel < 0) rel += count;
        HWND c = all[first + rel];
        DWORD s = StyleOf(c);
        // WS_TABSTOP is not required, since in a group of radio buttons often just one has it.
        if ((s & WS_VISIBLE) && !(s & WS_DISABLED)) return c;
    }
    return hCtl;
}

VT_API BOOL IsDialogMessageA(HWND hDlg, LPMSG m) {
    // FALSE tells the caller to dispatch the message itself; it belongs to another window.
    if (!m || !hDlg || !IsWindow(hDlg) || !IsDescendantOrSelf(hDlg, m->hwnd)) return FALSE;
    bool key = m->message == WM_KEYDOWN || m->message == WM_CHAR;
    if (key) {
        HWND focus = m->hwnd;
        // The message goes along so that a control can decide for this particular key. Answering
        // DLGC_WANTMESSAGE skips all dialog handling below.
        LRESULT code = focus != hDlg ? SendMessage(focus, WM_GETDLGCODE, m->wParam, (LPARAM)m) : 0;
        if (!(code & DLGC_WANTMESSAGE)) {
            if (m->message == WM_KEYDOWN) {
                switch (m->wParam) {
                case VK_TAB:
                    if (!(code & DLGC_WANTTAB)) {
                        // Moving with the keyboard shows where the focus is.
                        SendMessage(hDlg, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
                        bool back = GetKeyState(VK_SHIFT) < 0;
                        HWND next = GetNextDlgTabItem(hDlg, focus == hDlg ? nullptr : focus, back);
                        // Sent as a message, not called directly, so the dialog procedure can see
                        // or replace the move.
                        if (next) SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)next, TRUE);
                        return TRUE;
                    }
                    break;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    if (!(code & DLGC_WANTARROWS) && focus != hDlg) {
                        SendMessage(hDlg, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
                        bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
                        HWND next = GetNextDlgGroupItem(hDlg, focus, back);
                        if (next && next != focus) {
                            DialogSetFocus(hDlg, next, false);
                            LRESULT nc = SendMessage(next, WM_GETDLGCODE, 0, 0);
                            // An automatic radio button is clicked as well, so the arrow keys move
                            // the check mark together with the focus.
                            if ((nc & DLGC_RADIOBUTTON) &&
                                (StyleOf(next) & BS_TYPEMASK) == (DWORD)BS_AUTORADIOBUTTON)
                                SendMessage(next, BM_CLICK, 0, 0);
                        }
                        return TRUE;
                    }
                    break;
                case VK_RETURN: {
                    int id;
                    HWND ctl;
                    // Enter presses the focused push button; from any other control it presses the
                    // default one.
                    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
                        id = GetDlgCtrlID(focus);
                        ctl = focus;
                    } else {
                        LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
                        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                        ctl = GetDlgItem(hDlg, id);
                        // A disabled default button swallows Enter. If no control has this ID, the
                        // command is still sent with a null handle.
                        if (ctl && !IsWindowEnabled(ctl)) return TRUE;
                    }
                    SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)ctl);
                    return TRUE;
                }
                case VK_ESCAPE: {
                    HWND cancel = GetDlgItem(hDlg, IDCANCEL);
                    if (cancel && !IsWindowEnabled(cancel)) return TRUE;
                    SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
                    return TRUE;
                }
                default:
                    break;
                }
            } else {
                // The characters of the keys above are the dialog's, not the control's.
                WPARAM ch = m->wParam;
                if ((ch == '\t' && !(code & DLGC_WANTTAB)) || ch == '\r' || ch == 0x1B) return TRUE;
                // A control that takes no characters leaves them to mnemonics.
                if (!(code & DLGC_WANTCHARS) && ch > ' ' && ch < 0x80 && Mnemonic(hDlg, focus, (char)ch)) return TRUE;
            }
        }
    }
    // Messages not consumed above are dispatched here, and TRUE tells the caller not to do it a
    // second time.
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
}

VT_API LRESULT SendDlgItemMessageA(HWND hDlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SendMessage(c, msg, wp, lp) : 0;
}

VT_API BOOL SetDlgItemTextA(HWND hDlg, int id, LPCSTR s) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SetWindowTextA(c, s) : FALSE;
}

VT_API UINT GetDlgItemTextA(HWND hDlg, int id, LPSTR s, int n) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) {
        // Leaves an empty string, so the caller's buffer is defined even when the control is
        // missing.
        if (s && n > 0) s[0] = 0;
        return 0;
    }
    return (UINT)GetWindowTextA(c, s, n);
}

VT_API BOOL SetDlgItemInt(HWND hDlg, int id, UINT v, BOOL bSigned) {
    // The longest result, -2147483648, takes 11 characters and the terminating null.
    char buf[16];
    if (bSigned)
        std::snprintf(buf, sizeof buf, "%d", (int)v);
    else
        std::snprintf(buf, sizeof buf, "%u", v);
    return SetDlgItemTextA(hDlg, id, buf);
}

VT_API UINT GetDlgItemInt(HWND hDlg, int id, BOOL* ok, BOOL bSigned) {
    // ok stays FALSE on each failing return, which is how a caller tells an error from a real 0.
    if (ok) *ok = FALSE;
    char buf[64];
    if (!GetDlgItemTextA(hDlg, id, buf, sizeof buf)) return 0;
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    // In unsigned mode the minus sign is not consumed, so "-5" fails at the digit test.
    if (*p == '-' && bSigned) {
        neg = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (unsigned)(*p - '0');
        // Checked after each digit, so v never gets near the 64-bit limit however long the number
        // is.
        if (v > 0xFFFFFFFFull) return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    if (bSigned) {
        // The negative range reaches one further: -2147483648 is accepted and 2147483648 is not.
        if ((!neg && v > 0x7FFFFFFFull) || (neg && v > 0x80000000ull)) return 0;
        if (ok) *ok = TRUE;
        // A negative value is returned as its two's complement, so -5 comes back as 4294967291 and
        // the caller casts it to int.
        return neg ? (UINT)(-(long long)v) : (UINT)v;
    }
    if (ok) *ok = TRUE;
    return (UINT)v;
}

VT_API BOOL CheckDlgButton(HWND hDlg, int id, UINT uCheck) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

VT_API UINT IsDlgButtonChecked(HWND hDlg, int id) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? (UINT)SendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

VT_API BOOL CheckRadioButton(HWND hDlg, int first, int last, int check) {
    // IDs in the range without a control are skipped. A check value outside the range clears the
    // whole range.
    for (int id = first; id <= last; ++id) {
        HWND c = GetDlgItem(hDlg, id);
        if (c) SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// Registered when the library loads; every entry point that needs a class
// also makes sure (registration is idempotent).
VT_API void VtRegisterControlClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterDialogClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterComboClasses();
    RegisterDatePickerClasses();
    RegisterModalClasses();
    RegisterMenuClass();
}

namespace {
// Its single static instance runs the registration while the library is loading, before the
// program creates its first window.
struct ControlClassLoader {
    ControlClassLoader() { VtRegisterControlClasses(); }
} g_controlClassLoader;
}  // namespace
