// taskfile_fixture.h - the current task file through the module's real
// boundary: a temporary program folder, the host kit with the module loaded
// by dlopen, and helpers that write TaskRecord.xml, open the current-task
// view and read back what it hands the host.
#pragma once

#include "ModuleFixture.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace taskfile {

namespace fs = std::filesystem;

// 2026-12-22 10:15:00 in Taipei: the fixture's clock.
constexpr __time32_t kNow = kFixedNow;

// One record as the file stores it: strRuleID, strRawSettingData,
// strRawRuleData.
using Rec = std::array<std::string, 3>;

// A whole file: the declaration, then Result around strBody.
std::string Doc(const std::string& strBody);
// A Data element around strInner (each element line ends with a line feed).
std::string Data(const std::string& strInner);
// One TaskRecord line with the three stored attributes (values as given,
// already escaped where needed).
std::string TaskLine(const std::string& strRuleID, const std::string& strSetting, const std::string& strRule);

class TaskFileTest : public ModuleFixture
{
protected:
	void SetUp() override;

	fs::path UserFolder(const std::string& strUserID = "A123456") const;
	fs::path UserFile(const std::string& strUserID = "A123456") const;
	std::string LoadFailLine(const std::string& strUserID = "A123456") const;

	// GetTradeView, then the host's loop runs the query the view posted.
	ViewPtr OpenView();
	// What LoadTaskRecs hands the host.
	static std::vector<Rec> Loaded(ITradeView* pView);
	// ReloadAccounts(TRUE), the loop, and what the view now hands the host.
	std::vector<Rec> Reload(ITradeView* pView);

	// The log lines of the file reader, in order, each prefixed with its
	// level ("3 CViewTaskRecord::LoadData ...").
	std::vector<std::string> ReaderLog() const;
	// True if strNeedle appears in any log line or in any argument of any
	// host call the module made.
	bool HostSaw(const std::string& strNeedle) const;
};

}  // namespace taskfile
