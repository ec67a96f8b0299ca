// afxgdi.cpp - CRect helpers, the GDI object wrappers, CDC and its
// window-bound forms, and CImageList, over the drawing layer of wingdi.h.
#include "afxgdi.h"

#include "afxstate.h"
#include "afxwnd.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// CRect

void CRect::NormalizeRect() noexcept {
    // Each axis is handled on its own: (10, 5, 2, 8) becomes (2, 5, 10, 8), and a rectangle
    // already in order is left as it is.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

// Takes the larger of the left and top sides and the smaller of the right and bottom ones.
// (0,0,10,10) with (5,5,20,20) gives (5,5,10,10); with (10,0,20,10) left and right are both 10, so
// rectangles that only touch count as empty and this one is zeroed.
BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) noexcept {
    CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom));
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    *static_cast<RECT*>(this) = r;
    return TRUE;
}

BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) noexcept {
    // Working on copies lets a or b point to this rectangle, which the calls below overwrite.
    CRect ra(a), rb(b);
    if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    // An empty rectangle must not take part in the min/max below: (0,0,0,0) with (50,50,60,60)
    // would otherwise stretch the result to (0,0,60,60).
    if (ra.IsRectEmpty()) { CopyRect(&rb); return TRUE; }
    if (rb.IsRectEmpty()) { CopyRect(&ra); return TRUE; }
    SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
            std::max(ra.bottom, rb.bottom));
    return TRUE;
}

