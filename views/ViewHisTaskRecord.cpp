// ViewHisTaskRecord.cpp - the history view.
//
// Index
//   construction ............................ CViewHisTaskRecord()
//   controls, columns, day range ............ InitControls, InitDateRange, GetMonthsBefore, InitReportHeader
//   query ................................... InitData, PrepareQuery, QueryTaskRecs
//   in-cell button .......................... OnItemButtonClick
//   rows (virtual mode) ..................... AddRecords, AddRecord, FindRowIndex, FindRowOfRecord,
//                                             ClearTaskRecs
//   arriving records ........................ UpdateTaskRecs, UpdateOneTaskRec
//   removal by the host ..................... OnRemoveTaskRec (WM_REMOVE_TASKREC)
//   text services of the virtual record ..... GetCellText, GetRowHeightText, BuildRowHeightText, CountLines
//   day files ............................... SaveTaskFile (GetKeptTodayRecs), LoadTaskFile, LoadFileData
//                                             (ReadFileData), GetDateList
//
// Order of the history: latest record time (nHisSaveTime) first; among equal
// record times the later set time first, and a new entry goes ahead of older
// entries with equal record and set times. A record that replaces one with
// the same task ID keeps that one's place.
//
// Ownership: the task list m_aryTaskRec owns the records; m_aryRowTaskRec
// points into it. The grid owns every virtual record handed to it with
// SetVirtualMode and frees the previous one; a virtual record that was made
// but not handed over is deleted here.
#include "stdafx.h"
#include "ViewHisTaskRecord.h"
#include "VirtualHisTaskRecord.h"
#include "DatRecItems.h"
#include "TaskStorage.h"
#include "TraceSink.h"
#include "TaskFileNodes.h"
#include "TaskFileText.h"
#include "TaskFileLines.h"
#include "HistoryDayFile.h"
#include "RecordsFreeing.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>

IMPLEMENT_DYNCREATE(CViewHisTaskRecord, CTaskViewBase)

BEGIN_MESSAGE_MAP(CViewHisTaskRecord, CTaskViewBase)
	ON_MESSAGE(WM_REMOVE_TASKREC, OnRemoveTaskRec)
END_MESSAGE_MAP()

// index, caption string, width, visible, header indent, auto-size
static const TASKVIEW_COLUMN s_aColumnTable[15] =
{
	{ 0,  IDS_COL_EMPTY,       20,  0, 0, 1 },
	{ 1,  IDS_COL_EMPTY,       40,  1, 0, 1 },
	{ 2,  IDS_COL_STATUS,      120, 0, 0, 1 },
	{ 3,  IDS_COL_ACCOUNT,     150, 1, 0, 1 },
	{ 4,  IDS_COL_HISSAVETIME, 120, 1, 0, 1 },
	{ 5,  IDS_COL_SETTIME,     120, 1, 0, 1 },
	{ 6,  IDS_COL_TOUCHPROD,   150, 1, 0, 1 },
	{ 7,  IDS_COL_TYPE,        120, 1, 0, 1 },
	{ 8,  IDS_COL_TOUCHCOND,   150, 1, 0, 1 },
	{ 9,  IDS_COL_TOUCHACT,    120, 1, 0, 1 },
	{ 10, IDS_COL_ORDERPROD,   150, 1, 0, 1 },
	{ 11, IDS_COL_ORDERCOND,   150, 1, 0, 1 },
	{ 12, IDS_COL_PURSUEPRICE, 120, 1, 0, 1 },
	{ 13, IDS_COL_SEPERATE,    120, 1, 0, 1 },
	{ 14, IDS_COL_SENDCOUNT,   120, 0, 0, 1 },
};

CViewHisTaskRecord::CViewHisTaskRecord()
	: CTaskViewBase(NULL, NULL, 2)
	, m_nRowLines(3)
	, m_bSearchList(FALSE)
	, m_bPutKnown(FALSE)
	, m_nPutListPos(0)
	, m_nPutRowPos(0)
	, m_nPutHisTime(0)
	, m_nPutSetTime(0)
	, m_nParkedLines(3)
{
}

CViewHisTaskRecord::CViewHisTaskRecord(ITradeViewHost* pHost, CWnd* pParent, int nViewType)
	: CTaskViewBase(pHost, pParent, nViewType)
	, m_nRowLines(3)
	, m_bSearchList(FALSE)
	, m_bPutKnown(FALSE)
	, m_nPutListPos(0)
	, m_nPutRowPos(0)
	, m_nPutHisTime(0)
	, m_nPutSetTime(0)
	, m_nParkedLines(3)
{
}

CViewHisTaskRecord::~CViewHisTaskRecord()
{
	// The row list only points into the task list, which the base frees.
	m_aryRowTaskRec.RemoveAll();
	FreeParked(FALSE);
	FreeRecordsLater(std::move(m_aryReplaced));
	// No record of this view is freed after it.
	JoinRecordFrees();
}

// ---------------------------------------------------------------------------
// Controls, columns and the day range

void CViewHisTaskRecord::InitControls()
{
	CTaskViewBase::InitControls();
	InitDateRange();

	SYSTEMTIME stNow;
	::GetLocalTime(&stNow);
	SetPickerTime(FALSE, &stNow);
	SetPickerTime(TRUE, &stNow);
}

void CViewHisTaskRecord::InitDateRange()
{
	const UINT aPickers[] = { IDC_DTP_FROM, IDC_DTP_TO };
	for (UINT nID : aPickers)
	{
		HWND hPicker = ::GetDlgItem(GetSafeHwnd(), nID);
		if (hPicker == NULL)
			continue;
		COleDateTime dtMin;
		if (!GetMonthsBefore(2, &dtMin))
			continue;
		// An earliest selectable date and no latest one.
		SYSTEMTIME aRange[2];
		memset(aRange, 0, sizeof(aRange));
		dtMin.GetAsSystemTime(aRange[0]);
		::SendMessage(hPicker, DTM_SETRANGE, GDTR_MIN, (LPARAM)aRange);
	}
}

BOOL CViewHisTaskRecord::GetMonthsBefore(int nMonths, COleDateTime* pDate)
{
	if (pDate == NULL)
		return FALSE;
	COleDateTime dtToday = COleDateTime::GetCurrentTime();
	int nYear = dtToday.GetYear();
	int nMonth = dtToday.GetMonth();
	int nDay = dtToday.GetDay();

	int q = nMonths / 12;
	int r = nMonths % 12;
	if (nMonth > r)
	{
		nYear -= q;
		nMonth -= r;
	}
	else
	{
		nYear -= q + 1;
		nMonth += 12 - r;
	}

	// The same day of that month, or its last day when it is shorter.
	for (; nDay > 0; nDay--)
	{
		if (pDate->SetDateTime(nYear, nMonth, nDay, 0, 0, 0) == 0)
			return TRUE;
	}
	return FALSE;
}

void CViewHisTaskRecord::InitReportHeader()
{
	if (m_wndReport.GetSafeHwnd() == NULL)
	{
		TraceLine("CViewHisTaskRecord::InitReportHeader m_wndReport.GetSafeHwnd() == False", 0);
		return;
	}

	if (!InitReportColumns(s_aColumnTable, (int)std::size(s_aColumnTable), 2, NULL))
		TraceLine("CViewHisTaskRecord::InitReportHeader new CXTPReportColumn Fail.", 0);
}

