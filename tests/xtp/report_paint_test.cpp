// What the grid paints: the record's GetItemMetrics for every drawn item,
// row backgrounds from it (pixels), rows as tall as their captions' lines,
// selection, check-box glyphs, and a PNG of a grid with check boxes.
#include "xtp_test_util.h"

#include <vt_surface.h>

#include <set>
#include <tuple>

using namespace xtptest;

namespace {

const COLORREF kEven = RGB(0xE0, 0xF0, 0xFF);
const COLORREF kOdd = RGB(0xFF, 0xF0, 0xD0);

// Alternating rows by index, as a view's record does, and a log of the calls.
class CStripedRecord : public CXTPReportRecord {
public:
    static std::set<std::tuple<int, int, CXTPReportRecordItem*>>* s_pDrawn;
    void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pArgs, XTP_REPORTRECORDITEM_METRICS* pMetrics) override {
        if (pArgs->pRow == nullptr)
            return;
        if (s_pDrawn != nullptr && pArgs->pColumn != nullptr)
            s_pDrawn->insert({pArgs->pRow->GetIndex(), pArgs->pColumn->GetItemIndex(), pArgs->pItem});
        pMetrics->clrBackground = pArgs->pRow->GetIndex() % 2 == 0 ? kEven : kOdd;
    }
};
std::set<std::tuple<int, int, CXTPReportRecordItem*>>* CStripedRecord::s_pDrawn = nullptr;

// The history's way: one record serves every row; the sizing text goes into
// the item's caption and the cell text into the metrics.
class CVirtualLinesRecord : public CXTPReportRecord {
public:
    CVirtualLinesRecord() {
        for (int i = 0; i < 3; i++)
            AddItem(new CXTPReportRecordItemText(""));
    }
    CString strSizing = "國\n國\n國";
    void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pArgs, XTP_REPORTRECORDITEM_METRICS* pMetrics) override {
        if (pArgs->pRow == nullptr)
            return;
        if (pArgs->pItem != nullptr)
            pArgs->pItem->SetCaption(strSizing);
        if (pArgs->pColumn != nullptr) {
            pMetrics->strText.Format("row %d", pArgs->pRow->GetIndex());
            pMetrics->clrBackground = pArgs->pRow->GetIndex() % 2 == 0 ? kEven : kOdd;
        }
    }
};

}  // namespace

TEST_F(GridTest, GetItemMetricsForEveryDrawnItemAndStripesByPixels) {
    AddThreeColumns();
    for (int i = 0; i < 30; i++) {
        CXTPReportRecord* pRecord = new CStripedRecord();
        for (int j = 0; j < 3; j++)
            pRecord->AddItem(new CXTPReportRecordItemText("x"));
        m_pGrid->AddRecord(pRecord);
    }
    m_pGrid->Populate();
    std::set<std::tuple<int, int, CXTPReportRecordItem*>> drawn;
    CStripedRecord::s_pDrawn = &drawn;
    m_pGrid->RedrawControl();
    VtPumpMessages();
    CStripedRecord::s_pDrawn = nullptr;

    CXTPReportRows* pScreen = m_pGrid->GetScreenRows();
    ASSERT_GT(pScreen->GetCount(), 3);
    ASSERT_LT(pScreen->GetCount(), 30) << "only the rows on screen are drawn";
    for (int i = 0; i < pScreen->GetCount(); i++) {
        CXTPReportRow* pRow = pScreen->GetAt(i);
        for (int c = 0; c < 3; c++)
            EXPECT_TRUE(drawn.count({pRow->GetIndex(), c, pRow->GetRecord()->GetItem(c)}))
                << "row " << pRow->GetIndex() << " column " << c;
    }
    for (const auto& call : drawn)
        EXPECT_LT(std::get<0>(call), pScreen->GetAt(pScreen->GetCount() - 1)->GetIndex() + 1);

    // Row 0 even, row 1 odd, row 2 even, sampled at the left end of a cell
    // (the text sits further right).
    for (int r = 0; r < 3; r++) {
        CRect rcCell = m_pGrid->GetRows()->GetAt(r)->GetItemRect(m_pGrid->GetColumns()->GetAt(1));
        EXPECT_EQ(PixelAt(m_pGrid, rcCell.left + 1, rcCell.top + 1), r % 2 == 0 ? kEven : kOdd) << "row " << r;
    }

    // A selected row shows the selection colour while the grid has the focus.
    m_pGrid->SetFocus();
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(1));
    CRect rcCell = m_pGrid->GetRows()->GetAt(1)->GetItemRect(m_pGrid->GetColumns()->GetAt(1));
    EXPECT_EQ(PixelAt(m_pGrid, rcCell.left + 1, rcCell.top + 2), m_pGrid->GetPaintManager()->m_clrHighlight);
    rcCell = m_pGrid->GetRows()->GetAt(2)->GetItemRect(m_pGrid->GetColumns()->GetAt(1));
    EXPECT_EQ(PixelAt(m_pGrid, rcCell.left + 1, rcCell.top + 2), kEven);
}

