// The user ID names one folder below user\VTrade: Big5 trail bytes that are
// backslashes do not split it, the empty ID is the VTrade folder itself, and
// printf-like text stays text.
#include "taskfile_fixture.h"

#include <set>

namespace taskfile {
namespace {

TEST_F(TaskFileTest, TheUserIDNamesExactlyOneFolder)
{
	struct Case
	{
		const char* pszUserID;  // as the host hands it over (ANSI code page)
		fs::path folder;        // where its file lives, below the program folder
	};
	const Case aCases[] = {
		{ "", fs::path("user") / "VTrade" },
		{ "許功蓋", fs::path("user") / "VTrade" / fs::path(u8"許功蓋") },
		{ "A 1%s%n%x", fs::path("user") / "VTrade" / "A 1%s%n%x" },
	};

	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.folder.string());
		const fs::path file = m_dir / c.folder / "TaskRecord.xml";
		m_host.m_strUserID = c.pszUserID;
		{
			ViewPtr pView = OpenView();
			ASSERT_TRUE(pView);

			// The ID goes into the path unchanged, behind the folder's backslash.
			m_host.ClearRecords();
			EXPECT_EQ(m_host.CheckData(c.pszUserID), 0);
			EXPECT_EQ(ReaderLog(), std::vector<std::string>{ "3 CViewTaskRecord::LoadData Load XML file Fail. Path=[" +
			                                                 WinPath(m_dir) + "\\user\\VTrade\\" + c.pszUserID +
			                                                 "\\TaskRecord.xml]" });

			std::unique_ptr<CTaskRecord> pTask(NewTestRecord("T1", 0, kNow - 60, "A1", 0));
			pTask->strRawRuleData = c.pszUserID;
			m_host.Push(6, { pTask.get() });
		}
		EXPECT_TRUE(fs::exists(file));
		EXPECT_EQ(m_host.CheckData(c.pszUserID), 1);

		ViewPtr pView = OpenView();
		ASSERT_TRUE(pView);
		EXPECT_EQ(Loaded(pView.get()), (std::vector<Rec>{ { "R-T1", "", c.pszUserID } }));
	}

	// No folder was made from a piece of a name.
	std::set<fs::path> setFolders;
	for (const auto& entry : fs::recursive_directory_iterator(m_dir))
		if (entry.is_directory())
			setFolders.insert(fs::relative(entry.path(), m_dir));
	std::set<fs::path> setExpected = { "user" };
	for (const Case& c : aCases)
		setExpected.insert(c.folder);
	EXPECT_EQ(setFolders, setExpected);
}

}  // namespace
}  // namespace taskfile
