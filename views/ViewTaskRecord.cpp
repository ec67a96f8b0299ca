// ViewTaskRecord.cpp - the current-task view.
//
// Index
//   construction ............................ CViewTaskRecord(), ~CViewTaskRecord, DoDataExchange
//   controls and columns .................... InitControls, InitReportHeader
//   query ................................... PrepareQuery, QueryTaskRecs
//   select menu and header toggle ........... OnBtnSelect, OnReportClick, SelectAll, ClearAll
//   finished tasks .......................... OnBtnDeleteFinished, GetFinishedTaskRecs
//   rows .................................... AddRecord, FocusRow, UpdateTaskRecs
//   in-cell buttons ......................... OnItemButtonClick
//   the current task file ................... LoadTaskFile, SaveTaskFile, NoteTaskLines, LoadData, HasStoredTasks
//   accounts ................................ ReloadAccounts
#include "stdafx.h"
#include "ViewTaskRecord.h"
#include "DatReportRecord.h"
#include "DatRecItems.h"
#include "TaskStorage.h"
#include "TraceSink.h"
#include "TaskHandOver.h"
#include "TaskFileText.h"
#include "CurrentTaskFile.h"
#include "TaskFileNodes.h"
#include "RecordsFreeing.h"

BEGIN_MESSAGE_MAP(CViewTaskRecord, CTaskViewBase)
	ON_BN_CLICKED(IDC_BTN_DELETEFINISHED, OnBtnDeleteFinished)
	ON_BN_CLICKED(IDC_BTN_SELECT, OnBtnSelect)
	ON_NOTIFY(NM_CLICK, IDC_REPORT, OnReportClick)
END_MESSAGE_MAP()

// The grid's columns: index, caption string, width, visible, header indent,
// auto-size.
static const TASKVIEW_COLUMN s_aColumnTable[15] =
{
	{ 0,  IDS_COL_EMPTY,       20,  1, 0, 1 },
	{ 1,  IDS_COL_EMPTY,       60,  1, 0, 1 },
	{ 2,  IDS_COL_EMPTY,       40,  1, 0, 1 },
	{ 3,  IDS_COL_STATUS,      120, 1, 0, 1 },
	{ 4,  IDS_COL_ACCOUNT,     150, 1, 0, 1 },
	{ 5,  IDS_COL_SETTIME,     120, 1, 0, 1 },
	{ 6,  IDS_COL_TOUCHPROD,   120, 1, 0, 1 },
	{ 7,  IDS_COL_TYPE,        120, 1, 0, 1 },
	{ 8,  IDS_COL_TOUCHCOND,   120, 1, 0, 1 },
	{ 9,  IDS_COL_TOUCHACT,    120, 1, 0, 1 },
	{ 10, IDS_COL_ORDERPROD,   120, 1, 0, 1 },
	{ 11, IDS_COL_ORDERCOND,   120, 1, 0, 1 },
	{ 12, IDS_COL_PURSUEPRICE, 120, 1, 0, 1 },
	{ 13, IDS_COL_SEPERATE,    120, 1, 0, 1 },
	{ 14, IDS_COL_SENDCOUNT,   120, 1, 0, 1 },
};

CViewTaskRecord::CViewTaskRecord(ITradeViewHost* pHost, CWnd* pParent, int nViewType)
	: CTaskViewBase(pHost, pParent, nViewType)
	, m_bCheckAll(FALSE)
{
	// The services are not attached yet: this first read looks in the folder
	// of the empty user ID.
	try
	{
		LoadTaskFile();
	}
	catch (...)
	{
		// The destructor does not run for a constructor that throws: the
		// records read so far go with the view that was never made.
		ClearLoadedTaskRecs();
		throw;
	}
}

CViewTaskRecord::~CViewTaskRecord()
{
	// No record put aside to be freed outlives the view.
	JoinRecordFrees();
	ClearLoadedTaskRecs();
}

void CViewTaskRecord::ClearLoadedTaskRecs()
{
	m_aryLoadedTaskRec.SetSize(0);
	m_loadedTaskRecBlocks.FreeAll();
}