// The Win32 rule: the result is the first rectangle, cut down only when the
// second covers one whole side of it; anything else leaves it unchanged.
BOOL CRect::SubtractRect(LPCRECT src1, LPCRECT src2) noexcept {
    // Copied first, so src1 or src2 may be this rectangle.
    CRect r1(src1), r2(src2);
    if (r1.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    CRect inter;
    // Without an overlap there is nothing to cut; the first rectangle is known to be non-empty
    // here, hence TRUE.
    if (!inter.IntersectRect(&r1, &r2)) {
        CopyRect(&r1);
        return TRUE;
    }
    CRect res(r1);
    // The overlap spans the full width, so a strip can go from the top or the bottom. For r1
    // (0,0,100,100) and r2 (0,0,100,30) the top moves to 30. A band in the middle, say from 40 to
    // 60, touches neither edge and leaves the result whole.
    if (inter.left == r1.left && inter.right == r1.right) {
        if (inter.top == r1.top) res.top = inter.bottom;
        else if (inter.bottom == r1.bottom) res.bottom = inter.top;
    } else if (inter.top == r1.top && inter.bottom == r1.bottom) {
        // The same for an overlap of full height: with r1 (0,0,100,100) and r2 (60,0,200,100) the
        // overlap starts at 60, so the right side moves back to 60.
        if (inter.left == r1.left) res.left = inter.right;
        else if (inter.right == r1.right) res.right = inter.left;
    }
    // Reached with an empty result when the second rectangle covers the first completely: the
    // overlap equals r1, so top was moved down to bottom.
    if (res.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    CopyRect(&res);
    return TRUE;
}

// ---------------------------------------------------------------------------
// CGdiObject and kin

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

namespace {

// A temporary wrapper has the class that fits its object, so that the typed
// FromHandle of CPen, CBrush, ... hand out objects of their own class.
const CRuntimeClass* GdiClassFor(HGDIOBJ h) {
    // Both pen types share one wrapper class, and any type not listed, including the result for a
    // handle that names no object, falls back to the plain base class.
    switch (::GetObjectType(h)) {
        case OBJ_PEN:
        case OBJ_EXTPEN: return RUNTIME_CLASS(CPen);
        case OBJ_BRUSH: return RUNTIME_CLASS(CBrush);
        case OBJ_FONT: return RUNTIME_CLASS(CFont);
        case OBJ_BITMAP: return RUNTIME_CLASS(CBitmap);
        case OBJ_REGION: return RUNTIME_CLASS(CRgn);
        default: return RUNTIME_CLASS(CGdiObject);
    }
}

CObject* NewGdiTemp(const void* h) {
    // The class made here must agree with GdiClassFor, because FromHandle compares the two to find
    // outdated wrappers. A new kind of object needs a branch in both functions.
    const CRuntimeClass* cls = GdiClassFor(const_cast<void*>(h));
    CGdiObject* p;
    if (cls == RUNTIME_CLASS(CPen)) p = new CPen;
    else if (cls == RUNTIME_CLASS(CBrush)) p = new CBrush;
    else if (cls == RUNTIME_CLASS(CFont)) p = new CFont;
    else if (cls == RUNTIME_CLASS(CBitmap)) p = new CBitmap;
    else if (cls == RUNTIME_CLASS(CRgn)) p = new CRgn;
    else p = new CGdiObject;
    // The handle is stored directly and not through Attach, which would enter this temporary
    // wrapper in the permanent map.
    p->m_hObject = const_cast<void*>(h);
    return p;
}

void ReleaseGdiTemp(CObject* p) {
    // The destructor calls DeleteObject, which would destroy a GDI object the temporary wrapper
    // does not own. With the handle cleared it returns at its first test.
    static_cast<CGdiObject*>(p)->m_hObject = nullptr;
    delete p;
}

// Brushes of GetSysColorBrush are shared; the wrapper never deletes them.
bool IsSysColorBrush(HGDIOBJ h) {
    // Recognises a shared brush by comparing handles with the brush of each system colour index
    // from 0 to 30. DeleteObject relies on this before it destroys anything.
    for (int i = 0; i <= 30; ++i)
        if (::GetSysColorBrush(i) == h) return true;
    return false;
}

}  // namespace

// An object that still holds its handle takes the GDI object with it; code that wants to keep the
// handle must call Detach first.
CGdiObject::~CGdiObject() { DeleteObject(); }

// Looks for the attached wrapper first, so that callers get the C++ object that owns the handle,
// and falls back to a temporary one that does not. A null handle gives null, which lets the
// SelectObject family pass a failed call straight through.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    if (!hObject) return nullptr;
    if (CObject* p = vt::afxmap::FindPermanent(vt::afxmap::kGdiObject, hObject)) return static_cast<CGdiObject*>(p);
    CObject* p = vt::afxmap::FindOrMakeTemporary(vt::afxmap::kGdiObject, hObject, NewGdiTemp, ReleaseGdiTemp);
    // Handle values can be reused: if a pen was deleted elsewhere and its value now names a brush,
    // the stored CPen no longer fits. The typed callers static_cast the result without a check, so
    // the wrapper is replaced before it is handed out.
    if (p->GetRuntimeClass() != GdiClassFor(hObject)) {
        // The handle was deleted and now names an object of another kind.
        vt::afxmap::DropTemporary(vt::afxmap::kGdiObject, hObject);
        p = vt::afxmap::FindOrMakeTemporary(vt::afxmap::kGdiObject, hObject, NewGdiTemp, ReleaseGdiTemp);
    }
    return static_cast<CGdiObject*>(p);
}

// Takes ownership of the handle. A null handle is refused with FALSE, so the Create functions can
// pass the result of the GDI call straight in and report its failure this way.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject) return FALSE;
    // The wrapper must be empty here: an older handle would be overwritten without being deleted
    // or taken out of the map.
    ASSERT(m_hObject == nullptr);
    m_hObject = hObject;
    // The temporary wrapper goes before the permanent entry is made, so that one handle does not
    // have two wrappers.
    vt::afxmap::DropTemporary(vt::afxmap::kGdiObject, hObject);
    vt::afxmap::SetPermanent(vt::afxmap::kGdiObject, hObject, this);
    return TRUE;
}

// Hands ownership to the caller, who must delete the object from now on. The map entry is removed
// while the handle is still known; an empty wrapper returns null.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h) vt::afxmap::RemovePermanent(vt::afxmap::kGdiObject, h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detaching and dropping the temporary wrapper come before the deletion, so that neither map
    // still refers to the handle when its value becomes free for reuse. The wrapper is empty
    // afterwards even if ::DeleteObject fails.
    HGDIOBJ h = Detach();
    vt::afxmap::DropTemporary(vt::afxmap::kGdiObject, h);
    if (IsSysColorBrush(h)) return TRUE;
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }

UINT CGdiObject::GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

// A constructor cannot return the BOOL of CreatePen; after a failed creation m_hObject is still
// null, which is what a caller can test.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }

// The brush attached here is shared with other users of the same colour index; DeleteObject
// detaches it and reports TRUE without destroying it.
BOOL CBrush::CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

// nPointSize is in tenths of a point, so 120 asks for 12 points. It travels in lfHeight and is
// converted by CreatePointFontIndirect.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    if (lpszFaceName) {
        // A longer face name is cut to leave one byte for the terminator, which is already there
        // because lf starts zeroed.
        size_t n = std::min(strlen(lpszFaceName), sizeof(lf.lfFaceName) - 1);
        memcpy(lf.lfFaceName, lpszFaceName, n);
    }
    return CreatePointFontIndirect(&lf, pDC);
}

