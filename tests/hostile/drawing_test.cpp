// A history value of a million lines: the grid draws what is visible of the
// row, so the drawing work of a paint is that of a short value.
#include "hostile_fixture.h"

#include <vt_surface.h>

namespace hostile {
namespace {

TEST_F(HostileTest, AMillionLinesInOneValueDrawOnlyTheVisibleLines)
{
	ViewPtr pView = Open(DAY_FILE);
	ASSERT_TRUE(pView);
	HWND hView = pView->GetViewHwnd();
	::ShowWindow(hView, SW_SHOW);
	::MoveWindow(hView, 0, 0, 1000, 600, TRUE);
	m_host.Pump();

	// The drawing work of one whole repaint of the view.
	auto RepaintWork = [&]() {
		uint64_t nBefore = vt::DrawWorkCount();
		::InvalidateRect(hView, NULL, TRUE);
		::UpdateWindow(hView);
		m_host.Pump();
		return vt::DrawWorkCount() - nBefore;
	};

	struct Case
	{
		const char* pszName;
		int nLines;
	};
	// A hundred lines are more than the view shows of one row.
	const Case aCases[] = { { "a hundred lines", 100 }, { "a million lines", 1000000 } };
	std::vector<uint64_t> aryWork;
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszName);
		std::vector<CTaskRecord*> aryRecords = Records(1, 0, c.nLines == 100 ? "Hundred" : "Million");
		std::string strValue;
		strValue.reserve((size_t)c.nLines * 2);
		for (int i = 0; i < c.nLines; i++)
			strValue += "x\n";
		aryRecords[0]->strTouchCond = CString(strValue.c_str());
		m_host.Push(6, aryRecords);
		m_host.Pump();
		aryWork.push_back(RepaintWork());
	}
	// Either row fills the view: the work is that of what the view shows,
	// whatever the number of lines (drawing every line of the million, or
	// every dot of the row's grid lines, would be millions of calls).
	EXPECT_GT(aryWork[0], 0u);
	EXPECT_LT(aryWork[1], aryWork[0] * 2) << "a hundred lines: " << aryWork[0] << ", a million: " << aryWork[1];
}

}  // namespace
}  // namespace hostile