TEST_F(GridTest, RowHeightsFollowTheCaptionsLines) {
    AddThreeColumns();
    m_pGrid->AddRecord(MakeTextRecord({"one", "line", "only"}));
    m_pGrid->AddRecord(MakeTextRecord({"a", "國\n國\n國", "b"}));
    m_pGrid->AddRecord(MakeTextRecord({"a", "2013/05/03\n09:15:00", "b"}));
    // Word-break wraps a long caption at the column's width.
    m_pGrid->AddRecord(MakeTextRecord({"a", "b", "word word word word word word"}));
    m_pGrid->Populate();
    CXTPReportRows* pRows = m_pGrid->GetRows();
    int h1 = pRows->GetAt(0)->GetHeight();
    int h3 = pRows->GetAt(1)->GetHeight();
    int h2 = pRows->GetAt(2)->GetHeight();
    int hWrapOff = pRows->GetAt(3)->GetHeight();
    EXPECT_GT(h2, h1);
    EXPECT_EQ(h3 - h1, 2 * (h2 - h1)) << "each line adds one line height";
    EXPECT_EQ(hWrapOff, h1);
    m_pGrid->GetColumns()->GetAt(2)->SetAlignment(DT_LEFT | DT_WORDBREAK);
    EXPECT_GT(pRows->GetAt(3)->GetHeight(), h2) << "wrapped into three or more lines";
    // The laid-out rows use those heights.
    CXTPReportRows* pScreen = m_pGrid->GetScreenRows();
    ASSERT_GE(pScreen->GetCount(), 2);
    EXPECT_EQ(pScreen->GetAt(1)->GetRect().Height(), h3);
    EXPECT_EQ(pScreen->GetAt(1)->GetRect().top, pScreen->GetAt(0)->GetRect().bottom);
}

// A Populate measures again only the rows whose items changed, unless the
// font or the columns changed: after random changes of every kind each
// row's kept height is what measuring it afresh gives.
TEST_F(GridTest, KeptRowHeightsMatchAFreshMeasureAfterRandomChanges) {
    AddThreeColumns();
    m_pGrid->GetColumns()->GetAt(1)->SetAlignment(DT_LEFT | DT_WORDBREAK);
    static const char* const kCaptions[] = {"a", "國\n國", "word word word word word", "1\n2\n3", "", "長長長長長長長長"};
    unsigned int nSeed = 11;
    auto fnRandom = [&nSeed](int n) {
        nSeed = nSeed * 1103515245u + 12345u;
        return (int)((nSeed >> 8) % (unsigned int)n);
    };
    auto fnCaption = [&] { return kCaptions[fnRandom((int)std::size(kCaptions))]; };
    CXTPReportRecords* pRecords = m_pGrid->GetRecords();
    CXTPReportPaintManager* pm = m_pGrid->GetPaintManager();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    for (int nStep = 0; nStep < 300; nStep++) {
        SCOPED_TRACE(nStep);
        int nCount = pRecords->GetCount();
        CXTPReportRecord* pAny = nCount > 0 ? pRecords->GetAt(fnRandom(nCount)) : nullptr;
        switch (nStep < 20 ? 0 : fnRandom(9)) {
        case 0:
        case 1:
            pRecords->InsertAt(fnRandom(nCount + 1), MakeTextRecord({fnCaption(), fnCaption(), fnCaption()}));
            break;
        case 2:
            if (pAny != nullptr)
                pRecords->RemoveAt(pAny->GetIndex());
            break;
        case 3:
            if (pAny != nullptr)
                pAny->GetItem(fnRandom(3))->SetCaption(fnCaption());
            break;
        case 4:
            if (pAny != nullptr)
                static_cast<CXTPReportRecordItemText*>(pAny->GetItem(fnRandom(3)))->SetValue(fnCaption());
            break;
        case 5:
            if (pAny != nullptr) {
                // Refilled, as a view refills the row of an updated task.
                pAny->RemoveAllItems();
                for (int j = 0; j < 3; j++)
                    pAny->AddItem(new CXTPReportRecordItemText(fnCaption()));
            }
            break;
        case 6:
            m_pGrid->GetColumns()->GetAt(fnRandom(3))->SetWidth(30 + fnRandom(120));
            break;
        case 7:
            m_pGrid->GetColumns()->GetAt(fnRandom(3))->SetAlignment(fnRandom(2) ? DT_LEFT | DT_WORDBREAK : DT_LEFT);
            break;
        case 8: {
            // The owner changes the text font and repopulates.
            LOGFONT lf = {};
            pm->m_fontText.GetLogFont(&lf);
            lf.lfHeight = lf.lfHeight == -12 ? -16 : -12;
            pm->m_fontText.DeleteObject();
            pm->m_fontText.CreateFontIndirect(&lf);
            break;
        }
        }
        m_pGrid->Populate();
        CXTPReportRows* pRows = m_pGrid->GetRows();
        for (int i = 0; i < pRows->GetCount(); i++)
            ASSERT_EQ(pRows->GetAt(i)->GetHeight(), pm->GetRowHeight(&dc, pRows->GetAt(i))) << "row " << i;
    }
}

