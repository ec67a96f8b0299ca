// modal_msgbox.cpp - MessageBox: a modal dialog with a caption, an icon, the
// text wrapped to the box, and the buttons of its style; and the answerer
// seam that answers for it without a window.
//
// Call flow (real box): the owner's top-level window (or, for MB_TASKMODAL
// without an owner, every enabled top-level window of the thread) is
// disabled -> a "#32770" dialog is built from an empty template and laid out
// in pixels on WM_INITDIALOG -> the dialog manager's modal loop runs
// (posted messages keep being dispatched) until a button ends it -> the
// windows are enabled again and the button's ID is returned.
// With an answerer: the same disabling, then the queue is pumped until it is
// empty, then the answerer's answer is returned.
#include "ctl_common.h"

#include <algorithm>
#include <vector>

namespace vt::ctl {
namespace {

VT_MESSAGEBOX_ANSWERER g_answerer = nullptr;
void* g_answererCtx = nullptr;

const char kIconClass[] = "VtMessageBoxIcon";
const int kIconId = 0x0014;  // the icon's control ID, as on Win32
const int kTextId = 0xFFFF;

struct BoxSetup {
    const char* text;
    const char* caption;
    UINT type;
    std::vector<int> buttons;
    HFONT font;
};

std::vector<int> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

const char* ButtonText(int id) {
    switch (id) {
    case IDOK: return "確定";
    case IDCANCEL: return "取消";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "重試(&R)";
    case IDIGNORE: return "略過(&I)";
    case IDYES: return "是(&Y)";
    case IDNO: return "否(&N)";
    case IDTRYAGAIN: return "再試一次(&T)";
    case IDCONTINUE: return "繼續(&C)";
    default: return "";
    }
}

// The icon: drawn, 32 x 32, kind in the window's user data (MB_ICON* value).
void PaintIcon(HWND h, HDC hdc) {
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    UINT kind = (UINT)GetWindowLongPtr(h, GWLP_USERDATA);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HBRUSH fill = nullptr;
    COLORREF glyph = RGB(255, 255, 255);
    const char* mark = "";
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    if (kind == MB_ICONEXCLAMATION) {
        fill = CreateSolidBrush(RGB(255, 255, 0));
        HGDIOBJ ob = SelectObject(hdc, fill);
        POINT tri[3] = {{16, 1}, {31, 29}, {1, 29}};
        Polygon(hdc, tri, 3);
        SelectObject(hdc, ob);
        glyph = RGB(0, 0, 0);
        mark = "!";
    } else {
        COLORREF c = kind == MB_ICONHAND ? RGB(255, 0, 0) : RGB(255, 255, 255);
        fill = CreateSolidBrush(c);
        HGDIOBJ ob = SelectObject(hdc, fill);
        Ellipse(hdc, 1, 1, 31, 31);
        SelectObject(hdc, ob);
        if (kind == MB_ICONHAND) {
            glyph = RGB(255, 255, 255);
            mark = "X";
        } else {
            glyph = RGB(0, 0, 255);
            mark = kind == MB_ICONQUESTION ? "?" : "i";
        }
    }
    HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ of = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, glyph);
    RECT tr{0, kind == MB_ICONEXCLAMATION ? 6 : 0, 32, 32};
    DrawText(hdc, mark, -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(hdc, of);
    DeleteObject(font);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
    if (fill) DeleteObject(fill);
}

LRESULT CALLBACK IconProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    if (msg != WM_PAINT) return DefWindowProc(h, msg, wp, lp);
    return PaintWith(h, [&](HDC hdc) { PaintIcon(h, hdc); });
}

INT_PTR CALLBACK BoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    BoxSetup* box = (BoxSetup*)GetWindowLongPtr(h, DWLP_USER);
    switch (msg) {
    case WM_INITDIALOG: {
        box = (BoxSetup*)lp;
        SetWindowLongPtr(h, DWLP_USER, (LONG_PTR)box);
        HFONT font = (HFONT)SendMessage(h, WM_GETFONT, 0, 0);
        box->font = font;
        HINSTANCE inst = (HINSTANCE)GetWindowLongPtr(h, GWLP_HINSTANCE);
        // Measure the text wrapped to at most 5/8 of the screen width.
        int maxW = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 5 / 8 - 80);
        RECT tr{0, 0, maxW, 0};
        const char* text = box->text ? box->text : "";
        TEXTMETRICA tm{};
        {
            MeasureDC m(h, font);
            DrawText(m.dc(), text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            GetTextMetrics(m.dc(), &tm);
        }
        int textW = std::max(1, (int)(tr.right - tr.left)), textH = std::max((int)tm.tmHeight, (int)(tr.bottom - tr.top));
        UINT icon = box->type & MB_ICONMASK;
        bool hasIcon = icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
                       icon == MB_ICONASTERISK;
        const int margin = 12, bw = 75, bh = 23, gap = 6;
        int contentX = margin + (hasIcon ? 32 + margin : 0);
        int contentH = std::max(hasIcon ? 32 : 0, textH);
        int nb = (int)box->buttons.size();
        int buttonsW = nb * bw + (nb - 1) * gap;
        int clientW = std::max(contentX + textW + margin, buttonsW + 2 * margin);
        clientW = std::max(clientW, 160);
        int clientH = margin + contentH + margin + bh + margin;
        if (hasIcon) {
            HWND ic = CreateWindowExA(0, kIconClass, "", WS_CHILD | WS_VISIBLE, margin, margin, 32, 32, h,
                                      (HMENU)(UINT_PTR)kIconId, inst, nullptr);
            SetWindowLongPtr(ic, GWLP_USERDATA, (LONG_PTR)(icon == MB_ICONASTERISK ? MB_ICONASTERISK : icon));
        }
        HWND st = CreateWindowExA(0, WC_STATIC, text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, contentX,
                                  margin + (contentH - textH) / 2, textW, textH, h, (HMENU)(UINT_PTR)kTextId, inst,
                                  nullptr);
        SendMessage(st, WM_SETFONT, (WPARAM)font, FALSE);
        int def = (int)((box->type & MB_DEFMASK) >> 8);
        if (def >= nb) def = 0;
        int bx = (clientW - buttonsW) / 2, by = clientH - margin - bh;
        HWND focus = nullptr;
        for (int i = 0; i < nb; ++i) {
            int id = box->buttons[(size_t)i];
            DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                          (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            HWND b = CreateWindowExA(0, WC_BUTTON, ButtonText(id), style, bx + i * (bw + gap), by, bw, bh, h,
                                     (HMENU)(UINT_PTR)id, inst, nullptr);
            SendMessage(b, WM_SETFONT, (WPARAM)font, FALSE);
            if (i == def) focus = b;
        }
        SendMessage(h, DM_SETDEFID, (WPARAM)box->buttons[(size_t)def], 0);
        // Size to the content and centre over the owner (or the screen).
        DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE), ex = (DWORD)GetWindowLong(h, GWL_EXSTYLE);
        RECT wr{0, 0, clientW, clientH};
        AdjustWindowRectEx(&wr, style, FALSE, ex);
        int w = wr.right - wr.left, hh = wr.bottom - wr.top;
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        HWND owner = GetWindow(h, GW_OWNER);
        if (owner) GetWindowRect(owner, &area);
        int x = std::max(0, (int)(area.left + (area.right - area.left - w) / 2));
        int y = std::max(0, (int)(area.top + (area.bottom - area.top - hh) / 2));
        SetWindowPos(h, (box->type & MB_TOPMOST) ? HWND_TOPMOST : nullptr, x, y, w, hh,
                     ((box->type & MB_TOPMOST) ? 0 : SWP_NOZORDER) | SWP_NOACTIVATE);
        if (focus) SetFocus(focus);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
        int id = LOWORD(wp);
        if (!box) return FALSE;
        bool known = std::find(box->buttons.begin(), box->buttons.end(), id) != box->buttons.end();
        if (!known && id == IDCANCEL && box->buttons.size() == 1 && box->buttons[0] == IDOK) {
            id = IDOK;  // Escape on a box with only OK
            known = true;
        }
        if (known) EndDialog(h, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

struct TaskDisable {
    std::vector<HWND> windows;
};

BOOL CALLBACK DisableTopLevel(HWND w, LPARAM lp) {
    auto* t = (TaskDisable*)lp;
    if (IsWindowEnabled(w) && IsWindowVisible(w)) {
        EnableWindow(w, FALSE);
        t->windows.push_back(w);
    }
    return TRUE;
}

}  // namespace

void RegisterModalClasses() { RegisterLibraryClass(kIconClass, IconProc, 0, nullptr); }

}  // namespace vt::ctl

using namespace vt::ctl;

VT_API void VtSetMessageBoxAnswerer(VT_MESSAGEBOX_ANSWERER pfn, void* ctx) {
    g_answerer = pfn;
    g_answererCtx = ctx;
}

VT_API int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    VtRegisterControlClasses();
    const char* caption = lpCaption ? lpCaption : "錯誤";
    HWND owner = hWnd && IsWindow(hWnd) ? GetAncestor(hWnd, GA_ROOT) : nullptr;
    TaskDisable task;
    HWND disabled = nullptr;
    if (owner) {
        disabled = DisableOwnerForModal(owner);
    } else if (uType & MB_TASKMODAL) {
        EnumThreadWindows(VtGetCurrentThreadId(), DisableTopLevel, (LPARAM)&task);
    }
    int answer;
    if (g_answerer) {
        // Dispatch what is queued, as the box's own loop would before the
        // user answers, then ask.
        for (int guard = 0; guard < 1000000; ++guard) {
            MSG m;
            if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) break;
            if (m.message == WM_QUIT) {
                PostQuitMessage((int)m.wParam);
                break;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        answer = g_answerer(hWnd, lpText ? lpText : "", caption, uType, g_answererCtx);
    } else {
        BoxSetup box{lpText, caption, uType, ButtonsOf(uType), nullptr};
        VT_DLGTEMPLATE t{};
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
        t.dwExtendedStyle = (uType & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
        t.cx = 100;
        t.cy = 50;
        t.pszCaption = caption;
        t.pszFaceName = "MS Sans Serif";
        t.wPointSize = 8;
        t.wLanguage = 0x0404;
        // The box disables its owner itself (above), so the dialog manager
        // is given no parent to disable; the owner is still its owner.
        HWND hDlg = CreateDialogIndirectParamA(nullptr, &t, owner, BoxProc, (LPARAM)&box);
        if (!hDlg) {
            answer = 0;
        } else {
            if (uType & MB_SETFOREGROUND) SetForegroundWindow(hDlg);
            SetActiveWindow(hDlg);
            answer = (int)RunModalLoop(hDlg);
            if (disabled) {
                EnableWindow(disabled, TRUE);
                disabled = nullptr;
            }
            if (IsWindow(hDlg)) DestroyWindow(hDlg);
        }
    }
    if (disabled) EnableWindow(disabled, TRUE);
    for (HWND w : task.windows)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return answer;
}
