// xtp_common.cpp - the kit's colour manager, popup menu and resource manager.
#include "xtpcommon.h"

#include <cstdio>

// ---------------------------------------------------------------------------
// Colours

CXTPColorManager& CXTPColorManager::Instance() {
    // Built on the first call and shared by every caller, so an override set anywhere shows
    // everywhere.
    static CXTPColorManager s_manager;
    return s_manager;
}

CXTPColorManager* XTPColorManager() { return &CXTPColorManager::Instance(); }

COLORREF CXTPColorManager::GetColor(int nIndex) const {
    // The range test must come before the array read; an index outside the table goes to the
    // system call.
    if (nIndex >= 0 && nIndex < kColors && m_bOverride[nIndex])
        return m_clrOverride[nIndex];
    return ::GetSysColor(nIndex);
}

void CXTPColorManager::SetColor(int nIndex, COLORREF clr) {
    if (nIndex < 0 || nIndex >= kColors)
        return;
    // XTP_COLOR_SYSTEM removes the override, so the index follows the system colour again.
    m_bOverride[nIndex] = clr != XTP_COLOR_SYSTEM;
    m_clrOverride[nIndex] = clr;
}

void CXTPColorManager::RefreshColors() {
    // Clearing the flags is enough, as GetColor reads a stored colour only when its flag is set.
    for (int i = 0; i < kColors; i++)
        m_bOverride[i] = false;
}

// ---------------------------------------------------------------------------
// Popup menus

IMPLEMENT_DYNAMIC(CXTPCommandBars, CCmdTarget)

BOOL CXTPCommandBars::TrackPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT rcExclude,
                                     CWnd* pWndOwner, CXTPCommandBars* pCommandBars) {
    (void)pCommandBars;
    if (pMenu == nullptr || pMenu->GetSafeHmenu() == nullptr)
        return FALSE;
    // The explicit owner wins over pWnd as the window that receives the menu's messages.
    CWnd* pTarget = pWndOwner != nullptr ? pWndOwner : pWnd;
    HWND hWnd = pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr;
    // With TPM_RETURNCMD in nFlags the result is the chosen command's identifier, so it can be
    // more than TRUE or FALSE.
    return ::TrackPopupMenu(pMenu->GetSafeHmenu(), nFlags, x, y, 0, hWnd, rcExclude);
}

// ---------------------------------------------------------------------------
// Resources

CXTPResourceManager& CXTPResourceManager::Instance() {
    static CXTPResourceManager s_manager;
    return s_manager;
}

CXTPResourceManager* XTPResourceManager() { return &CXTPResourceManager::Instance(); }

void CXTPResourceManager::SetResourceFile(LPCTSTR lpszResourceFile) {
    m_strResourceFile = lpszResourceFile != nullptr ? lpszResourceFile : "";
    // The empty test comes first and spares the disk lookup. Existence is judged by attributes
    // alone, at the time of this call.
    m_bFileFound = !m_strResourceFile.IsEmpty() &&
                   ::GetFileAttributes(m_strResourceFile) != INVALID_FILE_ATTRIBUTES;
}

namespace {
struct KitString {
    UINT nID;
    const char* pszText;
};
const KitString kKitStrings[] = {
    {XTP_IDS_REPORT_NOITEMS, "There are no items to show."},
};
}  // namespace

// A null pString turns the call into a test for the identifier; when there is no match, the
// caller's string is left untouched.
BOOL CXTPResourceManager::LoadString(CString* pString, UINT nIDResource) const {
    for (const KitString& s : kKitStrings) {
        if (s.nID == nIDResource) {
            if (pString != nullptr)
                *pString = s.pszText;
            return TRUE;
        }
    }
    return FALSE;
}
