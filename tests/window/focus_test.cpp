// Keyboard focus in the current-task view: the kit's buttons and the
// account combo show where the focus is once the trader moves it with the
// keyboard, and not before (the window's keyboard cues).
#include "window_fixture.h"

namespace {

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
	int n = 0;
	for (size_t i = 0; i < a.size() && i < b.size(); i++)
		n += a[i] != b[i];
	return n;
}

void Key(WPARAM vk, bool bShift = false)
{
	if (bShift)
		::VtInjectKey(WM_KEYDOWN, VK_SHIFT);
	::VtInjectKey(WM_KEYDOWN, vk);
	::VtInjectKey(WM_KEYUP, vk);
	if (bShift)
		::VtInjectKey(WM_KEYUP, VK_SHIFT);
}

TEST_F(WindowTest, ButtonsAndTheComboShowTheFocusAfterKeyboardUse)
{
	Open();
	HWND hCombo = ::GetDlgItem(m_hView, 1002);
	HWND hSelect = ::GetDlgItem(m_hView, 1009);
	HWND hStart = ::GetDlgItem(m_hView, 1008);

	::SetFocus(hStart);
	m_host.Pump();
	std::vector<uint32_t> aryStartHidden = Pixels(HostRect(hStart, TRUE));
	::SetFocus(hCombo);
	m_host.Pump();
	std::vector<uint32_t> aryComboHidden = Pixels(HostRect(hCombo, TRUE));
	::SetFocus(hSelect);
	m_host.Pump();

	Key(VK_TAB);   // 選取 -> 啟動選取
	m_host.Pump();
	ASSERT_EQ(::GetFocus(), hStart);
	EXPECT_GT(Differing(aryStartHidden, Pixels(HostRect(hStart, TRUE))), 20);

	::SetFocus(::GetDlgItem(m_hView, 1105));
	m_host.Pump();
	Key(VK_TAB, true);   // the stock edit -> the combo
	m_host.Pump();
	ASSERT_EQ(::GetFocus(), hCombo);
	EXPECT_GT(Differing(aryComboHidden, Pixels(HostRect(hCombo, TRUE))), 20);
	SavePng("window_focus_combo.png");
}

}  // namespace
