// Writing TaskRecord.xml: the exact bytes the current view leaves when the
// host releases it, and the round trip of awkward text through a write and
// a read.
#include "taskfile_fixture.h"

namespace taskfile {
namespace {

struct PushedTask
{
	const char* pszTaskID;
	int nStatus;
	__time32_t nSetTime;
	const char* pszSetting;
	const char* pszRule;
	const char* pszRuleID = nullptr;  // default "R-<task ID>"
};

// Pushes the tasks through the view's sink as one update (type 6); the view
// copies them, so the records are freed here.
void PushTasks(CRecordingHost& host, const std::vector<PushedTask>& aryTasks)
{
	std::vector<std::unique_ptr<CTaskRecord>> aryOwned;
	std::vector<CTaskRecord*> aryLent;
	for (const PushedTask& t : aryTasks)
	{
		aryOwned.emplace_back(NewTestRecord(t.pszTaskID, t.nStatus, t.nSetTime, "A1", 0));
		aryOwned.back()->strRawSettingData = t.pszSetting;
		aryOwned.back()->strRawRuleData = t.pszRule;
		if (t.pszRuleID != nullptr)
			aryOwned.back()->strRuleID = t.pszRuleID;
		aryLent.push_back(aryOwned.back().get());
	}
	host.Push(6, aryLent);
}

TEST_F(TaskFileTest, ReleaseWritesTheOpenTasksNewestFirst)
{
	struct Case
	{
		const char* pszName;
		__time32_t nClock;
		std::vector<PushedTask> aryTasks;  // in push order
		std::vector<std::string> aryConverted;  // task IDs the converter was asked about, in order
		std::string strExpected;
		bool bByReload = false;  // written by ReloadAccounts(FALSE) instead of Release
	};
	const std::string strTwoOpen = "<?xml version='1.0' encoding='big5'?>\n"
	                               "<Result SaveTime='20261222-101500'>\n"
	                               "<Data SaveDate='20261222'>\n"
	                               "<TaskRecord strRuleID='R-T2' strRawSettingData='S2' strRawRuleData='C2&amp;&lt;' />\n"
	                               "<TaskRecord strRuleID='R-T1' strRawSettingData='S1' strRawRuleData='D1' />\n"
	                               "</Data>\n"
	                               "</Result>";
	const std::vector<PushedTask> aryFour = { { "T1", 0, kNow - 5000, "S1", "D1" },
	                                          { "T3", 8, kNow - 1000, "S3", "D3" },
	                                          { "T2", 2, kNow - 3000, "S2", "D2" },
	                                          { "T4", 16, kNow - 4000, "S4", "D4" } };
	const Case aCases[] = {
		{ "two open tasks and two finished ones at 10:15 in Taipei", kNow, aryFour, { "T2", "T1" }, strTwoOpen },
		{ "the same through a reload with flag 0", kNow, aryFour, { "T2", "T1" }, strTwoOpen, true },
		{ "only finished tasks, at 07:30:05 in Taipei (the day before in UTC)",
		  kNow - 9895,
		  { { "T1", 16, kNow - 20000, "S1", "D1" }, { "T2", 8, kNow - 19000, "S2", "D2" } },
		  {},
		  "<?xml version='1.0' encoding='big5'?>\n"
		  "<Result SaveTime='20261222-073005'>\n"
		  "<Data SaveDate='20261222'>\n"
		  "</Data>\n"
		  "</Result>" },
	};

	// The host converts T2's rule data, and declines everything else.
	m_host.m_fnConvertRawRuleData = [](CTaskRecord* pRecord, CString* pIn, CString* pOut) -> BOOL {
		if (pRecord->strTaskID != "T2")
			return FALSE;
		*pOut = "C" + pIn->Mid(1) + "&<";
		return TRUE;
	};

	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszName);
		fs::remove(UserFile());
		::VtSetCurrentTime(c.nClock);
		ViewPtr pView = OpenView();
		ASSERT_TRUE(pView);
		PushTasks(m_host, c.aryTasks);

