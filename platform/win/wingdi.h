// wingdi.h - the drawing layer: device contexts, GDI objects, primitives,
// text, regions, system colours, rectangle helpers and image lists.
//
// Index
//   1. constants: stock objects, object types, pens, brushes, fonts, raster
//      operations, background modes, text alignment, DrawText, regions,
//      system colours, edges, frame controls, image lists, device caps
//   2. structures: LOGFONT, TEXTMETRIC, BITMAP, BITMAPINFO and friends,
//      LOGPEN, LOGBRUSH
//   3. objects: stock objects, pens, brushes, fonts, bitmaps, selection
//   4. device contexts: memory DCs, state, coordinates, colours and modes
//   5. primitives: lines, rectangles, fills, edges, frame controls, blits
//   6. text: TextOut, ExtTextOut, DrawText, extents, metrics
//   7. regions and clipping
//   8. system colours and rectangle helpers
//   9. image lists
//  10. test and host seams (font pinning, BMP parsing)
//
// Text arguments of the narrow functions are code page 950 bytes (the module's
// ANSI code page); the W functions take UTF-16. Coordinates are logical
// (MM_TEXT: one unit is one pixel; the window and viewport origins shift
// them). Device contexts that draw into windows come from vt_surface.h.
#pragma once

#include "windef.h"

// ---------------------------------------------------------------------------
// 1. Constants
// ---------------------------------------------------------------------------

// Stock objects (GetStockObject).
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Object types (GetObjectType, GetCurrentObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

// Brush styles (the button styles with the same prefix live in winctrl.h).
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_PATTERN 3

// Font weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900

// Character sets.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

// Output and clip precision, quality, pitch and family.
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_LH_ANGLES 0x10
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// TEXTMETRIC.tmPitchAndFamily bits (TMPF_FIXED_PITCH set means variable pitch).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define LF_FACESIZE 32

// Binary raster operations (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (BitBlt, PatBlt, StretchBlt).
#define SRCCOPY ((DWORD)0x00CC0020)
#define SRCPAINT ((DWORD)0x00EE0086)
#define SRCAND ((DWORD)0x008800C6)
#define SRCINVERT ((DWORD)0x00660046)
#define SRCERASE ((DWORD)0x00440328)
#define NOTSRCCOPY ((DWORD)0x00330008)
#define NOTSRCERASE ((DWORD)0x001100A6)
#define MERGECOPY ((DWORD)0x00C000CA)
#define MERGEPAINT ((DWORD)0x00BB0226)
#define PATCOPY ((DWORD)0x00F00021)
#define PATPAINT ((DWORD)0x00FB0A09)
#define PATINVERT ((DWORD)0x005A0049)
#define DSTINVERT ((DWORD)0x00550009)
#define BLACKNESS ((DWORD)0x00000042)
#define WHITENESS ((DWORD)0x00FF0062)

// StretchBlt modes (all stretch by nearest pixel here).
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

// Mapping modes (only MM_TEXT is supported).
#define MM_TEXT 1

// Text alignment (SetTextAlign).
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR ((DWORD)0xFFFFFFFF)
#define CLR_INVALID ((COLORREF)0xFFFFFFFF)

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText format flags.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// Region combination modes and results.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// System colour indexes (GetSysColor, GetSysColorBrush).
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// DrawFrameControl.
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// Image lists.
#define ILC_COLOR 0x0000
#define ILC_MASK 0x0001
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILC_COLORDDB 0x00FE
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_BLEND25 0x0002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x0004
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x0010
#define CLR_NONE ((COLORREF)0xFFFFFFFF)
#define CLR_DEFAULT ((COLORREF)0xFF000000)
struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// DIBs.
#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// ---------------------------------------------------------------------------
// 2. Structures
// ---------------------------------------------------------------------------

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;
typedef LOGFONTA* PLOGFONT;
typedef LOGFONTA* LPLOGFONT;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
typedef TEXTMETRICA* PTEXTMETRIC;
typedef TEXTMETRICA* LPTEXTMETRIC;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;  // 'BM'
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is the 14-byte file header");

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: bottom-up rows; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x is the width; y is unused
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

// ---------------------------------------------------------------------------
// 3. Objects
// ---------------------------------------------------------------------------

VT_API HGDIOBJ GetStockObject(int i);
VT_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
VT_API HPEN CreatePenIndirect(const LOGPEN* plpen);
VT_API HBRUSH CreateSolidBrush(COLORREF color);
VT_API HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
// A brush that tiles the bitmap (copied at creation) from the brush origin.
// A monochrome bitmap paints its black bits in the DC's text colour and its
// white bits in the background colour.
VT_API HBRUSH CreatePatternBrush(HBITMAP hbm);
// Win32 leaves a brush for a system colour undeletable; so does this layer.
VT_API HBRUSH CreateSysColorBrush(int nIndex);

// Fonts. Height < 0: character (em) height in pixels; > 0: cell height
// (ascent + descent); 0: the default size. Every face name is resolved
// through fontconfig; the classic Chinese and dialog face names resolve to
// the Ming-style font.
VT_API HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName);
VT_API HFONT CreateFontIndirectA(const LOGFONTA* lplf);
inline HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                        DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                        DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                        DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    return CreateFontA(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline,
                       bStrikeOut, iCharSet, iOutPrecision, iClipPrecision, iQuality,
                       iPitchAndFamily, pszFaceName);
}
inline HFONT CreateFontIndirect(const LOGFONTA* lplf) { return CreateFontIndirectA(lplf); }