// ---------------------------------------------------------------------------
// Query

BOOL CViewHisTaskRecord::InitData()
{
	return LoadTaskFile();
}

BOOL CViewHisTaskRecord::PrepareQuery()
{
	if (GetPickerDate(FALSE) >= GetPickerDate(TRUE))
		return TRUE;
	CString strText;
	strText.LoadString(IDS_MSG_BAD_DATERANGE);
	ShowMessage(strText);
	return FALSE;
}

void CViewHisTaskRecord::QueryTaskRecs(CPtrArray* /*pAryTaskRec*/)
{
	LoadTaskFile();
}

BOOL CViewHisTaskRecord::DoLoadTaskRecs(CPtrArray* /*pAryTaskRec*/)
{
	// The history view lends no records to the host.
	return TRUE;
}

// ---------------------------------------------------------------------------
// In-cell button

void CViewHisTaskRecord::OnItemButtonClick(NMHDR* pNotifyStruct, LRESULT* pResult)
{
	XTP_NM_REPORTRECORDITEM* pItemNotify = GetItemButtonNotify(pNotifyStruct, pResult);
	if (pItemNotify == NULL)
		return;
	if (pItemNotify->pColumn->GetItemIndex() != 1)
		return;

	CItemButton* pButton = CDatVirtualRecItemButtonText::FindClickedButton(pItemNotify);
	if (pButton == NULL || pItemNotify->pRow->GetRecord() == NULL || pButton->m_nID != ITEMBUTTON_APPLY)
		return;

	// The record of the clicked row is passed directly; it stays the view's.
	int nRow = pItemNotify->pRow->GetIndex();
	if (nRow < 0 || nRow >= m_aryRowTaskRec.GetSize())
		return;
	CTaskRecord* pRecord = (CTaskRecord*)m_aryRowTaskRec.GetAt(nRow);
	if (pRecord == NULL)
		return;
	// The host may change the texts it is given: the record may no longer
	// read as its day file gives it.
	m_strReadKey.Empty();
	m_dayFileMemo.ForgetLent();
	m_pHost->ApplyTaskRule(pRecord, &pRecord->strRawRuleData, &pRecord->strRawSettingData);
}

// ---------------------------------------------------------------------------
// Rows in virtual mode

// Makes the virtual record that draws every row, with the view's row colours.
static CVirtualHisTaskRecord* NewVirtualRecord(CTaskViewBase* pView)
{
	CVirtualHisTaskRecord* pRecord = new CVirtualHisTaskRecord;
	pRecord->SetRowColors(pView->GetRowColor(0), pView->GetRowColor(1));
	return pRecord;
}

BOOL CViewHisTaskRecord::AddRecords()
{
	CVirtualHisTaskRecord* pVirtual = NULL;
	try
	{
		m_aryRowTaskRec.RemoveAll();
		pVirtual = NewVirtualRecord(this);

		// Every accepted record goes to the end: rows keep the list's order.
		// Whether the account filter shows a record depends on nothing but
		// its account type and account ID, which repeat from record to
		// record: each pair is asked once.
		m_aryRowTaskRec.SetSize(0, m_aryTaskRec.GetSize());
		std::map<std::pair<int, std::string_view>, BOOL> mapShown;
		const CTaskRecord* pLast = NULL;  // the last record asked about, and its answer
		BOOL bLastShown = FALSE;
		const int nCount = (int)m_aryTaskRec.GetSize();
		const int nAhead = 24;
		for (int i = 0; i < nCount; i++)
		{
			// Each record is a block of its own, seldom in the cache: the
			// fields asked about are fetched a few records ahead.
			if (i + nAhead < nCount)
			{
				const CTaskRecord* pNext = (const CTaskRecord*)m_aryTaskRec.GetAt(i + nAhead);
				if (pNext != NULL)
				{
					__builtin_prefetch(&pNext->strAccTradeID);
					__builtin_prefetch(&pNext->nAccType);
				}
			}
			CTaskRecord* pRecord = (CTaskRecord*)m_aryTaskRec.GetAt(i);
			if (pRecord == NULL)
				continue;
			BOOL bShown;
			if (pLast != NULL && pLast->nAccType == pRecord->nAccType &&
			    (LPCTSTR)pLast->strAccTradeID == (LPCTSTR)pRecord->strAccTradeID)
			{
				bShown = bLastShown;  // the same text (shared)
			}
			else
			{
				std::pair<int, std::string_view> key(pRecord->nAccType, std::string_view((LPCTSTR)pRecord->strAccTradeID));
				auto it = mapShown.find(key);
				if (it == mapShown.end())
					it = mapShown.emplace(key, IsAccountSelected(pRecord->nAccType, &pRecord->strAccTradeID)).first;
				bShown = it->second;
			}
			pLast = pRecord;
			bLastShown = bShown;
			if (bShown)
				m_aryRowTaskRec.Add(pRecord);
		}

		if (m_wndReport.GetSafeHwnd() != NULL)
		{
			CVirtualHisTaskRecord* pGiven = pVirtual;
			pVirtual = NULL;  // the grid owns it from here on
			m_wndReport.SetVirtualMode(pGiven, (int)m_aryRowTaskRec.GetSize());
			m_wndReport.Populate();
		}
		else
		{
			delete pVirtual;
		}
		return TRUE;
	}
	catch (...)
	{
		delete pVirtual;
		TraceLine("CViewHisTaskRecord::AddRecords Exception.", 0);
		return FALSE;
	}
}

BOOL CViewHisTaskRecord::AddRecord(CTaskRecord* pRec, BOOL bNewRow, int nIndex)
{
	if (pRec == NULL)
	{
		TraceLine("CViewHisTaskRecord::AddRecord NULL == pRec.", 0);
		return FALSE;
	}
	if (!IsAccountSelected(pRec->nAccType, &pRec->strAccTradeID))
	{
		// A replacement that the account filter hides takes the row out:
		// the entry points at the record being replaced, which is freed next.
		if (!bNewRow && nIndex >= 0 && nIndex < m_aryRowTaskRec.GetSize())
			m_aryRowTaskRec.RemoveAt(nIndex);
		return TRUE;
	}

	if (bNewRow)
	{
		if (nIndex < 0)
			nIndex = 0;
		if (nIndex > m_aryRowTaskRec.GetSize())
			nIndex = (int)m_aryRowTaskRec.GetSize();
		m_aryRowTaskRec.InsertAt(nIndex, pRec);
	}
	else if (nIndex >= 0 && nIndex < m_aryRowTaskRec.GetSize())
	{
		m_aryRowTaskRec.SetAt(nIndex, pRec);
	}
	return TRUE;
}

int CViewHisTaskRecord::FindRowIndex(const CString* pStrTaskID)
{
	if (m_aryRowTaskRec.GetSize() == 0)
		return -1;
	if (pStrTaskID == NULL)
		return (int)m_aryRowTaskRec.GetSize();
	std::string_view strKey = CTaskIdIndex::Key(*pStrTaskID);
	for (int i = 0; i < m_aryRowTaskRec.GetSize(); i++)
	{
		CTaskRecord* pRecord = (CTaskRecord*)m_aryRowTaskRec.GetAt(i);
		if (pRecord != NULL && CTaskIdIndex::Key(pRecord->strTaskID) == strKey)
			return i;
	}
	return (int)m_aryRowTaskRec.GetSize();
}

