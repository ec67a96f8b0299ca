// The module through its real boundary: the host kit loads it with dlopen
// and drives it through the four exports and the view objects' interfaces.
#include "ModuleFixture.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char kTaskFile[] =
	"<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n<Data SaveDate='20261222'>\n"
	"<TaskRecord strRuleID='R1' strRawSettingData='S1' strRawRuleData='D1' />\n</Data>\n</Result>";

class SpineTest : public ModuleFixture
{
protected:
	// The host's state, taken before the module is loaded.
	SpineTest() : m_pHostState(AfxGetModuleState()) {}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
		m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" }, { 2, "A2", "帳號二", "r3", "r4" } };
	}

	fs::path UserFolder(const std::string& strUserID) const { return m_dir / "user" / "VTrade" / strUserID; }

	// The host's state must be current again after every call into the module.
	void ExpectHostState() const { EXPECT_EQ(AfxGetModuleState(), m_pHostState); }

	AFX_MODULE_STATE* m_pHostState = nullptr;
};

TEST_F(SpineTest, GetReturnsTheSameObjectAndIgnoresNewArguments)
{
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	ExpectHostState();
	ASSERT_EQ(m_host.m_arySinks.size(), 1u);
	HWND hView = pView->GetViewHwnd();
	EXPECT_TRUE(::IsWindow(hView));
	EXPECT_EQ(::GetParent(hView), m_host.GetWindow());

	CRecordingHost otherHost;
	ITradeView* pAgain = m_host.GetTradeViewWith(NULL, &otherHost, &otherHost);
	ExpectHostState();
	EXPECT_EQ(pAgain, pView);
	EXPECT_TRUE(otherHost.m_aryCalls.empty());
	EXPECT_EQ(pView->GetViewHwnd(), hView);

	pView->Release();
	ExpectHostState();
}

TEST_F(SpineTest, ReleaseThenGetBuildsANewObjectAndDialog)
{
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	HWND hFirst = pView->GetViewHwnd();
	pView->Release();
	ExpectHostState();
	EXPECT_FALSE(::IsWindow(hFirst));
	EXPECT_TRUE(m_host.m_arySinks.empty());
	EXPECT_EQ(m_host.CountCalls("UnregisterSink"), 1u);

	ITradeView* pNew = m_host.GetTradeView();
	ASSERT_NE(pNew, nullptr);
	EXPECT_TRUE(::IsWindow(pNew->GetViewHwnd()));
	EXPECT_NE(pNew->GetViewHwnd(), hFirst);
	pNew->Release();
}

TEST_F(SpineTest, TheTwoGetExportsAreIndependent)
{
	ITradeView* pHis = m_host.GetHisTradeView();
	ITradeView* pCur = m_host.GetTradeView();
	ASSERT_NE(pHis, nullptr);
	ASSERT_NE(pCur, nullptr);
	EXPECT_NE(pHis, pCur);
	EXPECT_EQ(m_host.GetHisTradeView(), pHis);
	EXPECT_EQ(m_host.GetTradeView(), pCur);
	EXPECT_EQ(m_host.m_arySinks.size(), 2u);
	pCur->Release();
	EXPECT_EQ(m_host.GetHisTradeView(), pHis);
	pHis->Release();
	ExpectHostState();
}

TEST_F(SpineTest, CheckDataAnswersForAUser)
{
	EXPECT_EQ(m_host.CheckData("NOBODY"), 0);
	EXPECT_FALSE(fs::exists(UserFolder("NOBODY")));
	ExpectHostState();

	WriteTestFile(UserFolder("U1") / "TaskRecord.xml", kTaskFile);
	EXPECT_EQ(m_host.CheckData("U1"), 1);
	ExpectHostState();

	// Refused user IDs read nothing, even where a file exists.
	WriteTestFile(m_dir / "user" / "TaskRecord.xml", kTaskFile);
	EXPECT_EQ(m_host.CheckData(".."), 0);
	EXPECT_EQ(m_host.CheckData("U1\\..\\.."), 0);
	EXPECT_EQ(m_host.CheckData("../U1"), 0);
	ExpectHostState();
}

TEST_F(SpineTest, PreTranslateHookPassesWrappableWindowsAndStopsAtDeadOnes)
{
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	HWND hCombo = ::GetDlgItem(pView->GetViewHwnd(), 1002);
	ASSERT_NE(hCombo, nullptr);

	// A key for a control of the view reaches the view's filter, which
	// neutralises Enter so that the dialog manager does nothing with it.
	MSG msg = { hCombo, WM_KEYDOWN, VK_RETURN, 0, 0, { 0, 0 } };
	m_host.PreTranslate(&msg);
	EXPECT_EQ(msg.wParam, 0u);
	ExpectHostState();

	// A handle that names no live window: 0 at once, the message untouched.
	HWND hDead = ::CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 10, 10, m_host.GetWindow(), NULL, NULL, NULL);
	::DestroyWindow(hDead);
	MSG dead = { hDead, WM_KEYDOWN, VK_RETURN, 0, 0, { 0, 0 } };
	EXPECT_EQ(m_host.PreTranslate(&dead), FALSE);
	EXPECT_EQ(dead.wParam, (WPARAM)VK_RETURN);
	ExpectHostState();

	pView->Release();
}

