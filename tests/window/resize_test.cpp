// Resizing the view as a host does when the trader drags its window's
// corner: every window the resize touches paints again, the view's own
// background stands, and no child (the grid with its scroll bars, the
// buttons) stays painted over by the dialog.
#include "window_fixture.h"

#include <algorithm>
#include <set>

namespace {

struct Msg
{
	HWND hWnd;
	UINT uMsg;
};

void RecordMessage(HWND hWnd, UINT uMsg, WPARAM, LPARAM, void* pCtx)
{
	if (uMsg == WM_PAINT || uMsg == WM_NCPAINT || uMsg == WM_ERASEBKGND || uMsg == WM_SIZE)
		static_cast<std::vector<Msg>*>(pCtx)->push_back({ hWnd, uMsg });
}

size_t CountColors(const std::vector<uint32_t>& ary)
{
	return std::set<uint32_t>(ary.begin(), ary.end()).size();
}

class ResizeTest : public WindowTest
{
protected:
	// Sizes the view up, down and back and checks each step.
	void ResizeAndCheck(const char* pszName);
};

void ResizeTest::ResizeAndCheck(const char* pszName)
{
	const COLORREF clrBack = m_host.m_mapColors[4];
	HWND hGrid = GridHwnd();
	ASSERT_NE(::GetWindowLong(hGrid, GWL_STYLE) & WS_VSCROLL, 0);

	CRect rcStart;
	::GetWindowRect(m_hView, &rcStart);
	const SIZE arySizes[] = { { 900, 520 }, { 520, 260 }, { 980, 560 }, { rcStart.Width(), rcStart.Height() } };
	int nStep = 0;
	for (const SIZE& size : arySizes)
	{
		SCOPED_TRACE(std::string(pszName) + " size " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
		std::vector<Msg> aryMsgs;
		::VtSetMessageHook(&RecordMessage, &aryMsgs);
		::SetWindowPos(m_hView, NULL, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
		m_host.Pump();
		::VtSetMessageHook(nullptr, nullptr);

		// The dialog erases while it is resized, never inside its WM_PAINT,
		// and the grid draws its frame (the scroll bars) after the dialog
		// painted.
		auto itPaint = std::find_if(aryMsgs.begin(), aryMsgs.end(),
		                            [&](const Msg& m) { return m.hWnd == m_hView && m.uMsg == WM_PAINT; });
		ASSERT_NE(itPaint, aryMsgs.end());
		EXPECT_TRUE(std::none_of(itPaint, aryMsgs.end(),
		                         [&](const Msg& m) { return m.hWnd == m_hView && m.uMsg == WM_ERASEBKGND; }));
		EXPECT_TRUE(std::any_of(itPaint, aryMsgs.end(),
		                        [&](const Msg& m) { return m.hWnd == hGrid && m.uMsg == WM_NCPAINT; }));
		EXPECT_TRUE(std::any_of(itPaint, aryMsgs.end(),
		                        [&](const Msg& m) { return m.hWnd == hGrid && m.uMsg == WM_PAINT; }));

		// The view's background in the margins around the controls.
		CRect rcQuery;
		::GetWindowRect(::GetDlgItem(m_hView, 1101), &rcQuery);
		::MapWindowPoints(NULL, m_hView, (POINT*)&rcQuery, 2);
		CRect rcGridInView;
		::GetWindowRect(hGrid, &rcGridInView);
		::MapWindowPoints(NULL, m_hView, (POINT*)&rcGridInView, 2);
		EXPECT_EQ(PixelAt(m_hView, 2, 2), clrBack);
		EXPECT_EQ(PixelAt(m_hView, 2, (rcQuery.bottom + rcGridInView.top) / 2), clrBack);
		EXPECT_EQ(PixelAt(m_hView, rcQuery.left - 2, rcQuery.top + 2), clrBack);

		// Both scroll bars are drawn: the frame strips show arrows and
		// thumbs, not one flat colour.
		CRect rcWindow = HostRect(hGrid, TRUE), rcClient = HostRect(hGrid, FALSE);
		CRect rcVert(rcClient.right, rcClient.top, rcWindow.right, rcClient.bottom);
		CRect rcHorz(rcClient.left, rcClient.bottom, rcClient.right, rcWindow.bottom);
		ASSERT_FALSE(rcVert.IsRectEmpty());
		ASSERT_FALSE(rcHorz.IsRectEmpty());
		EXPECT_GE(CountColors(Pixels(rcVert)), 2u);
		EXPECT_GE(CountColors(Pixels(rcHorz)), 2u);

		// What the resize left on screen is what a full repaint draws.
		std::vector<uint32_t> aryAfter = Surface().pixels;
		::RedrawWindow(m_host.GetWindow(), NULL, NULL,
		               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASENOW | RDW_UPDATENOW);
		EXPECT_EQ(PixelAt(m_hView, 2, 2), clrBack);
		EXPECT_TRUE(aryAfter == Surface().pixels) << "the resize left pixels that a repaint changes";
		SavePng(("window_resize_" + std::string(pszName) + "_" + std::to_string(nStep++) + ".png").c_str());
	}
}


TEST_F(ResizeTest, TheCurrentViewRepaintsEveryWindowAResizeTouchesAndKeepsItsBackground)
{
	Open();
	PushTasks(40);
	ResizeAndCheck("current");
}

TEST_F(ResizeTest, TheHistoryViewRepaintsEveryWindowAResizeTouchesAndKeepsItsBackground)
{
	m_pView = m_host.GetHisTradeView();
	ASSERT_NE(m_pView, nullptr);
	m_hView = m_pView->GetViewHwnd();
	::ShowWindow(m_hView, SW_SHOW);
	m_host.Pump();
	std::vector<CTaskRecord*> ary;
	for (int i = 0; i < 40; i++)
	{
		m_aryKept.emplace_back(NewTestRecord(("H" + std::to_string(i)).c_str(), 8, kNow - 3600 + 60 * i, "A1", 0));
		ary.push_back(m_aryKept.back().get());
	}
	m_host.Push(5, ary);
	m_host.Pump();
	ResizeAndCheck("history");
}

}  // namespace