// The row that shows this very record; the number of rows when none does.
// Records of other days can carry the same task ID, and the first of them in
// the list may be filtered out while a later one has a row: the row of the
// record the list search found is known only by its pointer, never by the ID.
// A record has at most one row: the search may start anywhere (nFrom, where
// the row is likely to be) and goes round to the rows before it.
int CViewHisTaskRecord::FindRowOfRecord(const CTaskRecord* pRecord, int nFrom) const
{
	int nCount = (int)m_aryRowTaskRec.GetSize();
	if (nFrom < 0 || nFrom > nCount)
		nFrom = 0;
	for (int i = nFrom; i < nCount; i++)
		if (m_aryRowTaskRec.GetAt(i) == pRecord)
			return i;
	for (int i = 0; i < nFrom; i++)
		if (m_aryRowTaskRec.GetAt(i) == pRecord)
			return i;
	return nCount;
}

void CViewHisTaskRecord::PutAside(CPtrArray& aryList)
{
	try
	{
		m_aryReplaced.reserve(m_aryReplaced.size() + (size_t)aryList.GetSize());
		for (INT_PTR i = 0; i < aryList.GetSize(); i++)
			if (aryList.GetAt(i) != NULL)
				m_aryReplaced.push_back((CTaskRecord*)aryList.GetAt(i));
	}
	catch (...)
	{
		// Nothing can be kept: what is not in m_aryReplaced is freed now.
		std::sort(m_aryReplaced.begin(), m_aryReplaced.end());
		for (INT_PTR i = 0; i < aryList.GetSize(); i++)
		{
			CTaskRecord* p = (CTaskRecord*)aryList.GetAt(i);
			if (p != NULL && !std::binary_search(m_aryReplaced.begin(), m_aryReplaced.end(), p))
				delete p;
		}
	}
	aryList.RemoveAll();
}

void CViewHisTaskRecord::StartFreeingReplaced()
{
	FreeRecordsLater(std::move(m_aryReplaced));
	m_aryReplaced.clear();
	StartRecordFrees();
}

void CViewHisTaskRecord::ClearTaskRecs()
{
	if (m_aryTaskRec.GetSize() > 0)
	{
		FreeParked(TRUE);
		// A file that has changed since its records were lent gives them
		// no more: its entry goes first, so that those records are not
		// looked for below.
		m_dayFileMemo.ForgetChanged(&m_aryReplaced);
		// Every lent record is in the list (see DayFileMemo.h), and the list
		// holds none twice: when it holds as many records as are lent, it
		// holds nothing else, and a read of the same unchanged files gives
		// it again. It is set aside for that read.
		INT_PTR nRecords = 0;
		for (INT_PTR i = 0; i < m_aryTaskRec.GetSize(); i++)
			nRecords += m_aryTaskRec.GetAt(i) != NULL;
		if (!m_strReadKey.IsEmpty() && nRecords == m_aryTaskRec.GetSize() &&
		    (size_t)nRecords == m_dayFileMemo.CountLent())
		{
			m_aryParked.Copy(m_aryTaskRec);
			m_nParkedLines = m_nRowLines;
			m_strParkedKey = m_strReadKey;
			m_aryTaskRec.SetSize(0);
		}
		else
		{
			// The records the day-file memo lent go back to it; the others
			// are freed.
			m_dayFileMemo.TakeBack(m_aryTaskRec);
			PutAside(m_aryTaskRec);
		}
	}
	CTaskViewBase::ClearTaskRecs();
	m_aryRowTaskRec.RemoveAll();
	if (m_wndReport.GetSafeHwnd() != NULL)
		m_wndReport.SetVirtualMode(NULL, 0);
}

// ---------------------------------------------------------------------------
// Arriving records

BOOL CViewHisTaskRecord::UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec)
{
	if (pAryTaskRec == NULL)
	{
		TraceLine("CViewHisTaskRecord::UpdateTaskRecs pAry == NULL", 0);
		return FALSE;
	}
	if (nUpdateType != TASKREC_UPDATE_FINISHED && nUpdateType != TASKREC_UPDATE_PUSH &&
	    nUpdateType != TASKREC_UPDATE_PUSH_ALT)
		return TRUE;

	// A batch always leaves the view showing today.
	InitDateRange();
	SYSTEMTIME stNow;
	::GetLocalTime(&stNow);
	SetPickerTime(FALSE, &stNow);
	SetPickerTime(TRUE, &stNow);

	LoadTaskFile();
	// The list has just been read: for a few records a search of it costs
	// less than the task ID index it would take to be built.
	m_bSearchList = pAryTaskRec->GetSize() <= 16;
	m_bPutKnown = FALSE;
	for (int i = 0; i < pAryTaskRec->GetSize(); i++)
	{
		CTaskRecord* pRecord = (CTaskRecord*)pAryTaskRec->GetAt(i);
		if (pRecord != NULL)
			UpdateOneTaskRec(pRecord);
	}
	m_bPutKnown = FALSE;
	m_bSearchList = FALSE;
	SaveTaskFile();
	return TRUE;
}

// TRUE when record a goes ahead of record b in the history's order.
static BOOL GoesAhead(const CTaskRecord* a, const CTaskRecord* b)
{
	return a->nHisSaveTime > b->nHisSaveTime ||
	       (a->nHisSaveTime == b->nHisSaveTime && a->nSetTime >= b->nSetTime);
}

// The same order for a record read from a day file. A file lists its
// records newest first, so a record read later that ties with one read
// earlier (equal record and set times) is the older of the two and stays
// behind it: reading keeps the order in which the file was written, and the
// rows do not swap tied entries at every read.
static BOOL GoesAheadOnRead(const CTaskRecord* a, const CTaskRecord* b)
{
	return a->nHisSaveTime > b->nHisSaveTime ||
	       (a->nHisSaveTime == b->nHisSaveTime && a->nSetTime > b->nSetTime);
}