TEST_F(SpineTest, TraceGoesToTheLogOfTheFirstLiveViewObject)
{
	// Only the history object exists: its services carry the line.
	ITradeView* pHis = m_host.GetHisTradeView();
	ASSERT_NE(pHis, nullptr);
	m_host.m_aryLog.clear();
	CPtrArray* pNull = nullptr;
	m_host.m_arySinks.back()->UpdateTaskRecs(6, pNull);
	ASSERT_EQ(m_host.m_aryLog.size(), 1u);
	EXPECT_EQ(m_host.m_aryLog[0].first, 3);
	EXPECT_EQ(m_host.m_aryLog[0].second, "CViewHisTaskRecord::UpdateTaskRecs pAry == NULL");

	// No log: the line is dropped and nothing else changes.
	m_host.m_bHasLog = false;
	m_host.m_aryLog.clear();
	EXPECT_EQ(m_host.m_arySinks.back()->UpdateTaskRecs(6, pNull), 0);
	EXPECT_TRUE(m_host.m_aryLog.empty());
	m_host.m_bHasLog = true;

	pHis->Release();

	// No view object at all: a failing CheckData traces nothing.
	m_host.m_aryLog.clear();
	EXPECT_EQ(m_host.CheckData("NOBODY"), 0);
	EXPECT_TRUE(m_host.m_aryLog.empty());
}

TEST_F(SpineTest, TraceUsesTheCurrentViewObjectEvenWithoutServices)
{
	ITradeView* pCur = m_host.GetTradeView(/*bWithServices=*/false);
	ITradeView* pHis = m_host.GetHisTradeView();
	ASSERT_NE(pCur, nullptr);
	ASSERT_NE(pHis, nullptr);
	m_host.m_aryLog.clear();
	CPtrArray* pNull = nullptr;
	m_host.m_arySinks.back()->UpdateTaskRecs(6, pNull);
	EXPECT_TRUE(m_host.m_aryLog.empty());
	pHis->Release();
	pCur->Release();
}

TEST_F(SpineTest, InterfaceOperationsAnswerOneAndKeepTheHostState)
{
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	EXPECT_EQ(pView->LoadTaskRecs(nullptr), 1);
	ExpectHostState();
	EXPECT_EQ(pView->ReloadAccounts(TRUE), 1);
	ExpectHostState();
	CString strID = "X";
	EXPECT_EQ(pView->SetUserID(&strID), 1);
	ExpectHostState();
	pView->Refresh();
	ExpectHostState();
	m_host.Pump();
	ExpectHostState();
	pView->Release();
	ExpectHostState();
}

TEST_F(SpineTest, RegisterSinkThrowingReleasesTheObjectAndRestoresTheHostState)
{
	m_host.m_bThrowOnRegisterSink = true;
	ITradeView* pView = m_host.GetTradeView();
	EXPECT_EQ(pView, nullptr);
	ExpectHostState();
	ASSERT_FALSE(m_host.m_aryLog.empty());
	EXPECT_EQ(m_host.m_aryLog.back().second, "CTradeViewImpl::CreateView Exception.");
	EXPECT_EQ(m_host.CountCalls("UnregisterSink"), 1u);

	m_host.m_bThrowOnRegisterSink = false;
	ITradeView* pAgain = m_host.GetTradeView();
	ASSERT_NE(pAgain, nullptr);
	pAgain->Release();
}

TEST_F(SpineTest, SavesOnlyAfterAReloadThatTriedToReadAndIntoTheUserFolder)
{
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	m_host.Pump();

	// Initialisation ran a reload with flag 1: saving is on; the first save
	// makes user, VTrade and the user's folder.
	std::unique_ptr<CTaskRecord> pTask(NewTestRecord("T1", 0, 1797900000, "A1", 5));
	m_host.Push(6, { pTask.get() });
	pView->Release();
	fs::path file = UserFolder("A123456") / "TaskRecord.xml";
	ASSERT_TRUE(fs::exists(file));
	std::string strText = ReadTestFile(file);
	EXPECT_NE(strText.find("strRuleID='R-T1'"), std::string::npos);

	// A reload with flag 0 writes once and turns saving off: the next
	// release writes nothing.
	pView = m_host.GetTradeView();
	m_host.Pump();
	pView->ReloadAccounts(FALSE);
	fs::remove(file);
	pView->Release();
	EXPECT_FALSE(fs::exists(file));
	ExpectHostState();
}