		m_host.ClearRecords();
		if (c.bByReload)
			pView->ReloadAccounts(FALSE);
		else
			pView.reset();
		EXPECT_EQ(ReadTestFile(UserFile()), c.strExpected);

		std::vector<std::string> aryConverted;
		for (const HostCall& call : m_host.m_aryCalls)
			if (call.strOp == "ConvertRawRuleData")
				aryConverted.push_back(call.aryArgs.at(0));
		EXPECT_EQ(aryConverted, c.aryConverted);

		EXPECT_EQ(m_host.CheckData("A123456"), c.aryConverted.empty() ? 0 : 1);
	}
}

// A book of some thousands of tasks is written in pieces by more than one
// thread: the file must still hold every open task's line, in list order,
// as one thread writes them, and the host must be asked for every task's
// rule data, in that order, before the save asks for the user ID.
TEST_F(TaskFileTest, ALargeBookIsWrittenLineForLineInListOrder)
{
	const int kTasks = 5000;
	// Every third task's rule data the host gives in its own form, with a
	// double-byte character and a character to escape.
	m_host.m_fnConvertRawRuleData = [](CTaskRecord* pRecord, CString* pIn, CString* pOut) -> BOOL {
		if (atoi((LPCTSTR)pRecord->strTaskID + 1) % 3 != 0)
			return FALSE;
		*pOut = "C\xB3\x5C\"" + *pIn;
		return TRUE;
	};
	std::vector<std::string> aryID(kTasks), arySetting(kTasks), aryRule(kTasks);
	std::vector<PushedTask> aryTasks;
	for (int i = 0; i < kTasks; i++)
	{
		char sz[16];
		snprintf(sz, sizeof sz, "T%05d", i);
		aryID[(size_t)i] = sz;
		arySetting[(size_t)i] = "S" + std::to_string(i) + "&'";
		aryRule[(size_t)i] = "D" + std::to_string(i) + "<";
	}
	for (int i = 0; i < kTasks; i++)
	{
		// Every seventh task is finished (8 or 16) and left out. A later
		// task is set later: the list, newest first, runs backwards.
		int nStatus = i % 7 == 0 ? (i % 2 ? 8 : 16) : i % 3;
		aryTasks.push_back({ aryID[(size_t)i].c_str(), nStatus, kNow - 2 * kTasks + i, arySetting[(size_t)i].c_str(),
		                     aryRule[(size_t)i].c_str() });
	}

	std::string strLines;
	std::vector<std::string> aryAsked;
	for (int i = kTasks - 1; i >= 0; i--)
	{
		if (i % 7 == 0)
			continue;
		std::string strRule = "D" + std::to_string(i) + "&lt;";
		if (i % 3 == 0)
			strRule = "C\xB3\x5C&quot;" + strRule;
		strLines += TaskLine("R-" + aryID[(size_t)i], "S" + std::to_string(i) + "&amp;&apos;", strRule);
		aryAsked.push_back("ConvertRawRuleData " + aryID[(size_t)i]);
	}
	aryAsked.push_back("GetUserID");

	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	PushTasks(m_host, aryTasks);
	m_host.ClearRecords();
	pView->ReloadAccounts(FALSE);
	EXPECT_EQ(ReadTestFile(UserFile()), Doc(Data(strLines)));

	std::vector<std::string> aryCalls;
	for (const HostCall& call : m_host.m_aryCalls)
		if (call.strOp == "ConvertRawRuleData" || call.strOp == "GetUserID")
			aryCalls.push_back(call.strOp == "GetUserID" ? call.strOp : call.strOp + " " + call.aryArgs.at(0));
	EXPECT_EQ(aryCalls, aryAsked);
}

