// winres.h - resources compiled into a module.
//
// A module (the plug-in, a host, a test) describes its string table, dialog
// templates and bitmaps as constant tables in its own code and registers them
// for its instance handle at load time. FindResource / LoadResource /
// LockResource, LoadString, CreateDialogIndirectParam and LoadBitmap then find
// them through that handle, as Win32 finds a module's compiled resources.
// Texts are code page 950 bytes (the module is compiled with that execution
// character set).
#pragma once

#include "windef.h"

#include <cstddef>

struct VT_STRINGRES {
    UINT nID;
    const char* pszText;
};

// One control of a dialog template. Coordinates are dialog units.
struct VT_DLGITEMTEMPLATE {
    WORD id;
    const char* pszClass;  // "Button", "Edit", "Static", "ComboBox", "SysDateTimePick32", "XTPReport", ...
    const char* pszText;
    short x, y, cx, cy;
    DWORD style;
    DWORD dwExtendedStyle;
};

// A dialog template: style, extended style, font, size and the controls in
// template (tab and z) order.
struct VT_DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x, y, cx, cy;
    const char* pszCaption;
    const char* pszFaceName;  // used when style has DS_SETFONT
    WORD wPointSize;
    WORD wLanguage;           // e.g. MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL) = 0x0404
    const VT_DLGITEMTEMPLATE* pItems;
    int cItems;
};
typedef VT_DLGTEMPLATE DLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

struct VT_DLGRES {
    UINT nID;
    const VT_DLGTEMPLATE* pTemplate;
};

// A bitmap resource: the bytes of a Windows BMP file (BITMAPFILEHEADER onward).
struct VT_BITMAPRES {
    UINT nID;
    const unsigned char* pData;
    size_t cbData;
};

struct VT_RESOURCES {
    const VT_STRINGRES* pStrings;
    int cStrings;
    const VT_DLGRES* pDialogs;
    int cDialogs;
    const VT_BITMAPRES* pBitmaps;
    int cBitmaps;
};

// Resource types, as integer names.
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)

// Registers the resources of the module whose instance handle is given. The
// tables must outlive the registration (they are normally static constants).
VT_API void VtRegisterResources(HINSTANCE hInstance, const VT_RESOURCES* pResources);
VT_API void VtUnregisterResources(HINSTANCE hInstance);
// The registered resources of a module, or null.
VT_API const VT_RESOURCES* VtGetResources(HINSTANCE hInstance);

// The instance handle of the shared object (or program) that contains the
// given address: how a module names itself without a DllMain argument.
VT_API HINSTANCE VtInstanceFromAddress(const void* pAddress);