TEST_F(GridTest, VirtualRowsAreSizedByTheCaptionTheRecordSets) {
    AddThreeColumns();
    m_pGrid->AddRecord(MakeTextRecord({"one"}));
    m_pGrid->Populate();
    int h1 = m_pGrid->GetRows()->GetAt(0)->GetHeight();
    m_pGrid->AddRecord(MakeTextRecord({"國\n國\n國"}));
    m_pGrid->Populate();
    int h3 = m_pGrid->GetRows()->GetAt(1)->GetHeight();
    ASSERT_GT(h3, h1);

    m_pGrid->SetVirtualMode(new CVirtualLinesRecord(), 100000);
    m_pGrid->Populate();
    VtPumpMessages();
    CXTPReportRows* pScreen = m_pGrid->GetScreenRows();
    ASSERT_GT(pScreen->GetCount(), 1);
    for (int i = 0; i < pScreen->GetCount(); i++)
        EXPECT_EQ(pScreen->GetAt(i)->GetRect().Height(), h3);
    // Scrolled far down, the rows there are drawn from the same record.
    m_pGrid->SetTopRow(1 << 30);
    pScreen = m_pGrid->GetScreenRows();
    EXPECT_EQ(pScreen->GetAt(pScreen->GetCount() - 1)->GetIndex(), 99999);
    CRect rc = pScreen->GetAt(0)->GetItemRect(m_pGrid->GetColumns()->GetAt(0));
    COLORREF expected = pScreen->GetAt(0)->GetIndex() % 2 == 0 ? kEven : kOdd;
    EXPECT_EQ(PixelAt(m_pGrid, rc.left + 1, rc.top + 1), expected);
}

TEST(ReportPaintManager, CheckBoxGlyphs) {
    CXTPReportPaintManager pm;
    for (int nGlyph = 2; nGlyph <= 5; nGlyph++) {
        CSize size = pm.DrawGlyph(nullptr, CRect(0, 0, 40, 20), nGlyph);
        EXPECT_EQ(size.cx, 13);
        EXPECT_EQ(size.cy, 13);
    }
    EXPECT_EQ(pm.DrawGlyph(nullptr, CRect(0, 0, 40, 20), 6).cx, 0);
    EXPECT_EQ(pm.DrawGlyph(nullptr, CRect(0, 0, 40, 20), 1).cx, 0);

    // Draw the four glyphs side by side and compare their middles: checked
    // ones carry the mark, disabled ones a grey face and mark.
    vt::Surface surface;
    surface.Resize(80, 20, 0x00FF00);
    HDC hdc = vt::CreateSurfaceDC(&surface, POINT{0, 0}, {});
    CDC* pDC = CDC::FromHandle(hdc);
    for (int nGlyph = 2; nGlyph <= 5; nGlyph++)
        pm.DrawGlyph(pDC, CRect((nGlyph - 2) * 20, 0, (nGlyph - 2) * 20 + 20, 20), nGlyph);
    auto at = [&](int x, int y) { return vt::ColorFromPixel(surface.At(x, y)); };
    int yMark = (20 - 13) / 2 + 2 + 1 + 4;  // inside the box, on the mark's lowest column
    int xMark = 2 + 1 + 2;
    EXPECT_EQ(at(xMark, yMark), ::GetSysColor(COLOR_WINDOW));                // 2: empty
    EXPECT_EQ(at(20 + xMark, yMark), ::GetSysColor(COLOR_WINDOWTEXT));       // 3: marked
    EXPECT_EQ(at(40 + xMark, yMark), ::GetSysColor(COLOR_BTNFACE));          // 4: disabled face
    EXPECT_EQ(at(60 + xMark, yMark), ::GetSysColor(COLOR_GRAYTEXT));         // 5: grey mark
    EXPECT_EQ(at(15, 10), RGB(0, 0xFF, 0)) << "nothing right of the box";
    vt::DeleteSurfaceDC(hdc);
}