// lfHeight is in tenths of a point; it becomes a character height in pixels
// (negative, as a point size asks for the em height, not the cell height).
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
    LOGFONT lf = *lpLogFont;
    // The fallback resolution, used without a DC or when the DC reports no positive value.
    int dpi = 96;
    if (pDC && pDC->m_hAttribDC) {
        int d = ::GetDeviceCaps(pDC->m_hAttribDC, LOGPIXELSY);
        if (d > 0) dpi = d;
    }
    // 720 is 72 points per inch times ten, and adding 360, half of it, rounds a positive size to
    // the nearest pixel. At 96 dpi 120 gives (11520 + 360) / 720 = 16, stored as -16. The product
    // is formed in 64 bits so that a large size does not overflow.
    lf.lfHeight = -std::abs((int)(((long long)lf.lfHeight * dpi + 360) / 720));
    return CreateFontIndirect(&lf);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
// This object is the destination and must already hold a region, since ::CombineRgn fills an
// existing one and does not create it. The result is the region type or ERROR, not a BOOL.
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn(m_hObject, pRgn1 ? pRgn1->m_hObject : nullptr, pRgn2 ? pRgn2->m_hObject : nullptr,
                        nCombineMode);
}
// As in CombineRgn, this object needs a region of its own first. pRgnSrc must not be null, as it
// is dereferenced without a test.
int CRgn::CopyRgn(CRgn* pRgnSrc) { return ::CombineRgn(m_hObject, pRgnSrc->m_hObject, nullptr, RGN_COPY); }
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(m_hObject, x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT r) { ::SetRectRgn(m_hObject, r->left, r->top, r->right, r->bottom); }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(m_hObject, x, y); }
int CRgn::OffsetRgn(POINT point) { return ::OffsetRgn(m_hObject, point.x, point.y); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return ::PtInRegion(m_hObject, point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(m_hObject, lpRect); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(m_hObject, lpRect); }
BOOL CRgn::EqualRgn(CRgn* pRgn) const { return ::EqualRgn(m_hObject, pRgn->m_hObject); }

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
    // The bitmap comes from the module that AfxGetResourceHandle names at the time of the call, so
    // the current resource module decides which one is found.
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// ---------------------------------------------------------------------------
// CDC

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
CObject* NewDCTemp(const void* h) {
    CDC* p = new CDC;
    // Drawing and most state calls use m_hDC, while text measurement and device capabilities use
    // m_hAttribDC; a wrapper made from one handle needs both set to it.
    p->m_hDC = p->m_hAttribDC = (HDC)const_cast<void*>(h);
    return p;
}
void ReleaseDCTemp(CObject* p) {
    CDC* dc = static_cast<CDC*>(p);
    // Without this the destructor would call DeleteDC on a device context that belongs to someone
    // else.
    dc->m_hDC = dc->m_hAttribDC = nullptr;
    delete dc;
}
}  // namespace

// Uses DeleteDC, which suits memory DCs. The window-bound classes detach in their own destructors,
// which run first, so this one finds m_hDC null and does nothing.
CDC::~CDC() {
    if (m_hDC) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hDC) {
    if (!hDC) return nullptr;
    if (CObject* p = vt::afxmap::FindPermanent(vt::afxmap::kDC, hDC)) return static_cast<CDC*>(p);
    return static_cast<CDC*>(vt::afxmap::FindOrMakeTemporary(vt::afxmap::kDC, hDC, NewDCTemp, ReleaseDCTemp));
}

BOOL CDC::Attach(HDC hDC) {
    // A failed ::CreateCompatibleDC, ::GetDC or ::BeginPaint arrives here as null and leaves both
    // handles unset.
    if (!hDC) return FALSE;
    ASSERT(m_hDC == nullptr);
    m_hDC = m_hAttribDC = hDC;
    vt::afxmap::DropTemporary(vt::afxmap::kDC, hDC);
    vt::afxmap::SetPermanent(vt::afxmap::kDC, hDC, this);
    return TRUE;
}

// Clears both handles together. The caller must free the returned DC in the way that matches how
// it was obtained: DeleteDC for a created one, ReleaseDC or EndPaint for a window's.
HDC CDC::Detach() {
    HDC h = m_hDC;
    if (h) vt::afxmap::RemovePermanent(vt::afxmap::kDC, h, this);
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Detach runs as the argument, so the map entry is gone before the DC is destroyed.
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }

// Returns the pen that was selected before, so that the caller can select it back before deleting
// its own. The cast holds because ::SelectObject returns an object of the kind passed in and
// FromHandle gives it the matching class. The wrapper may be a temporary one, so it should not be
// stored for long.
CPen* CDC::SelectObject(CPen* pPen) {
    return static_cast<CPen*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
    return static_cast<CBrush*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* pFont) {
    return static_cast<CFont*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return static_cast<CBitmap*>(
        CGdiObject::FromHandle(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr)));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    // A region becomes the clip region and replaces no selected object, so there is no previous
    // one to return; null here does not mean failure.
    if (pObject && pObject->GetObjectType() == OBJ_REGION) {
        ::SelectClipRgn(m_hDC, pObject->m_hObject);
        return nullptr;
    }
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject ? pObject->m_hObject : nullptr));
}
// Unlike the other overloads this returns the type of the clip region, not an earlier object. A
// null pRgn removes the clipping.
int CDC::SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? pRgn->m_hObject : nullptr); }
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
CGdiObject* CDC::SelectStockObject(int nIndex) {
    // Selecting a stock object is a way to free a pen, brush or font of one's own from the DC
    // before deleting it.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPen* CDC::GetCurrentPen() const { return static_cast<CPen*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
    return static_cast<CBrush*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return static_cast<CFont*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const {
    return static_cast<CBitmap*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
UINT CDC::SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }

CPoint CDC::MoveTo(int x, int y) {
    // Preset to zero, so the result is (0, 0) if the call fails and leaves it unwritten.
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
CPoint CDC::GetCurrentPosition() const {
    POINT pt{0, 0};
    ::GetCurrentPositionEx(m_hDC, &pt);
    return CPoint(pt);
}
BOOL CDC::Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? pBrush->m_hObject : nullptr); }

// Paints with an opaque text call that carries no characters, so that the background colour fills
// the rectangle and no brush has to be created. The DC keeps clr as its background colour
// afterwards; callers that draw opaque text later must set their own again.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // Turns the size into right and bottom sides that lie just outside the area: x 5 with cx 10
    // covers pixels 5 to 14.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

// Four strips: the top edge without its last pixel and the left edge without
// its last pixel in the top-left colour; the right edge from the top and the
// whole bottom edge in the bottom-right colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // For a 10 by 10 frame at (0, 0) the first two strips cover pixels 0 to 8 of the top and left
    // edges, and the last two cover column 9 and row 9 in full. The corners (9, 0) and (0, 9)
    // therefore take the bottom-right colour, which also remains the DC's background colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
}
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, pBrush ? pBrush->m_hObject : nullptr); }
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}
// pSrcDC may be null for raster operations that use no source, such as BLACKNESS or PATCOPY.
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }
BOOL CDC::TextOut(int x, int y, const CString& str) {
    // The length comes from the string object, so the text is not scanned for its terminator.
    return ::TextOutA(m_hDC, x, y, (LPCSTR)str, str.GetLength());
}
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount,
                     LPINT lpDxWidths) {
    return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths) {
    return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, (LPCSTR)str, (UINT)str.GetLength(), lpDxWidths);
}
// lpRect is not const because DT_CALCRECT makes the call write the measured size back into it
// instead of drawing.
int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
}
int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextA(m_hDC, (LPCSTR)str, str.GetLength(), lpRect, nFormat);
}
CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
    // Stays zero if the measurement fails. The font that counts is the one selected in
    // m_hAttribDC, which Attach sets to the same handle as m_hDC, so a font chosen with
    // SelectObject is the one measured.
    SIZE sz{0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC, lpszString, nCount, &sz);
    return CSize(sz);
}
CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent((LPCSTR)str, str.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsA(m_hAttribDC, lpMetrics); }

int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? pRgn->m_hObject : nullptr); }
int CDC::SelectClipRgn(CRgn* pRgn, int nMode) {
    // Win32 accepts a null region only with RGN_COPY, where it resets the clipping; other modes
    // need a region.
    return ::ExtSelectClipRgn(m_hDC, pRgn ? pRgn->m_hObject : nullptr, nMode);
}
// This can only shrink the clip region; to widen it again, bracket the calls with SaveDC and
// RestoreDC or select a new region.
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