void CViewTaskRecord::DoDataExchange(CDataExchange* pDX)
{
	CTaskViewBase::DoDataExchange(pDX);
	DDX_Control(pDX, IDC_STC_STOCK, m_stcStock);
	DDX_Control(pDX, IDC_EDT_STOCK, m_edtStock);
	DDX_Control(pDX, IDC_BTN_SELECT, m_btnSelect);
	DDX_Control(pDX, IDC_BTN_STARTSELECT, m_btnStartSelect);
	DDX_Control(pDX, IDC_BTN_STOPSELECT, m_btnStopSelect);
	DDX_Control(pDX, IDC_BTN_DELETESELECT, m_btnDeleteSelect);
	DDX_Control(pDX, IDC_BTN_DELETEFINISHED, m_btnDeleteFinished);
}

// ---------------------------------------------------------------------------
// Controls and columns

void CViewTaskRecord::InitControls()
{
	CTaskViewBase::InitControls();
	if (m_btnSelect.GetSafeHwnd() == NULL)
		return;

	for (int i = (int)m_btnSelect.m_menu.GetMenuItemCount() - 1; i >= 0; i--)
		m_btnSelect.m_menu.DeleteMenu(i, MF_BYPOSITION);
	m_btnSelect.m_mapCommands.RemoveAll();

	CString strText;
	strText.LoadString(IDS_MENU_SELECTALL);
	m_btnSelect.m_menu.AppendMenu(MF_STRING, IDS_MENU_SELECTALL, strText);
	strText.LoadString(IDS_MENU_CLEARALL);
	m_btnSelect.m_menu.AppendMenu(MF_STRING, IDS_MENU_CLEARALL, strText);
	m_btnSelect.m_mapCommands.SetAt(IDS_MENU_SELECTALL, static_cast<PFN_MENU_COMMAND>(&CViewTaskRecord::SelectAll));
	m_btnSelect.m_mapCommands.SetAt(IDS_MENU_CLEARALL, static_cast<PFN_MENU_COMMAND>(&CViewTaskRecord::ClearAll));

	m_btnSelect.SetXButtonStyle(BS_XT_XPFLAT | BS_XT_CENTER, TRUE);
	CXTButton* apButtons[] = { &m_btnStartSelect, &m_btnStopSelect, &m_btnDeleteSelect, &m_btnDeleteFinished };
	for (CXTButton* pButton : apButtons)
	{
		if (pButton->GetSafeHwnd() != NULL)
			pButton->SetXButtonStyle(BS_XT_XPFLAT | BS_XT_CENTER, TRUE);
	}
}

// The check column keeps a minimum width. The check column and the two
// button columns have nothing to sort by: a click on their header keeps its
// own meaning (the check column's toggle, OnReportClick).
static void SetUpTaskColumn(CXTPReportColumn* pColumn, const TASKVIEW_COLUMN& column)
{
	if (column.nIndex == 0)
		pColumn->SetMinWidth(8);
	if (column.nIndex <= 2)
		pColumn->SetSortable(FALSE);
}

void CViewTaskRecord::InitReportHeader()
{
	if (m_wndReport.GetSafeHwnd() == NULL)
	{
		TraceLine("CViewTaskRecord::InitReportHeader m_wndReport.GetSafeHwnd() == False", 0);
		return;
	}

	CBitmap bmp;
	BOOL bBitmap = FALSE;
	if (m_imgReport.GetSafeHandle() == NULL)
		m_imgReport.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
	if (bmp.LoadBitmap(IDB_REPORT))
	{
		bBitmap = TRUE;
		m_imgReport.Add(&bmp, RGB(255, 0, 255));
	}
	m_wndReport.SetImageList(&m_imgReport);

	if (!InitReportColumns(s_aColumnTable, (int)std::size(s_aColumnTable), 3, SetUpTaskColumn))
		TraceLine("CViewTaskRecord::InitReportHeader new CXTPReportColumn Fail.", 0);

	if (bBitmap)
		bmp.DeleteObject();
}

// ---------------------------------------------------------------------------
// Query

