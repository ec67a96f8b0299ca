// xtp_report_paint.cpp - the report grid's paint manager: colours, fonts,
// grid lines, check-box glyphs, row heights, caption and header drawing.
#include "xtpreport.h"
#include "xtpcommon.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Measures and paints the parts of a report grid: check-box glyphs, item captions, column headers,
// grid lines and the text of an empty list. RefreshMetrics loads the colours the paint methods
// read and drops the line and header heights, so it has to run again after a colour change.
// GetRowHeight builds on GetTextLineHeight and CaptionHeight, and both keep earlier results
// because DrawText and GetTextExtent are costly to repeat for each row. DrawGridLine cuts a line
// to the clip box, then passes dotted styles to DrawPatternLine, whose cached brushes live until
// the destructor or a new grid colour.
IMPLEMENT_DYNAMIC(CXTPReportPaintManager, CCmdTarget)

namespace {

// Side of the square check box in pixels. GetRowHeight takes the same value off the text width, so
// a change here also changes how captions wrap.
const int kGlyphSize = 13;

void CreateGridFont(CFont& font) {
    LOGFONT lf;
    std::memset(&lf, 0, sizeof(lf));
    // A negative height asks GDI for a character height of 12 units without internal leading; a
    // positive one would mean the whole cell height.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The copy stops one byte short of the field, and the memset above has zeroed that byte, so
    // the name stays terminated.
    std::strncpy(lf.lfFaceName, "新細明體", LF_FACESIZE - 1);
    font.CreateFontIndirect(&lf);
}

// Selects a font for the lifetime of the object (null: keeps the DC's).
class FontScope {
public:
    // A null or not yet created font leaves m_pOld null, and the destructor then has nothing to
    // restore. The DC must outlive this object, and the font must not be deleted while it is
    // selected.
    FontScope(CDC* pDC, CFont* pFont) : m_pDC(pDC) {
        if (pFont != nullptr && pFont->GetSafeHandle() != nullptr)
            m_pOld = pDC->SelectObject(pFont);
    }
    ~FontScope() {
        if (m_pOld != nullptr)
            m_pDC->SelectObject(m_pOld);
    }
    // A copy would select the old font back a second time, possibly over a font chosen in between.
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    CDC* m_pDC;
    CFont* m_pOld = nullptr;
};

}  // namespace

// Both fonts start from the same description but are separate GDI objects, so either can be
// replaced alone. The empty-list text is loaded once here; RefreshMetrics does not reload it.
CXTPReportPaintManager::CXTPReportPaintManager() {
    CreateGridFont(m_fontText);
    CreateGridFont(m_fontCaption);
    XTPResourceManager()->LoadString(&m_strNoItems, XTP_IDS_REPORT_NOITEMS);
    RefreshMetrics();
}

// The pattern brushes are raw GDI handles owned by this object. DrawPatternLine puts the DC's old
// brush back before returning, so none of them is still selected there when deleted.
CXTPReportPaintManager::~CXTPReportPaintManager() {
    for (auto& aPatterns : m_aGridPatterns)
        for (GridPattern& pattern : aPatterns) {
            if (pattern.hMask != nullptr)
                ::DeleteObject(pattern.hMask);
            if (pattern.hInk != nullptr)
                ::DeleteObject(pattern.hInk);
        }
}

void CXTPReportPaintManager::RefreshMetrics() {
    CXTPColorManager* pColors = XTPColorManager();
    m_clrControlBack = pColors->GetColor(COLOR_WINDOW);
    m_clrWindowText = pColors->GetColor(COLOR_WINDOWTEXT);
    m_clrGridLine = pColors->GetColor(COLOR_BTNFACE);
    m_clrHeaderControl = pColors->GetColor(COLOR_BTNFACE);
    m_clrCaptionText = pColors->GetColor(COLOR_BTNTEXT);
    m_clrBtnHighlight = pColors->GetColor(COLOR_BTNHIGHLIGHT);
    m_clrBtnShadow = pColors->GetColor(COLOR_BTNSHADOW);
    m_clrHighlight = pColors->GetColor(COLOR_HIGHLIGHT);
    m_clrHighlightText = pColors->GetColor(COLOR_HIGHLIGHTTEXT);
    m_clrSelectedRow = pColors->GetColor(COLOR_BTNFACE);
    m_clrSelectedRowText = pColors->GetColor(COLOR_WINDOWTEXT);
    m_clrAlternativeBackground = RGB(0xF4, 0xF4, 0xF4);
    m_clrGrayText = pColors->GetColor(COLOR_GRAYTEXT);
    // Zero marks a height as not measured, so the next request with a DC measures again even if
    // the font handle is unchanged. The grid brushes need no reset, since DrawPatternLine compares
    // their colour with m_clrGridLine.
    m_nLineHeight = 0;
    m_nHeaderHeight = 0;
}

