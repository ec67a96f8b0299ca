// window_fixture.h - both views in the host kit's window, as a trader sees
// them: pushes through the sink, pixels of the host's surface, input at
// points of the host window.
#pragma once

#include "ModuleFixture.h"

#include <objbase.h>
#include <vt_surface.h>
#include <xtpkit.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class WindowTest : public ModuleFixture
{
protected:
	// 2026-12-22 10:15:00 in Taipei: the fixture's clock.
	static const __time32_t kNow = kFixedNow;

	void SetUp() override;
	void TearDown() override;

	// Opens the current-task view and runs the query its set-up posted.
	void Open();
	CXTPReportControl* Grid() const;
	HWND GridHwnd() const { return ::GetDlgItem(m_hView, 1001); }

	// Pushes tasks T0..T(n-1), set one minute apart.
	void PushTasks(int nCount);
	void Push(const std::vector<CTaskRecord*>& aryRecords) { m_host.Push(1, aryRecords); }

	// The host window's pixels (surface coordinates = host client here).
	const vt::Surface& Surface() const { return *::VtGetWindowSurface(m_host.GetWindow()); }
	COLORREF PixelAt(HWND hWnd, int x, int y) const;  // client point of hWnd
	// A rectangle of hWnd's window (x, y relative to its window rectangle) in host coordinates.
	CRect HostRect(HWND hWnd, BOOL bWindow) const;
	std::vector<uint32_t> Pixels(const CRect& rcHost) const;
	void SavePng(const char* pszName) const;

	void ClickIn(HWND hWnd, POINT pt);
	void MoveIn(HWND hWnd, POINT pt);

	ITradeView* m_pView = nullptr;
	HWND m_hView = nullptr;
	AFX_MODULE_STATE* m_pModuleState = nullptr;
	std::vector<std::unique_ptr<CTaskRecord>> m_aryKept;
};
