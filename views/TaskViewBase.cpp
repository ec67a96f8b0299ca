// TaskViewBase.cpp - what both views share.
//
// Index
//   construction, services, user ID ......... CTaskViewBase(), SetServices, SetUserID, GetUserID
//   files ................................... EnsureFolderExist, SaveFile (through TaskStorage)
//   dialog set-up ........................... DoDataExchange, OnInitDialog, InitControls, LayoutControls
//   window messages ......................... OnPaint, OnSize, PreTranslateMessage, OnRemoveTaskRec,
//                                             OnItemButtonNotify (GetItemButtonNotify)
//   task list and grid ...................... FindTaskRec, FindRowIndex, UpdateOneTaskRec, AddRecords,
//                                             ClearTaskRecAndReport, ClearTaskRecs, ClearRows, ClearReport,
//                                             InitReportColumns
//   checked rows and the three commands ..... CheckSelect, GetSelectTaskIDs, PrepareStart, RunSelectCommand
//   query ................................... OnBtnQuery
//   accounts ................................ LoadAccounts, ClearAccounts, IsAccountSelected, GetAccountKind
//   date pickers (history dialog) ........... GetPickerDate, SetPickerTime
// The user folder, creating folders and replacing a file are in TaskStorage.
//
// The task list is ordered by set time, newest first; every grid row belongs
// to a task of the list (its record's task ID names one), while tasks may be
// in the list without a row (filtered out by the view's AddRecord).
#include "stdafx.h"
#include "TaskViewBase.h"
#include "DatRecItems.h"
#include "DatReportRecord.h"
#include "TaskStorage.h"
#include "TraceSink.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CTaskViewBase, CDialog)

BEGIN_MESSAGE_MAP(CTaskViewBase, CDialog)
	ON_WM_PAINT()
	ON_WM_SIZE()
	ON_MESSAGE(WM_REMOVE_TASKREC, OnRemoveTaskRec)
	ON_BN_CLICKED(IDC_BTN_QUERY, OnBtnQuery)
	ON_BN_CLICKED(IDC_BTN_STARTSELECT, OnBtnStartSelect)
	ON_BN_CLICKED(IDC_BTN_STOPSELECT, OnBtnStopSelect)
	ON_BN_CLICKED(IDC_BTN_DELETESELECT, OnBtnDeleteSelect)
	ON_NOTIFY(NM_ITEMBUTTONCLICK, IDC_REPORT, OnItemButtonNotify)
	ON_CBN_SELCHANGE(IDC_CBO_ACCOUNT, OnSelChangeAccount)
END_MESSAGE_MAP()

CTaskViewBase::CTaskViewBase(ITradeViewHost* pHost, CWnd* pParent, int nViewType)
	: CDialog(IDD_VIEW_TASKRECORD, pParent)
	, m_pHost(pHost)
	, m_nViewType(nViewType)
	, m_pServices(NULL)
	, m_pTradeService(NULL)
	, m_pUserService(NULL)
	// The host gives the colours with its trade service; until then (or
	// without one) the views use the classic dialog and window colours.
	, m_clrBackground(::GetSysColor(COLOR_BTNFACE))
	, m_clrEvenRow(RGB(255, 255, 255))
	, m_clrOddRow(RGB(255, 255, 255))
	, m_bSaveEnabled(FALSE)
	, m_nTaskListChanges(0)
{
}

CTaskViewBase::~CTaskViewBase()
{
	CTaskViewBase::ClearTaskRecs();
	ClearAccounts();
}

void CTaskViewBase::SetServices(ITradeViewServices* pServices)
{
	m_pServices = pServices;
	if (m_pServices == NULL)
		return;

	m_pTradeService = m_pServices->GetTradeService();
	if (m_pTradeService != NULL)
	{
		m_clrBackground = m_pTradeService->GetColor(4);
		m_clrEvenRow = m_pTradeService->GetColor(47);
		m_clrOddRow = m_pTradeService->GetColor(46);
	}
	m_pUserService = m_pServices->GetUserService();
}

BOOL CTaskViewBase::SetUserID(CString* pStrUserID)
{
	if (pStrUserID != NULL)
		m_strUserID = *pStrUserID;
	return TRUE;
}

CString CTaskViewBase::GetUserID()
{
	if (m_pUserService != NULL)
		m_strUserID = m_pUserService->GetUserID();
	return m_strUserID;
}

BOOL CTaskViewBase::EnsureFolderExist(const CString& strPath)
{
	return CreateFolders("CTaskViewBase::EnsureFolderExist", strPath);
}

BOOL CTaskViewBase::SaveFile(LPCTSTR lpszFileName, const CString& strText)
{
	CTaskFileWriter file;
	if (!OpenSaveFile(lpszFileName, &file))
		return FALSE;
	file.OnText((LPCTSTR)strText, (size_t)strText.GetLength());
	return file.Commit();
}

