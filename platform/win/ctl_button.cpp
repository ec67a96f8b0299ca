// ctl_button.cpp - the "Button" class: push buttons (default and owner
// drawn), check boxes, radio buttons and group boxes.
//
// A press is tracked with the mouse captured: the button looks pushed while
// the pointer is inside, and a release inside clicks it (BN_CLICKED to the
// parent by WM_COMMAND); a release outside does nothing. Space clicks the
// focused button on key up; Enter clicks a focused push button when no
// dialog manager took the key. Owner-drawn buttons are drawn by the parent
// through WM_DRAWITEM: ODA_DRAWENTIRE when painted, ODA_SELECT when the
// pushed state changes, ODA_FOCUS when the focus changes.
#include "ctl_common.h"

#include <cstring>

namespace vt::ctl {
namespace {

// State of one button, shared by painting and input handling. pushed is only the look; tracking
// (mouse) and spaceDown (keyboard) record which input holds it down, so a press that ends must
// clear its own flag as well as pushed.
struct ButtonState {
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focus = false;
    bool tracking = false;  // left button pressed on us, capture held
    bool spaceDown = false;
};

// One map for the whole process, built on first use. ButtonProc erases a window's entry at
// WM_NCDESTROY, so a pointer from here must be fetched again after a call that may destroy the
// window.
StateMap<ButtonState>& Buttons() {
    static StateMap<ButtonState> m;
    return m;
}

// The types are numbers in the low style bits, not separate flags, so compare them for equality.
// BS_AUTOCHECKBOX (3), for one, contains the bits of both BS_DEFPUSHBUTTON (1) and BS_CHECKBOX
// (2).
DWORD TypeOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK; }
bool IsPush(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX; }
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }

// Builds itemState from the stored flags and live window queries. A pushed, focused button with
// nothing else set gives ODS_SELECTED | ODS_FOCUS, 0x11.
UINT OwnerDrawState(HWND h, ButtonState* st) {
    UINT s = 0;
    if (st->pushed) s |= ODS_SELECTED;
    if (st->focus) s |= ODS_FOCUS;
    if (!IsWindowEnabled(h)) s |= ODS_DISABLED;
    LRESULT ui = SendMessage(h, WM_QUERYUISTATE, 0, 0);
    if (ui & UISF_HIDEFOCUS) s |= ODS_NOFOCUSRECT;
    if (ui & UISF_HIDEACCEL) s |= ODS_NOACCEL;
    HWND parent = GetParent(h);
    char cls[16] = "";
    if (parent) GetClassName(parent, cls, sizeof cls);
    if (parent && strcmp(cls, WC_DIALOG) == 0) {  // DM_ messages mean something only to dialogs
        LRESULT def = SendMessage(parent, DM_GETDEFID, 0, 0);
        // The high word must be tested too: a dialog without a default button returns 0, which
        // would otherwise match a button whose ID is 0.
        if (HIWORD(def) == DC_HASDEFID && LOWORD(def) == GetDlgCtrlID(h)) s |= ODS_DEFAULT;
    }
    return s;
}

// Expects the caller to have selected the button's font into hdc. The structure is a local, so the
// parent may use it only until SendMessage returns.
void SendDrawItem(HWND h, ButtonState* st, HDC hdc, UINT action) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = (UINT)GetDlgCtrlID(h);
    dis.itemID = 0;
    dis.itemAction = action;
    dis.itemState = OwnerDrawState(h, st);
    dis.hwndItem = h;
    dis.hDC = hdc;
    GetClientRect(h, &dis.rcItem);
    HWND parent = GetParent(h);
    if (parent) SendMessage(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
}

UINT TextFormat(DWORD style, bool push) {
    UINT f = DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, hence the equality tests. With neither bit set,
    // push buttons centre their text and the other kinds get 0, which is DT_LEFT.
    DWORD h = style & BS_CENTER;
    if (h == BS_LEFT)
        f |= DT_LEFT;
    else if (h == BS_RIGHT)
        f |= DT_RIGHT;
    else if (h == BS_CENTER || (h == 0 && push))
        f |= DT_CENTER;
    DWORD v = style & BS_VCENTER;
    if (v == BS_TOP)
        f |= DT_TOP;
    else if (v == BS_BOTTOM)
        f |= DT_BOTTOM;
    else
        f |= DT_VCENTER;
    // DT_SINGLELINE has to go, since it would suppress the line breaks.
    if (style & BS_MULTILINE) f = (f & ~DT_SINGLELINE) | DT_WORDBREAK;
    return f;
}