// Dotted and dashed lines in both directions, from a negative and a positive
// start, with the window origin moved and a clip box: a pixel of the line is
// set exactly when its logical coordinate falls in the "on" part of the
// period (neighbouring rows' lines join up), every other pixel keeps what
// was under it, and nothing outside the clip changes.
TEST(GridLines, PatternPhaseFollowsLogicalCoordinatesAndOffPixelsStay) {
    struct Case { XTPReportGridStyle style; int nOn, nPeriod; };
    const Case aCases[] = { { xtpReportGridSmallDots, 1, 2 }, { xtpReportGridLargeDots, 2, 4 },
                            { xtpReportGridDashes, 4, 6 } };
    const COLORREF kLine = RGB(0x12, 0x34, 0x56);
    auto background = [](int x, int y) { return (uint32_t)(0x400000 + x * 0x100 + y); };
    for (const Case& c : aCases) {
        for (BOOL bVertical : { FALSE, TRUE }) {
            SCOPED_TRACE(testing::Message() << "style " << c.style << (bVertical ? " vertical" : " horizontal"));
            vt::Surface surface;
            surface.Resize(40, 40, 0);
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 40; x++)
                    surface.pixels[(size_t)y * 40 + x] = background(x, y);
            HDC hdc = vt::CreateSurfaceDC(&surface, POINT{0, 0}, {});
            ::SetWindowOrgEx(hdc, -7, -9, nullptr);  // logical = device - (7, 9)
            ::IntersectClipRect(hdc, -7, -9, 25, 25);  // device 0 .. 31
            CXTPReportPaintManager pm;
            pm.SetGridStyle(bVertical, c.style);
            pm.SetGridColor(kLine);
            CDC* pDC = CDC::FromHandle(hdc);
            // From logical -5 to 29: starts inside a period and runs past the clip.
            if (bVertical)
                pm.DrawGridLine(pDC, 3, -5, 35, TRUE);
            else
                pm.DrawGridLine(pDC, -5, 3, 35, FALSE);
            vt::DeleteSurfaceDC(hdc);
            std::string strBad;
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 40; x++) {
                    int nAlong = bVertical ? y - 9 : x - 7, nAcross = bVertical ? x - 7 : y - 9;
                    bool bInClip = x < 32 && y < 34;
                    bool bOn = nAcross == 3 && nAlong >= -5 && nAlong < 30 && bInClip &&
                               ((nAlong % c.nPeriod) + c.nPeriod) % c.nPeriod < c.nOn;
                    uint32_t nWant = bOn ? vt::PixelFromColor(kLine) : background(x, y);
                    if (surface.At(x, y) != nWant)
                        strBad += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                }
            EXPECT_EQ(strBad, "");
        }
    }
}

TEST_F(GridTest, PngOfAGridWithCheckBoxes) {
    m_pGrid->AddColumn(new CXTPReportColumn(0, "", 24));
    m_pGrid->AddColumn(new CXTPReportColumn(1, "帳號", 110));
    m_pGrid->AddColumn(new CXTPReportColumn(2, "設定時間", 110));
    m_pGrid->AddColumn(new CXTPReportColumn(3, "已送出", 70));
    m_pGrid->GetColumns()->GetAt(3)->SetAlignment(DT_RIGHT);
    m_pGrid->GetPaintManager()->SetGridStyle(TRUE, xtpReportGridSmallDots);
    for (int i = 0; i < 8; i++) {
        CXTPReportRecord* pRecord = new CStripedRecord();
        CXTPReportRecordItem* pCheck = pRecord->AddItem(new CXTPReportRecordItemText(""));
        pCheck->SetHasCheckbox(TRUE);
        pCheck->SetChecked(i % 3 == 0);
        pCheck->SetEditable(i != 5);
        CString s;
        s.Format("9801%03d 測試帳號", i);
        pRecord->AddItem(new CXTPReportRecordItemText(s));
        s.Format("2026/12/%02d\n09:%02d:00", i + 1, i * 7);
        pRecord->AddItem(new CXTPReportRecordItemText(s));
        pRecord->AddItem(new CXTPReportRecordItemNumber(i * 3));
        m_pGrid->AddRecord(pRecord);
    }
    m_pGrid->Populate();
    m_pGrid->SetFocus();
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(2));
    std::string path = std::string(VT_TEST_OUTPUT_DIR) + "/xtp_report_grid.png";
    ASSERT_TRUE(VtSaveWindowPng(m_hwndParent, path.c_str()));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(fread(sig, 1, 8, f), 8u);
    fclose(f);
    EXPECT_EQ(sig[1], 'P');
}
