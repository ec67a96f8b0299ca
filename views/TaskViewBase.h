// TaskViewBase.h - the dialog base shared by the current-task view and the
// history view.
//
// CTaskViewBase is a modeless child dialog of the host's window. It owns the
// grid, the task list, the account combo and account list, the query button
// and the host interfaces, and implements what both views share: the task
// list kept ordered and in step with the grid, the check boxes and the three
// commands on checked rows, the query flow, layout, painting, the keyboard
// filter, the account filter, and the trace and file helpers. What a view
// shows and how it reads and writes its file is the derived classes'
// business, through the virtual operations below (their order is fixed).
#pragma once

#include "DatReportCtrl.h"
#include "TaskIdIndex.h"
#include "TradeViewInterface.h"
#include "resource.h"

class CTaskFileWriter;

// The IDs of the in-cell buttons of both grids, which the button items
// report to the view's OnItemButtonClick.
#define ITEMBUTTON_DELETE  0  // 刪
#define ITEMBUTTON_START   1  // 啟
#define ITEMBUTTON_STOP    2  // 停
#define ITEMBUTTON_APPLY   3  // 代入

// One row of a view's column table: the column that InitReportHeader adds
// to the grid.
struct TASKVIEW_COLUMN
{
	int  nIndex;         // the column's item index
	UINT nCaptionID;     // string with the caption (empty when the string is absent)
	int  nWidth;         // width in pixels
	BOOL bVisible;
	int  nHeaderIndent;  // set on the column before it is added
	BOOL bAutoSize;
};

// A view's own settings of a grid column, made by InitReportColumns right
// after the column is added and shown.
typedef void (*PFN_SETUP_COLUMN)(CXTPReportColumn* pColumn, const TASKVIEW_COLUMN& column);

class CTaskViewBase : public CDialog
{
	DECLARE_DYNAMIC(CTaskViewBase)

public:
	CTaskViewBase(ITradeViewHost* pHost, CWnd* pParent, int nViewType);
	virtual ~CTaskViewBase();

	ITradeViewHost*     m_pHost;          // not owned; commands check it for null
	CDatReportCtrl      m_wndReport;      // the grid, control 1001
	int                 m_nViewType;      // 1 current tasks, 2 history
	CPtrArray           m_aryTaskRec;     // the task list: CTaskRecord*, owned
	ITradeViewServices* m_pServices;      // null until SetServices
	ITradeService*      m_pTradeService;  // null until SetServices, or when the host gives none
	IUserService*       m_pUserService;   // null until SetServices, or when the host gives none
	CString             m_strUserID;      // cached or host-set user ID
	CComboBox           m_cboAccount;     // account combo, control 1002
	CPtrArray           m_aryAccount;     // ACCOUNT_ENTRY*, owned
	CString             m_strAccIDList;   // ",id," for every account entry, in list order
	COLORREF            m_clrBackground;  // dialog background (host colour 4)
	COLORREF            m_clrEvenRow;     // even grid rows (host colour 47)
	COLORREF            m_clrOddRow;      // odd grid rows (host colour 46)
	BOOL                m_bSaveEnabled;   // files are written only while TRUE
	CXTButton           m_btnQuery;       // the query button, control 1101
	CTaskIdIndex        m_taskIndex;      // task IDs of m_aryTaskRec, in step with it
	CTaskRowIndex       m_rowIndex;       // the first grid record of a task ID, while the records are unchanged
	UINT                m_nTaskListChanges; // counts the changes of m_aryTaskRec made here: a task replaced, inserted or removed, the list cleared

