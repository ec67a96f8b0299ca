// ModuleFixture.cpp - the integration tests' fixture.
#include "ModuleFixture.h"

#include <algorithm>

void ModuleFixture::SetUp()
{
	std::string strName = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
	// A parameterised or typed suite's name contains slashes: "Inst/Suite/0" becomes
	// "Inst-Suite-0", so it stays a single path component when Open puts it into the folder
	// template.
	std::replace(strName.begin(), strName.end(), '/', '-');
	std::string strError;
	ASSERT_TRUE(m_scratch.Open(strName, kFixedNow, strError)) << strError;
	m_dir = m_scratch.Dir();
	// An ASSERT ends SetUp here.
	ASSERT_TRUE(m_host.Load(VT_MODULE_PATH, m_dir.string()));
}

void ModuleFixture::TearDown()
{
	m_scratch.Close(m_host);
}

std::string ModuleFixture::WinPath(const std::filesystem::path& path)
{
	return ::VtUnixPathToWindows(path.string().c_str());
}