// Sets one direction and leaves the other alone. A value outside the enumeration becomes solid,
// which keeps later style comparisons within known values.
void CXTPReportPaintManager::SetGridStyle(BOOL bVertical, XTPReportGridStyle gridStyle) {
    if (gridStyle < xtpReportGridNoLines || gridStyle > xtpReportGridSolid)
        gridStyle = xtpReportGridSolid;
    if (bVertical)
        m_gridVertical = gridStyle;
    else
        m_gridHorizontal = gridStyle;
}

// Accepts 2 (clear), 3 (checked), 4 (disabled, clear) and 5 (disabled, checked); other numbers
// draw nothing and take no space. A null DC still returns the size, so a caller can measure
// without painting.
CSize CXTPReportPaintManager::DrawGlyph(CDC* pDC, CRect rcGlyph, int nGlyph) {
    if (nGlyph < 2 || nGlyph > 5)
        return CSize(0, 0);
    CSize size(kGlyphSize, kGlyphSize);
    if (pDC == nullptr)
        return size;
    BOOL bChecked = nGlyph == 3 || nGlyph == 5;
    BOOL bDisabled = nGlyph >= 4;
    CXTPColorManager* pColors = XTPColorManager();
    int x = rcGlyph.left;
    // The box sits at the left edge and is centred vertically: in a 21-pixel-high rectangle it
    // starts (21 - 13) / 2 = 4 pixels down.
    int y = rcGlyph.top + (rcGlyph.Height() - kGlyphSize) / 2;
    CRect rcBox(x, y, x + kGlyphSize, y + kGlyphSize);
    // A sunken box: outer shadow / highlight, inner dark shadow / light.
    pDC->Draw3dRect(&rcBox, pColors->GetColor(COLOR_BTNSHADOW), pColors->GetColor(COLOR_BTNHIGHLIGHT));
    CRect rcInner(rcBox);
    rcInner.DeflateRect(1, 1);
    pDC->Draw3dRect(&rcInner, pColors->GetColor(COLOR_3DDKSHADOW), pColors->GetColor(COLOR_3DLIGHT));
    rcInner.DeflateRect(1, 1);
    pDC->FillSolidRect(&rcInner, pColors->GetColor(bDisabled ? COLOR_BTNFACE : COLOR_WINDOW));
    if (bChecked) {
        // A check mark of seven columns, three pixels tall each: down for
        // three columns, then up for four.
        static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
        COLORREF clrMark = pColors->GetColor(bDisabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        // Two deflations leave 13 - 4 = 9 pixels inside the borders. The mark covers 7 columns,
        // and its lowest stroke ends at 4 + 3 = 7 rows, so with the offset of 1 it leaves one
        // clear pixel on each side.
        for (int i = 0; i < 7; i++)
            pDC->FillSolidRect(rcInner.left + 1 + i, rcInner.top + 1 + kTop[i], 1, 3, clrMark);
    }
    return size;
}

// Both heights are asked for many times per paint; they are measured once
// per font (a caller may replace the fonts, which changes their handles).
int CXTPReportPaintManager::GetTextLineHeight(CDC* pDC) {
    // The handle shows whether the font was replaced, the height whether RefreshMetrics asked for
    // a new measurement; both must match.
    if (m_hLineFont == m_fontText.GetSafeHandle() && m_nLineHeight > 0)
        return m_nLineHeight;
    // The fallback is not stored, so a later call with a real DC still measures.
    if (pDC == nullptr)
        return 12;
    FontScope font(pDC, &m_fontText);
    CSize size = pDC->GetTextExtent("國", 2);
    m_nLineHeight = std::max<int>(size.cy, 1);
    m_hLineFont = m_fontText.GetSafeHandle();
    return m_nLineHeight;
}

int CXTPReportPaintManager::GetHeaderHeight(CDC* pDC) {
    if (m_hHeaderFont == m_fontCaption.GetSafeHandle() && m_nHeaderHeight > 0)
        return m_nHeaderHeight;
    if (pDC == nullptr)
        return 20;
    FontScope font(pDC, &m_fontCaption);
    CSize size = pDC->GetTextExtent("國", 2);
    // Eight pixels are added to the text height, so 12 pixels of text give a header of 20, the
    // same as the fallback without a DC.
    m_nHeaderHeight = std::max<int>(size.cy, 1) + 8;
    m_hHeaderFont = m_fontCaption.GetSafeHandle();
    return m_nHeaderHeight;
}

// Returns the height DrawText computes for a caption at the given width. The caller must include
// DT_CALCRECT in nFormat, otherwise the text would be painted instead of measured.
int CXTPReportPaintManager::CaptionHeight(CDC* pDC, CFont* pFont, const CString& strCaption, int nWidth,
                                          UINT nFormat) {
    LOGFONT lf;
    // Results are kept only for the DC in m_pMeasureDC, since another device may give other
    // heights for the same font. If the font cannot be described, the caption is measured without
    // the cache.
    BOOL bKeep = pDC == m_pMeasureDC && pFont->GetSafeHandle() != nullptr &&
                 ::GetObject(pFont->GetSafeHandle(), (int)sizeof(lf), &lf) == (int)sizeof(lf);
    if (bKeep) {
        // The key is built in a member, so its buffer is reused between calls. It must stay
        // untouched until the emplace below, which stores the new height under it.
        std::string& strKey = m_strCaptionKey;
        strKey.clear();
        // Numbers go in as raw bytes of fixed size, so neighbouring values cannot run together.
        // The font enters by its description rather than its handle, because GDI may reuse a
        // handle value for a different font after deletion.
        auto fnAdd = [&strKey](long n) { strKey.append((const char*)&n, sizeof(n)); };
        fnAdd(lf.lfHeight);
        fnAdd(lf.lfWidth);
        fnAdd(lf.lfEscapement);
        fnAdd(lf.lfOrientation);
        fnAdd(lf.lfWeight);
        // Four one-byte fields share one number, each in its own 8 bits, so different settings
        // cannot give the same value.
        fnAdd(lf.lfItalic | lf.lfUnderline << 8 | lf.lfStrikeOut << 16 | (long)lf.lfCharSet << 24);
        fnAdd(lf.lfOutPrecision | lf.lfClipPrecision << 8 | lf.lfQuality << 16 | (long)lf.lfPitchAndFamily << 24);
        strKey.append(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof(lf.lfFaceName)));
        // The face name varies in length, so a zero byte ends it before the width follows. The
        // caption needs no such mark because it comes last.
        strKey.push_back('\0');
        fnAdd(nWidth);
        fnAdd((long)nFormat);
        strKey.append((LPCTSTR)strCaption, (size_t)strCaption.GetLength());
        auto it = m_mapCaptionHeights.find(strKey);
        if (it != m_mapCaptionHeights.end())
            return it->second;
    }
    CRect rcCalc(0, 0, nWidth, 0);
    {
        FontScope font(pDC, pFont);
        pDC->DrawText(strCaption, &rcCalc, nFormat);
    }
    if (bKeep) {
        if (m_mapCaptionHeights.size() >= 16384)
            m_mapCaptionHeights.clear();  // a bound on what is kept
        // Only the height is stored; the width DrawText may have changed in rcCalc is not used.
        m_mapCaptionHeights.emplace(m_strCaptionKey, rcCalc.Height());
    }
    return rcCalc.Height();
}