BOOL CViewTaskRecord::PrepareQuery()
{
	m_strProdID.Empty();

	CString strText;
	m_edtStock.GetWindowText(strText);
	if (strText.IsEmpty())
		return TRUE;

	CString strDisplay;
	if (m_pUserService != NULL)
		m_pUserService->LookupProduct(this, strText, &m_strProdID, &strDisplay);
	m_edtStock.SetWindowText(strDisplay.IsEmpty() ? (LPCTSTR)strText : (LPCTSTR)strDisplay);
	return TRUE;
}

void CViewTaskRecord::QueryTaskRecs(CPtrArray* pAryTaskRec)
{
	// The host pushes its current tasks again through UpdateTaskRecs.
	if (m_pHost != NULL && pAryTaskRec != NULL)
		m_pHost->RequestTaskRecs();
}

// ---------------------------------------------------------------------------
// Select menu and the check column's header toggle

void CViewTaskRecord::OnBtnSelect()
{
	CRect rcButton;
	m_btnSelect.GetWindowRect(&rcButton);
	UINT nCommand = CXTPCommandBars::TrackPopupMenu(&m_btnSelect.m_menu, TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD,
	                                                rcButton.left, rcButton.bottom, this);
	PFN_MENU_COMMAND pfnCommand = NULL;
	if (m_btnSelect.m_mapCommands.Lookup(nCommand, pfnCommand) && pfnCommand != NULL)
		(this->*pfnCommand)();
}

void CViewTaskRecord::SelectAll()
{
	CheckSelect(TRUE);
}

void CViewTaskRecord::ClearAll()
{
	CheckSelect(FALSE);
}

void CViewTaskRecord::OnReportClick(NMHDR* pNotifyStruct, LRESULT* /*pResult*/)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	XTP_NM_REPORTRECORDITEM* pItemNotify = (XTP_NM_REPORTRECORDITEM*)pNotifyStruct;
	if (pItemNotify == NULL || pItemNotify->pColumn == NULL)
		return;

	CXTPReportControl* pControl = DYNAMIC_DOWNCAST(CXTPReportControl, pItemNotify->pColumn->GetControl());
	if (pControl == NULL)
		return;
	CXTPReportHeader* pHeader = pControl->GetReportHeader();
	if (pHeader == NULL)
		return;
	CXTPReportColumn* pColumn = pHeader->HitTest(pItemNotify->pt);
	if (pColumn != NULL && pColumn->GetItemIndex() == 0)
	{
		m_bCheckAll = !m_bCheckAll;
		CheckSelect(m_bCheckAll);
	}
}

// ---------------------------------------------------------------------------
// Finished tasks

void CViewTaskRecord::OnBtnDeleteFinished()
{
	if (m_pHost == NULL)
		return;
	CPtrArray aryFinished;
	GetFinishedTaskRecs(&aryFinished);
	CStringArray aryTaskID;
	for (int i = 0; i < aryFinished.GetSize(); i++)
		aryTaskID.Add(((CTaskRecord*)aryFinished.GetAt(i))->strTaskID);
	if (aryTaskID.GetSize() > 0)
		m_pHost->DeleteTasks(&aryTaskID);
}

BOOL CViewTaskRecord::GetFinishedTaskRecs(CPtrArray* pAryTaskRec)
{
	if (pAryTaskRec == NULL)
		return FALSE;
	// The records stay owned by the task list.
	pAryTaskRec->RemoveAll();
	for (int i = 0; i < m_aryTaskRec.GetSize(); i++)
	{
		CTaskRecord* pRecord = (CTaskRecord*)m_aryTaskRec.GetAt(i);
		if (pRecord != NULL && IsTaskFinished(pRecord->nStatus))
			pAryTaskRec->Add(pRecord);
	}
	return TRUE;
}

BOOL CViewTaskRecord::DoLoadTaskRecs(CPtrArray* pAryTaskRec)
{
	// The host gets the view's own records and must not delete them.
	if (pAryTaskRec != NULL)
		pAryTaskRec->Copy(m_aryLoadedTaskRec);
	return TRUE;
}

// ---------------------------------------------------------------------------
// Rows

