// xtp_button.cpp - the kit's owner-drawn themed push button.
#include "xtbutton.h"
#include "xtpcommon.h"

// Paints a push button in one of three looks and keeps its window owner-drawn, so that Windows
// asks it to paint. Creation, subclassing and SetXButtonStyle force the owner-draw type; a paint
// request then reaches DrawItem, which lays down the face, the caption and the focus frame in that
// order. The style bits and the caption point may be set before the window exists, since the
// setters touch it only when there is a handle. Colours are fetched from the shared colour manager
// at each paint.
IMPLEMENT_DYNAMIC(CXTButton, CButton)

CXTButton::CXTButton(CRuntimeClass* pThemeFactoryClass) { (void)pThemeFactoryClass; }

CXTButton::~CXTButton() = default;

namespace {

// The owner-draw type replaces whatever push-button type the window had.
void MakeOwnerDraw(CButton* pButton) {
    if (pButton->GetSafeHwnd() == nullptr)
        return;
    UINT nType = pButton->GetButtonStyle() & 0x0F;
    // The low four bits hold one button type, not separate flags, so they are cleared before the
    // new type goes in: BS_DEFPUSHBUTTON (0x01) becomes BS_OWNERDRAW (0x0B) and the higher bits
    // stay.
    if (nType != BS_OWNERDRAW)
        pButton->SetButtonStyle((pButton->GetButtonStyle() & ~0x0Fu) | BS_OWNERDRAW, FALSE);
}

// Mixes each channel in integers, rounding down; nPercentB must stay within 0 to 100. Channels 240
// and 160 at 35 give (240 * 65 + 160 * 35) / 100 = 212.
COLORREF Blend(COLORREF a, COLORREF b, int nPercentB) {
    int r = (GetRValue(a) * (100 - nPercentB) + GetRValue(b) * nPercentB) / 100;
    int g = (GetGValue(a) * (100 - nPercentB) + GetGValue(b) * nPercentB) / 100;
    int bl = (GetBValue(a) * (100 - nPercentB) + GetBValue(b) * nPercentB) / 100;
    return RGB(r, g, bl);
}

}  // namespace

void CXTButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // Catches a button that already existed, such as one from a dialog template, which never
    // passes through PreCreateWindow.
    MakeOwnerDraw(this);
}

BOOL CXTButton::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CButton::PreCreateWindow(cs))
        return FALSE;
    cs.style = (cs.style & ~0x0Fu) | BS_OWNERDRAW;
    return TRUE;
}

// Replaces the whole set of bits; to add one, a caller combines it with GetXButtonStyle first.
DWORD CXTButton::SetXButtonStyle(DWORD dwStyle, BOOL bRedraw) {
    DWORD dwOld = m_dwxStyle;
    m_dwxStyle = dwStyle;
    MakeOwnerDraw(this);
    if (bRedraw && GetSafeHwnd() != nullptr)
        Invalidate();
    return dwOld;
}

CString CXTButton::GetButtonText(BOOL bRemoveAmpersand) {
    CString strText;
    if (GetSafeHwnd() != nullptr)
        GetWindowText(strText);
    if (!bRemoveAmpersand)
        return strText;
    // '&' (0x26) is never a trail byte of code page 950, so a byte scan is safe.
    CString strOut;
    int n = strText.GetLength();
    for (int i = 0; i < n; i++) {
        char ch = strText[i];
        if (ch == '&') {
            // A pair yields one ampersand and skips its second half, so "A&&B" becomes "A&B"; a
            // lone one, even at the end, is dropped.
            if (i + 1 < n && strText[i + 1] == '&') {
                strOut += '&';
                i++;
            }
            continue;
        }
        strOut += ch;
    }
    return strOut;
}

void CXTButton::SetTextAndImagePos(CPoint ptImage, CPoint ptText, BOOL bRedraw) {
    m_ptImage = ptImage;
    m_ptText = ptText;
    // Nothing in the class clears this flag, so the caption does not go back to being centred.
    m_bUserPosition = TRUE;
    if (bRedraw && GetSafeHwnd() != nullptr)
        Invalidate();
}