// The result is the tallest wrapped or multi-line caption among the visible columns, but at least
// one text line. Without a row, control, record or DC it is the height for a single line.
int CXTPReportPaintManager::GetRowHeight(CDC* pDC, CXTPReportRow* pRow) {
    int nLine = GetTextLineHeight(pDC);
    int nText = nLine;
    CXTPReportControl* pControl = pRow != nullptr ? pRow->GetControl() : nullptr;
    CXTPReportRecord* pRecord = pRow != nullptr ? pRow->GetRecord() : nullptr;
    if (pControl != nullptr && pRecord != nullptr && pDC != nullptr) {
        CXTPReportColumns* pColumns = pControl->GetColumns();
        for (int i = 0; i < pColumns->GetCount(); i++) {
            CXTPReportColumn* pColumn = pColumns->GetAt(i);
            if (!pColumn->IsVisible())
                continue;
            CXTPReportRecordItem* pItem = pRecord->GetItem(pColumn);
            if (pItem == nullptr)
                continue;
            int nWidth = pColumn->GetDrawWidth();
            XTP_REPORTRECORDITEM_DRAWARGS args;
            args.pDC = pDC;
            args.pControl = pControl;
            args.pRow = pRow;
            args.pColumn = pColumn;
            args.pItem = pItem;
            args.rcItem = CRect(0, 0, nWidth, nLine);
            args.nTextAlign = pColumn->GetAlignment();
            XTP_REPORTRECORDITEM_METRICS metrics;
            // This must run before the caption is read, because preparing the metrics can change
            // the item's text.
            pControl->PrepareItemMetrics(&args, &metrics);
            // The caption sizes the row (the record may have just set it).
            CString strCaption = pItem->GetCaption(pColumn);
            if (strCaption.IsEmpty())
                continue;
            BOOL bWordBreak = (pColumn->GetAlignment() & DT_WORDBREAK) != 0;
            if (!bWordBreak && strCaption.Find('\n') < 0)
                continue;  // one line of text
            // The text gets the column width less the padding on both sides and, with a check box,
            // 13 + 4 = 17 pixels. With a width of 100 and a padding of 2, that leaves 100 - 4 - 17
            // = 79.
            int nTextWidth = nWidth - 2 * m_nTextPaddingX - (pItem->HasCheckbox() ? kGlyphSize + 4 : 0);
            int nHeight = CaptionHeight(pDC, metrics.pFont != nullptr ? metrics.pFont : &m_fontText, strCaption,
                                        std::max(nTextWidth, 1),
                                        DT_CALCRECT | DT_NOPREFIX | (bWordBreak ? DT_WORDBREAK : 0));
            nText = std::max<int>(nText, nHeight);
        }
    }
    // Padding above and below, and the horizontal grid line.
    return nText + 2 * m_nTextPaddingY + 1;
}