// Puts the records of one file, in the order they were read, into the list,
// each where GoesAheadOnRead places it: before the first record it goes ahead
// of. Putting them in one by one that way keeps the list ordered, and each
// record lands behind every record it ties with, those of the list and those
// read before it; that is the stable order of the list followed by the file.
// So the file's records are stably sorted among themselves and merged with
// the list, the list's record first on a tie: the same list in n log n.
void CViewHisTaskRecord::MergeReadRecords(CPtrArray* pAryTaskRec, std::vector<CTaskRecord*>& aryRead)
{
	if (aryRead.empty())
		return;
	auto fnAhead = [](const CTaskRecord* a, const CTaskRecord* b) { return GoesAheadOnRead(a, b) != FALSE; };
	// A file lists its records in the history's order: most need no sort.
	// One in the opposite order (oldest first) is turned round, each run of
	// tied records turned back so that they keep their order: what the
	// stable sort gives.
	if (std::is_sorted(aryRead.rbegin(), aryRead.rend(), fnAhead) &&
	    !std::is_sorted(aryRead.begin(), aryRead.end(), fnAhead))
	{
		std::reverse(aryRead.begin(), aryRead.end());
		for (size_t i = 0; i < aryRead.size();)
		{
			size_t j = i + 1;
			while (j < aryRead.size() && !fnAhead(aryRead[i], aryRead[j]))
				j++;
			std::reverse(aryRead.begin() + (std::ptrdiff_t)i, aryRead.begin() + (std::ptrdiff_t)j);
			i = j;
		}
	}
	else if (!std::is_sorted(aryRead.begin(), aryRead.end(), fnAhead))
	{
		std::stable_sort(aryRead.begin(), aryRead.end(), fnAhead);
	}

	int nCount = (int)pAryTaskRec->GetSize();
	if (nCount == 0)
	{
		pAryTaskRec->SetSize((INT_PTR)aryRead.size());
		for (size_t i = 0; i < aryRead.size(); i++)
			pAryTaskRec->SetAt((INT_PTR)i, aryRead[i]);
		return;
	}

	// The records of the list that the first record read does not go ahead
	// of stay in front as they are: the list is ordered, so they are found
	// by halves (a list with a null entry is walked through).
	int nFirst = 0;
	BOOL bNulls = FALSE;
	for (int i = 0; i < nCount && !bNulls; i++)
		bNulls = pAryTaskRec->GetAt(i) == NULL;
	if (!bNulls)
	{
		int nLow = 0;
		int nHigh = nCount;
		while (nLow < nHigh)
		{
			int nMid = nLow + (nHigh - nLow) / 2;
			if (fnAhead(aryRead[0], (CTaskRecord*)pAryTaskRec->GetAt(nMid)))
				nHigh = nMid;
			else
				nLow = nMid + 1;
		}
		nFirst = nLow;
	}
	if (nFirst == nCount)
	{
		// Every record read goes behind the whole list (a range read day
		// after day, newest first).
		pAryTaskRec->SetSize(nCount + (INT_PTR)aryRead.size());
		for (size_t i = 0; i < aryRead.size(); i++)
			pAryTaskRec->SetAt(nCount + (INT_PTR)i, aryRead[i]);
		return;
	}

	// A null entry of the list is never passed by a record put in one by one
	// (it counts as not gone ahead of), so it stays with the record before it.
	std::vector<CTaskRecord*> aryMerged;
	aryMerged.reserve((size_t)(nCount - nFirst) + aryRead.size());
	size_t r = 0;
	for (int i = nFirst; i < nCount; i++)
	{
		CTaskRecord* pRec = (CTaskRecord*)pAryTaskRec->GetAt(i);
		if (pRec != NULL)
		{
			while (r < aryRead.size() && fnAhead(aryRead[r], pRec))
				aryMerged.push_back(aryRead[r++]);
		}
		aryMerged.push_back(pRec);
	}
	while (r < aryRead.size())
		aryMerged.push_back(aryRead[r++]);

	pAryTaskRec->SetSize(nFirst + (INT_PTR)aryMerged.size());
	for (size_t i = 0; i < aryMerged.size(); i++)
		pAryTaskRec->SetAt(nFirst + (INT_PTR)i, aryMerged[i]);
}

BOOL CViewHisTaskRecord::UpdateOneTaskRec(CTaskRecord* pRecord)
{
	if (pRecord == NULL)
	{
		TraceLine("CViewHisTaskRecord::UpdateOneTaskRec NULL == pRecord.", 0);
		return FALSE;
	}

	// The list is no longer what its read gave.
	m_strReadKey.Empty();

	CTaskRecord* pCopy = NULL;
	CVirtualHisTaskRecord* pVirtual = NULL;
	try
	{
		pCopy = new CTaskRecord(*pRecord);
		// The record time of a history entry is the moment it arrived.
		pCopy->nHisSaveTime = CTime::GetCurrentTime().GetTime();

		int nLines = std::max(CountLines(pCopy->strAccount), std::max(CountLines(pCopy->strTouchCond), CountLines(pCopy->strOrderCond)));
		if (nLines > m_nRowLines)
		{
			m_nRowLines = nLines;
			m_strRowHeightText = BuildRowHeightText();
		}

		pVirtual = NewVirtualRecord(this);
	}
	catch (...)
	{
		delete pCopy;
		delete pVirtual;
		TraceLine("CViewHisTaskRecord::UpdateOneTaskRec new CTaskRecord fail.", 0);
		return FALSE;
	}

	int nListIndex = -1;
	int nRowIndex = -1;
	CTaskRecord* pOld = NULL;
	if (m_bSearchList)
	{
		// What FindTaskRec finds: the first record of the list with the ID
		// (the bytes up to the terminator, as CTaskIdIndex::Key takes them).
		// The records and their IDs lie scattered over the heap: each is
		// asked for a few records ahead, the ID once its record is at hand.
		LPCTSTR pszKey = pCopy->strTaskID;
		const int nCount = (int)m_aryTaskRec.GetSize();
		for (int i = 0; i < nCount && pOld == NULL; i++)
		{
			if (i + 16 < nCount)
				__builtin_prefetch(m_aryTaskRec.GetAt(i + 16));
			if (i + 8 < nCount && m_aryTaskRec.GetAt(i + 8) != NULL)
				__builtin_prefetch((LPCTSTR)((const CTaskRecord*)m_aryTaskRec.GetAt(i + 8))->strTaskID);
			CTaskRecord* pRec = (CTaskRecord*)m_aryTaskRec.GetAt(i);
			if (pRec != NULL && strcmp(pRec->strTaskID, pszKey) == 0)
			{
				pOld = pRec;
				nListIndex = i;
				nRowIndex = FindRowOfRecord(pRec, m_nPutRowPos);
			}
		}
	}
	else
	{
		// The row is the record's own (below), so the search walks no rows.
		pOld = FindTaskRec(&pCopy->strTaskID, &nListIndex, NULL);
		if (pOld != NULL)
			nRowIndex = FindRowOfRecord(pOld, m_nPutRowPos);
	}
	if (pOld != NULL)
	{
		m_dayFileMemo.ForgetLent();  // pOld is freed
		m_bPutKnown = FALSE;         // the record that takes its place may go ahead of fewer
		m_aryTaskRec.SetAt(nListIndex, pCopy);
		if (nRowIndex >= 0 && nRowIndex < m_aryRowTaskRec.GetSize())
		{
			AddRecord(pCopy, FALSE, nRowIndex);
			// The row list never keeps a record that is freed.
			if (nRowIndex < m_aryRowTaskRec.GetSize() && m_aryRowTaskRec.GetAt(nRowIndex) == pOld)
				m_aryRowTaskRec.RemoveAt(nRowIndex);
		}
		delete pOld;
	}
	else
	{
		int nCount = (int)m_aryTaskRec.GetSize();
		int nListPos = nCount;
		int nRowPos = (int)m_aryRowTaskRec.GetSize();
		BOOL bRowFound = FALSE;
		// A batch lists its tasks newest first: each goes in behind the one
		// before it, and the records ahead of that one need no second look.
		int nFrom = 0;
		int nRowFrom = 0;
		if (m_bPutKnown && m_nPutListPos <= nCount &&
		    (m_nPutHisTime > pCopy->nHisSaveTime ||
		     (m_nPutHisTime == pCopy->nHisSaveTime && m_nPutSetTime >= pCopy->nSetTime)))
		{
			nFrom = m_nPutListPos;
			nRowFrom = m_nPutRowPos;
		}
		for (int i = nFrom; i < nCount; i++)
		{
			CTaskRecord* pRec = (CTaskRecord*)m_aryTaskRec.GetAt(i);
			if (pRec == NULL || !GoesAhead(pCopy, pRec))
				continue;
			if (nListPos == nCount)
				nListPos = i;
			int nRow = FindRowOfRecord(pRec, nRowFrom);
			if (nRow >= 0 && nRow < m_aryRowTaskRec.GetSize())
			{
				nRowPos = nRow;
				bRowFound = TRUE;
				break;
			}
		}
		UNREFERENCED_PARAMETER(bRowFound);

		m_aryTaskRec.InsertAt(nListPos, pCopy);
		m_taskIndex.Added(pCopy->strTaskID);
		AddRecord(pCopy, TRUE, nRowPos);
		m_bPutKnown = TRUE;
		m_nPutListPos = nListPos;
		m_nPutRowPos = nRowPos;
		m_nPutHisTime = pCopy->nHisSaveTime;
		m_nPutSetTime = pCopy->nSetTime;
	}

	if (m_wndReport.GetSafeHwnd() != NULL)
	{
		m_wndReport.SetVirtualMode(pVirtual, (int)m_aryRowTaskRec.GetSize());
		m_wndReport.Populate();
	}
	else
	{
		delete pVirtual;
	}
	return TRUE;
}