BOOL CViewTaskRecord::AddRecord(CTaskRecord* pRec, BOOL bNewRow, int nIndex)
{
	if (pRec == NULL)
	{
		TraceLine("CViewTaskRecord::AddRecord NULL == pRec.", 0);
		return FALSE;
	}

	if (!IsAccountSelected(pRec->nAccType, &pRec->strAccTradeID))
		return RemoveFilteredRow(bNewRow, nIndex);

	if (!m_strProdID.IsEmpty())
	{
		BOOL bPass = pRec->m_strProd1.CompareNoCase(m_strProdID) == 0 &&
		             (pRec->m_strProd2.IsEmpty() || pRec->m_strProd2.CompareNoCase(m_strProdID) == 0);
		if (!bPass)
		{
			CString strTrace;
			strTrace.Format("CViewTaskRecord::AddRecord Filter record m_strProdID:%s pRec->m_strProd1:%s pRec->m_strProd2:%s",
			                (LPCTSTR)m_strProdID, (LPCTSTR)pRec->m_strProd1, (LPCTSTR)pRec->m_strProd2);
			TraceLine(strTrace, 0);
			return RemoveFilteredRow(bNewRow, nIndex);
		}
	}

	CDatReportRecord* pRecord = NULL;
	BOOL bCreated = FALSE;
	try
	{
		if (bNewRow)
		{
			pRecord = new CDatReportRecord;
			bCreated = TRUE;
			pRecord->SetRowColors(GetRowColor(0), GetRowColor(1));
		}
		else
		{
			CXTPReportRecords* pRecords = m_wndReport.GetRecords();
			if (pRecords == NULL || nIndex < 0 || nIndex >= pRecords->GetCount())
				return FALSE;
			pRecord = DYNAMIC_DOWNCAST(CDatReportRecord, pRecords->GetAt(nIndex));
			if (pRecord == NULL)
				return FALSE;
			pRecord->RemoveAllItems();
		}
	}
	catch (...)
	{
		if (bCreated)
			delete pRecord;
		TraceLine("CViewTaskRecord::AddRecord new CDatReportRecord fail.", 0);
		return FALSE;
	}

	CItemButtonList* pButtons = NULL;
	try
	{
		TASK_ROW_ACTIONS actions = GetTaskRowActions(pRec->nStatus);

		if (actions.bCheckBox)
			pRecord->AddItem(new CDatRecItemCheck(FALSE, "", ""));
		else
			pRecord->AddItem(new CXTPReportRecordItemText(""));

		CString strCaption;
		pButtons = new CItemButtonList;
		strCaption.LoadString(IDS_BTN_DELETE);
		pButtons->Add(new CItemButton(ITEMBUTTON_DELETE, strCaption, actions.bDelete));
		strCaption.LoadString(IDS_BTN_START);
		pButtons->Add(new CItemButton(ITEMBUTTON_START, strCaption, actions.bStart));
		strCaption.LoadString(IDS_BTN_STOP);
		pButtons->Add(new CItemButton(ITEMBUTTON_STOP, strCaption, actions.bStop));
		pRecord->AddItem(new CDatRecItemButtonText(pButtons, 20));
		pButtons = NULL;

		pButtons = new CItemButtonList;
		strCaption.LoadString(IDS_BTN_APPLY);
		pButtons->Add(new CItemButton(ITEMBUTTON_APPLY, strCaption, TRUE));
		pRecord->AddItem(new CDatRecItemButtonText(pButtons, 40));
		pButtons = NULL;

		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strStatus));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strAccount));
		pRecord->AddItem(new CXTPReportRecordItemText(FormatGridTime(pRec->nSetTime)));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strTouchProdID));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strTYPE));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strTouchCond));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strTouchAct));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strOrderProdID));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strOrderCond));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strPursuePrice));
		pRecord->AddItem(new CXTPReportRecordItemText(pRec->strSeperate));
		pRecord->AddItem(new CXTPReportRecordItemNumber((double)pRec->nSendCount));

		pRecord->SetTaskID(pRec->strTaskID);
	}
	catch (...)
	{
		// A list that no item took is deleted again.
		delete pButtons;
		pRecord->RemoveAllItems();
		if (bCreated)
			delete pRecord;
		TraceLine("CViewTaskRecord::AddRecord Insert Record Data fail.", 0);
		return FALSE;
	}

	if (!bNewRow)
		return TRUE;

	m_wndReport.InsertRecord(pRecord, TRUE, nIndex);
	m_wndReport.Populate();
	FocusRow(nIndex);
	m_wndReport.Populate();
	return TRUE;
}