// Bitmaps. Colour bitmaps are 32-bit; 1-bit bitmaps are monochrome.
VT_API HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
VT_API HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// 24- and 32-bit sections; *ppvBits receives the caller-visible pixel memory
// (rows as the header describes them), which GDI drawing keeps up to date.
VT_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                HANDLE hSection, DWORD offset);
// A bitmap resource of the module (winres.h), as a colour bitmap.
VT_API HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
inline HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) { return LoadBitmapA(hInstance, lpBitmapName); }

VT_API BOOL DeleteObject(HGDIOBJ ho);  // stock objects are never deleted
// Returns the previously selected object; for a region, the region type
// (the region is copied as the clip region).
VT_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
VT_API int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
inline int GetObject(HGDIOBJ h, int c, LPVOID pv) { return GetObjectA(h, c, pv); }
VT_API DWORD GetObjectType(HGDIOBJ h);
VT_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

// ---------------------------------------------------------------------------
// 4. Device contexts
// ---------------------------------------------------------------------------

// A memory DC: a 1x1 monochrome bitmap until a bitmap is selected.
VT_API HDC CreateCompatibleDC(HDC hdc);
VT_API BOOL DeleteDC(HDC hdc);
VT_API int SaveDC(HDC hdc);
VT_API BOOL RestoreDC(HDC hdc, int nSavedDC);  // negative: relative to the latest
VT_API int GetDeviceCaps(HDC hdc, int index);
VT_API int SetMapMode(HDC hdc, int iMode);
VT_API int GetMapMode(HDC hdc);

VT_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
VT_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
VT_API BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
VT_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
VT_API BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
VT_API BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
VT_API BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
VT_API BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
VT_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
VT_API BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt);

VT_API COLORREF SetTextColor(HDC hdc, COLORREF color);
VT_API COLORREF GetTextColor(HDC hdc);
VT_API COLORREF SetBkColor(HDC hdc, COLORREF color);
VT_API COLORREF GetBkColor(HDC hdc);
VT_API int SetBkMode(HDC hdc, int mode);
VT_API int GetBkMode(HDC hdc);
VT_API UINT SetTextAlign(HDC hdc, UINT align);
VT_API UINT GetTextAlign(HDC hdc);
VT_API int SetROP2(HDC hdc, int rop2);
VT_API int GetROP2(HDC hdc);
VT_API int SetPolyFillMode(HDC hdc, int mode);
VT_API int GetPolyFillMode(HDC hdc);
VT_API int SetStretchBltMode(HDC hdc, int mode);
VT_API int GetStretchBltMode(HDC hdc);
VT_API COLORREF GetNearestColor(HDC hdc, COLORREF color);

// ---------------------------------------------------------------------------
// 5. Primitives
// ---------------------------------------------------------------------------

VT_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
VT_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
VT_API BOOL LineTo(HDC hdc, int x, int y);  // the end point is not drawn
VT_API BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
VT_API BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
VT_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
VT_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
VT_API int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
VT_API int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
VT_API BOOL InvertRect(HDC hDC, const RECT* lprc);
VT_API BOOL DrawFocusRect(HDC hDC, const RECT* lprc);
VT_API BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
VT_API BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
VT_API BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                       int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
VT_API COLORREF GetPixel(HDC hdc, int x, int y);
VT_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
VT_API BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
VT_API BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState);

// ---------------------------------------------------------------------------
// 6. Text
// ---------------------------------------------------------------------------

VT_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
VT_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
inline BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) { return TextOutA(hdc, x, y, lpString, c); }
// lpDx (optional): the advance of each character; for narrow text one entry
// per byte, a double-byte character advancing by the sum of its two entries.
VT_API BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                        UINT c, const INT* lpDx);
VT_API BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                        UINT c, const INT* lpDx);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                       UINT c, const INT* lpDx) {
    return ExtTextOutA(hdc, x, y, options, lprect, lpString, c, lpDx);
}
// Returns the height of the text (with DT_VCENTER or DT_BOTTOM: the offset
// from the rectangle's top to the bottom of the text); 0 on failure.
VT_API int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
VT_API int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
inline int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    return DrawTextA(hdc, lpchText, cchText, lprc, format);
}
VT_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
VT_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
inline BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return GetTextExtentPoint32A(hdc, lpString, c, psizl);
}
inline BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return GetTextExtentPoint32A(hdc, lpString, c, psizl);
}
inline BOOL GetTextExtentPoint(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return GetTextExtentPoint32A(hdc, lpString, c, psizl);
}
// How many characters fit in nMaxExtent (lpnFit) and the extent after each
// one (lpnDx: one entry per byte for narrow text, the trail byte of a
// double-byte character repeating its lead byte's entry).
VT_API BOOL GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                  LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize);
VT_API BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent,
                                  LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize);
