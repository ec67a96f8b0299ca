// ViewHisTaskRecord.h - the history view (dialog 1100).
//
// Shows the task records that have reached the history, newest first, for a
// range of days and an account. The grid runs in the kit's virtual mode: one
// CVirtualHisTaskRecord draws every row from the row list m_aryRowTaskRec.
// Each day's records are kept in "HisTaskRecord_%s.xml" in the user folder.
#pragma once

#include "TaskViewBase.h"
#include "DayFileMemo.h"
#include "DayFilesAhead.h"
#include "HistoryDayFile.h"

#include <vector>

class CViewHisTaskRecord : public CTaskViewBase
{
	DECLARE_DYNCREATE(CViewHisTaskRecord)

public:
	CViewHisTaskRecord();
	CViewHisTaskRecord(ITradeViewHost* pHost, CWnd* pParent, int nViewType);
	virtual ~CViewHisTaskRecord();

	CPtrArray m_aryRowTaskRec;     // CTaskRecord*, not owned: the records shown, in row order
	int       m_nRowLines;         // text lines every row is laid out for (at least 3)
	CString   m_strRowHeightText;  // the text that sizes the rows; built when first needed
	CDayFileMemo m_dayFileMemo;    // the day files as last read or written, while unchanged
	BOOL m_bSearchList;            // UpdateOneTaskRec searches the list, not the task ID index
	// While UpdateTaskRecs puts a batch in: where the batch's last new record
	// went in the list and among the rows, and its two times. Every list
	// record before that place goes ahead of it, so the next new record of
	// the batch that does not go ahead of it is searched for from there.
	BOOL       m_bPutKnown;
	int        m_nPutListPos;
	int        m_nPutRowPos;
	__time32_t m_nPutHisTime;
	__time32_t m_nPutSetTime;
	CString   m_strListToday;      // "%Y%m%d" of today when the last read of the day files covered
	                               // today (the task list then holds today's file), else empty
	CString   m_strListUserID;     // the user whose day files the last read covered
	CString   m_strReadKey;        // the user folder, today and the days the last read covered;
	                               // empty once the task list has changed since that read
	// The task list of the last read, set aside by ClearTaskRecs when every
	// record in it is one the memo lent: a read of the same days, while
	// those files are unchanged, takes it back instead of building it anew.
	// The view owns these records as it owns the list's.
	CPtrArray m_aryParked;
	int       m_nParkedLines;      // m_nRowLines of the parked list
	CString   m_strParkedKey;      // m_strReadKey of the parked list
	// Records of the last read that nothing points at any more, kept until
	// the next read has filled what it can of them again (CSpareRecords);
	// the rest are freed then (RecordsFreeing.h). The view owns them.
	std::vector<CTaskRecord*> m_aryReplaced;

	virtual BOOL UpdateOneTaskRec(CTaskRecord* pRecord);
	virtual void InitControls();
	virtual void InitReportHeader();
	virtual BOOL InitData();
	virtual BOOL PrepareQuery();
	virtual void QueryTaskRecs(CPtrArray* pAryTaskRec);
	virtual BOOL AddRecords();
	virtual BOOL AddRecord(CTaskRecord* pRec, BOOL bNewRow, int nIndex);
	virtual void OnItemButtonClick(NMHDR* pNotifyStruct, LRESULT* pResult);
	virtual BOOL UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec);
	virtual BOOL DoLoadTaskRecs(CPtrArray* pAryTaskRec);
	virtual BOOL LoadTaskFile();
	virtual BOOL SaveTaskFile();
	virtual int  FindRowIndex(const CString* pStrTaskID);
	int          FindRowOfRecord(const CTaskRecord* pRecord, int nFrom = 0) const;
	virtual void ClearTaskRecs();

	// Text services of the virtual record
	CString GetCellText(int nColumn, int nRow);
	CString GetRowHeightText(int nRow);
	CString BuildRowHeightText();
	static int CountLines(CString strText);

	// Day range
	void InitDateRange();
	BOOL GetMonthsBefore(int nMonths, COleDateTime* pDate);

	// Day files
	BOOL LoadFileData(const CString& strPath);
	// The same for file i of a range whose files are read ahead.
	// Either may fill spare records first (those of day i of the range).
	BOOL LoadFileData(const CString& strPath, CDayFilesAhead* pAhead, size_t i, CSpareRecords* pSpares);
	BOOL ReadFileData(const CString& strPath, CPtrArray* pAryTaskRec, int* pnRowLines, BOOL bList,
	                  CDayFilesAhead* pAhead = NULL, size_t nAhead = 0, DAYFILE_SPARES spares = DAYFILE_SPARES());
	// The list's records, which nothing points at any more, go to
	// m_aryReplaced; the list is left empty.
	void PutAside(CPtrArray& aryList);
	// m_aryReplaced goes to be freed, and the frees start (RecordsFreeing.h).
	void StartFreeingReplaced();
	static void MergeReadRecords(CPtrArray* pAryTaskRec, std::vector<CTaskRecord*>& aryRead);
	void GetKeptTodayRecs(const CString& strToday, CPtrArray* pAryKept);
	BOOL GetDateList(int nFromDate, int nToDate, CStringArray* pAryDate);
	// The parked list back as the task list, when a read with that key of
	// those paths would give exactly its records; FALSE otherwise.
	BOOL TakeParked(const CString& strKey, const std::vector<CString>& aryPaths);
	// Frees the parked list; with bTakeBack the memo takes back what it lent.
	void FreeParked(BOOL bTakeBack);

protected:
	// The base's removal of one task, with the row list kept in step.
	afx_msg LRESULT OnRemoveTaskRec(WPARAM wParam, LPARAM lParam);
	DECLARE_MESSAGE_MAP()
};
