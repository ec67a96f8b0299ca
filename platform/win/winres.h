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

// Registers a module's resource table for its own instance while the module
// is loaded: put VT_REGISTER_RESOURCES(g_myResources) in one source file of
// the module, at namespace scope, after the VT_RESOURCES object. The table is
// registered by a static initialiser (the instance is found from the table's
// own address) and unregistered when the module unloads, unless another table
// has been registered for the instance meanwhile.
#define VT_REGISTER_RESOURCES(table)                                                       \
    namespace {                                                                            \
    struct VtResourceRegistration_ {                                                       \
        VtResourceRegistration_() { VtRegisterResources(VtInstanceFromAddress(&(table)), &(table)); } \
        ~VtResourceRegistration_() {                                                       \
            HINSTANCE hInst = VtInstanceFromAddress(&(table));                             \
            if (VtGetResources(hInst) == &(table)) VtUnregisterResources(hInst);           \
        }                                                                                  \
    } g_vtResourceRegistration_;                                                           \
    }

// --- Win32 resource calls over the registered tables ---
//
// Names are integer ids (MAKEINTRESOURCE, or a string "#123"); the types are
// RT_DIALOG, RT_BITMAP and RT_STRING. An RT_STRING resource is one string,
// named by the string's own id (not by a block of sixteen as in Win32).
// LockResource gives, by type: a const VT_DLGTEMPLATE*, the bytes of the BMP
// file, or the zero-terminated code page 950 text. SizeofResource gives
// sizeof(VT_DLGTEMPLATE), the BMP file's size, or the text's length in bytes.
// A null module handle means the program. The data is constant and belongs
// to the module: FreeResource does nothing and LockResource needs no unlock.
VT_API HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
VT_API HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
VT_API HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
VT_API LPVOID LockResource(HGLOBAL hResData);
VT_API DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
VT_API BOOL FreeResource(HGLOBAL hResData);

// Copies string nID of the module into lpBuffer: at most nBufferMax-1 bytes,
// never half a double-byte character, then the terminator. Returns the bytes
// copied; 0 with an empty buffer when the string does not exist.
VT_API int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax);
VT_API int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax);

// Direct lookups: the registered text of a string (null when absent), a
// dialog template, a bitmap (null when absent).
VT_API const char* VtFindString(HINSTANCE hInstance, UINT nID);
VT_API const VT_DLGTEMPLATE* VtFindDialogTemplate(HINSTANCE hInstance, UINT nID);
VT_API const VT_BITMAPRES* VtFindBitmap(HINSTANCE hInstance, UINT nID);
