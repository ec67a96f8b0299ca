// Shared fixture of the control tests: a top-level dialog built from a
// template, a recorder of what its controls tell it, and input helpers that
// go through the platform's real input dispatch.
#pragma once

#include <windows.h>
#include <vt_surface.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ctltest {

// One WM_COMMAND as RecordingProc splits it: the control ID from the low word of wParam and the
// notification code from the high word.
struct Command {
    int id;
    int code;
};

struct Recorder {
    std::vector<Command> commands;
    std::vector<UINT> notifyCodes;
    std::vector<NMDATETIMECHANGE> dateChanges;
    // Copied by value, because the structure behind lParam is valid only while the message is
    // handled. The same holds for the device context it names, so only the plain fields are of use
    // afterwards.
    std::vector<DRAWITEMSTRUCT> drawItems;
    // WM_CTLCOLORSTATIC answers by control ID: text colour, brush (null: none).
    int colorId = 0;
    COLORREF colorText = 0;
    HBRUSH colorBrush = nullptr;
    HBRUSH dialogBrush = nullptr;  // WM_CTLCOLORDLG answer

    // Each comparison adds 1 or 0, so the result is the number of commands that match both the ID
    // and the code.
    int Count(int id, int code) const {
        int n = 0;
        for (const Command& c : commands) n += c.id == id && c.code == code;
        return n;
    }
    std::vector<int> CodesOf(int id) const {
        std::vector<int> v;
        for (const Command& c : commands)
            if (c.id == id) v.push_back(c.code);
        return v;
    }
    // Empties the records but keeps the colours and brushes, so a test can clear in the middle
    // without losing its colour set-up.
    void Clear() {
        commands.clear();
        notifyCodes.clear();
        dateChanges.clear();
        drawItems.clear();
    }
};

inline Recorder g_rec;
inline HWND g_dlg = nullptr;

inline INT_PTR CALLBACK RecordingProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        g_rec.commands.push_back({LOWORD(wp), HIWORD(wp)});
        return TRUE;
    case WM_NOTIFY: {
        auto* hdr = (NMHDR*)lp;
        g_rec.notifyCodes.push_back(hdr->code);
        if (hdr->code == DTN_DATETIMECHANGE) g_rec.dateChanges.push_back(*(NMDATETIMECHANGE*)lp);
        return TRUE;
    }
    case WM_DRAWITEM:
        g_rec.drawItems.push_back(*(DRAWITEMSTRUCT*)lp);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        // A colorId of 0 switches the colouring off. For the chosen control the brush itself is
        // the return value, so a null brush reads as FALSE, the message not handled.
        if (g_rec.colorId && GetDlgCtrlID((HWND)lp) == g_rec.colorId) {
            SetTextColor((HDC)wp, g_rec.colorText);
            SetBkMode((HDC)wp, TRANSPARENT);
            return (INT_PTR)g_rec.colorBrush;
        }
        return FALSE;
    case WM_CTLCOLORDLG:
        return (INT_PTR)g_rec.dialogBrush;
    default:
        return FALSE;
    }
}

// The filter given to the pump: it returns TRUE for messages that the dialog's keyboard handling
// has used up. The null check lets the pump run without a dialog, as at the end of TearDown.
inline BOOL DialogKeys(MSG* m) { return g_dlg && IsDialogMessage(g_dlg, m); }

inline void Pump() { VtPumpMessages(DialogKeys); }

// The template's top-level dialog (caption, modal frame, 8-point dialog font).
inline VT_DLGTEMPLATE MakeTemplate(const VT_DLGITEMTEMPLATE* items, int n, short cx = 200, short cy = 120) {
    VT_DLGTEMPLATE t{};
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    t.pszCaption = "Test";
    t.pszFaceName = "MS Sans Serif";
    t.wPointSize = 8;
    t.wLanguage = 0x0404;
    t.pItems = items;
    t.cItems = n;
    return t;
}

class DialogTest : public ::testing::Test {
protected:
    // The recorder is reset first, so colours and brushes must be set after this call. The
    // messages of the creation are pumped and then cleared, which leaves only what the test
    // causes.
    void Open(const VT_DLGTEMPLATE& t) {
        g_rec = Recorder{};
        tpl_ = t;
        g_dlg = CreateDialogIndirectParam(nullptr, &tpl_, nullptr, RecordingProc, 0);
        ASSERT_NE(g_dlg, nullptr);
        Pump();
        g_rec.Clear();
    }
    // The window goes before the brushes, since it may ask for them while it lives. The recorder
    // owns the brushes, so a test hands them over and does not delete them.
    void TearDown() override {
        if (g_dlg && IsWindow(g_dlg)) DestroyWindow(g_dlg);
        g_dlg = nullptr;
        if (g_rec.colorBrush) DeleteObject(g_rec.colorBrush);
        if (g_rec.dialogBrush) DeleteObject(g_rec.dialogBrush);
        g_rec = Recorder{};
        Pump();
    }
    HWND Item(int id) const { return GetDlgItem(g_dlg, id); }

    // The control's rectangle in the dialog's client coordinates.
    RECT RectInDialog(HWND c) const {
        RECT r;
        GetWindowRect(c, &r);
        // A RECT is laid out as two points, hence the count of 2; the null window stands for the
        // screen.
        MapWindowPoints(nullptr, g_dlg, (LPPOINT)&r, 2);
        return r;
    }
    POINT CenterInDialog(HWND c) const {
        RECT r = RectInDialog(c);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Mouse at a point of the dialog's client area (the top-level window).
    void Mouse(UINT msg, POINT p, WPARAM keys = 0) {
        VtInjectMouse(g_dlg, msg, p.x, p.y, keys);
        Pump();
    }
    void Click(POINT p) {
        Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, p);
    }
    void Key(WPARAM vk) {
        VtInjectKey(WM_KEYDOWN, vk);
        VtInjectKey(WM_KEYUP, vk);
        Pump();
    }
    void ShiftKey(WPARAM vk) {
        VtInjectKey(WM_KEYDOWN, VK_SHIFT);
        // Key pumps before it returns, so the key is handled while Shift is still down.
        Key(vk);
        VtInjectKey(WM_KEYUP, VK_SHIFT);
        Pump();
    }
    void Chars(const char* bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into a huge WPARAM. A
        // double-byte character goes in as two WM_CHAR messages.
        for (const char* p = bytes; *p; ++p) VtInjectKey(WM_CHAR, (unsigned char)*p);
        Pump();
    }
    std::string Text(HWND c) const {
        char buf[512];
        GetWindowText(c, buf, sizeof buf);
        return buf;
    }
    // A pixel of the dialog's surface at a point of its client area.
    COLORREF PixelAt(POINT client) const {
        POINT s = client;
        ClientToScreen(g_dlg, &s);
        RECT wr;
        // The surface covers the whole window with its frame, so the point is taken relative to
        // the window's corner. With the window at (100, 100) and the client origin at (103, 122),
        // client point (2, 2) is pixel (5, 24).
        GetWindowRect(g_dlg, &wr);
        const vt::Surface* surf = VtGetWindowSurface(g_dlg);
        return vt::ColorFromPixel(surf->At(s.x - wr.left, s.y - wr.top));
    }

    VT_DLGTEMPLATE tpl_{};
};

}  // namespace ctltest