// A task that the filters hide has no row: when its row was to be refilled
// (an update moved the task to an account or stock that is not chosen), the
// row is taken out; its record showed the task's old state. The caller
// repopulates the grid.
BOOL CViewTaskRecord::RemoveFilteredRow(BOOL bNewRow, int nIndex)
{
	if (bNewRow || m_wndReport.GetSafeHwnd() == NULL)
		return TRUE;
	CXTPReportRecords* pRecords = m_wndReport.GetRecords();
	if (pRecords != NULL && nIndex >= 0 && nIndex < pRecords->GetCount())
		pRecords->RemoveAt(nIndex);
	return TRUE;
}

void CViewTaskRecord::FocusRow(int nRowIndex)
{
	if (m_wndReport.GetSafeHwnd() == NULL)
		return;
	if (nRowIndex < 0)
		nRowIndex = 0;
	CXTPReportRows* pRows = m_wndReport.GetRows();
	if (pRows == NULL || nRowIndex >= pRows->GetCount())
		return;
	// Rows stand in record order unless the trader sorted the grid by a
	// column; then the record at the index has its row elsewhere.
	CXTPReportRow* pRow = pRows->GetAt(nRowIndex);
	CXTPReportRecords* pRecords = m_wndReport.GetRecords();
	if (m_wndReport.GetSortColumn() != NULL && pRecords != NULL && nRowIndex < pRecords->GetCount() &&
	    pRecords->GetAt(nRowIndex)->GetRow() != NULL)
		pRow = pRecords->GetAt(nRowIndex)->GetRow();
	m_wndReport.SetFocusedRow(pRow, TRUE, TRUE);
}

BOOL CViewTaskRecord::UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec)
{
	if (pAryTaskRec == NULL)
	{
		TraceLine("CTaskViewBase::UpdateTaskRecs pAry == NULL", 0);
		return FALSE;
	}

	if (nUpdateType == TASKREC_UPDATE_FINISHED)
	{
		// Tasks that leave the current list.
		CStringArray aryTaskID;
		for (int i = 0; i < pAryTaskRec->GetSize(); i++)
		{
			CTaskRecord* pRecord = (CTaskRecord*)pAryTaskRec->GetAt(i);
			if (pRecord != NULL)
				aryTaskID.Add(pRecord->strTaskID);
		}
		ClearTaskRecAndReport(&aryTaskID);
	}
	else
	{
		for (int i = 0; i < pAryTaskRec->GetSize(); i++)
		{
			CTaskRecord* pRecord = (CTaskRecord*)pAryTaskRec->GetAt(i);
			if (pRecord != NULL)
				UpdateOneTaskRec(pRecord);
		}
	}
	return TRUE;
}

// ---------------------------------------------------------------------------
// In-cell buttons