// Draws the prepared text inside rcItem with the font and colour from the metrics. A null metrics
// font means m_fontText, the same choice GetRowHeight makes, so measured and drawn lines agree.
void CXTPReportPaintManager::DrawItemCaption(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                             XTP_REPORTRECORDITEM_METRICS* pMetrics) {
    if (pDrawArgs == nullptr || pDrawArgs->pDC == nullptr || pMetrics == nullptr || pMetrics->strText.IsEmpty())
        return;
    CDC* pDC = pDrawArgs->pDC;
    CRect rc(pDrawArgs->rcItem);
    rc.DeflateRect(m_nTextPaddingX, 1);
    if (rc.IsRectEmpty())
        return;
    FontScope font(pDC, pMetrics->pFont != nullptr ? pMetrics->pFont : &m_fontText);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(pMetrics->clrForeground);
    int nAlign = pMetrics->nColumnAlignment;
    // Only the centre and right bits are taken over here; with neither set DrawText aligns left.
    // The word-break bit is handled separately because it decides between the two layouts below.
    UINT nFormat = DT_NOPREFIX | (UINT)(nAlign & (DT_CENTER | DT_RIGHT));
    BOOL bWordBreak = (nAlign & DT_WORDBREAK) != 0;
    if (!bWordBreak && pMetrics->strText.Find('\n') < 0) {
        nFormat |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    } else {
        if (bWordBreak)
            nFormat |= DT_WORDBREAK;
        // Several lines: centred vertically as a block when they fit.
        CRect rcCalc(rc.left, 0, rc.right, 0);
        // DT_VCENTER works only together with DT_SINGLELINE, so a block of lines is measured first
        // and moved down by hand. In a 40-pixel area, 24 pixels of text start 8 lower; text that
        // is too tall keeps the top edge and loses its end.
        pDC->DrawText(pMetrics->strText, &rcCalc, nFormat | DT_CALCRECT);
        if (rcCalc.Height() < rc.Height())
            rc.top += (rc.Height() - rcCalc.Height()) / 2;
    }
    pDC->DrawText(pMetrics->strText, &rc, nFormat);
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldMode);
}