// ---------------------------------------------------------------------------
// Removal by the host

// The base removes the task from the task list and frees its record, and
// takes its row out of the grid's record collection. In virtual mode that
// collection holds no per-row records, so the row list is what must lose the
// entry: it is taken out before the base frees the record it points to, and
// the grid is then given the new row count.
LRESULT CViewHisTaskRecord::OnRemoveTaskRec(WPARAM wParam, LPARAM lParam)
{
	CTaskRecord* pGiven = reinterpret_cast<CTaskRecord*>(lParam);
	if (pGiven != NULL)
	{
		m_strReadKey.Empty();
		m_dayFileMemo.ForgetLent();  // the base frees the record
		int nListIndex = -1;
		int nRowIndex = -1;
		CTaskRecord* pFound = FindTaskRec(&pGiven->strTaskID, &nListIndex, NULL);
		if (pFound != NULL)
			nRowIndex = FindRowOfRecord(pFound);
		if (pFound != NULL && nRowIndex >= 0 && nRowIndex < m_aryRowTaskRec.GetSize())
			m_aryRowTaskRec.RemoveAt(nRowIndex);
	}

	LRESULT lResult = CTaskViewBase::OnRemoveTaskRec(wParam, lParam);

	if (pGiven != NULL && m_wndReport.GetSafeHwnd() != NULL)
	{
		try
		{
			m_wndReport.SetVirtualMode(NewVirtualRecord(this), (int)m_aryRowTaskRec.GetSize());
			m_wndReport.Populate();
		}
		catch (...)
		{
			// Without a new record the grid keeps no row at all.
			m_wndReport.SetVirtualMode(NULL, 0);
		}
	}
	return lResult;
}

// ---------------------------------------------------------------------------
// Text services of the virtual record

CString CViewHisTaskRecord::GetCellText(int nColumn, int nRow)
{
	CString strText;
	if (nRow < 0 || nRow >= m_aryRowTaskRec.GetSize())
		return strText;
	CTaskRecord* pRecord = (CTaskRecord*)m_aryRowTaskRec.GetAt(nRow);
	if (pRecord == NULL)
		return strText;

	switch (nColumn)
	{
	case 2:  return pRecord->strStatus;
	case 3:  return pRecord->strAccount;
	case 4:  return FormatGridTime(pRecord->nHisSaveTime);
	case 5:  return FormatGridTime(pRecord->nSetTime);
	case 6:  return pRecord->strTouchProdID;
	case 7:  return pRecord->strTYPE;
	case 8:  return pRecord->strTouchCond;
	case 9:  return pRecord->strTouchAct;
	case 10: return pRecord->strOrderProdID;
	case 11: return pRecord->strOrderCond;
	case 12: return pRecord->strPursuePrice;
	case 13: return pRecord->strSeperate;
	case 14: strText.Format("%d", pRecord->nSendCount); return strText;
	}
	return strText;
}

CString CViewHisTaskRecord::GetRowHeightText(int /*nRow*/)
{
	if (m_strRowHeightText.IsEmpty())
		m_strRowHeightText = BuildRowHeightText();
	return m_strRowHeightText;
}

CString CViewHisTaskRecord::BuildRowHeightText()
{
	int nLines = m_nRowLines < 3 ? 3 : m_nRowLines;
	CString strText;
	for (int i = 0; i < nLines; i++)
	{
		if (strText.IsEmpty())
			strText = "國";
		else
			strText += "\n國";
	}
	return strText;
}

int CViewHisTaskRecord::CountLines(CString strText)
{
	return CountTextLines(strText);
}

// ---------------------------------------------------------------------------
// Day files

// Today's file is replaced as a whole by every save, but the task list holds
// today's records only when the last read of the day files covered today,
// and of this user. When it did not (the trader's range leaves out today, or
// the host's user has changed since the read), the records already
// stored in today's file are read back and kept, except those that a record
// of today in the task list replaces (same task ID). The kept records are
// new objects in the file's order; the caller deletes them.
void CViewHisTaskRecord::GetKeptTodayRecs(const CString& strToday, CPtrArray* pAryKept)
{
	if (pAryKept == NULL || !m_bSaveEnabled)
		return;

	CString strUserID = GetUserID();
	if (m_strListToday == strToday && m_strListUserID == strUserID)
		return;
	CString strPath;
	if (!GetUserFilePath(NULL, strUserID, GetDayFileName(strToday), &strPath))
		return;
	if (::GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES)
		return;  // nothing stored today yet

	CPtrArray aryStored;
	int nLines = 0;
	ReadFileData(strPath, &aryStored, &nLines, FALSE);
	// The task IDs of today's records in the task list, looked up by value.
	std::vector<std::string_view> aryToday;
	for (int j = 0; j < m_aryTaskRec.GetSize(); j++)
	{
		CTaskRecord* p = (CTaskRecord*)m_aryTaskRec.GetAt(j);
		if (p != NULL && IsLocalDay(p->nHisSaveTime, strToday))
			aryToday.push_back(CTaskIdIndex::Key(p->strTaskID));
	}
	std::sort(aryToday.begin(), aryToday.end());
	for (int i = 0; i < aryStored.GetSize(); i++)
	{
		CTaskRecord* pStored = (CTaskRecord*)aryStored.GetAt(i);
		if (std::binary_search(aryToday.begin(), aryToday.end(), CTaskIdIndex::Key(pStored->strTaskID)))
			delete pStored;
		else
			pAryKept->Add(pStored);
	}
}

// The sink of a day file's text while it is saved: the bytes go to the file
// and into the hash the memo keeps of them (which a worker may compute; see
// AppendLinesInOrder).
struct CDayFileHash : public CTaskFileTextSink
{
	CDayFileMemo::CBytesHash m_hash;
	void OnText(const char* p, size_t n) override { m_hash.Add(p, n); }
};
struct CDayFileSave : public CTaskFileTextSink
{
	CTaskFileWriter m_file;
	CDayFileHash m_hash;
	void OnText(const char* p, size_t n) override
	{
		m_hash.OnText(p, n);
		m_file.OnText(p, n);
	}
};

