// The control wrappers over the real controls, and bitmaps from the
// current module's resources.
#include <gtest/gtest.h>

#include "afxwnd_test_util.h"

#include <cstring>

namespace {

// A 2 x 2, 24-bit bottom-up BMP: bottom row blue, green; top row red, white.
const unsigned char kBmp[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                      // file header
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,        // info header ...
    16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    255, 0, 0, 0, 255, 0, 0, 0,        // bottom row (BGR), padded to 8 bytes
    0, 0, 255, 255, 255, 255, 0, 0,    // top row
};

// Supplies the parent window. The controls are locals of the test bodies, so their objects are
// gone before TearDown destroys the frame.
class ControlsTest : public ::testing::Test {
protected:
    CHostFrame frame;
    // A failed ASSERT here makes the framework skip the test body, so no control is created
    // without a parent.
    void SetUp() override { ASSERT_TRUE(frame.CreateFrame()); }
    void TearDown() override { frame.DestroyWindow(); }
};

TEST_F(ControlsTest, ComboBoxItemsDataAndText) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 10, 200, 200), &frame, 1));
    EXPECT_EQ(combo.AddString("乙"), 0);
    // The place CBS_SORT gives this item is not checked, and the later lines do not depend on it.
    combo.AddString("甲");
    int idx = combo.InsertString(0, "全部帳號");  // inserting keeps the given place
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(combo.GetCount(), 3);
    int dummy = 5;
    // Each item carries one pointer-sized value. Pointer and integer access are two views of it,
    // so the test uses different items for them.
    combo.SetItemDataPtr(1, &dummy);
    EXPECT_EQ(combo.GetItemDataPtr(1), &dummy);
    combo.SetItemData(2, 77);
    EXPECT_EQ(combo.GetItemData(2), 77u);
    CString s;
    combo.GetLBText(0, s);
    EXPECT_STREQ((LPCSTR)s, "全部帳號");
    char buf[32] = {0};
    // This overload copies into a plain buffer without knowing its size, so the buffer must hold
    // the text and its terminator. Lengths are in bytes, not characters.
    EXPECT_EQ(combo.GetLBText(0, buf), (int)strlen("全部帳號"));
    EXPECT_EQ(combo.GetLBTextLen(0), (int)strlen("全部帳號"));
    // A start of -1 searches from the first item.
    EXPECT_EQ(combo.FindStringExact(-1, "全部帳號"), 0);
    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    combo.SetDroppedWidth(300);
    EXPECT_EQ(combo.GetDroppedWidth(), 300);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    // Item 0 no longer exists. s still holds the old text from above, so an empty result shows
    // that the failed call clears it.
    combo.GetLBText(0, s);
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(ControlsTest, DateTimeCtrlTimesAndRanges) {
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &frame, 2));
    COleDateTime day(2026, 12, 22, 0, 0, 0);
    ASSERT_TRUE(picker.SetTime(day));
    COleDateTime got;
    ASSERT_TRUE(picker.GetTime(got));
    EXPECT_EQ(got.GetYear(), 2026);
    EXPECT_EQ(got.GetMonth(), 12);
    EXPECT_EQ(got.GetDay(), 22);

    COleDateTime minDay(2026, 1, 1, 0, 0, 0);
    ASSERT_TRUE(picker.SetRange(&minDay, nullptr));  // no upper limit
    COleDateTime lo, hi;
    // The result flags the limits that are set, here the lower one alone, and the open end comes
    // back with null status.
    EXPECT_EQ(picker.GetRange(&lo, &hi), (DWORD)GDTR_MIN);
    EXPECT_EQ(lo.GetYear(), 2026);
    EXPECT_EQ(hi.GetStatus(), COleDateTime::null);

    CTime t;
    // The CTime and SYSTEMTIME overloads return a GDT code, whereas the COleDateTime one used
    // above returns success or failure.
    EXPECT_EQ(picker.GetTime(t), (DWORD)GDT_VALID);
    EXPECT_EQ(t.GetDay(), 22);
    CTime t2(2026, 3, 4, 0, 0, 0);
    // 4 March lies after the lower limit of 1 January, which is still in force.
    ASSERT_TRUE(picker.SetTime(&t2));
    SYSTEMTIME st{};
    EXPECT_EQ(picker.GetTime(&st), (DWORD)GDT_VALID);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 4);
}

TEST_F(ControlsTest, EditSelectionAndButtonState) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 30), &frame, 3));
    edit.SetWindowText("2330台積電");
    // 0 to -1 selects the whole text, so the end reported below is its length in bytes.
    edit.SetSel(0, -1);
    int a = -1, b = -1;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, (int)strlen("2330台積電"));
    // The start goes in the low word and the end in the high word: this selects the four digits,
    // and ReplaceSel then leaves the rest of the text alone.
    edit.SetSel(MAKELONG(0, 4));
    EXPECT_EQ(edit.GetSel(), (DWORD)MAKELONG(0, 4));
    edit.ReplaceSel("2317");
    CString s;
    edit.GetWindowText(s);
    EXPECT_STREQ((LPCSTR)s, "2317台積電");
    edit.SetReadOnly(TRUE);
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);

    CButton check;
    ASSERT_TRUE(check.Create("勾選", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 40, 100, 60), &frame, 4));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // The kind of button is held in the low four bits, and the mask drops the other style bits.
    EXPECT_EQ(check.GetButtonStyle() & 0x0F, (UINT)BS_AUTOCHECKBOX);
    check.SetState(TRUE);
    EXPECT_TRUE(check.GetState() & BST_PUSHED);
}

TEST(Bitmap, LoadsFromTheCurrentModulesResources) {
    // Static, because the registration below is given pointers to these tables.
    static const VT_BITMAPRES bitmaps[] = {{2300, kBmp, sizeof kBmp}};
    static const VT_RESOURCES res = {nullptr, 0, nullptr, 0, bitmaps, 1};
    HINSTANCE hOther = VtInstanceFromAddress((const void*)&AfxWndProc);  // stands in for a module
    // Kept so that the end of the test can put back whatever was registered for that module.
    const VT_RESOURCES* pPrevious = VtGetResources(hOther);
    VtRegisterResources(hOther, &res);
    {
        CBitmap bmp;
        EXPECT_FALSE(bmp.LoadBitmap(2300));  // not a resource of the current module
    }
    {
        // Makes the other module current until the end of this block, so the same LoadBitmap call
        // that failed above now finds its resource.
        AFX_MAINTAIN_STATE2 state(AfxGetModuleStateFor(hOther));
        CBitmap bmp;
        ASSERT_TRUE(bmp.LoadBitmap(2300));
        BITMAP bm{};
        ASSERT_GT(bmp.GetBitmap(&bm), 0);
        EXPECT_EQ(bm.bmWidth, 2);
        EXPECT_EQ(bm.bmHeight, 2);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* pOld = dc.SelectObject(&bmp);
        // Rows are stored bottom first and bytes in the order blue, green, red. Pixel (0, 0) is
        // therefore the first triple of the second stored row, 0, 0, 255, which is red, and (1, 1)
        // is the second triple of the first row, which is green.
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 255, 0));
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back before bmp ends.
        dc.SelectObject(pOld);

        CImageList il;
        // A strip two pixels wide cut into images one pixel wide gives two. White is the mask
        // colour.
        ASSERT_TRUE(il.Create(2300, 1, 0, RGB(255, 255, 255)));
        EXPECT_EQ(il.GetImageCount(), 2);
    }
    if (pPrevious) VtRegisterResources(hOther, pPrevious);
    else VtUnregisterResources(hOther);
}

}  // namespace