// Paints from back to front: background, border, icon, sort triangle, caption. The icon and the
// triangle each take space from rcText, and the caption is left out when nothing remains.
void CXTPReportPaintManager::DrawColumnHeader(CDC* pDC, CXTPReportColumn* pColumn, CRect rcColumn, BOOL bPressed,
                                              CImageList* pImageList) {
    if (pDC == nullptr || pColumn == nullptr || rcColumn.IsRectEmpty())
        return;
    pDC->FillSolidRect(&rcColumn, m_clrHeaderControl);
    if (bPressed)
        pDC->Draw3dRect(&rcColumn, m_clrBtnShadow, m_clrBtnShadow);
    else
        pDC->Draw3dRect(&rcColumn, m_clrBtnHighlight, m_clrBtnShadow);
    CRect rcText(rcColumn);
    // The header indent is added on the left only, after the padding that both sides share.
    rcText.DeflateRect(m_nTextPaddingX + pColumn->GetHeaderIndent(), 1, m_nTextPaddingX, 1);
    if (bPressed)
        rcText.OffsetRect(1, 1);
    if (pImageList != nullptr && pColumn->GetIconID() >= 0 && pImageList->GetSafeHandle() != nullptr) {
        int nIconTop = rcColumn.top + (rcColumn.Height() - 16) / 2;
        pImageList->Draw(pDC, pColumn->GetIconID(), CPoint(rcText.left, nIconTop), ILD_TRANSPARENT);
        // The icon is centred as 16 pixels high, and the caption starts 18 pixels further right.
        rcText.left += 18;
    }
    if (pColumn->IsSorted())
        rcText.right -= DrawSortTriangle(pDC, rcColumn, pColumn->IsSortedIncreasing());
    CString strCaption = pColumn->GetCaption();
    if (strCaption.IsEmpty() || rcText.IsRectEmpty())
        return;
    FontScope font(pDC, &m_fontCaption);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(m_clrCaptionText);
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                   (UINT)(pColumn->GetHeaderAlignment() & (DT_CENTER | DT_RIGHT));
    pDC->DrawText(strCaption, &rcText, nFormat);
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldMode);
}

// Darkens each channel to 15/16, rounding down: 255 becomes 239 and black stays black. The lambda
// works in int because the product does not fit in a byte.
COLORREF CXTPReportPaintManager::ShadeSortColumn(COLORREF clrBackground) {
    auto shade = [](int c) { return c * 15 / 16; };
    return RGB(shade(GetRValue(clrBackground)), shade(GetGValue(clrBackground)), shade(GetBValue(clrBackground)));
}

int CXTPReportPaintManager::DrawSortTriangle(CDC* pDC, CRect rcColumn, BOOL bIncreasing) {
    // A filled triangle 9 pixels wide and 5 high, pointing up for an
    // increasing order, in the header's shadow colour.
    const int nWidth = 9, nHeight = 5, nGap = 4;
    // Below 9 + 2 * 4 = 17 pixels the triangle is left out, and returning 0 lets the caption keep
    // the full width.
    if (rcColumn.Width() < nWidth + 2 * nGap)
        return 0;
    if (pDC == nullptr)
        return nWidth + nGap;
    int x = rcColumn.right - nGap - nWidth;
    int y = rcColumn.top + (rcColumn.Height() - nHeight) / 2;
    for (int i = 0; i < nHeight; i++) {
        // Row 0 is one pixel wide and row 4 is nine, each starting 4 - nRow pixels in from the
        // left. For a decreasing order the rows are taken in reverse, which puts the tip at the
        // bottom.
        int nRow = bIncreasing ? i : nHeight - 1 - i;  // 0 is the tip
        pDC->FillSolidRect(x + nHeight - 1 - nRow, y + i, 2 * nRow + 1, 1, m_clrBtnShadow);
    }
    return nWidth + nGap;
}