// The record lines of a day file, a range at a time on any thread (see
// TaskFileLines.h), from a list of records: every record of it, or only
// those of one day (the task list itself, whose records of other days stay
// out). Whether a read of the new file gives the list's own records back as
// they are is asked of each record as its line is written, while its texts
// are at hand, by a check of the line's range: the checks, taken in the
// order of the ranges, answer for the whole file.
class CDayFileLines : public CTaskFileLines
{
public:
	// pStrDay: only the records of that day (and no null entry) are
	// written. bCheck: the records are to be checked.
	CDayFileLines(const CPtrArray& aryList, const CString* pStrDay, BOOL bCheck, int nThreads)
		: m_aryList(aryList), m_pStrDay(pStrDay), m_bCheck(bCheck)
	{
		size_t nRanges = CountLineRanges((size_t)aryList.GetSize(), nThreads);
		m_aryRanges.resize(nRanges);
	}

	void AppendRange(CTaskFileText& text, size_t nRange, size_t nFirst, size_t nEnd) override
	{
		RANGE& range = m_aryRanges[nRange];
		range.aryWritten.reserve(nEnd - nFirst);
		if (m_bCheck)
			range.pCheck.reset(new CDayFileMemo::CReadsBackCheck(nEnd - nFirst));
		// The records share most texts (a read shares them), and nothing
		// changes them while the lines are built.
		std::unique_ptr<CDayFileLineMemo> pMemo(new CDayFileLineMemo);
		for (size_t i = nFirst; i < nEnd; i++)
		{
			PrefetchLinesAhead(m_aryList, (int)i, PrefetchDayFileLine);
			CTaskRecord* p = (CTaskRecord*)m_aryList.GetAt((INT_PTR)i);
			if (m_pStrDay != NULL && (p == NULL || !IsLocalDay(p->nHisSaveTime, *m_pStrDay)))
				continue;
			BOOL bTextsReadBack = AppendDayFileLine(text, p, pMemo.get());
			range.bInReadOrder = range.bInReadOrder && (range.aryWritten.empty() || !GoesAheadOnRead(p, range.aryWritten.back()));
			range.aryWritten.push_back(p);
			if (m_bCheck)
				range.pCheck->Add(p, bTextsReadBack);
		}
	}

	// The records written, in order.
	void GetWritten(CPtrArray* pAryWritten) const
	{
		pAryWritten->RemoveAll();
		size_t nWritten = 0;
		for (const RANGE& range : m_aryRanges)
			nWritten += range.aryWritten.size();
		pAryWritten->SetSize(0, std::max((size_t)1, nWritten));
		for (const RANGE& range : m_aryRanges)
			for (CTaskRecord* p : range.aryWritten)
				pAryWritten->Add(p);
	}

	// Whether a read of the file keeps the order of the records written
	// (each stays behind the one before it).
	BOOL IsInReadOrder() const
	{
		const CTaskRecord* pLast = NULL;
		for (const RANGE& range : m_aryRanges)
		{
			if (!range.bInReadOrder)
				return FALSE;
			if (range.aryWritten.empty())
				continue;
			if (pLast != NULL && GoesAheadOnRead(range.aryWritten.front(), pLast))
				return FALSE;
			pLast = range.aryWritten.back();
		}
		return TRUE;
	}

	// TRUE with the records themselves, in order, and their largest line
	// count when every record was checked and reads back as it is.
	BOOL TakeRecords(std::vector<CTaskRecord*>* pAryRecords, int* pnLines)
	{
		pAryRecords->clear();
		*pnLines = 0;
		if (!m_bCheck)
			return FALSE;
		std::vector<CTaskRecord*> aryRange;
		for (RANGE& range : m_aryRanges)
		{
			int nLines = 0;
			if (range.pCheck == NULL || !range.pCheck->TakeRecords(&aryRange, &nLines))
			{
				pAryRecords->clear();
				*pnLines = 0;
				return FALSE;
			}
			pAryRecords->insert(pAryRecords->end(), aryRange.begin(), aryRange.end());
			*pnLines = std::max(*pnLines, nLines);
		}
		return TRUE;
	}

private:
	struct RANGE
	{
		std::vector<CTaskRecord*> aryWritten;
		std::unique_ptr<CDayFileMemo::CReadsBackCheck> pCheck;
		bool bInReadOrder = true;
	};
	const CPtrArray& m_aryList;
	const CString* m_pStrDay;
	BOOL m_bCheck;
	std::vector<RANGE> m_aryRanges;  // what each range wrote
};

