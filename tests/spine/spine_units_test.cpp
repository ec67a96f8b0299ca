// The spine from inside: the task record, the status rules, the interface
// positions, the view object without a view, and saving files.
#include "stdafx.h"
#include "TaskRecord.h"
#include "TaskStorage.h"
#include "XmlAttrText.h"
#include "TaskViewBase.h"
#include "DayFileMemo.h"
#include "TaskFileText.h"
#include "TradeViewImpl.h"
#include "VantorTradeView.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// --- The task record -------------------------------------------------------

TEST(TaskRecord, DefaultsAndIndependentCopies)
{
	::VtSetCurrentTime(1797905700);
	CTaskRecord record;
	EXPECT_TRUE(record.strTaskID.IsEmpty());
	EXPECT_EQ(record.nStatus, 0);
	EXPECT_EQ(record.nSendCount, 0);
	EXPECT_EQ(record.nAccType, 99);
	EXPECT_EQ(record.nSetTime, 1797905700);
	EXPECT_EQ(record.nHisSaveTime, 1797905700);

	CTaskRecord* pHostRecord = new CTaskRecord;
	pHostRecord->strTaskID = "T1";
	pHostRecord->strRawRuleData = "許功蓋";
	pHostRecord->nStatus = 4;
	CTaskRecord copy(*pHostRecord);
	delete pHostRecord;  // the host may free its record right after lending it
	EXPECT_STREQ((LPCTSTR)copy.strTaskID, "T1");
	EXPECT_STREQ((LPCTSTR)copy.strRawRuleData, "許功蓋");
	EXPECT_EQ(copy.nStatus, 4);
	::VtUseSystemClock();
}

TEST(TaskRecord, StatusRules)
{
	struct Row { int nStatus; bool bStart, bStop, bDelete, bFinished, bCheck, bDel, bStartBtn, bStopBtn; };
	// Left out of: start / stop / delete; finished; row: check box, 刪, 啟, 停.
	const Row aRows[] = {
		{ 0,  false, true,  false, false, true,  true,  true,  false },
		{ 1,  true,  false, true,  false, true,  false, false, true  },
		{ 2,  true,  false, false, false, false, false, false, false },
		{ 4,  true,  false, true,  false, true,  false, false, true  },
		{ 8,  false, true,  false, true,  false, true,  false, false },
		{ 16, false, true,  false, true,  false, false, false, false },
		{ 32, false, false, false, false, true,  true,  true,  false },
		{ 5,  true,  false, true,  false, true,  false, false, true  },
		{ 12, true,  false, true,  false, true,  false, false, true  },
	};
	for (const Row& r : aRows)
	{
		SCOPED_TRACE(r.nStatus);
		EXPECT_EQ(!!IsLeftOutOf(TASKCMD_START, r.nStatus), r.bStart);
		EXPECT_EQ(!!IsLeftOutOf(TASKCMD_STOP, r.nStatus), r.bStop);
		EXPECT_EQ(!!IsLeftOutOf(TASKCMD_DELETE, r.nStatus), r.bDelete);
		EXPECT_EQ(!!IsTaskFinished(r.nStatus), r.bFinished);
		TASK_ROW_ACTIONS a = GetTaskRowActions(r.nStatus);
		EXPECT_EQ(!!a.bCheckBox, r.bCheck);
		EXPECT_EQ(!!a.bDelete, r.bDel);
		EXPECT_EQ(!!a.bStart, r.bStartBtn);
		EXPECT_EQ(!!a.bStop, r.bStopBtn);
	}
}

// --- Interface positions ---------------------------------------------------

// The table slot of a virtual member function, read from the pointer to it
// (on this ABI its first word is 1 + the byte offset in the table).
template <typename PMF>
size_t Slot(PMF pmf)
{
	struct { uintptr_t ptr; ptrdiff_t adj; } rep;
	static_assert(sizeof(rep) == sizeof(pmf));
	memcpy(&rep, &pmf, sizeof(rep));
	return (rep.ptr - 1) / sizeof(void*);
}