void CViewTaskRecord::OnItemButtonClick(NMHDR* pNotifyStruct, LRESULT* pResult)
{
	XTP_NM_REPORTRECORDITEM* pItemNotify = GetItemButtonNotify(pNotifyStruct, pResult);
	if (pItemNotify == NULL)
		return;
	int nColumn = pItemNotify->pColumn->GetItemIndex();
	if (nColumn != 1 && nColumn != 2)
		return;

	CItemButton* pButton = CDatRecItemButtonText::FindClickedButton(pItemNotify);
	if (pButton == NULL)
		return;
	CDatReportRecord* pRecord = DYNAMIC_DOWNCAST(CDatReportRecord, pItemNotify->pRow->GetRecord());
	if (pRecord == NULL)
		return;

	CString strTaskID = pRecord->m_strTaskID;
	CStringArray aryTaskID;

	switch (pButton->m_nID)
	{
	case ITEMBUTTON_DELETE:
		if (FindTaskRec(&strTaskID, NULL, NULL) != NULL)
		{
			pButton->m_bEnabled = FALSE;
			aryTaskID.Add(strTaskID);
			m_pHost->DeleteTasks(&aryTaskID);
		}
		break;

	case ITEMBUTTON_START:
	{
		CTaskRecord* pTask = FindTaskRec(&strTaskID, NULL, NULL);
		if (pTask == NULL)
			break;
		ACCOUNT_ENTRY* pEntry = NULL;
		for (int i = 0; i < m_aryAccount.GetSize(); i++)
		{
			ACCOUNT_ENTRY* pAccount = (ACCOUNT_ENTRY*)m_aryAccount.GetAt(i);
			if (pAccount != NULL && _mbscmp((const unsigned char*)pAccount->szAccID,
			                                (const unsigned char*)(LPCTSTR)pTask->strAccTradeID) == 0)
			{
				pEntry = pAccount;
				break;
			}
		}
		// Only the first matching entry is asked; only 1 allows the start.
		BOOL bAllowed = FALSE;
		if (pEntry != NULL && m_pTradeService != NULL)
			bAllowed = m_pTradeService->CheckAccountRight(CString(pEntry->szRightText1), CString(pEntry->szRightText2),
			                                              CString(pEntry->szAccID), pEntry->nAccKind, 1) == 1;
		if (bAllowed)
		{
			pButton->m_bEnabled = FALSE;
			aryTaskID.Add(strTaskID);
			PrepareStart(&aryTaskID);
			m_pHost->StartTasks(&aryTaskID);
		}
		else
		{
			CString strText;
			strText.LoadString(IDS_MSG_NO_ACCOUNT_RIGHT);
			ShowMessage(strText);
		}
		break;
	}

	case ITEMBUTTON_STOP:
		pButton->m_bEnabled = FALSE;
		aryTaskID.Add(strTaskID);
		m_pHost->StopTasks(&aryTaskID);
		break;

	case ITEMBUTTON_APPLY:
	{
		CTaskRecord* pTask = FindTaskRec(&strTaskID, NULL, NULL);
		if (pTask != NULL)
			m_pHost->ApplyTaskRule(pTask, &pTask->strRawRuleData, &pTask->strRawSettingData);
		break;
	}
	}
}

// ---------------------------------------------------------------------------
// The current task file

BOOL CViewTaskRecord::LoadTaskFile()
{
	// Records still being freed on a thread of their own would slow the
	// read's heap work, and the read theirs.
	JoinRecordFrees();
	CString strPath;
	if (!GetUserFilePath("CViewTaskRecord::LoadTaskFile", GetUserID(), CURRENT_TASK_FILE_NAME, &strPath))
		return TRUE;

	// Only records just read go through the host's conversion: after a failed
	// read the array keeps records that were converted when they were read,
	// and converting them again would change them a second time.
	if (!LoadData(strPath, &m_aryLoadedTaskRec, &m_loadedTaskRecBlocks))
		return TRUE;

	for (int i = 0; i < m_aryLoadedTaskRec.GetSize(); i++)
	{
		CTaskRecord* pRecord = (CTaskRecord*)m_aryLoadedTaskRec.GetAt(i);
		if (pRecord == NULL || m_pHost == NULL)
			continue;
		CString strOut;
		if (m_pHost->ConvertRawRuleData(pRecord, &pRecord->strRawRuleData, &strOut))
			pRecord->strRawRuleData = strOut;
	}
	return TRUE;
}

