// Reading the history's day files shows the wait cursor while it runs and
// puts the trader's cursor back afterwards.
#include "window_fixture.h"

#include <vt_present.h>

namespace {

class CursorRecorder : public vt::Presenter
{
public:
	void CursorChanged(HCURSOR hCursor) override { m_aryCursors.push_back(hCursor); }
	std::vector<HCURSOR> m_aryCursors;
};

TEST_F(WindowTest, HistoryReadShowsTheWaitCursorAndRestoresTheCursor)
{
	CursorRecorder recorder;
	::VtSetPresenter(&recorder);
	HCURSOR hArrow = ::LoadCursor(NULL, IDC_ARROW);
	HCURSOR hWait = ::LoadCursor(NULL, IDC_WAIT);
	::SetCursor(hArrow);
	recorder.m_aryCursors.clear();

	m_pView = m_host.GetHisTradeView();
	ASSERT_NE(m_pView, nullptr);
	::ShowWindow(m_pView->GetViewHwnd(), SW_SHOW);
	m_host.Pump();
	::VtSetPresenter(nullptr);

	// Each read of the range: the wait cursor, then the arrow again.
	ASSERT_GE(recorder.m_aryCursors.size(), 2u);
	for (size_t i = 0; i + 1 < recorder.m_aryCursors.size(); i += 2)
	{
		EXPECT_EQ(recorder.m_aryCursors[i], hWait);
		EXPECT_EQ(recorder.m_aryCursors[i + 1], hArrow);
	}
	EXPECT_EQ(::GetCursor(), hArrow);
}

}  // namespace
