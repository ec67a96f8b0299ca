// ViewTaskRecord.h - the current-task view (dialog 1000).
//
// Shows the tasks the host currently holds, one grid row per task, filtered
// by account and stock; the trader checks rows and starts, stops or deletes
// them, acts on one task with the buttons of its row, and deletes the
// finished tasks. The view also owns the current task file "TaskRecord.xml":
// it reads the file into its list of loaded records, lends that list to the
// host, and writes its task list back.
#pragma once

#include "TaskViewBase.h"
#include "MenuButton.h"
#include "ColorStatic.h"
#include "SelAllEdit.h"
#include "TaskRecordBlocks.h"

class CCurrentTaskLines;

class CViewTaskRecord : public CTaskViewBase
{
public:
	CViewTaskRecord(ITradeViewHost* pHost, CWnd* pParent, int nViewType);
	virtual ~CViewTaskRecord();

	CPtrArray     m_aryLoadedTaskRec;    // CTaskRecord*, owned: the records last read from the file
	CMenuButton   m_btnSelect;           // 選取, with its popup menu and command map
	CXTButton     m_btnStartSelect;      // 啟動選取
	CXTButton     m_btnStopSelect;       // 停止選取
	CXTButton     m_btnDeleteSelect;     // 刪除選取
	CXTButton     m_btnDeleteFinished;   // 刪除已完成
	CImageList    m_imgReport;           // 16 x 16 images handed to the grid
	BOOL          m_bCheckAll;           // state of the check column's header toggle
	CColorStatic  m_stcStock;            // the 股票 label
	CSelAllEdit   m_edtStock;            // the stock input
	CString       m_strProdID;           // product ID of the last stock query; empty = no filter
	// The records of m_aryLoadedTaskRec are made in these blocks, which own
	// them and free them all at once.
	CTaskRecordBlocks m_loadedTaskRecBlocks;

	// Reads a current task file into the array, whose records the blocks
	// own (ReadCurrentTaskFile).
	static BOOL LoadData(const CString& strPath, CPtrArray* pAryTaskRec, CTaskRecordBlocks* pBlocks);
	// The check behind the CheckData export: TRUE when the user's file holds
	// at least one task record. Needs no view.
	static BOOL HasStoredTasks(const CString& strUserID);

	virtual BOOL ReloadAccounts(BOOL bFlag);
	virtual void InitControls();
	virtual void InitReportHeader();
	virtual BOOL PrepareQuery();
	virtual void QueryTaskRecs(CPtrArray* pAryTaskRec);
	virtual BOOL AddRecord(CTaskRecord* pRec, BOOL bNewRow, int nIndex);
	virtual void OnItemButtonClick(NMHDR* pNotifyStruct, LRESULT* pResult);
	virtual BOOL UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec);
	virtual BOOL DoLoadTaskRecs(CPtrArray* pAryTaskRec);
	virtual BOOL GetFinishedTaskRecs(CPtrArray* pAryTaskRec);
	virtual BOOL LoadTaskFile();
	virtual BOOL SaveTaskFile();

	void FocusRow(int nRowIndex);
	BOOL RemoveFilteredRow(BOOL bNewRow, int nIndex);

protected:
	virtual void DoDataExchange(CDataExchange* pDX);

	void ClearLoadedTaskRecs();
	// The lines of every open task of the list, in list order, with the
	// host's form of each one's rule data (ConvertRawRuleData, asked here);
	// bCopies: each line from copies of its task's texts taken just before
	// its question (see SaveTaskFile).
	void NoteTaskLines(CCurrentTaskLines* pLines, BOOL bCopies);
	void SelectAll();
	void ClearAll();

	afx_msg void OnBtnDeleteFinished();
	afx_msg void OnBtnSelect();
	afx_msg void OnReportClick(NMHDR* pNotifyStruct, LRESULT* pResult);
	DECLARE_MESSAGE_MAP()
};