// The ID set with SetUserID names the folder only when the host gave no user
// service; with one, the service's ID wins.
TEST_F(SpineTest, SetUserIDCountsOnlyWithoutAUserService)
{
	for (bool bUserService : { false, true })
	{
		SCOPED_TRACE(bUserService);
		fs::remove_all(m_dir / "user");
		m_host.m_bHasUserService = bUserService;
		m_host.ClearRecords();
		ITradeView* pView = m_host.GetTradeView();
		ASSERT_NE(pView, nullptr);
		m_host.Pump();
		CString strID = "FALLBACK";
		pView->SetUserID(&strID);
		pView->Release();
		EXPECT_EQ(fs::exists(UserFolder("FALLBACK") / "TaskRecord.xml"), !bUserService);
		EXPECT_EQ(fs::exists(UserFolder("A123456") / "TaskRecord.xml"), bUserService);
		EXPECT_EQ(m_host.CountCalls("GetUserID") > 0, bUserService);
	}
}

// A view whose trade service never became ready never read the user's file,
// so its release must not replace it.
TEST_F(SpineTest, ReleaseWithoutAReadyTradeServiceLeavesTheTaskFileAsItWas)
{
	const fs::path file = UserFolder("A123456") / "TaskRecord.xml";
	WriteTestFile(file, kTaskFile);
	m_host.m_bReady = FALSE;
	for (int nType : { 1, 2 })
	{
		SCOPED_TRACE(nType);
		ITradeView* pView = nType == 1 ? m_host.GetTradeView() : m_host.GetHisTradeView();
		ASSERT_NE(pView, nullptr);
		m_host.Pump();
		std::unique_ptr<CTaskRecord> pTask(NewTestRecord("T1", 8, 1797900000, "A1", 5));
		m_host.Push(6, { pTask.get() });
		pView->Release();
	}
	EXPECT_EQ(ReadTestFile(file), kTaskFile);
	EXPECT_EQ(std::distance(fs::directory_iterator(UserFolder("A123456")), fs::directory_iterator()), 1);
}

// The host may delete a live view object itself, through the interface's
// virtual destructor: the object leaves as by Release (one UnregisterSink,
// its file written, its window gone), and the next Get builds a new one.
TEST_F(SpineTest, DeletingALiveViewObjectReleasesItAndGetBuildsANewOne)
{
	for (int nType : { 1, 2 })
	{
		SCOPED_TRACE(nType);
		fs::remove_all(m_dir / "user");
		m_host.ClearRecords();
		ITradeView* pView = nType == 1 ? m_host.GetTradeView() : m_host.GetHisTradeView();
		ASSERT_NE(pView, nullptr);
		m_host.Pump();
		HWND hView = pView->GetViewHwnd();
		delete pView;
		ExpectHostState();
		EXPECT_EQ(m_host.CountCalls("UnregisterSink"), 1u);
		EXPECT_TRUE(m_host.m_arySinks.empty());
		EXPECT_FALSE(::IsWindow(hView));
		EXPECT_EQ(fs::exists(UserFolder("A123456") / "TaskRecord.xml"), nType == 1);

		ITradeView* pNew = nType == 1 ? m_host.GetTradeView() : m_host.GetHisTradeView();
		ASSERT_NE(pNew, nullptr);
		EXPECT_TRUE(::IsWindow(pNew->GetViewHwnd()));
		EXPECT_EQ(m_host.CountCalls("RegisterSink"), 2u);
		pNew->Release();
	}
}

// An object left without a view (its view could not be made) that the host
// deletes is forgotten too: the next Get builds a new object instead of
// handing back the freed one.
TEST_F(SpineTest, DeletingAViewlessObjectLetsGetBuildANewOne)
{
	// The first read of the current view, in its construction, asks the host
	// to convert what it read; a host that throws there leaves the object
	// without a view.
	WriteTestFile(m_dir / "user" / "VTrade" / "TaskRecord.xml", kTaskFile);
	m_host.m_fnConvertRawRuleData = [](CTaskRecord*, CString*, CString*) -> BOOL { throw std::runtime_error("host"); };
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	EXPECT_EQ(pView->GetViewHwnd(), nullptr);
	ASSERT_FALSE(m_host.m_aryLog.empty());
	EXPECT_EQ(m_host.m_aryLog.back().second, "CTradeViewImpl::CreateView Exception.");
	delete pView;
	ExpectHostState();

	m_host.m_fnConvertRawRuleData = nullptr;
	m_host.ClearRecords();
	ITradeView* pNew = m_host.GetTradeView();
	ASSERT_NE(pNew, nullptr);
	EXPECT_TRUE(::IsWindow(pNew->GetViewHwnd()));
	EXPECT_EQ(m_host.CountCalls("RegisterSink"), 1u);
	pNew->Release();
}