void CXTButton::DrawButtonFace(CDC* pDC, const CRect& rcItem, UINT nState) {
    CXTPColorManager* pColors = XTPColorManager();
    BOOL bPressed = (nState & ODS_SELECTED) != 0;
    BOOL bDisabled = (nState & ODS_DISABLED) != 0;
    COLORREF clrFace = pColors->GetColor(COLOR_BTNFACE);
    COLORREF clrShadow = pColors->GetColor(COLOR_BTNSHADOW);
    CRect rc(rcItem);
    // BS_XT_XPFLAT is tested first and wins when both flat bits are set.
    if (m_dwxStyle & BS_XT_XPFLAT) {
        // Flat theme: a face a little lighter than the dialog, a one-pixel
        // frame; pressed darkens the face and the frame.
        COLORREF clrLight = pColors->GetColor(COLOR_WINDOW);
        COLORREF clrBody = bPressed ? Blend(clrFace, clrShadow, 35) : Blend(clrFace, clrLight, 40);
        // Disabled overrides the pressed blend as well.
        if (bDisabled)
            clrBody = clrFace;
        pDC->FillSolidRect(&rc, clrBody);
        COLORREF clrFrame = bPressed ? pColors->GetColor(COLOR_3DDKSHADOW) : clrShadow;
        pDC->Draw3dRect(&rc, clrFrame, clrFrame);
    } else if (m_dwxStyle & BS_XT_FLAT) {
        pDC->FillSolidRect(&rc, clrFace);
        // Draw3dRect takes the top-left colour first, so swapping the two turns a raised edge into
        // a sunken one.
        if (bPressed)
            pDC->Draw3dRect(&rc, clrShadow, pColors->GetColor(COLOR_BTNHIGHLIGHT));
        else
            pDC->Draw3dRect(&rc, pColors->GetColor(COLOR_BTNHIGHLIGHT), clrShadow);
    } else {
        // Classic raised face, two-pixel edges.
        pDC->FillSolidRect(&rc, clrFace);
        if (bPressed) {
            pDC->Draw3dRect(&rc, pColors->GetColor(COLOR_3DDKSHADOW), pColors->GetColor(COLOR_BTNHIGHLIGHT));
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(&rc, clrShadow, pColors->GetColor(COLOR_3DLIGHT));
        } else {
            pDC->Draw3dRect(&rc, pColors->GetColor(COLOR_BTNHIGHLIGHT), pColors->GetColor(COLOR_3DDKSHADOW));
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(&rc, pColors->GetColor(COLOR_3DLIGHT), clrShadow);
        }
    }
}

void CXTButton::DrawButtonText(CDC* pDC, const CRect& rcItem, UINT nState) {
    CXTPColorManager* pColors = XTPColorManager();
    BOOL bDisabled = (nState & ODS_DISABLED) != 0;
    BOOL bPressed = (nState & ODS_SELECTED) != 0;
    CString strText = GetButtonText(TRUE);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(pColors->GetColor(bDisabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // A caller's point is used as it is: neither the border gap nor the pressed shift applies.
    if (m_bUserPosition) {
        pDC->TextOut(m_ptText.x, m_ptText.y, strText);
    } else {
        CRect rcText(rcItem);
        rcText.DeflateRect(m_nBorderGap, 0);
        // The classic face moves its caption with the press; the flat ones do not.
        if (bPressed && !(m_dwxStyle & (BS_XT_XPFLAT | BS_XT_FLAT)))
            rcText.OffsetRect(1, 1);
        // The ampersands are already resolved; without DT_NOPREFIX the one left from "&&" would be
        // taken as a mnemonic mark.
        UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CENTER;
        pDC->DrawText(strText, &rcText, nFormat);
    }
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldMode);
}

void CXTButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    if (lpDIS == nullptr)
        return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    if (pDC == nullptr)
        return;
    CRect rcItem(lpDIS->rcItem);
    UINT nState = lpDIS->itemState;
    // The face fills the whole rectangle, so it has to come before the caption.
    DrawButtonFace(pDC, rcItem, nState);
    DrawButtonText(pDC, rcItem, nState);
    // The focus frame follows the window's keyboard cues, as a push button's
    // does; BS_XT_SHOWFOCUS shows it even while the cues are hidden.
    if ((nState & ODS_FOCUS) && (!(nState & ODS_NOFOCUSRECT) || (m_dwxStyle & BS_XT_SHOWFOCUS))) {
        CRect rcFocus(rcItem);
        // Three pixels in keeps the frame inside the classic face's two-pixel edge.
        rcFocus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&rcFocus);
    }
}