inline BOOL GetTextExtentExPoint(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                 LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
    return GetTextExtentExPointA(hdc, lpszString, cchString, nMaxExtent, lpnFit, lpnDx, lpSize);
}
VT_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
inline BOOL GetTextMetrics(HDC hdc, LPTEXTMETRICA lptm) { return GetTextMetricsA(hdc, lptm); }
VT_API int GetTextFaceA(HDC hdc, int c, LPSTR lpName);
inline int GetTextFace(HDC hdc, int c, LPSTR lpName) { return GetTextFaceA(hdc, c, lpName); }
// Widths of the characters iFirst..iLast (code points; a double-byte
// character of the ANSI code page is given as lead byte * 256 + trail byte).
VT_API BOOL GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
inline BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return GetCharWidth32A(hdc, iFirst, iLast, lpBuffer);
}

// ---------------------------------------------------------------------------
// 7. Regions and clipping
// ---------------------------------------------------------------------------

VT_API HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
VT_API HRGN CreateRectRgnIndirect(const RECT* lprect);
VT_API BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
VT_API int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
VT_API int OffsetRgn(HRGN hrgn, int x, int y);
VT_API BOOL PtInRegion(HRGN hrgn, int x, int y);
VT_API BOOL RectInRegion(HRGN hrgn, const RECT* lprect);
VT_API int GetRgnBox(HRGN hrgn, LPRECT lprc);
VT_API BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
VT_API BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
VT_API BOOL PaintRgn(HDC hdc, HRGN hrgn);
// Clip regions are in device coordinates; NULL removes the clip region.
VT_API int SelectClipRgn(HDC hdc, HRGN hrgn);
VT_API int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
VT_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
VT_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
VT_API int OffsetClipRgn(HDC hdc, int x, int y);
// The bounds of what can be drawn (logical coordinates) and its region type.
VT_API int GetClipBox(HDC hdc, LPRECT lprect);
// 1 and a copy of the clip region, 0 when there is none, -1 on error.
VT_API int GetClipRgn(HDC hdc, HRGN hrgn);
VT_API BOOL PtVisible(HDC hdc, int x, int y);
VT_API BOOL RectVisible(HDC hdc, const RECT* lprect);

// ---------------------------------------------------------------------------
// 8. System colours and rectangle helpers
// ---------------------------------------------------------------------------

// The classic Windows 2000 colours.
VT_API DWORD GetSysColor(int nIndex);
// A stock brush of the system colour (never deleted).
VT_API HBRUSH GetSysColorBrush(int nIndex);

VT_API BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
VT_API BOOL SetRectEmpty(LPRECT lprc);
VT_API BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
VT_API BOOL OffsetRect(LPRECT lprc, int dx, int dy);
VT_API BOOL InflateRect(LPRECT lprc, int dx, int dy);
VT_API BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
VT_API BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
VT_API BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
VT_API BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
VT_API BOOL IsRectEmpty(const RECT* lprc);
VT_API BOOL PtInRect(const RECT* lprc, POINT pt);

// ---------------------------------------------------------------------------
// 9. Image lists
// ---------------------------------------------------------------------------

VT_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
VT_API BOOL ImageList_Destroy(HIMAGELIST himl);
// Adds the images of a strip (bitmap width / cx images); hbmMask (optional)
// is a monochrome mask: white = transparent. Returns the first new index or -1.
VT_API int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// Pixels of crMask become transparent (and black in the stored image).
VT_API int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
VT_API BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
VT_API BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                             COLORREF rgbBk, COLORREF rgbFg, UINT fStyle);
VT_API int ImageList_GetImageCount(HIMAGELIST himl);
VT_API BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
VT_API BOOL ImageList_Remove(HIMAGELIST himl, int i);  // -1 removes all
VT_API COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
VT_API COLORREF ImageList_GetBkColor(HIMAGELIST himl);

// ---------------------------------------------------------------------------
// 10. Test and host seams
// ---------------------------------------------------------------------------

// Every font resolves to this font file (face 0) from now on, so that whole
// scenes compare pixel for pixel across machines; null returns to fontconfig.
VT_API void VtPinFont(const char* fontFilePath);
// The font file a font object resolved to (null for an invalid handle).
VT_API const char* VtResolvedFontPath(HFONT hFont);
// A colour bitmap from the bytes of a BMP file (1, 4, 8, 24 and 32 bits,
// bottom-up or top-down, uncompressed); null when the bytes are not one.
VT_API HBITMAP VtCreateBitmapFromBmp(const void* data, size_t size);
