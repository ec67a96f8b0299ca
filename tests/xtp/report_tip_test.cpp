// Tips for cut-off text: after the pointer rests on a cell or header cell
// whose text does not fit, a tip shows the whole text; text that fits shows
// none; moving to another cell, leaving the grid or pressing hides it.
#include "xtp_test_util.h"

#include <vt_surface.h>

#include <unistd.h>

using namespace xtptest;

namespace {

class TipTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        AddThreeColumns();  // 60, 100 and 80 pixels
        m_pGrid->GetColumns()->Find(1)->SetCaption("A header caption far too long for its column");
        m_pGrid->GetColumns()->Find(2)->SetCaption("Short");
        CXTPReportRecord* pRecord = new CXTPReportRecord;
        pRecord->AddItem(new CXTPReportRecordItemText("fits"));
        pRecord->AddItem(new CXTPReportRecordItemText("a cell text much wider than the column"));
        pRecord->AddItem(new CXTPReportRecordItemText("ok"));
        m_pGrid->AddRecord(pRecord);
        m_pGrid->Populate();
        m_pGrid->m_nTipDelay = 20;
        VtPumpMessages();
    }
    // Moves the pointer there (grid client point) and waits past the delay.
    void Hover(CPoint pt) {
        CPoint ptTop(pt);
        ::MapWindowPoints(m_pGrid->GetSafeHwnd(), m_hwndParent, &ptTop, 1);
        VtInjectMouse(m_hwndParent, WM_MOUSEMOVE, ptTop.x, ptTop.y);
        VtPumpMessages();
        ::usleep((m_pGrid->m_nTipDelay + 30) * 1000);
        VtPumpMessages();
    }
    std::string TipText() {
        HWND hTip = m_pGrid->GetTipWindow();
        if (hTip == nullptr)
            return "";
        char sz[256] = "";
        ::GetWindowText(hTip, sz, sizeof sz);
        return sz;
    }
    CPoint HeaderCenter(int nItemIndex) { return m_pGrid->GetColumns()->Find(nItemIndex)->GetRect().CenterPoint(); }
};

TEST_F(TipTest, CutOffTextShowsItsTipAfterAHoverAndTextThatFitsShowsNone) {
    Hover(CellCenter(0, 0));
    EXPECT_EQ(TipText(), "");
    EXPECT_EQ(m_pGrid->GetTipText(CellCenter(0, 0)), "");

    Hover(CellCenter(0, 1));
    EXPECT_EQ(TipText(), "a cell text much wider than the column");
    // Below the pointer, on top, not active, and showing the text.
    HWND hTip = m_pGrid->GetTipWindow();
    ASSERT_NE(hTip, nullptr);
    CRect rcTip;
    ::GetWindowRect(hTip, &rcTip);
    CPoint ptScreen = CellCenter(0, 1);
    m_pGrid->ClientToScreen(&ptScreen);
    EXPECT_GT(rcTip.top, ptScreen.y);
    EXPECT_NE(::GetActiveWindow(), hTip);
    const vt::Surface* pSurface = VtGetWindowSurface(hTip);
    ASSERT_NE(pSurface, nullptr);
    bool bInk = false;
    for (uint32_t px : pSurface->pixels)
        bInk = bInk || vt::ColorFromPixel(px) == ::GetSysColor(COLOR_INFOTEXT);
    EXPECT_TRUE(bInk);

    Hover(CellCenter(0, 2));  // another cell, one that fits
    EXPECT_EQ(TipText(), "");

    Hover(HeaderCenter(1));
    EXPECT_EQ(TipText(), "A header caption far too long for its column");
    Hover(HeaderCenter(2));
    EXPECT_EQ(TipText(), "");
}

TEST_F(TipTest, APressOrLeavingTheGridHidesTheTip) {
    Hover(CellCenter(0, 1));
    ASSERT_NE(m_pGrid->GetTipWindow(), nullptr);
    CPoint pt = CellCenter(0, 1);
    ::MapWindowPoints(m_pGrid->GetSafeHwnd(), m_hwndParent, &pt, 1);
    VtInjectMouse(m_hwndParent, WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
    VtInjectMouse(m_hwndParent, WM_LBUTTONUP, pt.x, pt.y);
    VtPumpMessages();
    EXPECT_EQ(m_pGrid->GetTipWindow(), nullptr);

    Hover(HeaderCenter(1));
    ASSERT_NE(m_pGrid->GetTipWindow(), nullptr);
    m_pGrid->SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    VtInjectMouse(m_hwndParent, WM_MOUSEMOVE, 300, 200);  // off the grid
    VtPumpMessages();
    EXPECT_EQ(m_pGrid->GetTipWindow(), nullptr);

    // A wrapped column shows a tip only when the wrapped text is cut below.
    m_pGrid->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    m_pGrid->GetColumns()->Find(1)->SetAlignment(DT_LEFT | DT_WORDBREAK);
    m_pGrid->Populate();
    VtPumpMessages();
    EXPECT_EQ(m_pGrid->GetTipText(CellCenter(0, 1)), "");  // the row grew to hold it
}

}  // namespace
