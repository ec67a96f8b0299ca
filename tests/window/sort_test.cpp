// Sorting the current-task view by a column header, as a trader does: by
// what the column shows (text by Big5 order, set times as times, counts as
// numbers), reversed by a second click, arrivals in their sorted place and
// focused, the Parts' newest-first order when no sort is set, and the check
// column's header still toggling every row's check box.
#include "window_fixture.h"

#include "../../grid/DatReportRecord.h"

namespace {

#define NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

class SortViewTest : public WindowTest
{
protected:
	struct Row
	{
		const char* pszID;
		const char* pszAccount;
		int nMinutesAgo;
		int nSendCount;
	};

	void PushRows(std::initializer_list<Row> rows)
	{
		std::vector<CTaskRecord*> ary;
		for (const Row& r : rows)
		{
			m_aryKept.emplace_back(NewTestRecord(r.pszID, 1, kNow - 60 * r.nMinutesAgo, "A1", 0));
			m_aryKept.back()->strAccount = r.pszAccount;
			m_aryKept.back()->nSendCount = r.nSendCount;
			ary.push_back(m_aryKept.back().get());
		}
		Push(ary);
		m_host.Pump();
	}

	// Task IDs of the rows, top to bottom.
	std::string Rows() const
	{
		std::string str;
		CXTPReportRows* pRows = Grid()->GetRows();
		for (int i = 0; i < pRows->GetCount(); i++)
			str += std::string(i > 0 ? "," : "") + TaskID(pRows->GetAt(i)->GetRecord());
		return str;
	}

	// The module's row class is read by its layout (its header): the test
	// does not link the module.
	NO_VPTR_CHECK static std::string TaskID(CXTPReportRecord* pRecord)
	{
		return (LPCTSTR) static_cast<CDatReportRecord*>(pRecord)->m_strTaskID;
	}

	void ClickHeader(int nColumn)
	{
		m_host.Pump();
		CRect rc = Grid()->GetColumns()->Find(nColumn)->GetRect();
		ASSERT_FALSE(rc.IsRectEmpty());
		ClickIn(GridHwnd(), rc.CenterPoint());
	}

	std::string FocusedTask() const
	{
		CXTPReportRow* pRow = Grid()->GetFocusedRow();
		return pRow != nullptr ? TaskID(pRow->GetRecord()) : "";
	}
};

TEST_F(SortViewTest, HeaderClicksSortByWhatTheColumnShowsAndArrivalsFindTheirPlace)
{
	Open();
	// 台 A578, 國 B0EA, 一 A440: Big5 order is 一, 台, 國.
	PushRows({ { "T1", "國泰", 30, 12 }, { "T2", "一銀", 10, 9 }, { "T3", "台新", 20, 100 } });
	const std::string strPartsOrder = "T2,T3,T1";  // newest set time first
	EXPECT_EQ(Rows(), strPartsOrder);

	ClickHeader(4);   // 帳號
	EXPECT_EQ(Rows(), "T2,T3,T1");
	ClickHeader(4);
	EXPECT_EQ(Rows(), "T1,T3,T2");
	Grid()->SetHScrollPos(100000);  // 已送出 is the last column
	ClickHeader(14);  // numbers: 9 < 12 < 100
	EXPECT_EQ(Rows(), "T2,T1,T3");
	Grid()->SetHScrollPos(0);
	ClickHeader(5);   // 設定時間: oldest first
	EXPECT_EQ(Rows(), "T1,T3,T2");
	SavePng("window_sorted.png");

	// An arrival goes to its sorted place and takes the focus there.
	PushRows({ { "T4", "兆豐", 25, 1 } });
	EXPECT_EQ(Rows(), "T1,T4,T3,T2");
	EXPECT_EQ(FocusedTask(), "T4");
	// An update keeps the task's row sorted by its new time.
	PushRows({ { "T1", "國泰", 5, 12 } });
	EXPECT_EQ(Rows(), "T4,T3,T2,T1");

	// The button columns do not sort; the check column toggles and does not sort.
	ClickHeader(1);
	ClickHeader(2);
	EXPECT_EQ(Rows(), "T4,T3,T2,T1");
	ClickHeader(0);
	EXPECT_EQ(Rows(), "T4,T3,T2,T1");
	for (int i = 0; i < Grid()->GetRows()->GetCount(); i++)
		EXPECT_TRUE(Grid()->GetRows()->GetAt(i)->GetRecord()->GetItem(0)->IsChecked());
	ClickHeader(0);
	for (int i = 0; i < Grid()->GetRows()->GetCount(); i++)
		EXPECT_FALSE(Grid()->GetRows()->GetAt(i)->GetRecord()->GetItem(0)->IsChecked());
}

TEST_F(SortViewTest, WithoutASortTheRowsKeepTheTaskListOrder)
{
	Open();
	PushRows({ { "T1", "國泰", 30, 12 }, { "T2", "一銀", 10, 9 }, { "T3", "台新", 20, 100 } });
	PushRows({ { "T4", "兆豐", 25, 1 }, { "T2", "一銀", 40, 9 } });
	// T4 before the first task not newer than it; T2 refilled in place.
	EXPECT_EQ(Rows(), "T2,T3,T4,T1");
	EXPECT_EQ(Grid()->GetSortColumn(), nullptr);
	ClickHeader(0);  // the check toggle alone
	EXPECT_EQ(Rows(), "T2,T3,T4,T1");
	EXPECT_EQ(Grid()->GetSortColumn(), nullptr);
}

}  // namespace