TEST(HostInterfaces, OperationsStandAtTheirPositions)
{
	EXPECT_EQ(Slot(&ITradeView::GetViewHwnd), 0u);
	EXPECT_EQ(Slot(&ITradeView::Refresh), 1u);
	EXPECT_EQ(Slot(&ITradeView::LoadTaskRecs), 2u);
	EXPECT_EQ(Slot(&ITradeView::ReloadAccounts), 3u);
	EXPECT_EQ(Slot(&ITradeView::SetUserID), 4u);
	EXPECT_EQ(Slot(&ITradeView::Release), 5u);
	EXPECT_EQ(Slot(&ITradeViewSink::UpdateTaskRecs), 0u);

	EXPECT_EQ(Slot(&ITradeViewHost::RegisterSink), 0u);
	EXPECT_EQ(Slot(&ITradeViewHost::UnregisterSink), 1u);
	EXPECT_EQ(Slot(&ITradeViewHost::StartTasks), 3u);
	EXPECT_EQ(Slot(&ITradeViewHost::StopTasks), 4u);
	EXPECT_EQ(Slot(&ITradeViewHost::DeleteTasks), 5u);
	EXPECT_EQ(Slot(&ITradeViewHost::ApplyTaskRule), 6u);
	EXPECT_EQ(Slot(&ITradeViewHost::RequestTaskRecs), 7u);
	EXPECT_EQ(Slot(&ITradeViewHost::PrepareStartTasks), 10u);
	EXPECT_EQ(Slot(&ITradeViewHost::ConvertRawRuleData), 16u);

	EXPECT_EQ(Slot(&ITradeViewServices::GetUserService), 21u);
	EXPECT_EQ(Slot(&ITradeViewServices::GetTradeService), 22u);

	EXPECT_EQ(Slot(&IUserService::GetLog), 1u);
	EXPECT_EQ(Slot(&IUserService::GetUserID), 11u);
	EXPECT_EQ(Slot(&IUserService::LookupProduct), 16u);

	EXPECT_EQ(Slot(&IHostLog::WriteLog), 0u);

	EXPECT_EQ(Slot(&ITradeService::IsReady), 0u);
	EXPECT_EQ(Slot(&ITradeService::GetAccounts), 2u);
	EXPECT_EQ(Slot(&ITradeService::GetColor), 3u);
	EXPECT_EQ(Slot(&ITradeService::CheckAccountRight), 18u);
}

// --- A view object without a view -----------------------------------------

TEST(TradeViewImpl, WithoutAViewNothingHappens)
{
	CRecordingHost host;
	CTradeViewImpl* pImpl = new CTradeViewImpl(&host, &host);
	theApp.m_pTradeView = pImpl;

	EXPECT_EQ(pImpl->GetViewHwnd(), (HWND)NULL);
	CString strID = "X";
	EXPECT_EQ(pImpl->SetUserID(&strID), 0);
	CPtrArray ary;
	EXPECT_EQ(pImpl->UpdateTaskRecs(6, &ary), 0);
	EXPECT_EQ(pImpl->LoadTaskRecs(&ary), 1);
	EXPECT_EQ(pImpl->ReloadAccounts(TRUE), 1);
	pImpl->Refresh();
	pImpl->Release();  // does nothing and does not delete the object
	EXPECT_EQ(theApp.m_pTradeView, pImpl);
	EXPECT_TRUE(host.m_aryCalls.empty());

	theApp.m_pTradeView = NULL;
	delete pImpl;
}

// --- Storage ---------------------------------------------------------------