BOOL CTaskViewBase::OpenSaveFile(LPCTSTR lpszFileName, CTaskFileWriter* pFile)
{
	if (!m_bSaveEnabled)
		return FALSE;

	CString strPath;
	if (!GetUserFilePath("CTaskViewBase::SaveFile", GetUserID(), lpszFileName, &strPath))
		return FALSE;

	if (!EnsureFolderExist(strPath))
	{
		CString strTrace;
		strTrace.Format("CTaskViewBase::SaveFile EnsureFolderExist Fail. Path=[%s]", (LPCTSTR)strPath);
		TraceLine(strTrace, 0);
		return FALSE;
	}
	return pFile->Open("CTaskViewBase::SaveFile", strPath);
}

BOOL CTaskViewBase::LoadTaskRecs(CPtrArray* pAryTaskRec)
{
	if (!DoLoadTaskRecs(pAryTaskRec))
	{
		TraceLine("CTaskViewBase::LoadTaskRecs DoLoadTaskRecs Fail.", 0);
		return FALSE;
	}
	return TRUE;
}

// ---------------------------------------------------------------------------
// Dialog set-up

void CTaskViewBase::DoDataExchange(CDataExchange* pDX)
{
	CDialog::DoDataExchange(pDX);
	DDX_Control(pDX, IDC_REPORT, m_wndReport);
	DDX_Control(pDX, IDC_CBO_ACCOUNT, m_cboAccount);
	DDX_Control(pDX, IDC_BTN_QUERY, m_btnQuery);
}

BOOL CTaskViewBase::OnInitDialog()
{
	CDialog::OnInitDialog();

	// The base's own reload, not the virtual one.
	CTaskViewBase::LoadAccounts(TRUE);
	InitControls();

	if (m_wndReport.GetSafeHwnd() != NULL)
	{
		CXTPReportPaintManager* pPaintManager = m_wndReport.GetPaintManager();
		pPaintManager->m_strNoItems.Empty();
		pPaintManager->m_bHideSelection = TRUE;
		pPaintManager->m_bUseAlternativeBackground = FALSE;
		pPaintManager->m_bShadeSortColumn = TRUE;

		CXTPReportHeader* pHeader = m_wndReport.GetReportHeader();
		pHeader->m_bAllowColumnRemove = FALSE;
		pHeader->m_bAllowColumnReorder = FALSE;
		pHeader->SetAutoColumnSizing(FALSE);

		m_wndReport.ModifyStyle(0x1, WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP);
		m_wndReport.SetMultipleSelection(FALSE);
		m_wndReport.SetFocusedRow(m_wndReport.GetFocusedRow(), FALSE, FALSE);
		pPaintManager->SetGridStyle(TRUE, xtpReportGridSmallDots);
		m_wndReport.AdjustScrollBars();
	}

	InitReportHeader();
	InitData();
	LayoutControls();
	return TRUE;
}

void CTaskViewBase::InitControls()
{
	if (m_btnQuery.GetSafeHwnd() != NULL)
		m_btnQuery.SetXButtonStyle(BS_XT_XPFLAT | BS_XT_CENTER, TRUE);
	if (m_cboAccount.GetSafeHwnd() != NULL)
		m_cboAccount.SetDroppedWidth(300);
}

BOOL CTaskViewBase::InitData()
{
	return TRUE;
}

BOOL CTaskViewBase::PrepareQuery()
{
	return TRUE;
}

int CTaskViewBase::GetCheckColumn()
{
	return 0;
}

BOOL CTaskViewBase::GetFinishedTaskRecs(CPtrArray* /*pAryTaskRec*/)
{
	return TRUE;
}

// The grid fills the client area from its template top down; the controls
// above it keep their template positions.
void CTaskViewBase::LayoutControls()
{
	CRect rcClient;
	GetClientRect(&rcClient);

	int nTop = rcClient.top;
	CWnd* pReport = GetDlgItem(IDC_REPORT);
	if (pReport != NULL)
	{
		CRect rcReport;
		pReport->GetWindowRect(&rcReport);
		ScreenToClient(&rcReport);
		nTop = rcReport.top;
	}

	if (m_wndReport.GetSafeHwnd() != NULL)
		m_wndReport.MoveWindow(rcClient.left, nTop, rcClient.Width(), rcClient.bottom - nTop, TRUE);
}

// ---------------------------------------------------------------------------
// Window messages

void CTaskViewBase::OnPaint()
{
	{
		CClientDC dc(this);
		CRect rcClient;
		GetClientRect(&rcClient);
		dc.FillSolidRect(&rcClient, m_clrBackground);
	}
	Default();
}