// Returns the previous origin, so a caller can shift the drawing and put it back with a second
// call.
CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetViewportOrg() const {
    POINT pt{0, 0};
    ::GetViewportOrgEx(m_hDC, &pt);
    return CPoint(pt);
}
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return CPoint(old);
}
// The window origin works against the viewport origin: in MM_TEXT the device x is x minus the
// window origin plus the viewport origin. With 10 and 100, logical 15 lands on device 105.
CPoint CDC::SetWindowOrg(int x, int y) {
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetWindowOrg() const {
    POINT pt{0, 0};
    ::GetWindowOrgEx(m_hDC, &pt);
    return CPoint(pt);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }

// The window-bound DCs are not entered in the permanent map as owners: they
// release their handle through the window manager, never with DeleteDC.
CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    // BeginPaint fills m_ps, and the destructor hands the same structure to EndPaint, so it must
    // not be altered in between.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
    // Detaching first leaves m_hDC null, which keeps the base destructor from calling DeleteDC on
    // a DC that EndPaint gives back.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

// A null pWnd leads to GetDC(nullptr), which is the DC of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
    // The handle is null when GetDC failed, and then there is nothing to release. Detach also
    // keeps ~CDC away from it.
    HDC h = Detach();
    if (h) ::ReleaseDC(m_hWnd, h);
}

// Unlike CClientDC the origin is the corner of the whole window, so its frame and caption can be
// drawn on as well.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() {
    HDC h = Detach();
    if (h) ::ReleaseDC(m_hWnd, h);
}

// ---------------------------------------------------------------------------
// CImageList

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {
CObject* NewImageListTemp(const void* h) {
    CImageList* p = new CImageList;
    p->m_hImageList = (HIMAGELIST)const_cast<void*>(h);
    return p;
}
void ReleaseImageListTemp(CObject* p) {
    // Cleared for the same reason as in ReleaseGdiTemp: the destructor would destroy an image list
    // that the wrapper only refers to.
    static_cast<CImageList*>(p)->m_hImageList = nullptr;
    delete p;
}
}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

// Needs no class check like that in CGdiObject::FromHandle, because image lists have a single
// wrapper class.
CImageList* CImageList::FromHandle(HIMAGELIST h) {
    if (!h) return nullptr;
    if (CObject* p = vt::afxmap::FindPermanent(vt::afxmap::kImageList, h)) return static_cast<CImageList*>(p);
    return static_cast<CImageList*>(
        vt::afxmap::FindOrMakeTemporary(vt::afxmap::kImageList, h, NewImageListTemp, ReleaseImageListTemp));
}

BOOL CImageList::Attach(HIMAGELIST h) {
    if (!h) return FALSE;
    // The wrapper must be empty, so a list that is already held has to go through DeleteImageList
    // before another Create.
    ASSERT(m_hImageList == nullptr);
    m_hImageList = h;
    vt::afxmap::DropTemporary(vt::afxmap::kImageList, h);
    vt::afxmap::SetPermanent(vt::afxmap::kImageList, h, this);
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    if (h) vt::afxmap::RemovePermanent(vt::afxmap::kImageList, h, this);
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    return Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

// The bitmap is a strip of images side by side, each cx wide and as high as the bitmap: 64 by 16
// pixels with cx 16 gives four images.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    // Only needed during the call: the image list copies the pixels, and the destructor deletes
    // the bitmap on return.
    CBitmap bmp;
    if (!bmp.LoadBitmap(nBitmapID)) return FALSE;
    BITMAP bm{};
    bmp.GetBitmap(&bm);
    // A mask is created only when a transparent colour is given, as the list needs one to record
    // which pixels to leave out.
    if (!Create(cx, bm.bmHeight, ILC_COLOR24 | (crMask != CLR_NONE ? ILC_MASK : 0), 0, nGrow)) return FALSE;
    // Add returns the index of the first new image or -1. If it fails, the empty list stays
    // attached until DeleteImageList or the destructor removes it.
    return Add(&bmp, crMask) >= 0;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    // Detach takes the handle out of the map before the list is destroyed, and a second call finds
    // null and returns FALSE.
    return ::ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
// Pixels of colour crMask become transparent. The result is the index of the first image added, or
// -1 on failure.
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    return ::ImageList_AddMasked(m_hImageList, pbmImage ? pbmImage->m_hObject : nullptr, crMask);
}
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ::ImageList_Add(m_hImageList, pbmImage ? pbmImage->m_hObject : nullptr,
                           pbmMask ? pbmMask->m_hObject : nullptr);
}
// The images behind the removed one move down by one index, so stored indexes have to be adjusted;
// -1 removes all images.
BOOL CImageList::Remove(int nImage) { return ::ImageList_Remove(m_hImageList, nImage); }
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ::ImageList_Draw(m_hImageList, nImage, pDC ? pDC->m_hDC : nullptr, pt.x, pt.y, nStyle);
}
COLORREF CImageList::SetBkColor(COLORREF cr) { return ::ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