// The smallest concrete view: enough to exercise the base's file helpers.
class CStorageView : public CTaskViewBase
{
public:
	CStorageView() : CTaskViewBase(NULL, NULL, 1) {}
	void InitReportHeader() override {}
	void QueryTaskRecs(CPtrArray*) override {}
	BOOL AddRecord(CTaskRecord*, BOOL, int) override { return TRUE; }
	void OnItemButtonClick(NMHDR*, LRESULT*) override {}
	BOOL UpdateTaskRecs(int, CPtrArray*) override { return TRUE; }
	BOOL DoLoadTaskRecs(CPtrArray*) override { return TRUE; }
	BOOL LoadTaskFile() override { return TRUE; }
	BOOL SaveTaskFile() override { return TRUE; }
};

std::string ReadFile(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

class StorageTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char szTemplate[] = "/tmp/vt-storage-XXXXXX";
		m_dir = ::mkdtemp(szTemplate);
		::VtSetProgramPath((m_dir / "host").c_str());
		// Trace lines reach the host kit's log through a view object that
		// carries its services.
		m_pImpl = new CTradeViewImpl(&m_host, &m_host);
		theApp.m_pTradeView = m_pImpl;
		m_view.m_bSaveEnabled = TRUE;
		m_view.m_strUserID = "U1";
	}
	void TearDown() override
	{
		::VtClearFileFaults();
		theApp.m_pTradeView = NULL;
		delete m_pImpl;
		fs::remove_all(m_dir);
	}
	fs::path File(const char* pszUser = "U1") const { return m_dir / "user" / "VTrade" / pszUser / "f.xml"; }
	std::vector<std::string> Log() const
	{
		std::vector<std::string> lines;
		for (const auto& l : m_host.m_aryLog)
			lines.push_back(l.second);
		return lines;
	}

	fs::path m_dir;
	CRecordingHost m_host;
	CTradeViewImpl* m_pImpl = nullptr;
	CStorageView m_view;
};

TEST_F(StorageTest, UserFolderIsBuiltFromTheProgramFolder)
{
	CString strID = "A123456";
	CString strFolder = GetUserFolder(&strID);
	std::string strExpected = std::string((LPCTSTR)CString(::VtUnixPathToWindows(m_dir.c_str()).c_str())) +
	                          "\\user\\VTrade\\A123456\\";
	EXPECT_STREQ((LPCTSTR)strFolder, strExpected.c_str());
	CString strEmpty;
	EXPECT_TRUE(GetUserFolder(&strEmpty).Right(8) == "VTrade\\\\");
}

TEST_F(StorageTest, FirstSaveMakesEveryLevelThenReplacesTheWholeFile)
{
	ASSERT_TRUE(m_view.SaveFile("f.xml", "first text, longer"));
	EXPECT_EQ(ReadFile(File()), "first text, longer");
	ASSERT_TRUE(m_view.SaveFile("f.xml", "second"));
	EXPECT_EQ(ReadFile(File()), "second");
	ASSERT_TRUE(m_view.SaveFile("f.xml", ""));
	EXPECT_TRUE(fs::exists(File()));
	EXPECT_EQ(fs::file_size(File()), 0u);
	EXPECT_TRUE(Log().empty());
}

TEST_F(StorageTest, EmptyUserIDWritesIntoVTrade)
{
	m_view.m_strUserID.Empty();
	ASSERT_TRUE(m_view.SaveFile("f.xml", "x"));
	EXPECT_EQ(ReadFile(m_dir / "user" / "VTrade" / "f.xml"), "x");
}

TEST_F(StorageTest, DisabledSaveWritesNothingAndTracesNothing)
{
	m_view.m_bSaveEnabled = FALSE;
	EXPECT_FALSE(m_view.SaveFile("f.xml", "x"));
	EXPECT_FALSE(fs::exists(m_dir / "user"));
	EXPECT_TRUE(Log().empty());
}

TEST_F(StorageTest, FolderThatCannotBeMadeIsTraced)
{
	// "user" exists as a file: the level is accepted, the next one fails.
	std::ofstream(m_dir / "user") << "x";
	EXPECT_FALSE(m_view.SaveFile("f.xml", "x"));
	std::vector<std::string> log = Log();
	ASSERT_EQ(log.size(), 2u);
	EXPECT_EQ(log[0].rfind("CTaskViewBase::EnsureFolderExist CreateDirectory Folder=[", 0), 0u);
	EXPECT_EQ(log[1].rfind("CTaskViewBase::SaveFile EnsureFolderExist Fail. Path=[", 0), 0u);
}

