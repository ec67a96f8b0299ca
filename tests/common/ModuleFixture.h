// ModuleFixture.h - the fixture of the integration tests: a scratch program
// folder with COM and the clock fixed at kFixedNow (ModuleScratch.h), and the
// module loaded by the host kit with dlopen. Test fixtures derive from it,
// set the host's answers after ModuleFixture::SetUp and release their views
// before ModuleFixture::TearDown.
#pragma once

#include "ModuleScratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The host holds a view object until it releases it.
struct ReleaseView
{
	void operator()(ITradeView* pView) const
	{
		if (pView != nullptr)
			pView->Release();
	}
};
using ViewPtr = std::unique_ptr<ITradeView, ReleaseView>;

class ModuleFixture : public ::testing::Test
{
protected:
	// The folder is named after the test suite (/tmp/vt-<suite>-XXXXXX).
	void SetUp() override;
	// Unloads the module, lets the clock run and removes the folder.
	void TearDown() override;

	// The module's instance and state (ModuleState for AFX_MANAGE_STATE when
	// reading its windows' objects).
	HINSTANCE ModuleInstance() const { return m_host.ModuleInstance(); }
	AFX_MODULE_STATE* ModuleState() const { return m_host.ModuleState(); }
	// The Windows form of a path, as the module names it in trace lines.
	static std::string WinPath(const std::filesystem::path& path);

	CRecordingHost m_host;
	std::filesystem::path m_dir;   // the host's program folder

private:
	CModuleScratch m_scratch;
};