void CTaskViewBase::OnSize(UINT nType, int cx, int cy)
{
	CDialog::OnSize(nType, cx, cy);
	if (nType != SIZE_MINIMIZED && cx != 0 && cy != 0)
		LayoutControls();
}

BOOL CTaskViewBase::PreTranslateMessage(MSG* pMsg)
{
	// Enter and Escape must neither press a default button nor close the view.
	if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
		pMsg->wParam = 0;
	return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CTaskViewBase::OnRemoveTaskRec(WPARAM /*wParam*/, LPARAM lParam)
{
	// The host gives the record up with the message: the view frees it.
	CTaskRecord* pRecord = reinterpret_cast<CTaskRecord*>(lParam);
	if (pRecord != NULL)
	{
		CStringArray aryTaskID;
		aryTaskID.Add(pRecord->strTaskID);
		ClearTaskRecAndReport(&aryTaskID);
		delete pRecord;
	}
	return 1;
}

void CTaskViewBase::OnItemButtonNotify(NMHDR* pNotifyStruct, LRESULT* pResult)
{
	OnItemButtonClick(pNotifyStruct, pResult);
}

XTP_NM_REPORTRECORDITEM* CTaskViewBase::GetItemButtonNotify(NMHDR* pNotifyStruct, LRESULT* pResult)
{
	if (pResult != NULL)
		*pResult = 0;

	XTP_NM_REPORTRECORDITEM* pItemNotify = (XTP_NM_REPORTRECORDITEM*)pNotifyStruct;
	if (pItemNotify == NULL || pItemNotify->pRow == NULL || pItemNotify->pColumn == NULL || m_pHost == NULL)
		return NULL;
	return pItemNotify;
}

void CTaskViewBase::OnSelChangeAccount()
{
	AddRecords();
}

// ---------------------------------------------------------------------------
// Task list and grid

CTaskRecord* CTaskViewBase::FindTaskRec(const CString* pStrTaskID, int* pnListIndex, int* pnRowIndex)
{
	if (pnListIndex != NULL)
		*pnListIndex = -1;
	if (pnRowIndex != NULL)
		*pnRowIndex = -1;
	if (pStrTaskID == NULL)
		return NULL;

	// A task ID that no record carries needs no search.
	m_taskIndex.Check(m_aryTaskRec);
	const CTaskRecord* pHint = NULL;
	if (!m_taskIndex.Find(*pStrTaskID, &pHint))
		return NULL;

	// The first record with the ID. Two multi-byte strings compare equal
	// exactly when their bytes do, so the length and the bytes are compared.
	// When only one record has the ID and the index knows which, its place
	// is found by the pointer, without reading every record's ID.
	std::string_view strKey = CTaskIdIndex::Key(*pStrTaskID);
	int nFirst = 0;
	if (pHint != NULL)
	{
		INT_PTR nAt = m_taskIndex.Locate(m_aryTaskRec, *pStrTaskID);
		if (nAt >= 0 && CTaskIdIndex::Key(((CTaskRecord*)m_aryTaskRec.GetAt(nAt))->strTaskID) == strKey)
			nFirst = (int)nAt;
	}
	for (int i = nFirst; i < m_aryTaskRec.GetSize(); i++)
	{
		CTaskRecord* pRecord = (CTaskRecord*)m_aryTaskRec.GetAt(i);
		if (pRecord != NULL && CTaskIdIndex::Key(pRecord->strTaskID) == strKey)
		{
			if (pnRowIndex != NULL)
				*pnRowIndex = FindRowIndex(pStrTaskID);
			if (pnListIndex != NULL)
				*pnListIndex = i;
			return pRecord;
		}
	}
	return NULL;
}

// The grid's record at the index as a task row, null for any other record.
// The grid's rows are of the one class: the class chain is walked only for
// another.
static const CDatReportRecord* RowRecord(CXTPReportRecords* pRecords, int nIndex)
{
	CXTPReportRecord* pAny = pRecords->GetAt(nIndex);
	if (pAny != NULL && pAny->GetRuntimeClass() == RUNTIME_CLASS(CDatReportRecord))
		return static_cast<CDatReportRecord*>(pAny);
	return DYNAMIC_DOWNCAST(CDatReportRecord, pAny);
}

int CTaskViewBase::FindRowIndex(const CString* pStrTaskID)
{
	if (m_wndReport.GetSafeHwnd() == NULL)
		return -1;
	CXTPReportRecords* pRecords = m_wndReport.GetRecords();
	if (pRecords == NULL || pRecords->GetCount() == 0)
		return -1;

	int nCount = pRecords->GetCount();
	if (pStrTaskID == NULL)
		return nCount;
	// The IDs compare as the list's comparison sees them: the bytes up to the
	// first terminator. The key is measured once; a row's ID is read only as
	// far as it can match (its first byte rejects nearly every row), never
	// past its own terminator.
	std::string_view strKey = CTaskIdIndex::Key(*pStrTaskID);
	UINT nChanges = pRecords->GetChangeCount();
	int nFound = m_rowIndex.Find(nChanges, nCount, strKey);
	if (nFound >= 0)
	{
		const CDatReportRecord* pRecord = nFound < nCount ? RowRecord(pRecords, nFound) : NULL;
		if (nFound == nCount || (pRecord != NULL && CTaskIdIndex::Key(pRecord->m_strTaskID) == strKey))
			return nFound;
		m_rowIndex.Clear();  // an ID changed behind the grid's back: walk
	}
	const char* pszKey = strKey.data();
	size_t nKeyLen = strKey.size();
	int nRow = nCount;
	for (int i = 0; i < nCount; i++)
	{
		const CDatReportRecord* pRecord = RowRecord(pRecords, i);
		if (pRecord == NULL)
			continue;
		LPCTSTR pszID = pRecord->m_strTaskID;
		if (pszID[0] == pszKey[0] && strncmp(pszID, pszKey, nKeyLen) == 0 && pszID[nKeyLen] == '\0')
		{
			nRow = i;
			break;
		}
	}
	// Walks over the same rows that add up to reading them twice (updates of
	// held tasks) make the map by ID pay.
	if (m_rowIndex.Walked(nChanges, nCount, nRow < nCount ? nRow + 1 : nCount))
	{
		m_rowIndex.Build(nChanges, nCount, [&](int i, std::string_view* pKey) {
			const CDatReportRecord* pRecord = RowRecord(pRecords, i);
			if (pRecord == NULL)
				return false;
			*pKey = CTaskIdIndex::Key(pRecord->m_strTaskID);
			return true;
		});
	}
	return nRow;
}

static BOOL IsValidRow(CDatReportCtrl& wndReport, int nRowIndex)
{
	CXTPReportRecords* pRecords = wndReport.GetRecords();
	return pRecords != NULL && nRowIndex >= 0 && nRowIndex < pRecords->GetCount();
}

BOOL CTaskViewBase::UpdateOneTaskRec(CTaskRecord* pRecord)
{
	if (pRecord == NULL)
	{
		TraceLine("CTaskViewBase::UpdateOneTaskRec NULL == pRecord.", 0);
		return FALSE;
	}

	CTaskRecord* pCopy = NULL;
	try
	{
		pCopy = new CTaskRecord(*pRecord);
	}
	catch (...)
	{
		TraceLine("CTaskViewBase::UpdateOneTaskRec new CTaskRecord fail.", 0);
		return TRUE;
	}

	int nListIndex = -1;
	int nRowIndex = -1;
	CTaskRecord* pOld = FindTaskRec(&pCopy->strTaskID, &nListIndex, &nRowIndex);
	if (pOld != NULL)
	{
		// The task keeps its place, even if its set time changed.
		m_aryTaskRec.SetAt(nListIndex, pCopy);
		m_nTaskListChanges++;
		m_taskIndex.NoteReplaced(m_aryTaskRec, nListIndex);
		m_taskIndex.Replaced(pCopy->strTaskID, pCopy);
		if (IsValidRow(m_wndReport, nRowIndex))
			AddRecord(pCopy, FALSE, nRowIndex);
		delete pOld;
	}
	else
	{
		// Newest first; a task whose time equals an existing one's goes in
		// front of it; rows follow the same relative order.
		int nCount = (int)m_aryTaskRec.GetSize();
		int nListPos = nCount;
		m_taskIndex.Check(m_aryTaskRec);
		if (m_taskIndex.IsOrdered())
		{
			// The first task that is not newer, searched by halves.
			int nLow = 0;
			int nHigh = nCount;
			while (nLow < nHigh)
			{
				int nMid = nLow + (nHigh - nLow) / 2;
				if (((CTaskRecord*)m_aryTaskRec.GetAt(nMid))->nSetTime <= pCopy->nSetTime)
					nHigh = nMid;
				else
					nLow = nMid + 1;
			}
			nListPos = nLow;
		}
		else
		{
			for (int i = 0; i < nCount; i++)
			{
				CTaskRecord* pRec = (CTaskRecord*)m_aryTaskRec.GetAt(i);
				if (pRec != NULL && pRec->nSetTime <= pCopy->nSetTime)
				{
					nListPos = i;
					break;
				}
			}
		}

		CXTPReportRecords* pRecords = m_wndReport.GetSafeHwnd() != NULL ? m_wndReport.GetRecords() : NULL;
		int nRowPos = pRecords != NULL ? pRecords->GetCount() : 0;
		for (int i = nListPos; i < nCount; i++)
		{
			CTaskRecord* pRec = (CTaskRecord*)m_aryTaskRec.GetAt(i);
			if (pRec == NULL || pRec->nSetTime > pCopy->nSetTime)
				continue;
			int nRow = FindRowIndex(&pRec->strTaskID);
			if (IsValidRow(m_wndReport, nRow))
			{
				nRowPos = nRow;
				break;
			}
		}

		m_aryTaskRec.InsertAt(nListPos, pCopy);
		m_nTaskListChanges++;
		m_taskIndex.Added(pCopy->strTaskID, pCopy);
		AddRecord(pCopy, TRUE, nRowPos);
	}

	if (m_wndReport.GetSafeHwnd() != NULL)
		m_wndReport.Populate();
	return TRUE;
}

BOOL CTaskViewBase::AddRecords()
{
	try
	{
		ClearRows();
		for (int i = 0; i < m_aryTaskRec.GetSize(); i++)
		{
			CTaskRecord* pRecord = (CTaskRecord*)m_aryTaskRec.GetAt(i);
			if (pRecord != NULL)
				AddRecord(pRecord, TRUE, -1);
		}
		if (m_wndReport.GetSafeHwnd() != NULL)
			m_wndReport.Populate();
		return TRUE;
	}
	catch (...)
	{
		TraceLine("CTaskViewBase::AddRecords Exception.", 0);
		return FALSE;
	}
}

BOOL CTaskViewBase::ClearTaskRecAndReport(CStringArray* pAryTaskID)
{
	if (m_wndReport.GetSafeHwnd() == NULL)
	{
		TraceLine("CTaskViewBase::ClearTaskRecAndReport m_wndReport.GetSafeHwnd() == False", 0);
		return FALSE;
	}

	// Each ID given takes the first record of the list that carries it, if
	// any, and then the first grid record that carries it. For a few IDs
	// (a task the host removes) that is done ID by ID: the task ID index
	// finds the record, and the grid is searched from its top. For many
	// (the finished tasks handed over to history), searching the list and
	// the grid for each would cost what both hold for every ID: the list and
	// the grid are then walked once each, and a task given n times takes at
	// most its first n records and, for each record taken, one grid record.
	// Either way the same records and rows go, and the others keep their
	// order.
	if (pAryTaskID != NULL && pAryTaskID->GetSize() <= 16)
	{
		for (int i = 0; i < pAryTaskID->GetSize(); i++)
		{
			CString strTaskID = pAryTaskID->GetAt(i);
			int nListIndex = -1;
			int nRowIndex = -1;
			CTaskRecord* pRecord = FindTaskRec(&strTaskID, &nListIndex, &nRowIndex);
			if (pRecord == NULL)
				continue;
			m_taskIndex.Removed(pRecord->strTaskID);
			delete pRecord;
			m_aryTaskRec.RemoveAt(nListIndex);
			m_nTaskListChanges++;
			if (IsValidRow(m_wndReport, nRowIndex))
				m_wndReport.GetRecords()->RemoveAt(nRowIndex);
		}
	}
	else if (pAryTaskID != NULL)
	{
		struct TAKE
		{
			int nGiven = 0;    // times the ID was given
			int nRecords = 0;  // list records taken
			int nRows = 0;     // grid records taken
		};
		std::unordered_map<std::string_view, TAKE, CTaskIdHash, std::equal_to<>> mapTake;
		mapTake.reserve((size_t)pAryTaskID->GetSize());
		for (int i = 0; i < pAryTaskID->GetSize(); i++)
			mapTake[CTaskIdIndex::Key(pAryTaskID->ElementAt(i))].nGiven++;

		m_taskIndex.Check(m_aryTaskRec);
		int nKept = 0;
		for (int i = 0; i < m_aryTaskRec.GetSize(); i++)
		{
			CTaskRecord* pRecord = (CTaskRecord*)m_aryTaskRec.GetAt(i);
			if (pRecord != NULL)
			{
				auto it = mapTake.find(CTaskIdIndex::Key(pRecord->strTaskID));
				if (it != mapTake.end() && it->second.nRecords < it->second.nGiven)
				{
					it->second.nRecords++;
					m_taskIndex.Removed(pRecord->strTaskID);
					delete pRecord;
					m_nTaskListChanges++;
					continue;
				}
			}
			m_aryTaskRec.SetAt(nKept++, pRecord);
		}
		m_aryTaskRec.SetSize(nKept);

		CXTPReportRecords* pRecords = m_wndReport.GetRecords();
		if (pRecords != NULL)
		{
			std::vector<int> aryRows;
			for (int i = 0; i < pRecords->GetCount(); i++)
			{
				const CDatReportRecord* pRecord = RowRecord(pRecords, i);
				if (pRecord == NULL)
					continue;
				auto it = mapTake.find(CTaskIdIndex::Key(pRecord->m_strTaskID));
				if (it != mapTake.end() && it->second.nRows < it->second.nRecords)
				{
					it->second.nRows++;
					aryRows.push_back(i);
				}
			}
			pRecords->RemoveAt(aryRows);
		}
	}

	m_wndReport.Populate();
	return TRUE;
}

void CTaskViewBase::ClearTaskRecs()
{
	for (int i = 0; i < m_aryTaskRec.GetSize(); i++)
		delete (CTaskRecord*)m_aryTaskRec.GetAt(i);
	m_aryTaskRec.SetSize(0);
	m_nTaskListChanges++;
	m_taskIndex.Clear();
}

void CTaskViewBase::ClearRows()
{
	if (m_wndReport.GetSafeHwnd() == NULL)
	{
		TraceLine("CTaskViewBase::ClearReport m_wndReport.GetSafeHwnd() == False", 0);
		return;
	}
	CXTPReportRecords* pRecords = m_wndReport.GetRecords();
	if (pRecords != NULL && pRecords->GetCount() > 0)
		pRecords->RemoveAll();
	m_wndReport.Populate();
}

void CTaskViewBase::ClearReport()
{
	if (m_wndReport.GetSafeHwnd() == NULL)
	{
		TraceLine("CTaskViewBase::ClearReport m_wndReport.GetSafeHwnd() == False", 0);
		return;
	}
	ClearRows();
	m_wndReport.GetColumns()->Clear();
	m_wndReport.Populate();
}

BOOL CTaskViewBase::InitReportColumns(const TASKVIEW_COLUMN* pTable, int nCount, int nFrozenColumns,
                                      PFN_SETUP_COLUMN pfnSetUp)
{
	ClearReport();
	try
	{
		for (int i = 0; i < nCount; i++)
		{
			const TASKVIEW_COLUMN& column = pTable[i];
			CString strCaption;
			strCaption.LoadString(column.nCaptionID);
			CXTPReportColumn* pColumn =
			    new CXTPReportColumn(column.nIndex, strCaption, column.nWidth, column.bAutoSize, -1, TRUE, TRUE);
			pColumn->SetHeaderIndent(column.nHeaderIndent);
			m_wndReport.AddColumn(pColumn);
			pColumn->SetVisible(column.bVisible);
			if (pfnSetUp != NULL)
				pfnSetUp(pColumn, column);
			int nAlignment = pColumn->GetAlignment();
			pColumn->SetHeaderAlignment(nAlignment);
			pColumn->SetAlignment(nAlignment | DT_WORDBREAK);
		}
		m_wndReport.SetFreezeColumnsCount(nFrozenColumns);
		m_wndReport.Populate();
		return TRUE;
	}
	catch (...)
	{
		ClearReport();
		return FALSE;
	}
}

COLORREF CTaskViewBase::GetRowColor(int nRowIndex)
{
	return (nRowIndex % 2 == 0) ? m_clrEvenRow : m_clrOddRow;
}

CString CTaskViewBase::FormatGridTime(__time32_t nTime)
{
	return CTime(nTime).Format("%Y/%m/%d\n%H:%M:%S");
}

void CTaskViewBase::ShowMessage(LPCTSTR lpszText)
{
	CString strCaption;
	strCaption.LoadString(IDS_MSG_CAPTION);
	MessageBox(lpszText, strCaption, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

// ---------------------------------------------------------------------------
// Checked rows and the three commands

BOOL CTaskViewBase::CheckSelect(BOOL bCheck)
{
	if (m_wndReport.GetSafeHwnd() == NULL)
	{
		TraceLine("CTaskViewBase::CheckSelect m_wndReport.GetSafeHwnd() == False", 0);
		return FALSE;
	}
	CXTPReportRecords* pRecords = m_wndReport.GetRecords();
	if (pRecords == NULL)
	{
		TraceLine("CTaskViewBase::CheckSelect m_wndReport.GetRecords() == NULL", 0);
		return FALSE;
	}
	if (pRecords->GetCount() == 0)
		return TRUE;

	for (int i = 0; i < pRecords->GetCount(); i++)
	{
		CDatReportRecord* pRecord = DYNAMIC_DOWNCAST(CDatReportRecord, pRecords->GetAt(i));
		if (pRecord == NULL)
			continue;
		int nListIndex = -1;
		int nRowIndex = -1;
		CTaskRecord* pTask = FindTaskRec(&pRecord->m_strTaskID, &nListIndex, &nRowIndex);
		if (pTask == NULL || IsTaskFinished(pTask->nStatus))
			continue;
		CXTPReportRecordItem* pItem = pRecord->GetItem(GetCheckColumn());
		if (pItem != NULL)
			pItem->SetChecked(bCheck);
	}

	m_wndReport.Populate();
	return TRUE;
}

BOOL CTaskViewBase::GetSelectTaskIDs(CStringArray* pAryTaskID)
{
	if (m_wndReport.GetSafeHwnd() == NULL)
	{
		TraceLine("CTaskViewBase::GetSelectTaskIDs m_wndReport.GetSafeHwnd() == False", 0);
		return FALSE;
	}
	CXTPReportRecords* pRecords = m_wndReport.GetRecords();
	if (pRecords == NULL)
	{
		TraceLine("CTaskViewBase::GetSelectTaskIDs m_wndReport.GetRecords() == NULL", 0);
		return FALSE;
	}
	if (pRecords->GetCount() == 0 || pAryTaskID == NULL)
		return TRUE;

	for (int i = 0; i < pRecords->GetCount(); i++)
	{
		CDatReportRecord* pRecord = DYNAMIC_DOWNCAST(CDatReportRecord, pRecords->GetAt(i));
		if (pRecord == NULL)
			continue;
		CXTPReportRecordItem* pItem = pRecord->GetItem(GetCheckColumn());
		if (pItem != NULL && pItem->IsChecked())
			pAryTaskID->Add(pRecord->m_strTaskID);
	}
	return TRUE;
}

void CTaskViewBase::PrepareStart(CStringArray* pAryTaskID)
{
	if (pAryTaskID == NULL || m_pHost == NULL)
		return;

	// The records stay the view's; the host must not keep or free them.
	CPtrArray aryRecords;
	for (int i = 0; i < pAryTaskID->GetSize(); i++)
	{
		CString strTaskID = pAryTaskID->GetAt(i);
		CTaskRecord* pRecord = FindTaskRec(&strTaskID, NULL, NULL);
		if (pRecord != NULL)
			aryRecords.Add(pRecord);
	}
	m_pHost->PrepareStartTasks(&aryRecords);
}

void CTaskViewBase::RunSelectCommand(TaskCommand eCommand)
{
	if (m_pHost == NULL)
		return;

	CStringArray aryTaskID;
	GetSelectTaskIDs(&aryTaskID);
	if (aryTaskID.GetSize() == 0)
	{
		CString strText;
		strText.LoadString(IDS_MSG_NO_SELECTION);
		ShowMessage(strText);
		return;
	}

	// Tasks whose status the command leaves out are removed, last to first;
	// IDs without a task stay in the list.
	BOOL bLeftOut = FALSE;
	for (int i = (int)aryTaskID.GetSize() - 1; i >= 0; i--)
	{
		CString strTaskID = aryTaskID.GetAt(i);
		CTaskRecord* pRecord = FindTaskRec(&strTaskID, NULL, NULL);
		if (pRecord != NULL && IsLeftOutOf(eCommand, pRecord->nStatus))
		{
			aryTaskID.RemoveAt(i);
			bLeftOut = TRUE;
		}
	}

	// The command goes out even when the list has become empty.
	switch (eCommand)
	{
	case TASKCMD_START:
		PrepareStart(&aryTaskID);
		m_pHost->StartTasks(&aryTaskID);
		break;
	case TASKCMD_STOP:
		m_pHost->StopTasks(&aryTaskID);
		break;
	case TASKCMD_DELETE:
		m_pHost->DeleteTasks(&aryTaskID);
		if (bLeftOut)
		{
			CString strText;
			strText.LoadString(IDS_MSG_CANNOT_DELETE);
			ShowMessage(strText);
		}
		break;
	}

	CheckSelect(FALSE);
}

void CTaskViewBase::OnBtnStartSelect()
{
	RunSelectCommand(TASKCMD_START);
}

void CTaskViewBase::OnBtnStopSelect()
{
	RunSelectCommand(TASKCMD_STOP);
}

void CTaskViewBase::OnBtnDeleteSelect()
{
	RunSelectCommand(TASKCMD_DELETE);
}

// ---------------------------------------------------------------------------
// Query

void CTaskViewBase::OnBtnQuery()
{
	if (!PrepareQuery())
		return;
	ClearRows();
	ClearTaskRecs();
	CPtrArray aryTaskRec;
	QueryTaskRecs(&aryTaskRec);
}

// ---------------------------------------------------------------------------
// Accounts

BOOL CTaskViewBase::ReloadAccounts(BOOL bFlag)
{
	LoadAccounts(bFlag);
	return TRUE;
}

void CTaskViewBase::ClearAccounts()
{
	m_strAccIDList.Empty();
	if (m_cboAccount.GetSafeHwnd() != NULL)
		m_cboAccount.ResetContent();
	for (int i = 0; i < m_aryAccount.GetSize(); i++)
		delete (ACCOUNT_ENTRY*)m_aryAccount.GetAt(i);
	m_aryAccount.SetSize(0);
}

void CTaskViewBase::LoadAccounts(BOOL bFlag)
{
	if (m_pTradeService == NULL)
		return;

	ClearAccounts();
	if (bFlag && !m_pTradeService->IsReady())
		return;

	// The host appends entries it allocated; the view owns them from now on.
	m_pTradeService->GetAccounts(&m_aryAccount, 1, 1);

	if (m_aryAccount.GetSize() > 0)
	{
		ACCOUNT_ENTRY* pAll = NULL;
		try
		{
			pAll = new ACCOUNT_ENTRY;
			memset(pAll, 0, sizeof(ACCOUNT_ENTRY));
			CString strAll;
			strAll.LoadString(IDS_ALL_ACCOUNTS);
			_mbsnbcpy((unsigned char*)pAll->szName, (const unsigned char*)(LPCTSTR)strAll, 255);
		}
		catch (...)
		{
			delete pAll;
			pAll = NULL;
		}
		m_aryAccount.InsertAt(0, pAll);
	}

	if (m_cboAccount.GetSafeHwnd() == NULL)
		return;

	for (int i = 0; i < m_aryAccount.GetSize(); i++)
	{
		ACCOUNT_ENTRY* pEntry = (ACCOUNT_ENTRY*)m_aryAccount.GetAt(i);
		if (pEntry == NULL)
			continue;
		int nItem = m_cboAccount.AddString(pEntry->szName);
		m_cboAccount.SetItemDataPtr(nItem, pEntry);
		CString strID;
		strID.Format(",%s,", pEntry->szAccID);
		m_strAccIDList += strID;
	}

	if (m_cboAccount.GetCount() > 0 && m_cboAccount.GetCurSel() == CB_ERR)
		m_cboAccount.SetCurSel(0);

	if (bFlag)
		LoadTaskFile();
	else
		SaveTaskFile();
	m_bSaveEnabled = bFlag;

	// A query click that runs when the host's loop next dispatches.
	PostMessage(WM_COMMAND, IDC_BTN_QUERY, 0);
}

int CTaskViewBase::GetAccountKind(int nAccType)
{
	switch (nAccType)
	{
	case 0:
	case 5:
		return 1;
	case 1:
	case 2:
	case 3:
	case 6:
		return 2;
	case 4:
		return 3;
	}
	return -1;
}

BOOL CTaskViewBase::IsAccountSelected(int nAccType, const CString* pStrAccTradeID)
{
	if (m_cboAccount.GetSafeHwnd() == NULL || pStrAccTradeID == NULL)
		return FALSE;
	int nSel = m_cboAccount.GetCurSel();
	if (nSel == CB_ERR)
		return FALSE;
	ACCOUNT_ENTRY* pEntry = (ACCOUNT_ENTRY*)m_cboAccount.GetItemDataPtr(nSel);
	if (pEntry == NULL || pEntry == (ACCOUNT_ENTRY*)-1)
		return FALSE;

	if (pEntry->szAccID[0] == '\0')
	{
		CString strKey;
		strKey.Format(",%s,", (LPCTSTR)*pStrAccTradeID);
		if (m_strAccIDList.Find(strKey) >= 0)
			return TRUE;
	}

	if (_mbscmp((const unsigned char*)(LPCTSTR)*pStrAccTradeID, (const unsigned char*)pEntry->szAccID) == 0 &&
	    GetAccountKind(nAccType) == pEntry->nAccKind)
		return TRUE;
	return FALSE;
}

// ---------------------------------------------------------------------------
// Date pickers of the history dialog

// The pickers are reached by control ID, as date-time controls.
int CTaskViewBase::GetPickerDate(BOOL bFrom)
{
	HWND hPicker = ::GetDlgItem(GetSafeHwnd(), bFrom ? IDC_DTP_FROM : IDC_DTP_TO);
	if (hPicker == NULL)
		return 0;
	SYSTEMTIME st = {};
	::SendMessage(hPicker, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
	return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

BOOL CTaskViewBase::SetPickerTime(BOOL bFrom, SYSTEMTIME* pTime)
{
	HWND hPicker = ::GetDlgItem(GetSafeHwnd(), bFrom ? IDC_DTP_FROM : IDC_DTP_TO);
	if (hPicker == NULL)
		return FALSE;
	::SendMessage(hPicker, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)pTime);
	return TRUE;
}
