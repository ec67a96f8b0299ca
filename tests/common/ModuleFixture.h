// ModuleFixture.h - the fixture of the integration tests: a scratch program
// folder with COM and the clock fixed at kFixedNow (ModuleScratch.h), and the
// module loaded by the host kit with dlopen. Test fixtures derive from it,
// set the host's answers after ModuleFixture::SetUp and release their views
// before ModuleFixture::TearDown.
#pragma once

#include "ModuleScratch.h"

#include <gtest/gtest.h>

#include <filesystem>

class ModuleFixture : public ::testing::Test
{
protected:
	// The folder is named after the test suite (/tmp/vt-<suite>-XXXXXX).
	void SetUp() override;
	// Unloads the module, lets the clock run and removes the folder.
	void TearDown() override;

	CRecordingHost m_host;
	std::filesystem::path m_dir;   // the host's program folder

private:
	CModuleScratch m_scratch;
};
