// ModuleScratch.h - what every run of the module in the tests starts from:
// the trader's time zone, a scratch program folder, COM on the calling
// thread and the fixed clock. The integration tests' fixture (ModuleFixture.h)
// and the usage simulator are built on it; the module itself is loaded by the
// host kit.
#pragma once

#include "RecordingHost.h"
#include "TraderZone.h"

#include <filesystem>
#include <string>

// 2026-12-22 10:15:00 in Taipei (a Tuesday): the clock every run starts at.
constexpr __time32_t kFixedNow = 1797905700;

class CModuleScratch
{
public:
	CModuleScratch() = default;
	CModuleScratch(const CModuleScratch&) = delete;
	CModuleScratch& operator=(const CModuleScratch&) = delete;

	// The trader's zone, COM on this thread, a new folder
	// <parent>/vt-<strName>-XXXXXX (parent: /tmp, or the one of
	// SetParentFolder) and the clock fixed at nNow. False, with the reason,
	// when no folder can be made.
	bool Open(const std::string& strName, __time32_t nNow, std::string& strError);
	// Where the following Opens of the process make their folders (an
	// existing folder; the simulator's fuzz front end gives one that goes
	// with its process however that ends).
	static void SetParentFolder(const std::filesystem::path& parent);
	// Unloads the host's module, lets the clock run again, removes the folder
	// with everything in it and uninitialises COM. Nothing when not open.
	void Close(CRecordingHost& host);

	bool IsOpen() const { return !m_dir.empty(); }
	// The program folder: the module keeps the user folders below it.
	const std::filesystem::path& Dir() const { return m_dir; }

private:
	std::filesystem::path m_dir;
};
