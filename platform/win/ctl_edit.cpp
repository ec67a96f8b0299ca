// ctl_edit.cpp - the "Edit" class, single line.
//
// The text is code page 950 bytes; positions (EM_SETSEL, EM_GETSEL, the
// caret) are byte offsets and always fall on character boundaries: a
// double-byte character is never split by typing, Backspace, Delete, arrow
// keys or a selection. A double-byte character arrives as two WM_CHAR
// messages, lead byte then trail byte, and is inserted when the trail comes.
//
// The caret is drawn by the control (a one-pixel bar) while it has the
// focus; the selection is drawn in the highlight colours while focused (or
// always with ES_NOHIDESEL). ES_AUTOHSCROLL scrolls to keep the caret in
// view; without it, typing stops when the text would not fit.
// Notifications: EN_UPDATE then EN_CHANGE after every change of the text
// (also WM_SETTEXT, as Win32), EN_SETFOCUS, EN_KILLFOCUS, EN_MAXTEXT.
#include "ctl_common.h"

#include <algorithm>

namespace vt::ctl {
namespace {

// Blank pixels kept at each side of the text. ClientWidth subtracts it twice and TextOrigin adds
// it once, so a 100-pixel client leaves 96 pixels for text.
const int kMargin = 2;

// State of one edit window, looked up by handle through Edits(). caret and anchor are offsets into
// text, and the caret may lie on either side of the anchor; when they are equal there is no
// selection. Code that changes text must leave both on boundaries of the new text and then call
// Changed.
struct EditState {
    HFONT font = nullptr;
    std::string text;
    int caret = 0;   // byte offset
    int anchor = 0;  // other end of the selection
    // Matters only with ES_AUTOHSCROLL; ScrollToCaret puts it back to 0 without that style.
    int scroll = 0;  // pixels scrolled to the left
    // In bytes, not characters. ReplaceSel enforces it; SetText does not, so the text can be
    // longer than the limit.
    int limit = 30000;
    bool focus = false;
    bool selecting = false;  // left button held
    // -1 when no lead byte is waiting. The next WM_CHAR consumes it, and SetText drops it.
    int pendingLead = -1;    // lead byte waiting for its trail
    char passwordChar = '*';
};

StateMap<EditState>& Edits() {
    static StateMap<EditState> m;
    return m;
}

DWORD StyleOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }

// Character boundaries of the text: every offset where a character starts,
// plus the end.
std::vector<int> Boundaries(const std::string& s) {
    // The scan has to start at offset 0, because a trail byte alone can look like a lead byte or a
    // letter. With 0xA4 as a lead byte, A4 40 41 gives 0, 2, 3. A lead byte at the very end counts
    // as one character, so i never passes n, and an empty string gives just 0.
    std::vector<int> b;
    int n = (int)s.size();
    for (int i = 0; i < n;) {
        b.push_back(i);
        i += (IsLead((unsigned char)s[i]) && i + 1 < n) ? 2 : 1;
    }
    b.push_back(n);
    return b;
}

int SnapDown(const std::string& s, int pos) {
    // Out-of-range positions are clamped first, then the largest boundary not after pos wins. In
    // A4 40 41, position 1 gives 0 and position 9 gives 3.
    pos = std::clamp(pos, 0, (int)s.size());
    int best = 0;
    for (int b : Boundaries(s))
        if (b <= pos) best = b;
    return best;
}

int PrevBoundary(const std::string& s, int pos) {
    // Strictly before pos, and 0 when there is nothing before it, so Left at the start of the text
    // stays put.
    int best = 0;
    for (int b : Boundaries(s))
        if (b < pos) best = b;
    return best;
}

int NextBoundary(const std::string& s, int pos) {
    // Boundaries come in ascending order, so the first one beyond pos is the nearest. At the end
    // of the text the result is the end itself.
    for (int b : Boundaries(s))
        if (b > pos) return b;
    return (int)s.size();
}

bool IsBlankAt(const std::string& s, int pos) { return pos < (int)s.size() && (s[(size_t)pos] == ' ' || s[(size_t)pos] == '\t'); }

// Start and end of the word around pos (words are runs without blanks).
int WordStart(const std::string& s, int pos) {
    // Stops as soon as the character before p is a blank, so a position already at a word's start
    // is returned unchanged: in "ab cd", 4 gives 3 and 3 gives 3.
    int p = SnapDown(s, pos);
    while (p > 0 && !IsBlankAt(s, PrevBoundary(s, p))) p = PrevBoundary(s, p);
    return p;
}
int WordEnd(const std::string& s, int pos) {
    // Does not move when p is on a blank. A double click that lands at offset 2 of "ab cd"
    // therefore selects 0 to 2, the word before the blank.
    int p = SnapDown(s, pos);
    while (p < (int)s.size() && !IsBlankAt(s, p)) p = NextBoundary(s, p);
    return p;
}
// Ctrl+Left / Ctrl+Right: to the start of the previous / next word.
int PrevWord(const std::string& s, int pos) {
    // Skips blanks to the left, then steps one character into the word so that WordStart begins
    // inside it. In "ab cd" from 3: the blank is skipped to 2, the step gives 1, and WordStart
    // gives 0.
    int p = pos;
    while (p > 0 && IsBlankAt(s, PrevBoundary(s, p))) p = PrevBoundary(s, p);
    return WordStart(s, p > 0 ? PrevBoundary(s, p) : 0);
}
int NextWord(const std::string& s, int pos) {
    int p = WordEnd(s, pos);
    while (p < (int)s.size() && IsBlankAt(s, p)) p = NextBoundary(s, p);
    return p;
}

// The text as shown (password characters replace every character).
std::string Shown(HWND h, EditState* st, int upto) {
    // upto is a byte offset into the real text, but the result can be shorter than that in
    // password mode.
    if (!(StyleOf(h) & ES_PASSWORD)) return st->text.substr(0, (size_t)upto);
    // One password character stands for one whole character, double-byte or not: A4 40 41 up to
    // offset 3 has boundaries 0 and 2 below it and shows two.
    int count = 0;
    for (int b : Boundaries(st->text))
        if (b < upto) ++count;
    return std::string((size_t)count, st->passwordChar);
}

// Width of the text before pos, without alignment or scrolling; TextOrigin supplies those. The DC
// must already have the control's font selected, as MeasureDC and FontScope arrange in the
// callers.
int XOf(HWND h, EditState* st, HDC hdc, int pos) {
    std::string s = Shown(h, st, pos);
    return MeasureText(hdc, s.c_str(), (int)s.size()).cx;
}

int TextWidth(HWND h, EditState* st, HDC hdc) { return XOf(h, st, hdc, (int)st->text.size()); }

int ClientWidth(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc.right - rc.left - 2 * kMargin;
}

// Left edge of the text in client pixels (alignment and scrolling).
int TextOrigin(HWND h, EditState* st, HDC hdc) {
    DWORD style = StyleOf(h);
    int w = ClientWidth(h);
    int tw = TextWidth(h, st, hdc);
    // Alignment applies when the text fits or cannot scroll; otherwise the scroll offset decides.
    // With 100 pixels available and 40 pixels of text, centring starts at 2 + 30 = 32 and right
    // alignment at 2 + 60 = 62.
    if (!(style & ES_AUTOHSCROLL) || tw <= w) {
        if (style & ES_CENTER) return kMargin + (w - tw) / 2;
        if (style & ES_RIGHT) return kMargin + w - tw;
    }
    return kMargin - st->scroll;
}

// Offset of the character boundary nearest to client x.
int PosFromX(HWND h, EditState* st, int x) {
    MeasureDC m(h, st->font);
    int org = TextOrigin(h, st, m.dc());
    int best = 0, bestDist = 1 << 30;
    // Trying boundaries alone keeps a click from landing inside a double-byte character. The
    // strict comparison gives a tie to the earlier boundary.
    for (int b : Boundaries(st->text)) {
        int d = std::abs(org + XOf(h, st, m.dc(), b) - x);
        if (d < bestDist) {
            bestDist = d;
            best = b;
        }
    }
    return best;
}

void ScrollToCaret(HWND h, EditState* st) {
    if (!(StyleOf(h) & ES_AUTOHSCROLL)) {
        st->scroll = 0;
        return;
    }
    MeasureDC m(h, st->font);
    int w = ClientWidth(h);
    int cx = XOf(h, st, m.dc(), st->caret);
    int tw = TextWidth(h, st, m.dc());
    // Jumps a quarter of the width further than needed, so the view does not move on every
    // keystroke. With w = 100, scroll 0 and the caret at 130, scroll becomes 130 - 100 + 25 = 55.
    // If the text also ends at 130, the step below pulls that back to 31, leaving one pixel for
    // the caret bar.
    if (cx - st->scroll > w) st->scroll = cx - w + std::max(1, w / 4);
    // The same margin on the left: with scroll 55 and the caret at 40, scroll becomes 40 - 25 =
    // 15.
    if (cx - st->scroll < 0) st->scroll = std::max(0, cx - w / 4);
    // Never scroll further than needed to show the end of the text.
    if (st->scroll > 0 && tw - st->scroll < w) st->scroll = std::max(0, tw - w + 1);
    if (cx - st->scroll > w) st->scroll = cx - w + 1;
}

void Changed(HWND h, EditState* st) {
    // Runs after text and caret hold their new values, since it measures both. The base procedure
    // is then called directly; sending WM_SETTEXT to the window would come back through SetText
    // and reset the caret.
    ScrollToCaret(h, st);
    InvalidateRect(h, nullptr, TRUE);
    // Keep the window manager's copy of the text in step for callers that
    // read it without WM_GETTEXT.
    DefWindowProc(h, WM_SETTEXT, 0, (LPARAM)st->text.c_str());
    // The notifications go last because the parent may read the text from inside its handler and
    // must find the new one.
    NotifyParent(h, EN_UPDATE);
    NotifyParent(h, EN_CHANGE);
}

// For changes of caret or selection alone: the text is the same, so the parent gets no
// notification.
void Moved(HWND h, EditState* st) {
    ScrollToCaret(h, st);
    InvalidateRect(h, nullptr, TRUE);
}

int SelStart(EditState* st) { return std::min(st->caret, st->anchor); }
int SelEnd(EditState* st) { return std::max(st->caret, st->anchor); }

// Replaces the selection with s (cut at a character boundary to respect the
// limit and, without ES_AUTOHSCROLL, the width). Returns whether anything
// changed.
bool ReplaceSel(HWND h, EditState* st, std::string s, bool fromUser) {
    // Typing, Delete, Backspace and EM_REPLACESEL all end here. An empty s deletes the selection,
    // which is why the delete keys first stretch the selection over one character.
    DWORD style = StyleOf(h);
    if (style & ES_NUMBER) {
        // One non-digit rejects the whole insertion. Text from EM_REPLACESEL passes unfiltered.
        if (fromUser) {
            for (char c : s)
                if (c < '0' || c > '9') {
                    MessageBeep(0);
                    return false;
                }
        }
    }
    if (style & ES_UPPERCASE)
        for (auto& c : s)
            if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    if (style & ES_LOWERCASE)
        for (auto& c : s)
            if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    int a = SelStart(st), b = SelEnd(st);
    // Bytes free once the selection is gone: limit 10, 8 bytes of text and 3 selected leave 5. It
    // is negative when SetText stored more than the limit.
    int room = st->limit - ((int)st->text.size() - (b - a));
    bool cut = false;
    if ((int)s.size() > room) {
        // Cutting at room itself could split a character: with two double-byte characters and room
        // 3, keep becomes 2.
        int keep = room < 0 ? 0 : SnapDown(s, room);
        s.resize((size_t)std::max(0, keep));
        cut = true;
    }
    if (!(style & ES_AUTOHSCROLL) && fromUser) {
        MeasureDC m(h, st->font);
        std::string next = st->text.substr(0, (size_t)a) + s + st->text.substr((size_t)b);
        // TextWidth reads the text from a state, so the trial text goes into a copy and the real
        // state stays untouched until the final length is known. Characters come off the end of s
        // until the line fits.
        EditState probe = *st;
        probe.text = next;
        while (!s.empty() && TextWidth(h, &probe, m.dc()) > ClientWidth(h)) {
            s.resize((size_t)PrevBoundary(s, (int)s.size()));
            probe.text = st->text.substr(0, (size_t)a) + s + st->text.substr((size_t)b);
            cut = true;
        }
    }
    if (cut) NotifyParent(h, EN_MAXTEXT);
    // Nothing to insert and nothing selected means no change and no EN_CHANGE. If s was cut to
    // nothing but there is a selection, the selection is still removed.
    if (s.empty() && a == b) return false;
    st->text = st->text.substr(0, (size_t)a) + s + st->text.substr((size_t)b);
    st->caret = st->anchor = a + (int)s.size();
    Changed(h, st);
    return true;
}

void SetSel(HWND h, EditState* st, int start, int end) {
    int n = (int)st->text.size();
    // A start of -1 drops the selection and leaves the caret where it is.
    if (start == -1) {
        st->anchor = st->caret;
    } else {
        // Negative or too large means the end of the text, so 0, -1 selects everything and puts
        // the caret at the end.
        if (end < 0 || end > n) end = n;
        if (start < 0 || start > n) start = n;
        st->anchor = SnapDown(st->text, start);
        // In A4 40 41 the range 0 to 1 first snaps the caret to 0; the next step then moves it to
        // 2, so the whole character is selected.
        st->caret = SnapDown(st->text, end);
        // A selection whose end splits a double-byte character includes it.
        if (end != start && end > st->caret && st->caret < n) st->caret = NextBoundary(st->text, st->caret);
    }
    Moved(h, st);
}

// pos is stored unchecked and must be a boundary; the callers take it from the boundary helpers, 0
// or the text size. With extend the anchor stays and the selection grows or shrinks.
void MoveCaret(HWND h, EditState* st, int pos, bool extend) {
    st->caret = pos;
    if (!extend) st->anchor = pos;
    Moved(h, st);
}

void Paint(HWND h, EditState* st, HDC hdc) {
    DWORD style = StyleOf(h);
    bool readOnly = (style & ES_READONLY) || !IsWindowEnabled(h);
    HBRUSH br = ControlColor(h, hdc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(hdc, &rc, br);
    // Selected before any measuring, because the text height, TextOrigin and XOf all depend on the
    // font in the DC.
    FontScope font(hdc, st->font);
    TEXTMETRICA tm{};
    GetTextMetrics(hdc, &tm);
    int y = rc.top + std::max(0, (rc.bottom - rc.top - (int)tm.tmHeight) / 2);
    int org = TextOrigin(h, st, hdc);
    std::string shown = Shown(h, st, (int)st->text.size());
    // Comes after ControlColor so that grey replaces whatever text colour the parent set.
    if (!IsWindowEnabled(h)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    HRGN clip = CreateRectRgn(rc.left + 1, rc.top, rc.right - 1, rc.bottom);
    SelectClipRgn(hdc, clip);
    SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, org, y, shown.c_str(), (int)shown.size());
    bool showSel = st->focus || (style & ES_NOHIDESEL);
    // The whole text is already drawn in normal colours; the selected part is covered with the
    // highlight and drawn again on top.
    if (showSel && st->caret != st->anchor) {
        int a = SelStart(st), b = SelEnd(st);
        int xa = org + XOf(h, st, hdc, a), xb = org + XOf(h, st, hdc, b);
        RECT sel{xa, y, xb, y + (int)tm.tmHeight};
        FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Uses the lengths of the shown prefixes instead of a and b, because in password mode byte
        // offsets do not match shown characters.
        std::string part = Shown(h, st, b).substr(Shown(h, st, a).size());
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(hdc, xa, y, part.c_str(), (int)part.size());
    }
    if (st->focus) {
        int cx = org + XOf(h, st, hdc, st->caret);
        RECT caret{cx, y, cx + 1, y + (int)tm.tmHeight};
        FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    // The DC works with its own copy of the region, so the one created here must still be deleted.
    SelectClipRgn(hdc, nullptr);
    DeleteObject(clip);
}

void SetText(HWND h, EditState* st, const char* s) {
    st->text = s ? s : "";
    st->caret = st->anchor = 0;
    st->scroll = 0;
    // Otherwise a lead byte typed before the new text would join with the first byte typed after
    // it.
    st->pendingLead = -1;
    Changed(h, st);
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    EditState* st = Edits().ForMessage(h, msg);
    if (!st) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = (CREATESTRUCTA*)lp;
        // Stored directly and not through SetText, so the parent gets no EN_CHANGE while the
        // window is being created.
        if (cs && cs->lpszName) st->text = cs->lpszName;
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_NCDESTROY:
        // st is invalid from here on; only the handle is used afterwards.
        Edits().Erase(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT:
        return StoreFont(h, &st->font, wp, lp);
    case WM_GETFONT:
        return (LRESULT)st->font;
    case WM_GETDLGCODE:
        // The dialog manager reads these: select all on Tab, keep characters away from mnemonics
        // and keep arrow keys away from group moves. Tab is not claimed, so it still leaves the
        // field.
        return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only flicker.
        return 1;
    case WM_PAINT:
        return PaintWith(h, [&](HDC hdc) { Paint(h, st, hdc); });
    case WM_SETTEXT:
        SetText(h, st, (const char*)lp);
        return TRUE;
    case WM_GETTEXT: {
        // Cut at a character boundary: never half of a double-byte character.
        int n = (int)wp;
        // wp includes the terminating null, hence n - 1. A buffer of 4 with two double-byte
        // characters gives 3, snapped down to 2.
        return CopyText((char*)lp, n, st->text.data(), SnapDown(st->text, std::min(n - 1, (int)st->text.size())));
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)st->text.size();
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        st->focus = true;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st->focus = false;
        st->selecting = false;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs handlers of this and other windows at once, and one of them may destroy
        // this control, so the state is looked up again.
        if (!(st = Edits().Get(h))) return 0;
        int pos = PosFromX(h, st, GET_X_LPARAM(lp));
        bool extend = (wp & MK_SHIFT) != 0;
        if (msg == WM_LBUTTONDBLCLK) {
            // A double click selects the word (a run without blanks) under it.
            st->anchor = WordStart(st->text, pos);
            st->caret = WordEnd(st->text, pos);
            Moved(h, st);
            return 0;
        }
        MoveCaret(h, st, pos, extend);
        st->selecting = true;
        // With the capture, a drag that leaves the control keeps extending the selection.
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->selecting && (wp & MK_LBUTTON)) {
            int pos = PosFromX(h, st, GET_X_LPARAM(lp));
            if (pos != st->caret) MoveCaret(h, st, pos, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (st->selecting) {
            st->selecting = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        st->selecting = false;
        return 0;
    case WM_KEYDOWN: {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        bool readOnly = (StyleOf(h) & ES_READONLY) != 0;
        switch (wp) {
        case VK_LEFT:
            if (GetKeyState(VK_CONTROL) < 0) {
                MoveCaret(h, st, PrevWord(st->text, st->caret), shift);
                return 0;
            }
            // Without Shift an existing selection collapses to its left end instead of moving one
            // character; Right does the same with the right end.
            if (!shift && st->caret != st->anchor)
                MoveCaret(h, st, SelStart(st), false);
            else
                MoveCaret(h, st, PrevBoundary(st->text, st->caret), shift);
            return 0;
        case VK_RIGHT:
            if (GetKeyState(VK_CONTROL) < 0) {
                MoveCaret(h, st, NextWord(st->text, st->caret), shift);
                return 0;
            }
            if (!shift && st->caret != st->anchor)
                MoveCaret(h, st, SelEnd(st), false);
            else
                MoveCaret(h, st, NextBoundary(st->text, st->caret), shift);
            return 0;
        case VK_HOME:
            MoveCaret(h, st, 0, shift);
            return 0;
        case VK_END:
            MoveCaret(h, st, (int)st->text.size(), shift);
            return 0;
        case VK_DELETE:
            // ReplaceSel does not look at ES_READONLY, so each editing key has to.
            if (readOnly) return 0;
            if (st->caret == st->anchor) {
                if (st->caret >= (int)st->text.size()) return 0;
                st->anchor = NextBoundary(st->text, st->caret);
            }
            ReplaceSel(h, st, "", true);
            return 0;
        default:
            return 0;
        }
    }
    case WM_CHAR: {
        unsigned char c = (unsigned char)wp;
        if (StyleOf(h) & ES_READONLY) return 0;
        // Tested before everything else, because a trail byte can equal an ordinary letter. A byte
        // below 0x40 cannot be a trail byte, and then both bytes are dropped.
        if (st->pendingLead >= 0) {
            char two[3] = {(char)st->pendingLead, (char)c, 0};
            st->pendingLead = -1;
            if (c >= 0x40) ReplaceSel(h, st, std::string(two, 2), true);
            return 0;
        }
        if (c == 8) {  // Backspace
            if (st->caret == st->anchor) {
                if (st->caret == 0) return 0;
                st->anchor = PrevBoundary(st->text, st->caret);
            }
            ReplaceSel(h, st, "", true);
            return 0;
        }
        if (c == 1) {  // Ctrl+A
            SetSel(h, st, 0, -1);
            return 0;
        }
        if (c < 0x20 || c == 0x7F) return 0;
        if (IsLead(c)) {
            st->pendingLead = c;
            return 0;
        }
        ReplaceSel(h, st, std::string(1, (char)c), true);
        return 0;
    }
    case EM_GETSEL: {
        DWORD a = (DWORD)SelStart(st), b = (DWORD)SelEnd(st);
        if (wp) *(DWORD*)wp = a;
        if (lp) *(DWORD*)lp = b;
        // The packed result holds 16 bits per offset; larger offsets come through intact in the
        // two pointers.
        return MAKELRESULT(a, b);
    }
    case EM_SETSEL:
        SetSel(h, st, (int)(LONG_PTR)wp, (int)lp);
        return 0;
    case EM_REPLACESEL:
        // Passing false skips the digit filter and the width test, but the length limit still
        // applies.
        ReplaceSel(h, st, lp ? (const char*)lp : "", false);
        return 0;
    case EM_LIMITTEXT: {
        int n = (int)wp;
        // Zero or less means practically unlimited. Text already present is not shortened.
        st->limit = n <= 0 ? 0x7FFFFFFE : n;
        return 0;
    }
    case EM_GETLIMITTEXT:
        return st->limit;
    case EM_SETREADONLY: {
        DWORD style = StyleOf(h);
        SetWindowLong(h, GWL_STYLE, (LONG)(wp ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        // Zero also removes ES_PASSWORD below, which makes the text readable again.
        st->passwordChar = wp ? (char)wp : '*';
        if (wp) SetWindowLong(h, GWL_STYLE, (LONG)(StyleOf(h) | ES_PASSWORD));
        else SetWindowLong(h, GWL_STYLE, (LONG)(StyleOf(h) & ~ES_PASSWORD));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        return (StyleOf(h) & ES_PASSWORD) ? (unsigned char)st->passwordChar : 0;
    case EM_SCROLLCARET:
        Moved(h, st);
        return TRUE;
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINELENGTH:
        return (LRESULT)st->text.size();
    case EM_POSFROMCHAR: {
        MeasureDC m(h, st->font);
        int pos = std::clamp((int)wp, 0, (int)st->text.size());
        int x = TextOrigin(h, st, m.dc()) + XOf(h, st, m.dc(), pos);
        return MAKELRESULT(x, 1);
    }
    case EM_CHARFROMPOS:
        return MAKELRESULT(PosFromX(h, st, GET_X_LPARAM(lp)), 0);
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterEditClass() { RegisterLibraryClass(WC_EDIT, EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM); }

}  // namespace vt::ctl