void CXTPReportPaintManager::DrawGridLine(CDC* pDC, int x, int y, int nLength, BOOL bVertical) {
    XTPReportGridStyle style = bVertical ? m_gridVertical : m_gridHorizontal;
    if (pDC == nullptr || nLength <= 0 || style == xtpReportGridNoLines)
        return;
    // Only the part inside the clip box is drawn: a row may be far taller
    // (or wider) than what is visible of it. The pattern's phase is taken
    // from client coordinates, so the cut does not shift the dots.
    CRect rcClip;
    if (pDC->GetClipBox(&rcClip) != ERROR) {
        int nLow = bVertical ? rcClip.top : rcClip.left;
        int nHigh = bVertical ? rcClip.bottom : rcClip.right;
        // A reference to the coordinate along the line, so the cut below moves x or y itself. The
        // end must be computed before nFrom changes: y = -100 with length 1000 and a clip from 0
        // to 300 becomes y = 0 with length 300.
        int& nFrom = bVertical ? y : x;
        int nTo = nFrom + nLength;
        nFrom = std::max(nFrom, nLow);
        nLength = std::min(nTo, nHigh) - nFrom;
        if (nLength <= 0)
            return;
    }
    if (style == xtpReportGridSolid) {
        if (bVertical)
            pDC->FillSolidRect(x, y, 1, nLength, m_clrGridLine);
        else
            pDC->FillSolidRect(x, y, nLength, 1, m_clrGridLine);
        return;
    }
    int nOn = 1, nPeriod = 2;
    if (style == xtpReportGridLargeDots) {
        nOn = 2;
        nPeriod = 4;
    } else if (style == xtpReportGridDashes) {
        nOn = 4;
        nPeriod = 6;
    }
    if (DrawPatternLine(pDC, x, y, nLength, bVertical, style, nOn, nPeriod))
        return;
    // The pattern keeps its phase to the client coordinates, so lines of
    // neighbouring rows join up.
    int nStart = bVertical ? y : x;
    // Rounds the start up to the next multiple of the period: with a period of 6, 8 gives 12 and
    // 12 stays 12. The outer remainder also handles negative starts, so -1 gives 0.
    int nFirst = nStart + ((nPeriod - (nStart % nPeriod)) % nPeriod);
    for (int p = nFirst; p < nStart + nLength; p += nPeriod) {
        // The last dash is shortened where it would pass the end of the line.
        int nRun = std::min(nOn, nStart + nLength - p);
        if (bVertical)
            pDC->FillSolidRect(x, p, 1, nRun, m_clrGridLine);
        else
            pDC->FillSolidRect(p, y, nRun, 1, m_clrGridLine);
    }
}

