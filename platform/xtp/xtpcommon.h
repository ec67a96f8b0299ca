// xtpcommon.h - the kit's shared services: colours, popup menus, resources.
#pragma once

#include <afxwin.h>

// The kit's colours by Windows system colour index (COLOR_WINDOW, COLOR_BTNFACE,
// ...). A colour may be overridden for the whole kit; by default each is the
// system's.
class VT_API CXTPColorManager {
public:
    COLORREF GetColor(int nIndex) const;
    void SetColor(int nIndex, COLORREF clr);   // XTP_COLOR_SYSTEM restores the system's
    void RefreshColors();                      // drops every override
    static CXTPColorManager& Instance();
private:
    CXTPColorManager() = default;
    static const int kColors = 32;
    COLORREF m_clrOverride[kColors] = {};
    bool m_bOverride[kColors] = {};
};
#define XTP_COLOR_SYSTEM ((COLORREF)-1)
VT_API CXTPColorManager* XTPColorManager();

// Popup menus. The kit's command bars are not built; TrackPopupMenu shows a
// menu through the platform's popup menu (and so through its answerer seam).
class VT_API CXTPCommandBars : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPCommandBars)
public:
    // With TPM_RETURNCMD the chosen command (0 when cancelled); otherwise
    // the command goes to pWnd as WM_COMMAND and the result says whether one
    // was chosen. pWndOwner, when given, receives the commands in place of
    // pWnd. rcExclude and pCommandBars are accepted and not used.
    static BOOL TrackPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT rcExclude = nullptr,
                               CWnd* pWndOwner = nullptr, CXTPCommandBars* pCommandBars = nullptr);
};

// The kit's texts. The kit carries its own (English) texts; a resource file
// may be named for translated ones. The file is recorded and checked for
// existence; the kit does not read resource libraries of another platform,
// so its own texts stay in use either way.
#define XTP_IDS_REPORT_NOITEMS 61000
class VT_API CXTPResourceManager {
public:
    void SetResourceFile(LPCTSTR lpszResourceFile);
    CString GetResourceFile() const { return m_strResourceFile; }
    // TRUE when the named file exists.
    BOOL IsResourceFileFound() const { return m_bFileFound; }
    // One of the kit's texts (XTP_IDS_*); FALSE for an unknown ID.
    BOOL LoadString(CString* pString, UINT nIDResource) const;
    static CXTPResourceManager& Instance();
private:
    CXTPResourceManager() = default;
    CString m_strResourceFile;
    BOOL m_bFileFound = FALSE;
};
VT_API CXTPResourceManager* XTPResourceManager();