TEST_F(StorageTest, InjectedFaultsLeaveTheOldFileAndNoTemporary)
{
	ASSERT_TRUE(m_view.SaveFile("f.xml", "old contents"));
	struct Case { VtFileOp op; const char* pszTrace; };
	const Case aCases[] = {
		{ VT_FOP_OPEN, "CTaskViewBase::SaveFile file.Open Fail. Path=[" },
		{ VT_FOP_WRITE, "CTaskViewBase::SaveFile Exception." },
		{ VT_FOP_FSYNC, "CTaskViewBase::SaveFile Exception." },
		{ VT_FOP_CLOSE, "CTaskViewBase::SaveFile Exception." },
		{ VT_FOP_RENAME, "CTaskViewBase::SaveFile Exception." },
	};
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.op);
		m_host.m_aryLog.clear();
		::VtInjectFileFault(c.op, 1, c.op == VT_FOP_WRITE ? ENOSPC : EIO);
		EXPECT_FALSE(m_view.SaveFile("f.xml", "new contents that must not land"));
		::VtClearFileFaults();
		EXPECT_EQ(ReadFile(File()), "old contents");
		size_t nFiles = 0;
		for (const auto& entry : fs::directory_iterator(File().parent_path()))
			nFiles += entry.is_regular_file();
		EXPECT_EQ(nFiles, 1u);
		ASSERT_FALSE(Log().empty());
		EXPECT_EQ(Log().back().rfind(c.pszTrace, 0), 0u);
	}
	// The next save succeeds.
	ASSERT_TRUE(m_view.SaveFile("f.xml", "next"));
	EXPECT_EQ(ReadFile(File()), "next");
}

TEST_F(StorageTest, PlainUserIDs)
{
	struct Case { const char* pszID; bool bPlain; };
	const Case aCases[] = {
		{ "", true }, { "A123456", true }, { "許功蓋", true }, { ".", false }, { "..", false },
		{ "...", true }, { "a\\b", false }, { "a/b", false }, { "a\tb", false }, { "a\x7f", false },
		// A lead byte is taken with its trail byte only: 0x40-0x7E, 0xA1-0xFE.
		{ "\xA4\x40\xA4\x7E\xA4\xA1\xA4\xFE", true }, { "\xA4\\", true },
		{ "\xA4\nx", false }, { "\xA4\x30", false }, { "\xA4\x7F", false }, { "\xA4\xA0", false },
		{ "\xA4\xFF", false },
		// A lone lead byte at the end would pair with the folder's backslash.
		{ "abc\xA4", false }, { "\xA4", false }, { "..\xA4", false }, { "\xE4\xB8\xAD", false },
		{ "\xE4\xB8", true },
	};
	for (const Case& c : aCases)
		EXPECT_EQ(!!IsPlainUserID(c.pszID), c.bPlain) << c.pszID;
}

}  // namespace

// --- Attribute values of the task files ---------------------------------------

TEST(XmlAttrText, KeepsWhatXmlCanCarryAndReplacesWhatItCannot)
{
	struct Case { const char* pszText; const char* pszStored; };
	const Case aCases[] = {
		{ "plain", "plain" },
		{ "a<b", "a&lt;b" },
		{ "O'Neil&Co", "O&apos;Neil&amp;Co" },
		{ "line 1\nline 2", "line 1&#10;line 2" },
		{ "cr\r\ntab\t", "cr&#13;&#10;tab&#9;" },
		{ "許功蓋", "許功蓋" },                 // trail bytes 0x5C stay
		{ "bell\x07", "bell?" },
		{ "lead at end \xB3", "lead at end ?" },
		// A lead byte and the byte after it are one character of the code
		// page, unassigned or not: "?" takes both.
		{ "lead before quote \xB3'", "lead before quote ?" },
		{ "\xA3\xC0x", "?x" },
		{ "\xA4\x40\xA3\xC0\xA4\x40", "\xA4\x40?\xA4\x40" },
		{ "\xA4\n", "?" },
	};
	for (const Case& c : aCases)
		EXPECT_STREQ((LPCTSTR)GetXmlAttrText(c.pszText), c.pszStored) << c.pszText;
}