// The pattern repeats every nPeriod pixels of logical coordinates, "on" for
// the first nOn of them (the same pixels the dot-by-dot loop sets); the
// brush origin puts logical 0 at the pattern's start. FALSE when the DC is
// not a plain colour one (the caller then draws dot by dot).
BOOL CXTPReportPaintManager::DrawPatternLine(CDC* pDC, int x, int y, int nLength, BOOL bVertical,
                                             XTPReportGridStyle style, int nOn, int nPeriod) {
    const DWORD kRopAndPattern = 0x00A000C9;  // destination AND pattern
    const DWORD kRopOrPattern = 0x00FA0089;   // destination OR pattern
    HDC hDC = pDC->GetSafeHdc();
    int nStyle = (int)style - (int)xtpReportGridSmallDots;
    // The pattern bitmaps have 32 bits per pixel, so other depths are refused. The index check
    // keeps the no-lines and solid styles out of the three-entry array.
    if (hDC == nullptr || nStyle < 0 || nStyle >= 3 || ::GetDeviceCaps(hDC, BITSPIXEL) != 32)
        return FALSE;
    GridPattern& pattern = m_aGridPatterns[bVertical ? 1 : 0][nStyle];
    // One brush pair is kept per direction and style, and the style fixes nOn and nPeriod. That
    // leaves the colour as the only thing that can make a pair outdated.
    if (pattern.hInk == nullptr || pattern.clr != m_clrGridLine) {
        if (pattern.hMask != nullptr)
            ::DeleteObject(pattern.hMask);
        if (pattern.hInk != nullptr)
            ::DeleteObject(pattern.hInk);
        // Clears the deleted handles at once, so a failure further down cannot lead to a second
        // deletion here or in the destructor.
        pattern = GridPattern();
        // 32-bit pixels, blue green red and a pad byte each.
        std::vector<BYTE> aryMask((size_t)nPeriod * 4), aryInk((size_t)nPeriod * 4);
        for (int i = 0; i < nPeriod; i++) {
            BOOL bOn = i < nOn;
            BYTE* pMask = &aryMask[(size_t)i * 4];
            BYTE* pInk = &aryInk[(size_t)i * 4];
            // The mask is black where the line is on and white elsewhere, the ink the reverse with
            // the line colour. AND with the mask blanks the on pixels, then OR with the ink
            // colours them, and the gaps keep what was already there.
            pMask[0] = pMask[1] = pMask[2] = bOn ? 0 : 0xFF;
            pInk[0] = bOn ? GetBValue(m_clrGridLine) : 0;
            pInk[1] = bOn ? GetGValue(m_clrGridLine) : 0;
            pInk[2] = bOn ? GetRValue(m_clrGridLine) : 0;
        }
        // The bitmap is one period long and one pixel thick. With four bytes per pixel no row
        // needs padding, so the same bytes serve both directions.
        int cx = bVertical ? 1 : nPeriod, cy = bVertical ? nPeriod : 1;
        HBITMAP hMask = ::CreateBitmap(cx, cy, 1, 32, aryMask.data());
        HBITMAP hInk = ::CreateBitmap(cx, cy, 1, 32, aryInk.data());
        if (hMask != nullptr && hInk != nullptr) {
            pattern.hMask = ::CreatePatternBrush(hMask);
            pattern.hInk = ::CreatePatternBrush(hInk);
            pattern.clr = m_clrGridLine;
        }
        // A pattern brush keeps its own copy of the image, so the bitmaps can go as soon as the
        // brushes exist.
        if (hMask != nullptr)
            ::DeleteObject(hMask);
        if (hInk != nullptr)
            ::DeleteObject(hInk);
        // Both brushes are needed, so a half-made pair is discarded. The empty entry makes the
        // next call try again, while this line is drawn by the caller's loop.
        if (pattern.hMask == nullptr || pattern.hInk == nullptr) {
            if (pattern.hMask != nullptr)
                ::DeleteObject(pattern.hMask);
            if (pattern.hInk != nullptr)
                ::DeleteObject(pattern.hInk);
            pattern = GridPattern();
            return FALSE;
        }
    }
    // Brush origins are in device coordinates, where logical 0 lies at the viewport origin minus
    // the window origin. With the window scrolled to 30 and the viewport at 0, that is -30, so the
    // dots move with the content.
    CPoint ptViewport = pDC->GetViewportOrg(), ptWindow = pDC->GetWindowOrg();
    POINT ptOldOrg;
    ::SetBrushOrgEx(hDC, ptViewport.x - ptWindow.x, ptViewport.y - ptWindow.y, &ptOldOrg);
    // GDI applies a new brush origin to the next brush selected, so the origin has to be set
    // before this call.
    HGDIOBJ hOldBrush = ::SelectObject(hDC, pattern.hMask);
    int cx = bVertical ? 1 : nLength, cy = bVertical ? nLength : 1;
    ::PatBlt(hDC, x, y, cx, cy, kRopAndPattern);
    ::SelectObject(hDC, pattern.hInk);
    ::PatBlt(hDC, x, y, cx, cy, kRopOrPattern);
    ::SelectObject(hDC, hOldBrush);
    ::SetBrushOrgEx(hDC, ptOldOrg.x, ptOldOrg.y, nullptr);
    return TRUE;
}

// Writes the grey empty-list text centred across the body, in a band that starts 8 pixels below
// the top and is 4 pixels higher than a text line. An empty string draws nothing.
void CXTPReportPaintManager::DrawNoItems(CDC* pDC, CRect rcBody) {
    if (pDC == nullptr || m_strNoItems.IsEmpty())
        return;
    CRect rc(rcBody.left, rcBody.top + 8, rcBody.right, rcBody.top + 8 + GetTextLineHeight(pDC) + 4);
    FontScope font(pDC, &m_fontText);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(m_clrGrayText);
    pDC->DrawText(m_strNoItems, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldMode);
}
