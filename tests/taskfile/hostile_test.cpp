// Hostile and broken task files: each reads as nothing, crashes nothing,
// leaves the view's loaded records alone when the load fails, and never
// brings in text from outside the file.
#include "taskfile_fixture.h"

namespace taskfile {
namespace {

const char kSecretText[] = "VT-SECRET-PLAIN-4711";
const char kSecretDtdText[] = "VT-SECRET-DTD-4712";

std::string Nested(int nLevels, const std::string& strInner, bool bClose)
{
	std::string strText;
	strText.reserve((size_t)nLevels * 8 + strInner.size());
	for (int i = 0; i < nLevels; i++)
		strText += "<a>";
	strText += strInner;
	if (bClose)
		for (int i = 0; i < nLevels; i++)
			strText += "</a>";
	return strText;
}

std::string BillionLaughs(const std::string& strUse)
{
	std::string strDtd = "<!DOCTYPE Result [\n<!ENTITY lol0 \"lol\">\n";
	for (int i = 1; i <= 9; i++)
	{
		strDtd += "<!ENTITY lol" + std::to_string(i) + " \"";
		for (int j = 0; j < 10; j++)
			strDtd += "&lol" + std::to_string(i - 1) + ";";
		strDtd += "\">\n";
	}
	strDtd += "]>\n";
	return "<?xml version='1.0' encoding='big5'?>\n" + strDtd + "<Result>\n" + strUse + "</Result>";
}

std::string WithDoctype(const std::string& strDoctype, const std::string& strBody)
{
	return "<?xml version='1.0' encoding='big5'?>\n" + strDoctype + "\n<Result>\n" + strBody + "</Result>";
}

TEST_F(TaskFileTest, HostileFilesReadAsNothing)
{
	// Files beside the task file that a resolver could reach: plain text, and
	// a DTD that would define the entity "leak".
	const fs::path secretText = UserFolder() / "secret.txt";
	const fs::path secretDtd = UserFolder() / "secret.dtd";
	WriteTestFile(secretText, kSecretText);
	WriteTestFile(secretDtd, std::string("<!ENTITY leak \"") + kSecretDtdText + "\">\n");
	const std::string strTextUrl = "file://" + secretText.string();
	const std::string strDtdUrl = "file://" + secretDtd.string();

	const std::string strGood =
		Doc(Data(TaskLine("R1", "S1", "\xB3\x5C\xA5\x5C\xBB\x5C") + TaskLine("R2", "S2", "D2&amp;")));
	const std::vector<Rec> aryGood = { { "R1", "S1", "\xB3\x5C\xA5\x5C\xBB\x5C" }, { "R2", "S2", "D2&" } };
	const std::string strHuge(50u * 1024 * 1024, 'h');

	struct Case
	{
		std::string strName;
		std::string strFile;
		// The line each read sends; the loaded records stay. Empty: a
		// well-formed file without records, which leaves the view none.
		std::string strTrace;
	};
	const std::string strLoadFail = LoadFailLine();
	const std::string strNoData = "3 CViewTaskRecord::LoadData xmlDoc.GetRootNode Fail.";
	std::vector<Case> aryCases = {
		{ "empty file", "", strLoadFail },
		{ "billion laughs in an attribute", BillionLaughs(Data(TaskLine("R1", "", "&lol9;"))), strLoadFail },
		{ "billion laughs in content", BillionLaughs(Data("&lol9;" + TaskLine("R1", "", ""))), strLoadFail },
		{ "external entity by URL",
		  WithDoctype("<!DOCTYPE Result [<!ENTITY xxe SYSTEM \"" + strTextUrl + "\">]>", Data(TaskLine("R1", "", "&xxe;"))),
		  strLoadFail },
		{ "external entity by a name relative to the file",
		  WithDoctype("<!DOCTYPE Result [<!ENTITY xxe SYSTEM \"secret.txt\">]>", Data(TaskLine("&xxe;", "", ""))),
		  strLoadFail },
		{ "external DTD",
		  WithDoctype("<!DOCTYPE Result SYSTEM \"" + strDtdUrl + "\">", Data(TaskLine("R1", "", "&leak;"))), strLoadFail },
		{ "external parameter entity",
		  WithDoctype("<!DOCTYPE Result [<!ENTITY % ext SYSTEM \"secret.dtd\"> %ext;]>", Data(TaskLine("&leak;", "", ""))),
		  strLoadFail },
		{ "10,000 levels below Data", Doc(Data(Nested(10000, TaskLine("DEEP", "", ""), true))), "" },
		{ "10,000 levels never closed", Doc(Data(Nested(10000, TaskLine("DEEP", "", ""), false))), strLoadFail },
		{ "10,000 levels above Data",
		  "<?xml version='1.0' encoding='big5'?>\n<Result>" + Nested(10000, Data(TaskLine("DEEP", "", "")), true) + "</Result>",
		  strNoData },
		{ "a 50 MB value that ends in an undefined entity", Doc(Data(TaskLine("R1", "", strHuge + "&nope;"))), strLoadFail },
		{ "a 50 MB value never closed", Doc(Data("<TaskRecord strRuleID='R1' strRawRuleData='" + strHuge)), strLoadFail },
	};
	// The good file cut after every byte: only the whole file is a document.
	for (size_t n = 0; n < strGood.size(); n++)
		aryCases.push_back({ "truncated to " + std::to_string(n) + " bytes", strGood.substr(0, n), strLoadFail });

	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	for (const Case& c : aryCases)
	{
		SCOPED_TRACE(c.strName);
		WriteTestFile(UserFile(), strGood);
		ASSERT_EQ(Reload(pView.get()), aryGood);

		WriteTestFile(UserFile(), c.strFile);
		m_host.ClearRecords();
		EXPECT_EQ(m_host.CheckData("A123456"), 0);
		EXPECT_EQ(Reload(pView.get()), c.strTrace.empty() ? std::vector<Rec>() : aryGood);
		EXPECT_EQ(ReaderLog(), c.strTrace.empty() ? std::vector<std::string>() : std::vector<std::string>(2, c.strTrace));
		EXPECT_FALSE(HostSaw(kSecretText));
		EXPECT_FALSE(HostSaw(kSecretDtdText));
	}

	// The whole file reads again.
	WriteTestFile(UserFile(), strGood);
	EXPECT_EQ(m_host.CheckData("A123456"), 1);
	EXPECT_EQ(Reload(pView.get()), aryGood);
}

TEST_F(TaskFileTest, AFiftyMegabyteValueIsReadWhole)
{
	// Double-byte characters across the whole value, so that no buffer
	// boundary may split one.
	std::string strValue;
	strValue.reserve(50u * 1024 * 1024 + 8);
	while (strValue.size() < 50u * 1024 * 1024)
		strValue += "\xB3\x5C" "ab\\";
	WriteTestFile(UserFile(), Doc(Data(TaskLine("R1", "S1", strValue))));

	EXPECT_EQ(m_host.CheckData("A123456"), 1);
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	std::vector<Rec> aryRecs = Loaded(pView.get());
	ASSERT_EQ(aryRecs.size(), 1u);
	EXPECT_EQ(aryRecs[0][0], "R1");
	EXPECT_EQ(aryRecs[0][2].size(), strValue.size());
	EXPECT_TRUE(aryRecs[0][2] == strValue);
}

}  // namespace
}  // namespace taskfile
