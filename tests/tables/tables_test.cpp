// The fixed tables of both views, field by field, through the module's real
// boundary: the dialog templates as the module's resources hold them, and
// the columns, image list, frozen columns, button styles and combo width of
// the dialogs the module builds from them.
#include "ModuleFixture.h"

#include <objbase.h>
#include <xtpkit.h>
#include <vt_surface.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Rows below are filled by position, so a member added or moved here has to be added or moved in
// each row too. The rectangle is in dialog units, as in the template, not in pixels.
struct Control
{
	WORD id;
	const char* pszClass;
	const char* pszText;
	short x, y, cx, cy;
	DWORD dwStyle;
	DWORD dwExStyle;
};

// Rows stand in the template's item order, not in id order (1105 comes before 1101), because the
// test compares row i with item i.
const Control kControls1000[] = {
	{ 1001, "XTPReport", "", 7, 25, 443, 172, 0x50010000, 0x00020000 },
	{ 1002, "ComboBox", "", 7, 7, 66, 100, 0x50230003, 0 },
	{ 1104, "Static", "股票", 83, 9, 20, 10, 0x50020000, 0 },
	{ 1105, "Edit", "", 105, 7, 43, 14, 0x50810080, 0 },
	{ 1101, "Button", "查詢", 153, 7, 35, 14, 0x50010000, 0 },
	{ 1009, "Button", "選取", 192, 7, 30, 14, 0x50010000, 0 },
	{ 1008, "Button", "啟動選取", 226, 7, 48, 14, 0x50010000, 0 },
	{ 1005, "Button", "停止選取", 279, 7, 48, 14, 0x50010000, 0 },
	{ 1006, "Button", "刪除選取", 332, 7, 48, 14, 0x50010000, 0 },
	{ 1007, "Button", "刪除已完成", 386, 7, 48, 14, 0x50010000, 0 },
};

// Ids shared with the table above do not share geometry: the grid 1001 is 443 units wide there and
// 353 here. Texts are compared exactly, so the spaces around the word of 1104 count.
const Control kControls1100[] = {
	{ 1001, "XTPReport", "", 7, 25, 353, 172, 0x50010000, 0x00020000 },
	{ 1002, "ComboBox", "", 7, 7, 66, 100, 0x50210103, 0 },
	{ 1102, "SysDateTimePick32", "DateTimePicker1", 78, 7, 76, 13, 0x50010024, 0 },
	{ 1104, "Static", " 至 ", 157, 9, 13, 10, 0x50020000, 0 },
	{ 1103, "SysDateTimePick32", "DateTimePicker1", 171, 7, 76, 13, 0x50010024, 0 },
	{ 1101, "Button", "查詢", 255, 7, 35, 14, 0x50010000, 0 },
};

// index, caption, width, visible, the fifth value, auto-size
struct Column
{
	// Compared with the column's item index. It also decides the sorting expected in the current
	// view: 0 to 2 are not sortable, 3 to 14 are.
	int nIndex;
	const char* pszCaption;
	int nWidth;
	bool bVisible;
	// Checked against the column's header indent.
	int nFifth;
	bool bAutoSize;
};

// Exactly 15 rows are needed, since the test walks a fixed 15 through a bare pointer. The same
// holds for the table below.
const Column kColumns1000[] = {
	{ 0, "", 20, true, 0, true },           { 1, "", 60, true, 0, true },
	{ 2, "", 40, true, 0, true },           { 3, "狀態", 120, true, 0, true },
	{ 4, "帳號", 150, true, 0, true },      { 5, "設定時間", 120, true, 0, true },
	{ 6, "觸發商品", 120, true, 0, true },  { 7, "類型", 120, true, 0, true },
	{ 8, "觸發條件", 120, true, 0, true },  { 9, "觸發後", 120, true, 0, true },
	{ 10, "交易商品", 120, true, 0, true }, { 11, "交易條件", 120, true, 0, true },
	{ 12, "追價（檔）", 120, true, 0, true }, { 13, "拆單（數量/筆）", 120, true, 0, true },
	{ 14, "已送出", 120, true, 0, true },
};

