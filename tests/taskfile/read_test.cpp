// Reading TaskRecord.xml: which elements become records, what the host's
// converter does to them, and what a failed read traces and keeps.
#include "taskfile_fixture.h"

namespace taskfile {
namespace {

// Each case overwrites the same user file and reads it through one view, then asks CheckData about
// that file too. The cases build on each other: a good read must replace the records of the case
// before it, even when the new file holds none.
TEST_F(TaskFileTest, ReadsOnlyTheTaskRecordChildrenOfTheFirstData)
{
	struct Case
	{
		const char* pszName;
		std::string strFile;
		std::vector<Rec> aryExpected;
	};
	// TaskLine puts values in raw, so the escapes below reach the parser as written. In
	// "&#x41;&#66;&amp;amp;" the two references give A and B, and "&amp;amp;" is unescaped once
	// only, which leaves "AB&amp;".
	const Case aCases[] = {
		{ "an element without attributes is still a record",
		  Doc(Data("<TaskRecord />\n")),
		  { { "", "", "" } } },
		{ "a missing strRawRuleData reads as empty",
		  Doc(Data("<TaskRecord strRuleID='R1' strRawSettingData='S1' />\n")),
		  { { "R1", "S1", "" } } },
		{ "a repeated rule ID gives one record per element, in document order",
		  Doc(Data(TaskLine("R1", "S1", "D1") + TaskLine("R2", "S2", "D2") + TaskLine("R1", "S3", "D3"))),
		  { { "R1", "S1", "D1" }, { "R2", "S2", "D2" }, { "R1", "S3", "D3" } } },
		{ "elements outside Data are not read",
		  Doc(TaskLine("BEFORE", "", "") + Data(TaskLine("R1", "S1", "D1")) + TaskLine("AFTER", "", "")),
		  { { "R1", "S1", "D1" } } },
		{ "elements nested below Data are not read",
		  Doc(Data("<Group>" + TaskLine("DEEP", "", "") + "</Group>\n"
		           "<TaskRecord strRuleID='R1'><TaskRecord strRuleID='CHILD' /></TaskRecord>\n"
		           "<taskrecord strRuleID='LOWER' />\n")),
		  { { "R1", "", "" } } },
		{ "nested elements alone give no record",
		  Doc(Data("<Group>" + TaskLine("DEEP", "", "") + "</Group>\n")),
		  {} },
		{ "only the first Data counts",
		  Doc(Data(TaskLine("R1", "S1", "D1")) + Data(TaskLine("R2", "S2", "D2"))),
		  { { "R1", "S1", "D1" } } },
		{ "an empty first Data hides a full second one",
		  Doc("<Data SaveDate='20261222' />\n" + Data(TaskLine("R2", "S2", "D2"))),
		  {} },
		{ "an empty Data gives no record",
		  Doc(Data("")),
		  {} },
		{ "other attributes, their order and the element's content are ignored",
		  Doc(Data("<TaskRecord nStatus='8' strRawRuleData='D1' strTaskID='T9' strRuleID='R1' extra='x'>"
		           "text<strRawSettingData>no</strRawSettingData><!-- note --></TaskRecord>\n")),
		  { { "R1", "", "D1" } } },
		{ "escaped values come back unescaped",
		  Doc(Data(TaskLine("O&apos;Neil &amp; Co", "&lt;a&gt; &quot;q&quot;", "&#x41;&#66;&amp;amp;"))),
		  { { "O'Neil & Co", "<a> \"q\"", "AB&amp;" } } },
		{ "attribute values are normalised as XML says; character references keep line feeds",
		  Doc(Data(TaskLine("R1", "x\ty\nz", "a&#10;b&#9;c"))),
		  { { "R1", "x y z", "a\nb\tc" } } },
		{ "Big5 text, trail bytes that are backslashes included",
		  Doc(Data(TaskLine("\xB3\x5C-1", "\xA5\x5C\\", "\xBB\x5C\xB4\xFA\xB8\xD5"))),
		  { { "\xB3\x5C-1", "\xA5\x5C\\", "\xBB\x5C\xB4\xFA\xB8\xD5" } } },
		{ "a UTF-8 file reads as the same Big5 text",
		  "<?xml version='1.0' encoding='UTF-8'?>\n<Result>\n" +
		      Data(TaskLine("R1", std::string((const char*)u8"許功蓋"), std::string((const char*)u8"測試\\"))) + "</Result>",
		  { { "R1", "\xB3\x5C\xA5\x5C\xBB\x5C", "\xB4\xFA\xB8\xD5\\" } } },
		{ "repeated data, with a missing and an empty value between",
		  Doc(Data(TaskLine("R1", "S", "D") + TaskLine("R2", "S", "D") +
		           "<TaskRecord strRuleID='R3' strRawRuleData='D' />\n" + TaskLine("R4", "S", "") +
		           TaskLine("R5", "S", "D"))),
		  { { "R1", "S", "D" }, { "R2", "S", "D" }, { "R3", "", "D" }, { "R4", "S", "" }, { "R5", "S", "D" } } },
		{ "a DOCTYPE without entities is tolerated",
		  "<?xml version='1.0' encoding='big5'?>\n<!DOCTYPE Result>\n<Result>\n" + Data(TaskLine("R1", "S1", "D1")) +
		      "</Result>",
		  { { "R1", "S1", "D1" } } },
	};

	// The view stays open across the cases. With a new one for each case, an expected empty list
	// could not show that older records were dropped.
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszName);
		WriteTestFile(UserFile(), c.strFile);
		// Cleared before both reads, so the log check at the end covers the reload and CheckData
		// of this case alone.
		m_host.ClearRecords();
		EXPECT_EQ(Reload(pView.get()), c.aryExpected);
		// The answer is 1 however many records there are: the case with five expects the same as
		// those with one.
		EXPECT_EQ(m_host.CheckData("A123456"), c.aryExpected.empty() ? 0 : 1);
		// A well-formed file with a Data element is a successful read even when it gives no
		// record, so nothing may be traced.
		EXPECT_EQ(ReaderLog(), std::vector<std::string>());
	}
}