	// The view's own virtual operations, in their fixed order.
	virtual BOOL ReloadAccounts(BOOL bFlag);
	virtual BOOL UpdateOneTaskRec(CTaskRecord* pRecord);
	virtual void InitControls();
	virtual void InitReportHeader() = 0;
	virtual BOOL InitData();
	virtual BOOL PrepareQuery();
	virtual void QueryTaskRecs(CPtrArray* pAryTaskRec) = 0;
	virtual BOOL AddRecords();
	// Applies the view's filters: a task they hide gets no row (TRUE), and
	// when its row was to be refilled (bNewRow FALSE) that row is taken out.
	// With bNewRow a row is made at nIndex (-1 appends); without, the row at
	// nIndex is refilled. The grid is not repopulated.
	virtual BOOL AddRecord(CTaskRecord* pRec, BOOL bNewRow, int nIndex) = 0;
	virtual void OnItemButtonClick(NMHDR* pNotifyStruct, LRESULT* pResult) = 0;
	virtual int  GetCheckColumn();
	virtual BOOL UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec) = 0;
	virtual BOOL DoLoadTaskRecs(CPtrArray* pAryTaskRec) = 0;
	virtual BOOL GetFinishedTaskRecs(CPtrArray* pAryTaskRec);
	virtual BOOL LoadTaskFile() = 0;
	virtual BOOL SaveTaskFile() = 0;
	virtual int  FindRowIndex(const CString* pStrTaskID);
	virtual void ClearTaskRecs();

	// Services, user ID and files
	void SetServices(ITradeViewServices* pServices);
	BOOL SetUserID(CString* pStrUserID);
	CString GetUserID();
	BOOL EnsureFolderExist(const CString& strPath);
	BOOL SaveFile(LPCTSTR lpszFileName, const CString& strText);
	// SaveFile for a text written as it is built: the steps before the
	// write, up to the started replace in *pFile; FALSE (with SaveFile's
	// trace lines) when nothing is to be written.
	BOOL OpenSaveFile(LPCTSTR lpszFileName, CTaskFileWriter* pFile);
	BOOL LoadTaskRecs(CPtrArray* pAryTaskRec);

	// Task list and grid
	CTaskRecord* FindTaskRec(const CString* pStrTaskID, int* pnListIndex, int* pnRowIndex);
	void ClearReport();
	void ClearRows();
	BOOL ClearTaskRecAndReport(CStringArray* pAryTaskID);
	BOOL CheckSelect(BOOL bCheck);
	BOOL GetSelectTaskIDs(CStringArray* pAryTaskID);
	void PrepareStart(CStringArray* pAryTaskID);
	COLORREF GetRowColor(int nRowIndex);
	// A time as the grids show it: the local date and time on two lines.
	static CString FormatGridTime(__time32_t nTime);
	void ShowMessage(LPCTSTR lpszText);

	// The date pickers of the history dialog
	int  GetPickerDate(BOOL bFrom);
	BOOL SetPickerTime(BOOL bFrom, SYSTEMTIME* pTime);

	// Accounts
	void LoadAccounts(BOOL bFlag);
	void ClearAccounts();
	BOOL IsAccountSelected(int nAccType, const CString* pStrAccTradeID);
	static int GetAccountKind(int nAccType);

protected:
	virtual void DoDataExchange(CDataExchange* pDX);
	virtual BOOL OnInitDialog();
	virtual BOOL PreTranslateMessage(MSG* pMsg);

	void LayoutControls();
	// Runs one of the three commands on the checked rows.
	void RunSelectCommand(TaskCommand eCommand);
	// Empties the grid and adds the table's columns in table order, each set
	// up by pfnSetUp when it is given, then freezes the first nFrozenColumns.
	// FALSE when a column could not be made: the grid is left empty.
	BOOL InitReportColumns(const TASKVIEW_COLUMN* pTable, int nCount, int nFrozenColumns, PFN_SETUP_COLUMN pfnSetUp);
	// The start of both views' OnItemButtonClick: sets *pResult to 0 and gives
	// the notification when it names a row and a column and the view has a
	// host to act on; null otherwise.
	XTP_NM_REPORTRECORDITEM* GetItemButtonNotify(NMHDR* pNotifyStruct, LRESULT* pResult);

	afx_msg void OnPaint();
	afx_msg void OnSize(UINT nType, int cx, int cy);
	afx_msg LRESULT OnRemoveTaskRec(WPARAM wParam, LPARAM lParam);
	afx_msg void OnBtnQuery();
	afx_msg void OnBtnStartSelect();
	afx_msg void OnBtnStopSelect();
	afx_msg void OnBtnDeleteSelect();
	afx_msg void OnItemButtonNotify(NMHDR* pNotifyStruct, LRESULT* pResult);
	afx_msg void OnSelChangeAccount();
	DECLARE_MESSAGE_MAP()
};