// With two leading columns without a caption instead of three, the status and account columns
// stand one place earlier than in the current view. The extra time column at 4 closes the gap, so
// captions agree again from index 5 on. Hidden columns 0, 2 and 14 still count towards the 15.
const Column kColumns1100[] = {
	{ 0, "", 20, false, 0, true },          { 1, "", 40, true, 0, true },
	{ 2, "狀態", 120, false, 0, true },     { 3, "帳號", 150, true, 0, true },
	{ 4, "記錄時間", 120, true, 0, true },  { 5, "設定時間", 120, true, 0, true },
	{ 6, "觸發商品", 150, true, 0, true },  { 7, "類型", 120, true, 0, true },
	{ 8, "觸發條件", 150, true, 0, true },  { 9, "觸發後", 120, true, 0, true },
	{ 10, "交易商品", 150, true, 0, true }, { 11, "交易條件", 150, true, 0, true },
	{ 12, "追價（檔）", 120, true, 0, true }, { 13, "拆單（數量/筆）", 120, true, 0, true },
	{ 14, "已送出", 120, false, 0, true },
};

struct ViewTables
{
	int nType;
	UINT nTemplate;
	short cx;
	const Control* pControls;
	size_t nControls;
	const Column* pColumns;
	// Equals the number of leading columns without a caption: indices 0 to 2 in the current view,
	// 0 and 1 in the history view, where 0 is hidden.
	int nFrozen;
	std::vector<int> aryButtons;  // kit buttons with style 0x1010
};

// std::size has to be taken here, on the arrays themselves: once they are held as pointers their
// lengths (10 and 6) are lost.
const ViewTables kViews[] = {
	{ 1, 1000, 457, kControls1000, std::size(kControls1000), kColumns1000, 3, { 1101, 1009, 1008, 1005, 1006, 1007 } },
	{ 2, 1100, 367, kControls1100, std::size(kControls1100), kColumns1100, 2, { 1101 } },
};

class TablesTest : public ModuleFixture
{
protected:
	void SetUp() override
	{
		// A fatal failure inside the base SetUp returns only from that function. The wrapper makes
		// this one return as well, so the host is not touched after a failed start.
		ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
		m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" } };
	}

	CWnd* ControlOf(ITradeView* pView, int nID) const
	{
		// MFC keeps its handle maps per module state. Without the switch the lookup would search
		// the test program's map and miss the windows the module created. The previous state comes
		// back when this object leaves scope.
		AFX_MAINTAIN_STATE2 state(::AfxGetModuleStateFor(ModuleInstance()));
		// Gives NULL for a handle with no permanent object instead of making a temporary CWnd, so
		// the callers' casts and null checks test the object the module really attached.
		return CWnd::FromHandlePermanent(::GetDlgItem(pView->GetViewHwnd(), nID));
	}
};

TEST_F(TablesTest, DialogTemplatesHoldEveryControlAsDesigned)
{
	for (const ViewTables& v : kViews)
	{
		SCOPED_TRACE(v.nTemplate);
		HRSRC hRes = ::FindResource(ModuleInstance(), MAKEINTRESOURCE(v.nTemplate), RT_DIALOG);
		ASSERT_NE(hRes, nullptr);
		const VT_DLGTEMPLATE* pDlg = (const VT_DLGTEMPLATE*)::LockResource(::LoadResource(ModuleInstance(), hRes));
		ASSERT_NE(pDlg, nullptr);
		EXPECT_EQ(pDlg->style, 0x400000C0u);
		EXPECT_EQ(pDlg->dwExtendedStyle, 0u);
		EXPECT_EQ(pDlg->cx, v.cx);
		EXPECT_EQ(pDlg->cy, 202);
		EXPECT_STREQ(pDlg->pszCaption, "");
		EXPECT_STREQ(pDlg->pszFaceName, "MS Sans Serif");
		EXPECT_EQ(pDlg->wPointSize, 8);
		EXPECT_EQ(pDlg->wLanguage, 0x0404);
		// Fatal on purpose: the loop indexes the template's items up to the table's count.
		ASSERT_EQ((size_t)pDlg->cItems, v.nControls);
		for (size_t i = 0; i < v.nControls; i++)
		{
			const Control& c = v.pControls[i];
			const VT_DLGITEMTEMPLATE& item = pDlg->pItems[i];
			SCOPED_TRACE(c.id);
			EXPECT_EQ(item.id, c.id);
			EXPECT_STREQ(item.pszClass, c.pszClass);
			EXPECT_STREQ(item.pszText, c.pszText);
			EXPECT_EQ(item.x, c.x);
			EXPECT_EQ(item.y, c.y);
			EXPECT_EQ(item.cx, c.cx);
			EXPECT_EQ(item.cy, c.cy);
			EXPECT_EQ(item.style, c.dwStyle);
			EXPECT_EQ(item.dwExtendedStyle, c.dwExStyle);
		}
	}
}