TEST_F(TaskFileTest, AwkwardTextSurvivesAWriteAndARead)
{
	// 許 功 蓋 end in the byte of a backslash; the escaping characters must
	// be written as entities and read back as themselves.
	const std::string strBig5Rule = "\xB3\x5C\xA5\x5C\xBB\x5C\\ \xB4\xFA\xB8\xD5 a&b";
	const std::vector<PushedTask> aryTasks = {
		{ "T1", 0, kNow - 100, "<a href=\"x\">", strBig5Rule.c_str(), "O'Neil&Co" },
		{ "T2", 1, kNow - 200, "\xB3\x5C", "&lt;", "\xBB\x5C'\\" },
	};

	{
		ViewPtr pView = OpenView();
		ASSERT_TRUE(pView);
		PushTasks(m_host, aryTasks);
	}

	const std::string strFile = ReadTestFile(UserFile());
	EXPECT_NE(strFile.find("<TaskRecord strRuleID='O&apos;Neil&amp;Co' strRawSettingData='&lt;a href=&quot;x&quot;&gt;' "
	                       "strRawRuleData='\xB3\x5C\xA5\x5C\xBB\x5C\\ \xB4\xFA\xB8\xD5 a&amp;b' />\n"),
	          std::string::npos)
		<< strFile;
	EXPECT_NE(strFile.find("<TaskRecord strRuleID='\xBB\x5C&apos;\\' strRawSettingData='\xB3\x5C' "
	                       "strRawRuleData='&amp;lt;' />\n"),
	          std::string::npos)
		<< strFile;

	EXPECT_EQ(m_host.CheckData("A123456"), 1);
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	const std::vector<Rec> aryExpected = {
		{ "O'Neil&Co", "<a href=\"x\">", strBig5Rule },
		{ "\xBB\x5C'\\", "\xB3\x5C", "&lt;" },
	};
	EXPECT_EQ(Loaded(pView.get()), aryExpected);
}


TEST_F(TaskFileTest, TextNoXmlFileCanCarryNeverCostsTheOtherTasks)
{
	// A line break survives as itself; a control character and a lead byte
	// without its trail byte become "?", and the file stays readable, so the
	// other task is not lost with it.
	const std::vector<PushedTask> aryTasks = {
		{ "T1", 0, kNow - 100, "line 1\nline 2\ttab", "bell\x07", "lead at end \xB3" },
		{ "T2", 0, kNow - 200, "S2", "D2", "R2" },
		// An unassigned pair is one character of the code page: "?" takes
		// both bytes, and the letter after it stays.
		{ "T3", 0, kNow - 300, "\xA3\xC0x", "\xA4\x40\xA3\xC0\xA4\x40", "R3" },
	};
	{
		ViewPtr pView = OpenView();
		ASSERT_TRUE(pView);
		PushTasks(m_host, aryTasks);
	}
	EXPECT_EQ(m_host.CheckData("A123456"), 1);
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	const std::vector<Rec> aryExpected = {
		{ "lead at end ?", "line 1\nline 2\ttab", "bell?" },
		{ "R2", "S2", "D2" },
		{ "R3", "?x", "\xA4\x40?\xA4\x40" },
	};
	EXPECT_EQ(Loaded(pView.get()), aryExpected);
}

// A save that runs across midnight reads the clock once: the save time is
// on the save date.
TEST_F(TaskFileTest, ASaveAcrossMidnightTakesOneReadingOfTheClock)
{
	const __time32_t nLate = 1797955199;  // 2026-12-22 23:59:59 in Taipei
	::VtSetCurrentTime(nLate - 60);
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	PushTasks(m_host, { { "T1", 0, nLate - 100, "S1", "D1" } });
	::VtSetAdvancingTime(nLate, 1);
	pView.reset();
	::VtSetCurrentTime(kNow);
	const std::string strFile = ReadTestFile(UserFile());
	EXPECT_EQ(strFile.substr(0, strFile.find("<TaskRecord")),
	          "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-235959'>\n<Data SaveDate='20261222'>\n");
}

}  // namespace
}  // namespace taskfile