// The three records take the three ways through the converter: D1 is answered and becomes X1, D2
// is declined and stays although the output was filled, and the empty rule data of R3 is offered
// as well and stays empty.
TEST_F(TaskFileTest, TheHostsConverterReplacesRuleDataOnlyWhenItAnswersNonZero)
{
	WriteTestFile(UserFile(), Doc(Data(TaskLine("R1", "S1", "D1") + TaskLine("R2", "S2", "D2") + TaskLine("R3", "S3", ""))));
	// Set before the view is opened, because opening it already loads the file and converts the
	// records.
	m_host.m_fnConvertRawRuleData = [](CTaskRecord*, CString* pIn, CString* pOut) -> BOOL {
		if (*pIn == "D1")
		{
			*pOut = "X1";
			return TRUE;
		}
		// An answer of 0 must not be taken, whatever the output holds.
		*pOut = "IGNORED";
		return FALSE;
	};
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	const std::vector<Rec> aryExpected = { { "R1", "S1", "X1" }, { "R2", "S2", "D2" }, { "R3", "S3", "" } };
	EXPECT_EQ(Loaded(pView.get()), aryExpected);

	// Each record was offered with the rule data as read, in file order.
	std::vector<std::string> aryOffered;
	// Argument 1 of the recorded call is the input rule data. R3 must add an empty entry, so a
	// reader that skips empty values would give two entries here, not three.
	for (const HostCall& call : m_host.m_aryCalls)
		if (call.strOp == "ConvertRawRuleData")
			aryOffered.push_back(call.aryArgs.at(1));
	EXPECT_EQ(aryOffered, (std::vector<std::string>{ "D1", "D2", "" }));

	// CheckData counts records and never asks the converter.
	m_host.ClearRecords();
	// The file still holds three records the converter could be asked about, so a count of 0 below
	// means CheckData did not ask, not that there was nothing to ask.
	EXPECT_EQ(m_host.CheckData("A123456"), 1);
	EXPECT_EQ(m_host.CountCalls("ConvertRawRuleData"), 0u);
}