TEST_F(TablesTest, ColumnsFrozenColumnsButtonStylesAndComboWidthOfBothViews)
{
	for (const ViewTables& v : kViews)
	{
		SCOPED_TRACE(v.nType);
		ITradeView* pView = v.nType == 1 ? m_host.GetTradeView() : m_host.GetHisTradeView();
		ASSERT_NE(pView, nullptr);
		m_host.Pump();
		CXTPReportControl* pGrid = DYNAMIC_DOWNCAST(CXTPReportControl, ControlOf(pView, 1001));
		ASSERT_NE(pGrid, nullptr);

		CXTPReportColumns* pColumns = pGrid->GetColumns();
		ASSERT_EQ(pColumns->GetCount(), 15);
		for (int i = 0; i < 15; i++)
		{
			const Column& c = v.pColumns[i];
			SCOPED_TRACE(i);
			CXTPReportColumn* pColumn = pColumns->GetAt(i);
			EXPECT_EQ(pColumn->GetItemIndex(), c.nIndex);
			EXPECT_EQ(pColumn->GetCaption(), CString(c.pszCaption));
			EXPECT_EQ(pColumn->GetWidth(), c.nWidth);
			EXPECT_EQ(!!pColumn->IsVisible(), c.bVisible);
			EXPECT_EQ(pColumn->GetHeaderIndent(), c.nFifth);
			EXPECT_EQ(!!pColumn->IsAutoSize(), c.bAutoSize);
			// Holds for the columns without a caption too, even in the current view, whose grid
			// does have an image list.
			EXPECT_EQ(pColumn->GetIconID(), -1);
			// The current view's check and button columns have nothing to sort by.
			EXPECT_EQ(!!pColumn->IsSortable(), v.nType != 1 || c.nIndex > 2);
			// The caption keeps the column's alignment, the cells wrap.
			EXPECT_EQ(pColumn->GetAlignment(), pColumn->GetHeaderAlignment() | DT_WORDBREAK);
		}
		EXPECT_EQ(pGrid->GetFreezeColumnsCount(), v.nFrozen);

		for (int nID : v.aryButtons)
		{
			SCOPED_TRACE(nID);
			// The template says only "Button"; the cast gives NULL unless the object attached to
			// the control is the kit's button class.
			CXTButton* pButton = DYNAMIC_DOWNCAST(CXTButton, ControlOf(pView, nID));
			ASSERT_NE(pButton, nullptr);
			EXPECT_EQ(pButton->GetXButtonStyle(), 0x1010u);
		}
		// The list's width when dropped down, in pixels, is separate from the 66 dialog units the
		// template gives the combo itself.
		EXPECT_EQ(::SendMessage(::GetDlgItem(pView->GetViewHwnd(), 1002), CB_GETDROPPEDWIDTH, 0, 0), 300);
		pView->Release();
	}
}

