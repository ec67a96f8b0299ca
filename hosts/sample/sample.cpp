// vt_sample - a dialog of the platform's own, built from a template in this
// program's resources, with one control of each standard kind, written to
// <outdir>/sample_dialog.png.
//
// usage: vt_sample <outdir>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// SampleProc finds controls by these values, so the ones it uses must match the item table below.
// The OK and Cancel buttons take the standard IDOK and IDCANCEL instead.
enum {
    IDD_SAMPLE = 100,
    IDC_LABEL = 1001,
    IDC_EDIT = 1002,
    IDC_COMBO = 1003,
    IDC_DATE = 1004,
    IDC_CHECK = 1005,
    IDC_OWNERDRAW = 1006,
    IDC_GROUP = 1007,
};

// Each row gives ID, window class, text, x, y, width, height and styles. The combo box's height of
// 80 covers its open list, not just the closed field.
const VT_DLGITEMTEMPLATE kItems[] = {
    {IDC_GROUP, "Button", "委託條件", 7, 4, 246, 78, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
    {IDC_LABEL, "Static", "股票", 15, 19, 30, 10, WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {IDC_EDIT, "Edit", "2330 台積電", 50, 17, 80, 14, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {IDC_COMBO, "ComboBox", "", 140, 17, 100, 80, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
    {IDC_DATE, "SysDateTimePick32", "", 50, 38, 90, 13, WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT | DTS_RIGHTALIGN, 0},
    {IDC_CHECK, "Button", "全部帳號", 150, 39, 80, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {IDC_OWNERDRAW, "Button", "自繪按鈕", 50, 58, 70, 16, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0},
    {IDOK, "Button", "確定", 146, 90, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {IDCANCEL, "Button", "取消", 203, 90, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// The item count is computed from the array, here 9, so a new row in kItems needs no change here.
const VT_DLGTEMPLATE kSample = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 260, 112,
    "平台範例對話框", "MS Sans Serif", 8, 0x0404, kItems, (int)(sizeof kItems / sizeof kItems[0]),
};

// Pairs the ID passed to CreateDialogParam with its template. The count of 1 in kResources is
// written by hand and must grow with this array.
const VT_DLGRES kDialogs[] = {{IDD_SAMPLE, &kSample}};
const VT_RESOURCES kResources = {nullptr, 0, kDialogs, 1, nullptr, 0};

INT_PTR CALLBACK SampleProc(HWND hDlg, UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const char* accounts[] = {"全部帳號", "9801-0012345 王小明", "9801-0067890 陳大文"};
        for (const char* a : accounts) SendDlgItemMessage(hDlg, IDC_COMBO, CB_ADDSTRING, 0, (LPARAM)a);
        // Indexes start at 0, so 1 selects the first single account, not the "all accounts" entry.
        SendDlgItemMessage(hDlg, IDC_COMBO, CB_SETCURSEL, 1, 0);
        CheckDlgButton(hDlg, IDC_CHECK, BST_CHECKED);
        return TRUE;
    }
    // Sent for the BS_OWNERDRAW button, which has to paint its whole face here, including the
    // pressed and focused states.
    case WM_DRAWITEM: {
        auto* dis = (DRAWITEMSTRUCT*)lParam;
        if (dis->CtlType != ODT_BUTTON) return FALSE;
        // A flat teal button with white text, sunken while pressed.
        HBRUSH br = CreateSolidBrush(RGB(0, 128, 128));
        FillRect(dis->hDC, &dis->rcItem, br);
        DeleteObject(br);
        // A copy, so that shrinking it for the focus rectangle leaves the caller's structure
        // unchanged.
        RECT r = dis->rcItem;
        DrawEdge(dis->hDC, &r, (dis->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        char text[64];
        // Holds up to 63 bytes of caption plus the terminator; longer text is cut.
        GetWindowText(dis->hwndItem, text, sizeof text);
        SetBkMode(dis->hDC, TRANSPARENT);
        SetTextColor(dis->hDC, RGB(255, 255, 255));
        DrawText(dis->hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (dis->itemState & ODS_FOCUS) {
            InflateRect(&r, -3, -3);
            DrawFocusRect(dis->hDC, &r);
        }
        return TRUE;
    }
    // Clicks, OK and Cancel included, are taken as handled without closing the dialog; main
    // destroys it.
    case WM_COMMAND:
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

VT_REGISTER_RESOURCES(kResources)

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <outdir>\n", argv[0]);
        return 2;
    }
    HINSTANCE inst = VtInstanceFromAddress(&kResources);
    // The dialog is modeless, so this returns at once, after WM_INITDIALOG has filled the combo
    // box.
    HWND hDlg = CreateDialogParam(inst, MAKEINTRESOURCE(IDD_SAMPLE), nullptr, SampleProc, 0);
    if (!hDlg) {
        std::fprintf(stderr, "vt_sample: the sample dialog could not be created\n");
        return 1;
    }
    // Lets pending paint messages run before the picture is taken.
    VtPumpMessages();
    std::error_code ec;
    // The error_code overload reports failure without throwing; the exit code depends on the save
    // below.
    std::filesystem::create_directories(argv[1], ec);
    std::string path = std::string(argv[1]) + "/sample_dialog.png";
    if (!VtSaveWindowPng(hDlg, path.c_str())) {
        std::fprintf(stderr, "vt_sample: could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    // Only after saving, which needs the live window.
    DestroyWindow(hDlg);
    return 0;
}