// Unloading after a task file was read unloads the module (nothing keeps it
// mapped), and a second load starts afresh and reads the files again.
TEST_F(SpineTest, UnloadAfterAReadUnloadsAndAReloadStartsAfresh)
{
	WriteTestFile(UserFolder("U1") / "TaskRecord.xml", kTaskFile);
	EXPECT_EQ(m_host.CheckData("U1"), 1);
	// A read on another thread of the host (with COM initialised there) too.
	std::thread reader([this] {
		::CoInitialize(NULL);
		EXPECT_EQ(m_host.CheckData("U1"), 1);
		::CoUninitialize();
	});
	reader.join();
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	m_host.Pump();
	pView->Release();
	m_host.Unload();
	void* hLeft = ::dlopen(VT_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
	EXPECT_EQ(hLeft, nullptr);
	if (hLeft != nullptr)
		::dlclose(hLeft);

	fs::remove(UserFolder("U1") / "TaskRecord.xml");
	WriteTestFile(UserFolder("U2") / "TaskRecord.xml", kTaskFile);
	ASSERT_TRUE(m_host.Load(VT_MODULE_PATH, m_dir.string()));
	EXPECT_EQ(m_host.CheckData("U1"), 0);
	EXPECT_EQ(m_host.CheckData("U2"), 1);
	pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	EXPECT_EQ(m_host.CountCalls("RegisterSink"), 2u);
	pView->Release();
	ExpectHostState();
}

TEST_F(SpineTest, EmptyUserIDSavesIntoTheVTradeFolder)
{
	m_host.m_strUserID = "";
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	m_host.Pump();
	pView->Release();
	EXPECT_TRUE(fs::exists(m_dir / "user" / "VTrade" / "TaskRecord.xml"));
}

// Refused user IDs: a separator, a dot folder, a control character (also
// right after a lead byte), and a lead byte without its trail byte, which
// "%s\\" would join with the folder's backslash into one character. Each
// read and each save says why in one line; nothing is read or written.
TEST_F(SpineTest, RefusedUserIDsReadAndWriteNothingAndSayWhy)
{
	struct Case { const char* pszID; const char* pszTraced; };
	const Case aCases[] = {
		{ "..", ".." },
		{ ".", "." },
		{ "a\\b", "a\\b" },
		{ "../b", "../b" },
		{ "a\x01z", "a\\x01z" },
		{ "\xA4\nx", "\\xA4\\x0Ax" },       // no trail byte after the lead byte
		{ "\xA4\x30", "\\xA4\x30" },
		{ "abc\xA4", "abc\\xA4" },             // a lone lead byte at the end
		{ "\xA4", "\\xA4" },
		{ "..\xA4", "..\\xA4" },
		{ "\xE4\xB8\xAD", "\xE4\xB8\\xAD" },    // UTF-8 of one character, ending in a lead byte
	};
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszTraced);
		auto Count = [this](const std::string& strLine) {
			size_t n = 0;
			for (const auto& line : m_host.m_aryLog)
				n += line.second == strLine;
			return n;
		};
		const std::string strID = std::string("UserID=[") + c.pszTraced + "]";
		m_host.m_strUserID = c.pszID;
		ITradeView* pView = m_host.GetTradeView();
		ASSERT_NE(pView, nullptr);
		m_host.Pump();
		ITradeView* pHis = m_host.GetHisTradeView();
		ASSERT_NE(pHis, nullptr);
		m_host.Pump();

		m_host.m_aryLog.clear();
		pView->ReloadAccounts(TRUE);
		EXPECT_EQ(Count("CViewTaskRecord::LoadTaskFile UserID Refused. " + strID), 1u);
		CPtrArray aryLoaded;
		pView->LoadTaskRecs(&aryLoaded);
		EXPECT_EQ(aryLoaded.GetSize(), 0);
		m_host.m_aryLog.clear();
		EXPECT_EQ(m_host.CheckData(c.pszID), 0);
		EXPECT_EQ(Count("CViewTaskRecord::HasStoredTasks UserID Refused. " + strID), 1u);

		// The history reads its range once per query: one line, not one per day.
		m_host.m_aryLog.clear();
		::SendMessage(pHis->GetViewHwnd(), WM_COMMAND, 1101, 0);
		EXPECT_EQ(Count("CViewHisTaskRecord::LoadTaskFile UserID Refused. " + strID), 1u);

		m_host.m_aryLog.clear();
		pHis->Release();
		pView->Release();
		// The hand-over of finished tasks saves the history too: three saves.
		EXPECT_EQ(Count("CTaskViewBase::SaveFile UserID Refused. " + strID), 3u);
	}
	// Nothing was written anywhere below the program folder.
	for (const auto& entry : fs::recursive_directory_iterator(m_dir))
		EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

}  // namespace
