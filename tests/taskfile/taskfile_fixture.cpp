// taskfile_fixture.cpp - the shared fixture of the current task file tests.
#include "taskfile_fixture.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace taskfile {

// The text ends at the last ">" without a line feed, so a file cut short by even one byte is no
// longer complete. The body must be Big5 bytes to agree with the declaration.
std::string Doc(const std::string& strBody)
{
	return "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n" + strBody + "</Result>";
}

// The write tests compare saved files with this text byte for byte, so its spacing and date must
// match what the module writes at the fixture's clock.
std::string Data(const std::string& strInner)
{
	return "<Data SaveDate='20261222'>\n" + strInner + "</Data>\n";
}

// Values stand between single quotes, so a raw apostrophe in one would end the attribute early.
std::string TaskLine(const std::string& strRuleID, const std::string& strSetting, const std::string& strRule)
{
	return "<TaskRecord strRuleID='" + strRuleID + "' strRawSettingData='" + strSetting + "' strRawRuleData='" +
	       strRule + "' />\n";
}

void TaskFileTest::SetUp()
{
	// Leaves SetUp at once if the base fixture failed, before the host is touched.
	ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
	m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" } };
}

// Only builds the path and creates nothing, so tests can check whether the module made the folder.
fs::path TaskFileTest::UserFolder(const std::string& strUserID) const
{
	return m_dir / "user" / "VTrade" / strUserID;
}

fs::path TaskFileTest::UserFile(const std::string& strUserID) const
{
	return UserFolder(strUserID) / "TaskRecord.xml";
}

std::string TaskFileTest::LoadFailLine(const std::string& strUserID) const
{
	return "3 CViewTaskRecord::LoadData Load XML file Fail. Path=[" + WinPath(UserFile(strUserID)) + "]";
}

// A null view is returned without running the loop; callers assert on it.
ViewPtr TaskFileTest::OpenView()
{
	ViewPtr pView(m_host.GetTradeView());
	if (pView)
		m_host.Pump();
	return pView;
}

std::vector<Rec> TaskFileTest::Loaded(ITradeView* pView)
{
	std::vector<Rec> aryRecs;
	CPtrArray ary;
	pView->LoadTaskRecs(&ary);
	for (int i = 0; i < ary.GetSize(); i++)
	{
		// The records stay the view's; only their text is taken.
		const CTaskRecord* pRecord = (const CTaskRecord*)ary.GetAt(i);
		// A null entry becomes a visible row, so a comparison fails instead of the test crashing.
		if (pRecord == nullptr)
			aryRecs.push_back({ "<null>", "<null>", "<null>" });
		else
			aryRecs.push_back({ std::string((LPCTSTR)pRecord->strRuleID, pRecord->strRuleID.GetLength()),
			                    std::string((LPCTSTR)pRecord->strRawSettingData, pRecord->strRawSettingData.GetLength()),
			                    std::string((LPCTSTR)pRecord->strRawRuleData, pRecord->strRawRuleData.GetLength()) });
	}
	return aryRecs;
}

// After a failed read this returns the records kept from before, so the result alone does not tell
// whether the read worked; ReaderLog does.
std::vector<Rec> TaskFileTest::Reload(ITradeView* pView)
{
	pView->ReloadAccounts(TRUE);
	m_host.Pump();
	return Loaded(pView);
}

// rfind with position 0 accepts a line only if it starts with the prefix.
std::vector<std::string> TaskFileTest::ReaderLog() const
{
	std::vector<std::string> aryLines;
	for (const auto& line : m_host.m_aryLog)
		if (line.second.rfind("CViewTaskRecord::LoadData", 0) == 0)
			aryLines.push_back(std::to_string(line.first) + " " + line.second);
	return aryLines;
}

// Compares bytes and sees only what was recorded since the last ClearRecords.
bool TaskFileTest::HostSaw(const std::string& strNeedle) const
{
	for (const auto& line : m_host.m_aryLog)
		if (line.second.find(strNeedle) != std::string::npos)
			return true;
	for (const HostCall& call : m_host.m_aryCalls)
		for (const std::string& strArg : call.aryArgs)
			if (strArg.find(strNeedle) != std::string::npos)
				return true;
	return false;
}

}  // namespace taskfile
