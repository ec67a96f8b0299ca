/*
 * Opens a view inside the host window, feeds it task records and input, and reads back the pixels
 * it drew. Open stores the view, its window and the module state, and Grid depends on all of that
 * having run. The input and pixel helpers map points to the host window's client area, which is
 * also how the surface is indexed.
 */
#include "window_fixture.h"

#include <cstdlib>
#include <ctime>

namespace fs = std::filesystem;

void WindowTest::SetUp()
{
	ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
	m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" } };
	m_host.m_mapColors[4] = RGB(0xC8, 0xDC, 0xF0);
	m_host.m_mapColors[46] = RGB(0xF0, 0xF0, 0xE0);
	m_host.m_mapColors[47] = RGB(0xFF, 0xFF, 0xFF);
}

void WindowTest::TearDown()
{
	// Stays null when a test opened no view. The view is released before the base fixture tears
	// down.
	if (m_pView != nullptr)
		m_pView->Release();
	m_pView = nullptr;
	ModuleFixture::TearDown();
}

void WindowTest::Open()
{
	m_pView = m_host.GetTradeView();
	ASSERT_NE(m_pView, nullptr);
	m_hView = m_pView->GetViewHwnd();
	::ShowWindow(m_hView, SW_SHOW);
	m_host.Pump();
	// A COM object starts with its vtable pointer, which points into the module that implements
	// it, so this finds the view's own MFC state.
	m_pModuleState = ::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)m_pView));
	ASSERT_NE(Grid(), nullptr);
}

CXTPReportControl* WindowTest::Grid() const
{
	// MFC keeps its permanent window map per module state, so the lookup must run under the view's
	// module.
	AFX_MAINTAIN_STATE2 state(m_pModuleState);
	return DYNAMIC_DOWNCAST(CXTPReportControl, CWnd::FromHandlePermanent(GridHwnd()));
}

void WindowTest::PushTasks(int nCount)
{
	std::vector<CTaskRecord*> ary;
	for (int i = 0; i < nCount; i++)
	{
		std::string strID = "T" + std::to_string(i);
		// m_aryKept owns the records, so the raw pointers in ary outlive this call. T0 is set 3600
		// seconds before kNow, T39 1260 seconds before.
		m_aryKept.emplace_back(NewTestRecord(strID.c_str(), 1, kNow - 3600 + 60 * i, "A1", 0));
		ary.push_back(m_aryKept.back().get());
	}
	Push(ary);
	m_host.Pump();
}

COLORREF WindowTest::PixelAt(HWND hWnd, int x, int y) const
{
	POINT pt{ x, y };
	::MapWindowPoints(hWnd, m_host.GetWindow(), &pt, 1);
	return vt::ColorFromPixel(Surface().At(pt.x, pt.y));
}

CRect WindowTest::HostRect(HWND hWnd, BOOL bWindow) const
{
	CRect rc;
	if (bWindow)
		::GetWindowRect(hWnd, &rc);
	else
	{
		::GetClientRect(hWnd, &rc);
		::MapWindowPoints(hWnd, NULL, (POINT*)&rc, 2);
	}
	::MapWindowPoints(NULL, m_host.GetWindow(), (POINT*)&rc, 2);
	return rc;
}

std::vector<uint32_t> WindowTest::Pixels(const CRect& rc) const
{
	std::vector<uint32_t> ary;
	// Row by row, right and bottom excluded: a 3x2 rectangle gives 6 values.
	for (int y = rc.top; y < rc.bottom; y++)
		for (int x = rc.left; x < rc.right; x++)
			ary.push_back(Surface().At(x, y));
	return ary;
}

void WindowTest::SavePng(const char* pszName) const
{
	vt::SaveSurfacePng(Surface(), (std::string(VT_TEST_OUTPUT_DIR) + "/" + pszName).c_str());
}

void WindowTest::ClickIn(HWND hWnd, POINT pt)
{
	::MapWindowPoints(hWnd, m_host.GetWindow(), &pt, 1);
	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	m_host.Pump();
	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONUP, pt.x, pt.y, 0);
	m_host.Pump();
}

void WindowTest::MoveIn(HWND hWnd, POINT pt)
{
	::MapWindowPoints(hWnd, m_host.GetWindow(), &pt, 1);
	::VtInjectMouse(m_host.GetWindow(), WM_MOUSEMOVE, pt.x, pt.y, 0);
	m_host.Pump();
}