// The label; engraved grey text while disabled.
void DrawLabel(HDC hdc, HWND h, const std::string& text, RECT rc, UINT fmt) {
    if (!IsWindowEnabled(h))
        DrawEngravedText(hdc, text.c_str(), (int)text.size(), rc, fmt);
    else
        DrawText(hdc, text.c_str(), (int)text.size(), &rc, fmt);
}

// Draws the whole button according to its type. action matters only to owner-drawn buttons, where
// it is passed on to the parent.
void Paint(HWND h, ButtonState* st, HDC hdc, UINT action) {
    DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
    DWORD type = style & BS_TYPEMASK;
    RECT rc;
    GetClientRect(h, &rc);
    // An owner-drawn button's parent draws with the button's font selected,
    // as on Win32.
    FontScope font(hdc, st->font);
    if (type == BS_OWNERDRAW) {
        SendDrawItem(h, st, hdc, action);
        return;
    }
    std::string text = WindowText(h);
    if (IsPush(type)) {
        HBRUSH br = ControlColor(h, hdc, WM_CTLCOLORBTN);
        (void)br;
        // Set after ControlColor, so these values apply to the label whatever that call left in
        // the DC.
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        RECT r = rc;
        bool def = type == BS_DEFPUSHBUTTON;
        // The black border takes one pixel on each side and the rest is laid out inside it: a
        // 75x23 button leaves r as (1,1)-(74,22).
        if (def) {
            FrameRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
            InflateRect(&r, -1, -1);
        }
        // A pushed default button gets a flat face with a shadow border instead of the sunken
        // frame.
        if (st->pushed && def) {
            FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (st->pushed ? DFCS_PUSHED : 0));
        }
        RECT tr = r;
        InflateRect(&tr, -2, -2);
        if (st->pushed) OffsetRect(&tr, 1, 1);
        DrawLabel(hdc, h, text, tr, TextFormat(style, true));
        if (st->focus && FocusCuesShown(h)) {
            // Taken from r, not tr, so the focus rectangle stays put while the pushed label shifts
            // by one pixel.
            RECT fr = r;
            InflateRect(&fr, -3, -3);
            DrawFocusRect(hdc, &fr);
        }
    } else if (type == BS_GROUPBOX) {
        HBRUSH br = ControlColor(h, hdc, WM_CTLCOLORSTATIC);
        SIZE sz = MeasureText(hdc, text.c_str(), (int)text.size());
        TEXTMETRICA tm{};
        GetTextMetrics(hdc, &tm);
        RECT frame = rc;
        // Lowers the top edge to the middle of the caption: with a text height of 13 it starts 6
        // pixels down.
        frame.top += tm.tmHeight / 2;
        DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            // This strip blanks the etched line behind the caption, with 2 pixels to spare on each
            // side. A caption 40 wide in a box at x 0 gives a strip from 8 to 52 and text from 10
            // to 50. The rest of the interior is not filled.
            RECT tr{rc.left + 8, rc.top, rc.left + 8 + sz.cx + 4, rc.top + tm.tmHeight};
            FillRect(hdc, &tr, br);
            tr.left += 2;
            DrawLabel(hdc, h, text, tr, DT_SINGLELINE | DT_LEFT | DT_TOP);
        }
    } else {
        // Check box or radio button: a 13-pixel box and the text beside it.
        HBRUSH br = ControlColor(h, hdc, WM_CTLCOLORSTATIC);
        // WM_ERASEBKGND paints nothing, so this fill is what removes the old label and focus
        // rectangle.
        FillRect(hdc, &rc, br);
        SetBkMode(hdc, TRANSPARENT);
        const int box = 13;
        bool leftText = (style & BS_LEFTTEXT) != 0;
        int by = rc.top + (rc.bottom - rc.top - box) / 2;
        RECT b = leftText ? RECT{rc.right - box, by, rc.right, by + box} : RECT{rc.left, by, rc.left + box, by + box};
        // The mixed look needs both a three-state type and BST_INDETERMINATE. DFCS_CHECKED is then
        // added for any nonzero check, the indeterminate one included.
        UINT fc = IsRadio(type) ? DFCS_BUTTONRADIO : (type == BS_3STATE || type == BS_AUTO3STATE) && st->check == BST_INDETERMINATE ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
        if (st->check) fc |= DFCS_CHECKED;
        if (st->pushed) fc |= DFCS_PUSHED;
        if (!IsWindowEnabled(h)) fc |= DFCS_INACTIVE;
        DrawFrameControl(hdc, &b, DFC_BUTTON, fc);
        RECT tr = rc;
        if (leftText)
            tr.right = b.left - 4;
        else
            tr.left = b.right + 4;
        UINT fmt = TextFormat(style, false);
        DrawLabel(hdc, h, text, tr, fmt);
        if (st->focus && !text.empty() && FocusCuesShown(h)) {
            RECT calc = tr;
            // Only measures. The vertical flags are dropped so that calc gives the plain text
            // size; fr is then centred in tr one pixel outside that size. For a height of 20 and
            // text of 13, it runs from 2 to 17.
            DrawText(hdc, text.c_str(), (int)text.size(), &calc, (fmt & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
            int th = calc.bottom - calc.top;
            RECT fr{tr.left - 1, tr.top + (tr.bottom - tr.top - th) / 2 - 1, tr.left + (calc.right - calc.left) + 1, 0};
            fr.bottom = fr.top + th + 2;
            DrawFocusRect(hdc, &fr);
        }
    }
}

// Redraws now for an owner-drawn button (the parent expects WM_DRAWITEM with
// the action), else invalidates.
void StateChanged(HWND h, ButtonState* st, UINT action) {
    if (TypeOf(h) == BS_OWNERDRAW) {
        // Nothing is lost by skipping a hidden button: the state is already stored, and the next
        // WM_PAINT reports it.
        if (!IsWindowVisible(h)) return;
        MeasureDC dc(h, st->font);
        if (dc.dc()) SendDrawItem(h, st, dc.dc(), action);
        return;
    }
    InvalidateRect(h, nullptr, FALSE);
}

// The early return keeps repeated mouse moves from redrawing or sending ODA_SELECT again. pushed
// must be stored before StateChanged, because OwnerDrawState reads it.
void SetPushed(HWND h, ButtonState* st, bool p) {
    if (st->pushed == p) return;
    st->pushed = p;
    StateChanged(h, st, ODA_SELECT);
}

// What a click does to the button itself, then BN_CLICKED.
void Click(HWND h) {
    // Looked up afresh because the callers have just sent messages that may have destroyed the
    // button; in that case no BN_CLICKED is sent.
    ButtonState* st = Buttons().Get(h);
    if (!st) return;
    DWORD type = TypeOf(h);
    if (type == BS_AUTOCHECKBOX) {
        // Any nonzero check counts as checked and goes back to unchecked.
        st->check = st->check ? BST_UNCHECKED : BST_CHECKED;
        InvalidateRect(h, nullptr, FALSE);
    } else if (type == BS_AUTO3STATE) {
        // Cycles unchecked (0), checked (1), indeterminate (2), then 0 again.
        st->check = (st->check + 1) % 3;
        InvalidateRect(h, nullptr, FALSE);
    } else if (type == BS_AUTORADIOBUTTON) {
        // Check this one and clear the other automatic radio buttons of its group.
        HWND parent = GetParent(h);
        if (parent) {
            HWND c = h;
            // GetNextDlgGroupItem wraps round the group, so the walk normally ends back at h; the
            // limit stops one that never gets there.
            for (int guard = 0; guard < 256; ++guard) {
                c = GetNextDlgGroupItem(parent, c, FALSE);
                if (!c || c == h) break;
                // BM_SETCHECK changes the mark without a BN_CLICKED, so the parent hears only of
                // the button that was clicked.
                if (TypeOf(c) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        st->check = BST_CHECKED;
        InvalidateRect(h, nullptr, FALSE);
    }
    // Comes last so that a parent asking BM_GETCHECK sees the new value. The parent may destroy
    // the button here, so st must not be used afterwards. Non-automatic check boxes and radio
    // buttons arrive with check unchanged; marking them is left to the parent.
    NotifyParent(h, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ButtonState* st = Buttons().ForMessage(h, msg);
    if (!st) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window receives; st must not be touched after this.
        Buttons().Erase(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT:
        return StoreFont(h, &st->font, wp, lp);
    case WM_GETFONT:
        return (LRESULT)st->font;
    // The dialog manager uses these codes to move the default border and to handle radio groups.
    // Owner-drawn buttons answer as ordinary push buttons.
    case WM_GETDLGCODE: {
        DWORD t = TypeOf(h);
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_PUSHBOX || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids flicker; the drawing is left to Paint.
        return 1;
    case WM_PAINT:
        return PaintWith(h, [&](HDC hdc) { Paint(h, st, hdc, ODA_DRAWENTIRE); });
    case WM_SETTEXT: {
        // DefWindowProc must store the new text before the repaint reads it.
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_NCHITTEST:
        // Lets the mouse reach controls lying under the group box.
        if (TypeOf(h) == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(h, msg, wp, lp);
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second press of a quick pair arrives as this message; it must count as a
    // press or that click would be lost.
    case WM_LBUTTONDBLCLK:
        if (TypeOf(h) == BS_GROUPBOX) return 0;
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs focus handlers at once, here and in other windows, and one of them may
        // destroy the button.
        if (!(st = Buttons().Get(h))) return 0;
        st->tracking = true;
        SetCapture(h);
        SetPushed(h, st, true);
        return 0;
    case WM_MOUSEMOVE:
        if (st->tracking) SetPushed(h, st, InClient(h, MousePoint(lp)));
        return 0;
    case WM_LBUTTONUP:
        if (st->tracking) {
            bool inside = InClient(h, MousePoint(lp));
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler
            // would otherwise take the release for a cancelled press.
            st->tracking = false;
            ReleaseCapture();
            if ((st = Buttons().Get(h))) SetPushed(h, st, false);
            if (inside) Click(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lp is the window gaining the capture. Losing it to another window cancels the press
        // without a click; capturing again for this button does not.
        if (st->tracking && (HWND)lp != h) {
            st->tracking = false;
            SetPushed(h, st, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Holding the key repeats WM_KEYDOWN; spaceDown lets only the first one start a press.
        if (wp == VK_SPACE && !st->spaceDown) {
            st->spaceDown = true;
            SetPushed(h, st, true);
        } else if (wp == VK_RETURN && IsPush(TypeOf(h))) {
            Click(h);
        }
        return 0;
    case WM_KEYUP:
        // Requires the key to have gone down here, so a space pressed in another window and
        // released in this one does not click.
        if (wp == VK_SPACE && st->spaceDown) {
            st->spaceDown = false;
            SetPushed(h, st, false);
            Click(h);
        }
        return 0;
    case WM_UPDATEUISTATE: {
        // DefWindowProc changes the UI state, so it is read before and after; only a focused
        // button whose state really changed is redrawn.
        LRESULT before = SendMessage(h, WM_QUERYUISTATE, 0, 0);
        DefWindowProc(h, msg, wp, lp);
        if (st->focus && SendMessage(h, WM_QUERYUISTATE, 0, 0) != before) StateChanged(h, st, ODA_FOCUS);
        return 0;
    }
    case WM_SETFOCUS:
        st->focus = true;
        StateChanged(h, st, ODA_FOCUS);
        if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st->focus = false;
        // Losing the focus cancels a space press without a click. pushed is cleared directly, so
        // the single StateChanged below covers both changes.
        if (st->spaceDown) {
            st->spaceDown = false;
            st->pushed = false;
        }
        StateChanged(h, st, ODA_FOCUS);
        if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return st->check;
    case BM_SETCHECK: {
        DWORD t = TypeOf(h);
        UINT c = (UINT)wp;
        // Two-state buttons have no mixed state, so it is stored as checked.
        if (!(t == BS_3STATE || t == BS_AUTO3STATE) && c == BST_INDETERMINATE) c = BST_CHECKED;
        if (IsCheck(t) || IsRadio(t)) {
            if (st->check != c) {
                st->check = c;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value sits below the flag bits: checked, pushed and focused is 1 | 4 | 8 = 13.
        return (LRESULT)(st->check | (st->pushed ? BST_PUSHED : 0) | (st->focus ? BST_FOCUS : 0));
    case BM_SETSTATE:
        // Changes the look only; no press is started and no click follows.
        SetPushed(h, st, wp != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
        // Replaces only the low word, which holds the button styles, and keeps the window styles:
        // 0x50010000 with wp 1 becomes 0x50010001.
        style = (style & 0xFFFF0000u) | ((DWORD)wp & 0xFFFFu);
        SetWindowLong(h, GWL_STYLE, (LONG)style);
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(h)) Click(h);
        return 0;
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// Must run before a button of this class is created. ButtonProc's double-click case depends on
// CS_DBLCLKS.
void RegisterButtonClass() { RegisterLibraryClass(WC_BUTTON, ButtonProc, CS_DBLCLKS | CS_PARENTDC); }

}  // namespace vt::ctl