// Every broken file is read twice, by the view's reload and by CheckData. The reload must keep the
// good records, CheckData must answer 0, and each must send exactly one line.
TEST_F(TaskFileTest, AFailedReadTracesAtLevelThreeAndKeepsTheLoadedRecords)
{
	const std::string strGood = Doc(Data(TaskLine("R1", "S1", "D1") + TaskLine("R2", "S2", "D2")));
	const std::vector<Rec> aryGood = { { "R1", "S1", "D1" }, { "R2", "S2", "D2" } };
	// Sent when the file parses but has no Data directly below a Result root. A wrong root, a
	// missing Data and a Data too deep all give this same line.
	const std::string strNoData = "3 CViewTaskRecord::LoadData xmlDoc.GetRootNode Fail.";
	struct Case
	{
		const char* pszName;
		bool bRemove;          // no file at all
		std::string strFile;
		std::string strTrace;  // the one line the reader sends
	};
	// Where a file exists it carries a record R9, which is not in the good list, so a reader that
	// took records before it failed would be noticed. In "R9\xB3" the byte after the lead byte is
	// the closing quote, 0x27, which cannot be a Big5 trail byte, so the whole load fails.
	const Case aCases[] = {
		{ "missing file", true, "", LoadFailLine() },
		{ "mismatched end tag", false, Doc("<Data>\n" + TaskLine("R9", "", "") + "</Dat>\n"), LoadFailLine() },
		{ "a lead byte without its trail byte", false, Doc(Data(TaskLine("R9\xB3", "", ""))), LoadFailLine() },
		{ "a root other than Result", false,
		  "<?xml version='1.0' encoding='big5'?>\n<Other>\n" + Data(TaskLine("R9", "", "")) + "</Other>", strNoData },
		{ "Result without Data", false, Doc(TaskLine("R9", "", "")), strNoData },
		{ "Data one level too deep", false, Doc("<Wrap>\n" + Data(TaskLine("R9", "", "")) + "</Wrap>\n"), strNoData },
	};

	WriteTestFile(UserFile(), strGood);
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszName);
		// The good file is loaded afresh for each case, so the records compared after the failure
		// are known to come from a read that worked.
		WriteTestFile(UserFile(), strGood);
		ASSERT_EQ(Reload(pView.get()), aryGood);

		if (c.bRemove)
			fs::remove(UserFile());
		else
			WriteTestFile(UserFile(), c.strFile);
		// Drops what the good reload recorded, so that the one expected line can only come from
		// the failed read.
		m_host.ClearRecords();
		EXPECT_EQ(Reload(pView.get()), aryGood);
		EXPECT_EQ(ReaderLog(), std::vector<std::string>{ c.strTrace });

		// Without this second clearing the log would hold two lines, the view's and that of
		// CheckData.
		m_host.ClearRecords();
		EXPECT_EQ(m_host.CheckData("A123456"), 0);
		EXPECT_EQ(ReaderLog(), std::vector<std::string>{ c.strTrace });
	}

	// A user without a folder: 0, and nothing is created anywhere.
	size_t nEntries = std::distance(fs::recursive_directory_iterator(m_dir), fs::recursive_directory_iterator());
	m_host.ClearRecords();
	EXPECT_EQ(m_host.CheckData("NOBODY"), 0);
	// The path must name the folder of the ID passed in, not that of the user whose view is open.
	EXPECT_EQ(ReaderLog(), std::vector<std::string>{ LoadFailLine("NOBODY") });
	EXPECT_FALSE(fs::exists(UserFolder("NOBODY")));
	// The count takes in the whole tree below the program folder, so it also notices an entry made
	// somewhere other than the user's own folder.
	EXPECT_EQ((size_t)std::distance(fs::recursive_directory_iterator(m_dir), fs::recursive_directory_iterator()),
	          nEntries);
}


// The converter here adds a "+" each time it runs, so a second pass over the kept record would
// show as "D1++".
TEST_F(TaskFileTest, AFailedReadDoesNotConvertTheKeptRecordsAgain)
{
	WriteTestFile(UserFile(), Doc(Data(TaskLine("R1", "S1", "D1"))));
	m_host.m_fnConvertRawRuleData = [](CTaskRecord*, CString* pIn, CString* pOut) -> BOOL {
		*pOut = *pIn + "+";
		return TRUE;
	};
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	const std::vector<Rec> aryConverted = { { "R1", "S1", "D1+" } };
	ASSERT_EQ(Loaded(pView.get()), aryConverted);

	// The next read fails: the kept records stay as they were converted.
	WriteTestFile(UserFile(), "not xml");
	EXPECT_EQ(Reload(pView.get()), aryConverted);
}

// Records read with the same data stay apart: a host that changes one
// record's rule data in place, or answers with a new form for another,
// changes that record alone.
TEST_F(TaskFileTest, RecordsReadWithTheSameDataStayApart)
{
	WriteTestFile(UserFile(), Doc(Data(TaskLine("R1", "S", "D") + TaskLine("R2", "S", "D") + TaskLine("R3", "S", "D") +
	                                   TaskLine("R4", "S", "D"))));
	// All four lines hold the same S and D, so text shared between records would carry a change
	// over to R1 or R4. R2 is changed through its input and its setting while the answer is FALSE;
	// R3 is changed through the output.
	m_host.m_fnConvertRawRuleData = [](CTaskRecord* pRecord, CString* pIn, CString* pOut) -> BOOL {
		if (pRecord->strRuleID == "R2")
		{
			*pIn += "+";
			// SetAt needs an existing character at index 0; the setting "S" read from the file
			// provides it and becomes "T".
			pRecord->strRawSettingData.SetAt(0, 'T');
			return FALSE;
		}
		if (pRecord->strRuleID == "R3")
		{
			*pOut = "X";
			return TRUE;
		}
		return FALSE;
	};
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	// R2 keeps "D+" although the host declined: FALSE only means that the output is not taken, and
	// the change made to the input stays.
	const std::vector<Rec> aryExpected = { { "R1", "S", "D" }, { "R2", "T", "D+" }, { "R3", "S", "X" }, { "R4", "S", "D" } };
	EXPECT_EQ(Loaded(pView.get()), aryExpected);
}

}  // namespace
}  // namespace taskfile