BOOL CViewHisTaskRecord::SaveTaskFile()
{
	// One reading of the clock for the whole save: the records chosen, the
	// save date and time and the file name all name the same day, also for
	// a save that runs across midnight.
	CTime tNow = CTime::GetCurrentTime();
	CString strToday = tNow.Format("%Y%m%d");

	// Today's records of the task list, in its order, and the stored ones
	// that must be kept, each put where the history's order places it. With
	// nothing to keep, the lines are written from the task list itself,
	// which each range of lines goes through for today's records (the
	// records lie scattered over the heap: a walk over them waits on each).
	CPtrArray aryKept;
	GetKeptTodayRecs(strToday, &aryKept);
	const BOOL bOwnRecords = aryKept.GetSize() == 0;
	CPtrArray aryWrite;
	if (!bOwnRecords)
	{
		for (int i = 0; i < m_aryTaskRec.GetSize(); i++)
		{
			CTaskRecord* p = (CTaskRecord*)m_aryTaskRec.GetAt(i);
			if (p != NULL && IsLocalDay(p->nHisSaveTime, strToday))
				aryWrite.Add(p);
		}
		// Each kept record goes before the first record it goes ahead of by
		// the reader's rule (a stored record stays behind the ones it ties
		// with, so the kept records keep their order in the file). Over
		// records in the history's order that is the reader's merge;
		// otherwise they are put in one by one.
		BOOL bOrdered = TRUE;
		for (int j = 1; j < aryWrite.GetSize() && bOrdered; j++)
			bOrdered = !GoesAheadOnRead((CTaskRecord*)aryWrite.GetAt(j), (CTaskRecord*)aryWrite.GetAt(j - 1));
		if (bOrdered)
		{
			std::vector<CTaskRecord*> aryKeptRecs;
			for (int i = 0; i < aryKept.GetSize(); i++)
				aryKeptRecs.push_back((CTaskRecord*)aryKept.GetAt(i));
			MergeReadRecords(&aryWrite, aryKeptRecs);
		}
		else
		{
			for (int i = 0; i < aryKept.GetSize(); i++)
			{
				CTaskRecord* pKept = (CTaskRecord*)aryKept.GetAt(i);
				int nPos = (int)aryWrite.GetSize();
				for (int j = 0; j < aryWrite.GetSize(); j++)
				{
					if (GoesAheadOnRead(pKept, (CTaskRecord*)aryWrite.GetAt(j)))
					{
						nPos = j;
						break;
					}
				}
				aryWrite.InsertAt(nPos, pKept);
			}
		}
	}

	CString strSaveTime = tNow.Format("%Y%m%d-%H%M%S");

	// The text goes to the file as it is built, a chunk at a time (a large
	// day's text is never held whole, and the disk writes one chunk while
	// the next is built), hashed on its way for the memo. A large day's
	// lines are built on several threads; the file and the hash get them
	// here, in order.
	CString strFileName = GetDayFileName(strToday);
	CDayFileSave file;
	const int nThreads = GetTextThreadCount();
	std::vector<CTaskRecord*> aryReadBack;
	int nReadBackLines = 0;
	BOOL bReadBackLent = FALSE;
	BOOL bInReadOrder = FALSE;
	BOOL bReadBack = FALSE;
	BOOL bSaved = FALSE;
	try
	{
		if (OpenSaveFile(strFileName, &file.m_file))
		{
			const CPtrArray& aryLines = bOwnRecords ? m_aryTaskRec : aryWrite;
			CDayFileLines lines(aryLines, bOwnRecords ? &strToday : NULL, bOwnRecords, nThreads);
			CTaskFileText doc(&file);
			doc.AppendDocumentHead(strSaveTime, strToday);
			AppendLinesInOrder(doc, (size_t)aryLines.GetSize(), lines, nThreads, &file.m_file, &file.m_hash);
			doc.AppendDocumentTail();
			doc.Flush();
			// What a read of the new file will give, while the kept records
			// exist: the list's records themselves when each is its own and
			// reads back as it is; else new ones that read back as written.
			bReadBackLent = lines.TakeRecords(&aryReadBack, &nReadBackLines);
			bInReadOrder = lines.IsInReadOrder();
			if (!bReadBackLent && bOwnRecords)
				lines.GetWritten(&aryWrite);
			bReadBack = bReadBackLent || CDayFileMemo::ReadBackRecords(aryWrite, &aryReadBack, &nReadBackLines);
			bSaved = file.m_file.Commit();
		}
	}
	catch (...)
	{
		for (int i = 0; i < aryKept.GetSize(); i++)
			delete (CTaskRecord*)aryKept.GetAt(i);
		if (!bReadBackLent)
			for (CTaskRecord* p : aryReadBack)
				delete p;
		throw;
	}
	for (int i = 0; i < aryKept.GetSize(); i++)
		delete (CTaskRecord*)aryKept.GetAt(i);

	// What a read of the new file gives: the records just written. SaveFile
	// has just asked for the user ID it saved under; for a refused one the
	// memo holds nothing of it.
	CString strPath;
	if (GetUserFilePath(NULL, m_strUserID, strFileName, &strPath))
	{
		// The next save need not read the file to know that it reads.
		if (bSaved)
			RememberWrittenTaskFile(strPath, file.m_file.GetSize());
		// The task list is now what a read of today's file alone gives
		// when it holds the records written and nothing else, in an order
		// the read keeps, and is as tall as the read would make its rows:
		// the next read of today (the range of an arrival) may take the
		// list back as it is (ClearTaskRecs, TakeParked) instead of giving
		// its records back to the memo and merging them again.
		CString strFolder;
		if (bSaved && bReadBackLent && (INT_PTR)aryReadBack.size() == m_aryTaskRec.GetSize() &&
		    bInReadOrder && m_nRowLines == std::max(3, nReadBackLines) &&
		    GetUserFilePath(NULL, m_strUserID, "", &strFolder))
			m_strReadKey = strFolder + "|" + strToday + "|" + strToday;
		if (bSaved && bReadBack)
			m_dayFileMemo.RememberWrite(strPath, file.m_file.GetSize(), file.m_hash.m_hash.Get(), std::move(aryReadBack),
			                            nReadBackLines, bReadBackLent);
		else
			m_dayFileMemo.Forget(strPath);
	}
	if (!bReadBackLent)
	{
		for (CTaskRecord* p : aryReadBack)
			delete p;  // none once the memo has taken them
	}
	return bSaved;
}

// The local times at which the days of the list (latest first, "%Y%m%d")
// start, each after the start of the day after it: the bounds of
// CSpareRecords. None when a day cannot be read as a date.
static std::vector<__time32_t> GetDayBounds(const CStringArray& aryDate)
{
	std::vector<__time32_t> aryBounds;
	for (int i = 0; i < aryDate.GetSize(); i++)
	{
		int nDate = atoi(aryDate.GetAt(i));
		COleDateTime dtDay(nDate / 10000, (nDate / 100) % 100, nDate % 100, 0, 0, 0);
		if (dtDay.GetStatus() != COleDateTime::valid)
			return std::vector<__time32_t>();
		if (i == 0)
		{
			COleDateTime dtNext = dtDay + COleDateTimeSpan(1, 0, 0, 0);
			aryBounds.push_back(CTime(dtNext.GetYear(), dtNext.GetMonth(), dtNext.GetDay(), 0, 0, 0).GetTime());
		}
		__time32_t nStart = CTime(dtDay.GetYear(), dtDay.GetMonth(), dtDay.GetDay(), 0, 0, 0).GetTime();
		if (nStart >= aryBounds.back())
			return std::vector<__time32_t>();
		aryBounds.push_back(nStart);
	}
	return aryBounds;
}

BOOL CViewHisTaskRecord::LoadTaskFile()
{
	ClearRows();
	ClearTaskRecs();
	m_strListToday.Empty();

	int nFrom = GetPickerDate(TRUE);
	int nTo = GetPickerDate(FALSE);
	if (nTo < nFrom)
	{
		StartFreeingReplaced();
		return FALSE;
	}

	CStringArray aryDate;
	GetDateList(nFrom, nTo, &aryDate);

	// A range of many days takes a while to read: show the wait cursor.
	CWaitCursor wait;

	// Whether the task list now holds today's file (see SaveTaskFile).
	CString strToday = CTime::GetCurrentTime().Format("%Y%m%d");
	for (int i = 0; i < aryDate.GetSize(); i++)
	{
		if (aryDate.GetAt(i) == strToday)
			m_strListToday = strToday;
	}

	m_nRowLines = 3;
	m_strRowHeightText.Empty();

	CString strUserID = GetUserID();
	m_strListUserID = strUserID;
	CString strFolder;
	if (GetUserFilePath("CViewHisTaskRecord::LoadTaskFile", strUserID, "", &strFolder))
	{
		std::vector<CString> aryPaths;
		CString strKey = strFolder + "|" + strToday;
		for (int i = 0; i < aryDate.GetSize(); i++)
		{
			aryPaths.push_back(strFolder + GetDayFileName(aryDate.GetAt(i)));
			strKey += "|" + aryDate.GetAt(i);
		}
		if (TakeParked(strKey, aryPaths))
		{
			// What each read from the memo does besides.
			for (const CString& strPath : aryPaths)
				RememberReadableTaskFile(strPath);
		}
		else
		{
			FreeParked(TRUE);
			// The records this read replaces, with those the memo holds of
			// files that have changed since, are filled again before new
			// ones are made (CSpareRecords); such files are read ahead.
			m_dayFileMemo.ForgetChanged(&m_aryReplaced);
			CSpareRecords spares(std::move(m_aryReplaced), GetDayBounds(aryDate));
			m_aryReplaced.clear();
			// Files the memo holds nothing of are read ahead on worker
			// threads while the list is built file by file (DayFilesAhead.h);
			// a single day is read here.
			std::unique_ptr<CDayFilesAhead> pAhead;
			if (aryPaths.size() > 1 && CDayFilesAhead::CountThreads() > 1)
			{
				try
				{
					std::vector<bool> aryAhead(aryPaths.size(), false);
					size_t nAhead = 0;
					for (size_t i = 0; i < aryPaths.size(); i++)
					{
						aryAhead[i] = !m_dayFileMemo.Holds(aryPaths[i]);
						nAhead += aryAhead[i];
					}
					if (nAhead > 1)
						pAhead.reset(new CDayFilesAhead(aryPaths, aryAhead, &spares));
				}
				catch (...)
				{
					pAhead.reset();  // every file is read here
				}
			}
			for (size_t i = 0; i < aryPaths.size(); i++)
				LoadFileData(aryPaths[i], pAhead.get(), i, &spares);
			// Every reading thread has ended once pAhead is gone.
			pAhead.reset();
			m_aryReplaced = spares.TakeLeft();
		}
		m_strReadKey = strKey;
		// The memo keeps the files of the range and today's (which a save
		// may read back).
		aryPaths.push_back(strFolder + GetDayFileName(strToday));
		m_dayFileMemo.KeepOnly(aryPaths);
	}
	else
	{
		FreeParked(TRUE);
		m_dayFileMemo.Clear();
		m_strReadKey.Empty();
	}

	AddRecords();
	// The records of the last read, put aside by ClearTaskRecs and
	// FreeParked, that the read did not fill again go now that the new
	// ones are in.
	StartFreeingReplaced();
	return TRUE;
}

