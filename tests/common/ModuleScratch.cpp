// ModuleScratch.cpp - the scratch program folder, COM and the fixed clock.
#include "ModuleScratch.h"

#include <objbase.h>

#include <cstdlib>

namespace fs = std::filesystem;

static fs::path s_parent = "/tmp";

void CModuleScratch::SetParentFolder(const fs::path& parent)
{
	s_parent = parent;
}

bool CModuleScratch::Open(const std::string& strName, __time32_t nNow, std::string& strError)
{
	UseTraderZone();
	::CoInitialize(NULL);
	std::string strTemplate = (s_parent / ("vt-" + strName + "-XXXXXX")).string();
	// mkdtemp writes the chosen name over the six X's in place, so strTemplate must be writable
	// and afterwards names the real folder.
	if (::mkdtemp(strTemplate.data()) == nullptr)
	{
		strError = "mkdtemp " + strTemplate;
		::CoUninitialize();
		return false;
	}
	m_dir = strTemplate;
	::VtSetCurrentTime(nNow);
	return true;
}

void CModuleScratch::Close(CRecordingHost& host)
{
	if (!IsOpen())
		return;
	// The module goes first, while its folder and COM still exist.
	host.Unload();
	::VtUseSystemClock();
	std::error_code ec;
	// With the error_code overload a failed removal does not throw.
	fs::remove_all(m_dir, ec);
	m_dir.clear();
	::CoUninitialize();
}
