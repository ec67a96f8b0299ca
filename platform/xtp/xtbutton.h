// xtbutton.h - the kit's themed push button.
//
// An owner-drawn CButton: attaching it to a button (DDX_Control, SubclassDlgItem
// or Create) makes the window owner-drawn, and DrawItem paints a flat themed
// face, the caption and the focus mark. Derived buttons replace DrawItem and
// call this one for the face and caption.
#pragma once

#include <afxwin.h>

// Button style bits of SetXButtonStyle.
#define BS_XT_CENTER    0x0010  // caption (and image) centred in the button
#define BS_XT_SHOWFOCUS 0x0100  // focus frame even while the window hides its keyboard cues
#define BS_XT_XPFLAT    0x1000  // flat theme: one-pixel frame, face lightened while pressed
#define BS_XT_FLAT      0x0001  // classic flat face with a thin 3-D edge

class VT_API CXTButton : public CButton {
    DECLARE_DYNAMIC(CXTButton)
public:
    // The theme class argument is accepted for compatibility; the kit has one theme.
    explicit CXTButton(CRuntimeClass* pThemeFactoryClass = nullptr);
    ~CXTButton() override;

    // Sets the style bits (BS_XT_*); returns the previous ones.
    virtual DWORD SetXButtonStyle(DWORD dwStyle, BOOL bRedraw = TRUE);
    DWORD GetXButtonStyle() const { return m_dwxStyle; }

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

    // The window text, with the mnemonic ampersands removed when asked ("&&"
    // stands for one ampersand).
    CString GetButtonText(BOOL bRemoveAmpersand);
    // Places the caption (its top-left corner) and the image at points of the
    // button's client area, which is also the drawing's coordinate space;
    // until it is called both are centred.
    void SetTextAndImagePos(CPoint ptImage, CPoint ptText, BOOL bRedraw = TRUE);
    CPoint GetImagePoint() const { return m_ptImage; }
    CPoint GetTextPoint() const { return m_ptText; }
    BOOL HasUserPosition() const { return m_bUserPosition; }
    // Pixels between the button's edge and its contents.
    int GetBorderGap() const { return m_nBorderGap; }
    void SetBorderGap(int nGap) { m_nBorderGap = nGap; }

protected:
    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Face, frame and caption (what DrawItem draws), for derived buttons.
    virtual void DrawButtonFace(CDC* pDC, const CRect& rcItem, UINT nState);
    virtual void DrawButtonText(CDC* pDC, const CRect& rcItem, UINT nState);

private:
    DWORD m_dwxStyle = 0;
    int m_nBorderGap = 4;
    CPoint m_ptImage{0, 0};
    CPoint m_ptText{0, 0};
    BOOL m_bUserPosition = FALSE;
};