BOOL CViewHisTaskRecord::TakeParked(const CString& strKey, const std::vector<CString>& aryPaths)
{
	if (m_aryParked.GetSize() == 0 || m_aryTaskRec.GetSize() != 0 || strKey != m_strParkedKey)
		return FALSE;
	// Each file of the range is unchanged and its records are lent, and
	// together they are the parked records: the reads would lend them again
	// and merge them into the same list.
	size_t nLent = 0;
	for (const CString& strPath : aryPaths)
	{
		size_t nRecords = 0;
		if (!m_dayFileMemo.IsLentUnchanged(strPath, &nRecords))
			return FALSE;
		nLent += nRecords;
	}
	if (nLent != (size_t)m_aryParked.GetSize())
		return FALSE;
	m_aryTaskRec.Copy(m_aryParked);
	m_aryParked.RemoveAll();
	m_nRowLines = m_nParkedLines;
	m_strRowHeightText.Empty();
	return TRUE;
}

void CViewHisTaskRecord::FreeParked(BOOL bTakeBack)
{
	if (m_aryParked.GetSize() == 0)
		return;
	if (bTakeBack)
	{
		// What the memo takes back of a file that has changed it would
		// free at once: those entries go first. While the task list is
		// empty, every lent record is a parked one: should there be as many
		// as are parked, none needs to be looked for.
		m_dayFileMemo.ForgetChanged(&m_aryReplaced);
		size_t nLent = m_dayFileMemo.CountLent();
		if (m_aryTaskRec.GetSize() == 0 && nLent == (size_t)m_aryParked.GetSize())
		{
			m_dayFileMemo.TakeBackAll();
			m_aryParked.RemoveAll();
			return;
		}
		if (nLent > 0)
			m_dayFileMemo.TakeBack(m_aryParked);
	}
	PutAside(m_aryParked);
}

BOOL CViewHisTaskRecord::GetDateList(int nFromDate, int nToDate, CStringArray* pAryDate)
{
	COleDateTime dtFrom(nFromDate / 10000, (nFromDate / 100) % 100, nFromDate % 100, 0, 0, 0);
	COleDateTime dtTo(nToDate / 10000, (nToDate / 100) % 100, nToDate % 100, 0, 0, 0);
	if (pAryDate == NULL || dtFrom.GetStatus() != COleDateTime::valid || dtTo.GetStatus() != COleDateTime::valid)
		return TRUE;
	if (dtTo < dtFrom)
		return TRUE;

	COleDateTimeSpan oneDay(1, 0, 0, 0);
	for (COleDateTime dtDay = dtTo; dtDay >= dtFrom; dtDay -= oneDay)
		pAryDate->Add(dtDay.Format("%Y%m%d"));
	return TRUE;
}

BOOL CViewHisTaskRecord::LoadFileData(const CString& strPath)
{
	return ReadFileData(strPath, &m_aryTaskRec, &m_nRowLines, TRUE);
}

BOOL CViewHisTaskRecord::LoadFileData(const CString& strPath, CDayFilesAhead* pAhead, size_t i,
                                      CSpareRecords* pSpares)
{
	DAYFILE_SPARES spares = { pSpares, (int)i };
	return ReadFileData(strPath, &m_aryTaskRec, &m_nRowLines, TRUE, pAhead, i, spares);
}

// Reads one day file into pAryTaskRec, each record where the history's order
// places it, and raises *pnRowLines to the records' line counts. bList tells
// that the records go into the task list, which may then hold what the
// memo keeps; otherwise they are new records the caller owns. With pAhead,
// the file is entry nAhead of a range read ahead: a read made there and
// still good is taken instead of reading the file here. A read made here
// fills records of pSpares before it makes new ones.
BOOL CViewHisTaskRecord::ReadFileData(const CString& strPath, CPtrArray* pAryTaskRec, int* pnRowLines, BOOL bList,
                                      CDayFilesAhead* pAhead, size_t nAhead, DAYFILE_SPARES spares)
{
	// The file's records are collected first and then merged into the list
	// (see MergeReadRecords). A file that has not changed since the view
	// last read or wrote it gives the records it gave then.
	std::vector<CTaskRecord*> aryRead;
	int nMemoLines = 0;
	if (m_dayFileMemo.Lookup(strPath, bList, &aryRead, &nMemoLines))
	{
		if (nMemoLines > *pnRowLines)
			*pnRowLines = nMemoLines;
		MergeReadRecords(pAryTaskRec, aryRead);
		// A save over it need not read it to know that it reads.
		RememberReadableTaskFile(strPath);
		return TRUE;
	}

	VT_FILE_IDENTITY idBefore;
	BOOL bMemo = FALSE;
	int nFileLines = 0;
	if (pAhead == NULL || !pAhead->Take(nAhead, &aryRead, &nFileLines, &idBefore, &bMemo))
	{
		bMemo = ::VtGetFileIdentity(strPath, &idBefore);
		if (bMemo && bList)
			CDayFileMemo::SettleBeforeRead(strPath, &idBefore);
		if (!ReadDayFile(strPath, &aryRead, &nFileLines, &bMemo, spares))
			return FALSE;
	}
	if (nFileLines > *pnRowLines)
		*pnRowLines = nFileLines;
	// The memo keeps the file's order; the merge sorts aryRead.
	if (bMemo && bList)
		m_dayFileMemo.RememberRead(strPath, idBefore, aryRead, nFileLines);
	else
		m_dayFileMemo.Forget(strPath);
	MergeReadRecords(pAryTaskRec, aryRead);
	return TRUE;
}