// --- The memo's hash of a day file ---------------------------------------------

// A save hashes its text chunk by chunk, a check hashes the file block by
// block: the hash must not depend on where the pieces break.
TEST(DayFileMemo, TheHashOfBytesInPiecesIsTheHashOfTheWhole)
{
	std::string strBytes;
	for (int i = 0; i < 5000; i++)
		strBytes += (char)(i * 7919 % 251);
	for (size_t nLength : { (size_t)0, (size_t)1, (size_t)31, (size_t)64, (size_t)65, (size_t)5000 })
	{
		std::string strPart = strBytes.substr(0, nLength);
		unsigned long long nWhole = CDayFileMemo::Hash(strPart.data(), strPart.size());
		for (size_t nPiece : { (size_t)1, (size_t)5, (size_t)63, (size_t)64, (size_t)100, (size_t)4096 })
		{
			CDayFileMemo::CBytesHash hash;
			for (size_t i = 0; i < strPart.size(); i += nPiece)
				hash.Add(strPart.data() + i, std::min(nPiece, strPart.size() - i));
			EXPECT_EQ(hash.Get(), nWhole) << nLength << " in pieces of " << nPiece;
		}
	}
	// Different bytes, or only a different length, give another hash.
	EXPECT_NE(CDayFileMemo::Hash(strBytes.data(), 64), CDayFileMemo::Hash(strBytes.data(), 65));
	std::string strOther = strBytes;
	strOther[4000] ^= 1;
	EXPECT_NE(CDayFileMemo::Hash(strBytes.data(), strBytes.size()), CDayFileMemo::Hash(strOther.data(), strOther.size()));
}

// The writer's own word that a value reads back as it is must agree with
// the memo's read-back of the value (the memo then skips its own look).
TEST(DayFileMemo, TheWritersReadBackAgreesWithTheMemos)
{
	std::vector<std::string> aryValues = { "", "plain", "成交價 >= 600.5", "許功蓋", "a&b<c>d\"e'f", "line\nbreak\r\ttab",
	                                        "\x01", "\x7f", "\x80", "\xff", "lone \xa4", "\xa4\x30", "\xa4\x40\xa4\xa1" };
	std::string strNul("a\0b", 3);
	std::mt19937 rng(5);
	const unsigned char aPool[] = { 'a', ' ', '&', '\n', 0x01, 0x7f, 0x81, 0xa4, 0xc6, 0xf9, 0xfe, 0x40, 0x7e, 0xa1, 0xff };
	for (int n = 0; n < 20000; n++)
	{
		std::string str;
		int nLen = (int)(rng() % 8);
		for (int i = 0; i < nLen; i++)
			str += (char)(rng() % 3 == 0 ? (unsigned char)(rng() % 255 + 1) : aPool[rng() % sizeof(aPool)]);
		aryValues.push_back(str);
	}
	for (size_t i = 0; i <= aryValues.size(); i++)
	{
		CString strValue = i < aryValues.size() ? CString(aryValues[i].c_str()) : CString(strNul.data(), 3);
		CTaskFileText text;
		bool bWriter = text.AppendAttr(strValue);
		CString strRead;
		bool bMemo = CDayFileMemo::ReadBack(strValue, &strRead) && strRead == strValue &&
		             strRead.GetLength() == strValue.GetLength();
		ASSERT_EQ(bWriter, bMemo) << i;
	}
}
