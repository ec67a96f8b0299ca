// SimModel.h - what a host and a trader must see of the module, written from
// the rules of the views, their files and the host boundary, and nothing of
// the module's code: which tasks each view holds and in which order, which of
// them have rows and what each row shows and enables, what every operation
// must send to the host, and what every task file must hold.
//
// The model follows the same operations as the runner, one call per
// operation; each call appends what the host must see, in order, to m_aryCalls
// ("DeleteTasks(T3)", "Box(<text>)", ...) and notes every save it makes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

struct MRec
{
	std::string strTaskID, strRuleID, strRawSetting, strRawRule, strStatus, strAccount, strAccTradeID;
	std::string strProd1, strProd2;
	int nStatus = 0, nAccType = 99, nSetTime = 0, nHisSaveTime = 0, nSendCount = 0;
};

struct MAccount
{
	int nKind = 0;
	std::string strID, strName, strRight1, strRight2;
};

// One task of a view's list; bRow: it has a grid row (MView::aryRowOrder
// gives the rows' order, which a replaced set time can make differ from the
// list's).
struct MTask
{
	MRec rec;
	int nSerial = 0;
	bool bRow = false;
	bool bChecked = false;
	bool abClickedOff[4] = { false, false, false, false };  // buttons a click disabled
};

struct MView
{
	bool bAlive = false;
	bool bTrade = false;       // the view got a trade service
	bool bUser = false;        // the view got a user service
	std::string strFallbackID; // SetUserID
	std::vector<MTask> aryTasks;
	std::vector<MAccount> aryAccounts;  // the view's account list, the all-accounts entry first
	std::vector<int> aryCombo;          // combo items as indexes into aryAccounts, in combo order
	int nSel = -1;                      // selected combo item
	bool bSaveEnabled = false;
	// Current view
	std::string strProdID;
	std::string strStockText;           // the stock edit's text
	bool bCheckAll = false;
	std::vector<std::string> aryLoaded;  // rule IDs of the records last read from TaskRecord.xml
	// History view
	int nFrom = 0, nTo = 0;   // picker dates, yyyymmdd
	int nListToday = 0;       // today's date when the last read covered today, else 0
	std::string strListUser;  // the user the list was last read for

	std::vector<int> aryRowOrder;       // serials of the tasks with rows, top to bottom
	int nNextSerial = 1;

	std::vector<const MTask*> Rows() const;
	int RowIndexOf(int nSerial) const;
	void InsertRow(int nSerial, int nIndex);
	void RemoveRow(int nSerial);
	void RebuildRows();
	// A new task at list position nPos, with a row at nRow when bRow.
	void AddTask(const MRec& r, size_t nPos, int nRow, bool bRow);
};

struct MFile
{
	std::vector<MRec> aryRecs;
};

// The host's product lookup: the ID and display text it answers for a typed
// text; false for a text it does not know.
bool HostProduct(const std::string& strText, std::string& strID, std::string& strDisplay);

class CModel
{
public:
	// The host's side, which the runner sets in step.
	std::vector<MAccount> m_aryHostAccounts;
	bool m_bReady = true;
	bool m_bTradeSvc = true, m_bUserSvc = true;  // what the next Get's services give
	std::string m_strHostUser = "U1";
	int m_nRight = 1;
	bool m_bConvert = false;                     // ConvertRawRuleData answers "conv:" + its input
	std::vector<MRec> m_aryHostTasks;            // what the host holds, in arrival order
	int m_nNow = 0;

	MView m_cur, m_his;
	std::map<std::string, MFile> m_mapFiles;     // "user/name" -> content
	std::vector<std::string> m_aryCalls;         // what the host must have seen this step
	int m_anPosted[2] = { 0, 0 };                // posted 查詢 clicks wait for the message loop
	bool m_bRequestPending = false;              // RequestTaskRecs since the host last answered
	bool m_bFaultArmed = false;                  // the next enabled save of this step fails
	std::vector<std::pair<std::string, bool>> m_arySaves;  // this step: (file, failed)
	// Pushed while a message box is up, to view m_nBoxPushView (the runner sets them for the step).
	std::vector<MRec> m_aryBoxPush;
	int m_nBoxPushView = 0;
	// The update type a host pushes arrivals to a view with.
	static int ArrivalType(int nView) { return nView == 0 ? 1 : 6; }

	void BeginStep();

	void Get(int nView, bool bNoServices = false);
	void Release(int nView);
	void Push(int nView, int nType, const std::vector<MRec>& aryRecs);
	void Dispatch();     // the host's message loop ran: posted clicks run
	void HostAnswer();   // the host pushes its tasks after RequestTaskRecs
	void Remove(int nView, const std::string& strTaskID);
	void SetUserID(int nView, const std::string& strID);
	void Reload(int nView, bool bFlag);
	void Select(int nView, int nItem);
	void Query(const std::string& strText);
	// One in-cell button of a current row: what the host must see when it fires.
	void Click(int nRow, int nButton);
	bool ButtonEnabled(int nRow, int nButton) const;
	void CheckBox(int nRow);
	void Header();
	void Menu(int nItem);
	void Command(int nWhich);
	void Range(int nFrom, int nTo);
	void HisClick(int nRow);
	void ReloadModule();
	bool CheckData(const std::string& strUser) const;
	std::vector<std::string> LoadRecs() const;
	void Refresh(int nView);

	static int LocalDate(int t);
	static int Today(int t) { return LocalDate(t); }
	// 23:59:59 of t's local day (t itself if it is later).
	static int LastSecondOfDay(int t);
	std::string UserOf(const MView& v) const { return v.bUser ? m_strHostUser : v.strFallbackID; }
	static std::string CurFile(const std::string& strUser) { return strUser + "/TaskRecord.xml"; }
	static std::string DayFile(const std::string& strUser, int nDate)
	{
		return strUser + "/HisTaskRecord_" + std::to_string(nDate) + ".xml";
	}
	// A user ID the storage refuses as a folder name: no file is read or written for it.
	static bool Refused(const std::string& strUser);
	// Text as the file writer stores it: "?" for an invalid Big5 pair or a lone lead byte.
	static std::string Stored(const std::string& str);
	static bool Finished(int nStatus) { return nStatus == 8 || nStatus == 16; }
	// Button enabled by status: 0 刪, 1 啟, 2 停, 3 代入; and whether column 0 has a check box.
	static bool StatusEnables(int nStatus, int nButton);
	static bool HasCheckBox(int nStatus);

private:
	MView& View(int nView) { return nView == 0 ? m_cur : m_his; }
	bool Passes(const MView& v, const MRec& r) const;
	bool AccountSelected(const MView& v, int nAccType, const std::string& strAccID) const;
	void LoadAccounts(MView& v, bool bFlag, bool bHistory);
	void Save(const std::string& strFile, const std::vector<MRec>& aryRecs);
	void Call(const std::string& str) { m_aryCalls.push_back(str); }
	void Box(const std::string& strText);
	// Current view
	void CurUpdateOne(const MRec& r);
	void CurRemove(const std::vector<std::string>& aryIDs);
	void CurAddRecords();
	void CurLoadFile();
	void CurSave();
	void CurQuery();
	void CheckSelect(bool bCheck);
	// History view
	void HisUpdate(int nType, const std::vector<MRec>& aryRecs);
	void HisLoad();
	void HisAddRecords();
	void HisSave();
	void HisQuery();
	void Sync();
};

}  // namespace sim