BOOL CViewTaskRecord::SaveTaskFile()
{
	// One reading of the clock: the save date is the date of the save time.
	CTime tNow = CTime::GetCurrentTime();
	CString strSaveDate = tNow.Format("%Y%m%d");
	CString strSaveTime = tNow.Format("%Y%m%d-%H%M%S");

	// The host is asked for the rule data of every task to write, in list
	// order, before anything else; the lines are formatted afterwards, on
	// more than one thread (CCurrentTaskLines). A host that calls back into
	// the view while it is asked (a push that replaces, adds or removes a
	// task) changes the list under the lines: the tasks are then asked for
	// once more, each line from copies of its task's texts taken just before
	// its question, so that every task of the list is written and nothing of
	// a task that went is read.
	CCurrentTaskLines lines;
	BOOL bCopies = FALSE;
	UINT nChanges = m_nTaskListChanges;
	NoteTaskLines(&lines, FALSE);
	if (m_nTaskListChanges != nChanges)
	{
		NoteTaskLines(&lines, TRUE);
		bCopies = TRUE;
	}

	CTaskFileWriter file;
	nChanges = m_nTaskListChanges;
	if (!OpenSaveFile(CURRENT_TASK_FILE_NAME, &file))
		return FALSE;
	// The host has been asked for the user ID meanwhile.
	if (m_nTaskListChanges != nChanges && !bCopies)
		NoteTaskLines(&lines, TRUE);
	lines.WriteDocument(strSaveTime, strSaveDate, &file);
	if (!file.Commit())
		return FALSE;

	// The next save need not read the file to know that it reads.
	RememberWrittenTaskFile(file.GetPath(), file.GetSize());
	return TRUE;
}

void CViewTaskRecord::NoteTaskLines(CCurrentTaskLines* pLines, BOOL bCopies)
{
	pLines->RemoveAll();
	pLines->Reserve(m_aryTaskRec.GetSize());
	CString strOut;
	for (int i = 0; i < m_aryTaskRec.GetSize(); i++)
	{
		// Only the status is read here, of tasks scattered over the heap:
		// it is asked for well ahead.
		if (i + 32 < m_aryTaskRec.GetSize())
			PrefetchTaskStatus((const CTaskRecord*)m_aryTaskRec.GetAt(i + 32));
		CTaskRecord* pRecord = (CTaskRecord*)m_aryTaskRec.GetAt(i);
		if (pRecord == NULL || IsTaskFinished(pRecord->nStatus))
			continue;

		// The host's form of the rule data when it gives one, else the task's
		// own. Each call gets an empty output string.
		if (bCopies)
		{
			CString strRuleID = pRecord->strRuleID;
			CString strRawSettingData = pRecord->strRawSettingData;
			CString strRawRuleData = pRecord->strRawRuleData;
			if (m_pHost != NULL && m_pHost->ConvertRawRuleData(pRecord, &pRecord->strRawRuleData, &strOut))
				pLines->AddCopy(strRuleID, strRawSettingData, strOut);
			else
				pLines->AddCopy(strRuleID, strRawSettingData, strRawRuleData);
		}
		else if (m_pHost != NULL && m_pHost->ConvertRawRuleData(pRecord, &pRecord->strRawRuleData, &strOut))
			pLines->Add(pRecord, i, &strOut);
		else
			pLines->Add(pRecord, i);
		if (!strOut.IsEmpty())
			strOut.Empty();
	}
}

BOOL CViewTaskRecord::LoadData(const CString& strPath, CPtrArray* pAryTaskRec, CTaskRecordBlocks* pBlocks)
{
	return ReadCurrentTaskFile(strPath, pAryTaskRec, pBlocks);
}

BOOL CViewTaskRecord::HasStoredTasks(const CString& strUserID)
{
	CString strPath;
	if (!GetUserFilePath("CViewTaskRecord::HasStoredTasks", strUserID, CURRENT_TASK_FILE_NAME, &strPath))
		return FALSE;
	CPtrArray aryTaskRec;
	CTaskRecordBlocks blocks;
	LoadData(strPath, &aryTaskRec, &blocks);
	return aryTaskRec.GetSize() > 0;
}

// ---------------------------------------------------------------------------
// Accounts

BOOL CViewTaskRecord::ReloadAccounts(BOOL bFlag)
{
	if (bFlag)
		return CTaskViewBase::ReloadAccounts(bFlag);

	if (ITaskHandOver* pHandOver = GetTaskHandOver())
		pHandOver->SyncHisTaskRecs();
	// The loaded records leave the view before the base's reload and are
	// freed beside it, on a thread of their own: its save waits on the host
	// and on the disk much of its time. The reload returns once they are
	// freed, also when it throws. Nothing can reach them meanwhile: they are
	// out of every list.
	m_aryLoadedTaskRec.SetSize(0);
	CRecordsFreedAlongside freeing(std::move(m_loadedTaskRecBlocks));
	return CTaskViewBase::ReloadAccounts(bFlag);
}