// The current view's grid gets ten 16 x 16 images cut from bitmap 2300, its
// magenta the transparent colour; the history view's grid gets none.
TEST_F(TablesTest, TheCurrentGridsImageListComesFromBitmap2300)
{
	ITradeView* pView = m_host.GetTradeView();
	ASSERT_NE(pView, nullptr);
	m_host.Pump();
	CXTPReportControl* pGrid = DYNAMIC_DOWNCAST(CXTPReportControl, ControlOf(pView, 1001));
	ASSERT_NE(pGrid, nullptr);
	CImageList* pImages = pGrid->GetImageList();
	ASSERT_NE(pImages, nullptr);
	ASSERT_EQ(pImages->GetImageCount(), 10);
	int cx = 0, cy = 0;
	ASSERT_TRUE(::ImageList_GetIconSize(pImages->GetSafeHandle(), &cx, &cy));
	EXPECT_EQ(cx, 16);
	EXPECT_EQ(cy, 16);

	// Each image drawn over a grey ground shows the bitmap's pixels, and the
	// ground where the bitmap is magenta.
	HBITMAP hStrip = ::LoadBitmap(ModuleInstance(), MAKEINTRESOURCE(2300));
	ASSERT_NE(hStrip, nullptr);
	HDC hStripDC = ::CreateCompatibleDC(NULL);
	HGDIOBJ hOldStrip = ::SelectObject(hStripDC, hStrip);
	HDC hDC = ::CreateCompatibleDC(NULL);
	// Made compatible with the strip's DC, which has the bitmap selected. A new memory DC such as
	// hDC holds a monochrome bitmap, and a target made from it would lose the colours.
	HBITMAP hTarget = ::CreateCompatibleBitmap(hStripDC, 160, 16);
	HGDIOBJ hOld = ::SelectObject(hDC, hTarget);
	const COLORREF clrGround = RGB(90, 91, 92);
	RECT rc = { 0, 0, 160, 16 };
	HBRUSH hGround = ::CreateSolidBrush(clrGround);
	::FillRect(hDC, &rc, hGround);
	::DeleteObject(hGround);
	CDC* pDC = CDC::FromHandle(hDC);
	// Image i goes to x = 16 * i, its own place in the strip (image 3 covers 48 to 63), so the two
	// DCs can be compared at equal coordinates.
	for (int i = 0; i < 10; i++)
		pImages->Draw(pDC, i, CPoint(16 * i, 0), ILD_TRANSPARENT);
	int nMagenta = 0, nWrong = 0;
	for (int y = 0; y < 16; y++)
	{
		for (int x = 0; x < 160; x++)
		{
			COLORREF clrBitmap = ::GetPixel(hStripDC, x, y);
			COLORREF clrDrawn = ::GetPixel(hDC, x, y);
			nMagenta += clrBitmap == RGB(255, 0, 255);
			// Magenta must have become the ground and other pixels must be unchanged. Counting
			// gives one failure instead of up to 2560.
			nWrong += clrDrawn != (clrBitmap == RGB(255, 0, 255) ? clrGround : clrBitmap);
		}
	}
	// Both bounds are needed for the comparison to mean something: some pixels must be transparent
	// and some must be drawn.
	EXPECT_GT(nMagenta, 0);
	EXPECT_LT(nMagenta, 160 * 16);
	EXPECT_EQ(nWrong, 0);
	::SelectObject(hDC, hOld);
	::DeleteObject(hTarget);
	::DeleteDC(hDC);
	::SelectObject(hStripDC, hOldStrip);
	::DeleteObject(hStrip);
	::DeleteDC(hStripDC);
	pView->Release();

	ITradeView* pHis = m_host.GetHisTradeView();
	ASSERT_NE(pHis, nullptr);
	m_host.Pump();
	CXTPReportControl* pHisGrid = DYNAMIC_DOWNCAST(CXTPReportControl, ControlOf(pHis, 1001));
	ASSERT_NE(pHisGrid, nullptr);
	EXPECT_EQ(pHisGrid->GetImageList(), nullptr);
	pHis->Release();
}

}  // namespace
