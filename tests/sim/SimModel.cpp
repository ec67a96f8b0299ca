// SimModel.cpp - the model's rules. Texts are the string table's, as Big5
// bytes (this file is also built by a compiler without a Big5 execution
// character set, for the fuzzing front end).
#include "SimModel.h"
#include "SimTexts.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <unordered_map>

namespace sim {

bool HostProduct(const std::string& strText, std::string& strID, std::string& strDisplay)
{
	// A known product, the same in another spelling, one with no display
	// text, one whose ID is in lower case.
	if (strText == "2330" || strText == "tsmc")
		strID = "2330", strDisplay = "2330 TSMC";
	else if (strText == "2317")
		strID = "2317", strDisplay = "";
	else if (strText == "ab")
		strID = "ab", strDisplay = "AB";
	else
		return false;
	return true;
}

std::vector<const MTask*> MView::Rows() const
{
	std::unordered_map<int, const MTask*> mapBySerial;
	mapBySerial.reserve(aryTasks.size());
	for (const MTask& t : aryTasks)
		mapBySerial.emplace(t.nSerial, &t);
	std::vector<const MTask*> ary;
	ary.reserve(aryRowOrder.size());
	for (int nSerial : aryRowOrder)
	{
		auto it = mapBySerial.find(nSerial);
		if (it != mapBySerial.end())
			ary.push_back(it->second);
	}
	return ary;
}

int MView::RowIndexOf(int nSerial) const
{
	auto it = std::find(aryRowOrder.begin(), aryRowOrder.end(), nSerial);
	return it != aryRowOrder.end() ? (int)(it - aryRowOrder.begin()) : -1;
}

void MView::InsertRow(int nSerial, int nIndex)
{
	aryRowOrder.insert(aryRowOrder.begin() + std::min<size_t>(nIndex, aryRowOrder.size()), nSerial);
}

void MView::RemoveRow(int nSerial)
{
	int n = RowIndexOf(nSerial);
	if (n >= 0)
		aryRowOrder.erase(aryRowOrder.begin() + n);
}

void MView::AddTask(const MRec& r, size_t nPos, int nRow, bool bRow)
{
	MTask t;
	t.rec = r;
	t.nSerial = nNextSerial++;
	t.bRow = bRow;
	if (bRow)
		InsertRow(t.nSerial, nRow);
	aryTasks.insert(aryTasks.begin() + nPos, t);
}

void MView::RebuildRows()
{
	aryRowOrder.clear();
	for (const MTask& t : aryTasks)
		if (t.bRow)
			aryRowOrder.push_back(t.nSerial);
}

int CModel::LocalDate(int t)
{
	time_t tt = (time_t)t;
	struct tm tmLocal;
	::localtime_r(&tt, &tmLocal);
	return (tmLocal.tm_year + 1900) * 10000 + (tmLocal.tm_mon + 1) * 100 + tmLocal.tm_mday;
}

int CModel::LastSecondOfDay(int t)
{
	time_t tt = (time_t)t;
	struct tm tmLocal;
	::localtime_r(&tt, &tmLocal);
	tmLocal.tm_hour = 23, tmLocal.tm_min = 59, tmLocal.tm_sec = 59;
	return std::max(t, (int)::mktime(&tmLocal));
}

bool CModel::StatusEnables(int nStatus, int nButton)
{
	if (nButton == 3)
		return true;
	bool abEnabled[3];
	if (nStatus == 0)
		abEnabled[0] = true, abEnabled[1] = true, abEnabled[2] = false;
	else if (nStatus & 0x5)
		abEnabled[0] = false, abEnabled[1] = false, abEnabled[2] = true;
	else if (nStatus == 2 || nStatus == 16)
		abEnabled[0] = false, abEnabled[1] = false, abEnabled[2] = false;
	else if (nStatus == 8)
		abEnabled[0] = true, abEnabled[1] = false, abEnabled[2] = false;
	else
		abEnabled[0] = true, abEnabled[1] = true, abEnabled[2] = false;
	return abEnabled[nButton];
}

bool CModel::HasCheckBox(int nStatus)
{
	return !(nStatus == 2 || nStatus == 16 || nStatus == 8);
}

static int AccountKind(int nAccType)
{
	switch (nAccType)
	{
	case 0: case 5: return 1;
	case 1: case 2: case 3: case 6: return 2;
	case 4: return 3;
	default: return -1;
	}
}

bool CModel::AccountSelected(const MView& v, int nAccType, const std::string& strAccID) const
{
	if (v.nSel < 0 || v.nSel >= (int)v.aryCombo.size())
		return false;
	const MAccount& entry = v.aryAccounts[v.aryCombo[v.nSel]];
	if (entry.strID.empty())
	{
		std::string strList;
		for (const MAccount& a : v.aryAccounts)
			strList += "," + a.strID + ",";
		if (strList.find("," + strAccID + ",") != std::string::npos)
			return true;
	}
	return strAccID == entry.strID && AccountKind(nAccType) == entry.nKind;
}

bool CModel::Passes(const MView& v, const MRec& r) const
{
	if (!AccountSelected(v, r.nAccType, r.strAccTradeID))
		return false;
	if (&v == &m_his || v.strProdID.empty())
		return true;
	return strcasecmp(r.strProd1.c_str(), v.strProdID.c_str()) == 0 &&
	       (r.strProd2.empty() || strcasecmp(r.strProd2.c_str(), v.strProdID.c_str()) == 0);
}

void CModel::BeginStep()
{
	m_aryCalls.clear();
	m_arySaves.clear();
	m_aryBoxPush.clear();
	m_nBoxPushView = 0;
}

void CModel::Box(const std::string& strText)
{
	Call("Box(" + strText + ")");
	// The host may push while the box is up.
	std::vector<MRec> aryPush;
	aryPush.swap(m_aryBoxPush);
	if (!aryPush.empty())
		Push(m_nBoxPushView, ArrivalType(m_nBoxPushView), aryPush);
}

void CModel::Save(const std::string& strFile, const std::vector<MRec>& aryRecs)
{
	if (Refused(strFile.substr(0, strFile.rfind('/'))))
		return;
	if (m_bFaultArmed)
	{
		// The injected fault hits this save: the old file stays as it was.
		m_bFaultArmed = false;
		m_arySaves.emplace_back(strFile, true);
		return;
	}
	m_arySaves.emplace_back(strFile, false);
	m_mapFiles[strFile].aryRecs = aryRecs;
	for (MRec& r : m_mapFiles[strFile].aryRecs)
		r.strAccount = Stored(r.strAccount);
}

// ---------------------------------------------------------------------------
// Accounts

void CModel::LoadAccounts(MView& v, bool bFlag, bool bHistory)
{
	if (!v.bTrade)
		return;
	v.aryAccounts.clear();
	v.aryCombo.clear();
	v.nSel = -1;
	if (bFlag)
	{
		Call("IsReady()");
		if (!m_bReady)
			return;
	}
	Call("GetAccounts(1|1)");
	if (!m_aryHostAccounts.empty())
	{
		MAccount all;
		all.strName = kTextAllAccounts;
		v.aryAccounts.push_back(all);
		for (const MAccount& a : m_aryHostAccounts)
			v.aryAccounts.push_back(a);
	}
	for (int i = 0; i < (int)v.aryAccounts.size(); i++)
		v.aryCombo.push_back(i);
	if (bHistory)
	{
		// Dialog 1100's combo sorts its items.
		std::stable_sort(v.aryCombo.begin(), v.aryCombo.end(), [&](int a, int b) {
			return strcasecmp(v.aryAccounts[a].strName.c_str(), v.aryAccounts[b].strName.c_str()) < 0;
		});
	}
	if (!v.aryCombo.empty())
		v.nSel = 0;
	if (bFlag)
		bHistory ? HisLoad() : CurLoadFile();
	else
		bHistory ? HisSave() : CurSave();
	v.bSaveEnabled = bFlag;
	// A 查詢 click, posted: it runs when the host's loop next dispatches.
	m_anPosted[bHistory ? 1 : 0]++;
}

void CModel::Dispatch()
{
	for (int nView = 0; nView < 2; nView++)
	{
		for (; m_anPosted[nView] > 0; m_anPosted[nView]--)
			if (View(nView).bAlive)
				nView == 0 ? Query(m_cur.strStockText) : HisQuery();
	}
}

// ---------------------------------------------------------------------------
// Both views

bool CModel::Refused(const std::string& strUser)
{
	if (strUser == "." || strUser == "..")
		return true;
	for (unsigned char c : strUser)
		if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
			return true;
	return false;
}

std::string CModel::Stored(const std::string& str)
{
	std::string strOut;
	for (size_t i = 0; i < str.size(); i++)
	{
		unsigned char c = (unsigned char)str[i];
		if (c < 0x81 || c == 0xFF)
		{
			strOut += (char)c;
			continue;
		}
		// The runs use one valid pair (A4 40) and one unassigned pair (A3 C0).
		if (i + 1 >= str.size() || (c == 0xA3 && (unsigned char)str[i + 1] == 0xC0))
			strOut += '?';
		else
			strOut += str.substr(i, 2);
		i++;
	}
	return strOut;
}

void CModel::Get(int nView, bool bNoServices)
{
	MView& v = View(nView);
	if (v.bAlive)
		return;
	v = MView();
	v.bAlive = true;
	v.bTrade = m_bTradeSvc && !bNoServices;
	v.bUser = m_bUserSvc && !bNoServices;
	if (nView == 0)
	{
		// The constructor reads the file before the services are attached:
		// with the fallback user ID, which is empty.
		{
			auto it = m_mapFiles.find(CurFile(""));
			if (it != m_mapFiles.end())
				for (const MRec& r : it->second.aryRecs)
					v.aryLoaded.push_back(r.strRuleID);
		}
		LoadAccounts(v, true, false);
	}
	else
	{
		v.nFrom = v.nTo = Today(m_nNow);
		LoadAccounts(v, true, true);
		// InitData reads the range (today) again.
		HisLoad();
	}
	Call("RegisterSink()");
}

void CModel::Release(int nView)
{
	MView& v = View(nView);
	if (!v.bAlive)
		return;
	Sync();
	nView == 0 ? CurSave() : HisSave();
	v.bAlive = false;
	Call("UnregisterSink()");
}

void CModel::Sync()
{
	if (!m_cur.bAlive || !m_his.bAlive)
		return;
	std::vector<MRec> aryFinished;
	for (const MTask& t : m_cur.aryTasks)
		if (Finished(t.rec.nStatus))
			aryFinished.push_back(t.rec);
	HisUpdate(5, aryFinished);
	std::vector<std::string> aryIDs;
	for (const MRec& r : aryFinished)
		aryIDs.push_back(r.strTaskID);
	CurRemove(aryIDs);
}

void CModel::Push(int nView, int nType, const std::vector<MRec>& aryRecs)
{
	if (nView == 0)
	{
		// What the host holds changes with what it pushes.
		for (const MRec& r : aryRecs)
		{
			auto it = std::find_if(m_aryHostTasks.begin(), m_aryHostTasks.end(),
			                       [&](const MRec& h) { return h.strTaskID == r.strTaskID; });
			if (nType == 5)
			{
				if (it != m_aryHostTasks.end())
					m_aryHostTasks.erase(it);
			}
			else if (it != m_aryHostTasks.end())
				*it = r;
			else
				m_aryHostTasks.push_back(r);
		}
		if (!m_cur.bAlive)
			return;
		if (nType == 5)
		{
			std::vector<std::string> aryIDs;
			for (const MRec& r : aryRecs)
				aryIDs.push_back(r.strTaskID);
			CurRemove(aryIDs);
		}
		else
		{
			for (const MRec& r : aryRecs)
				CurUpdateOne(r);
		}
	}
	else if (m_his.bAlive)
		HisUpdate(nType, aryRecs);
}

void CModel::SetUserID(int nView, const std::string& strID)
{
	MView& v = View(nView);
	if (v.bAlive)
		v.strFallbackID = strID;
}

void CModel::Reload(int nView, bool bFlag)
{
	MView& v = View(nView);
	if (!v.bAlive)
		return;
	if (nView == 0)
	{
		if (!bFlag)
		{
			Sync();
			v.aryLoaded.clear();
		}
		LoadAccounts(v, bFlag, false);
	}
	else
		LoadAccounts(v, bFlag, true);
}

void CModel::Select(int nView, int nItem)
{
	MView& v = View(nView);
	if (!v.bAlive || v.aryCombo.empty())
		return;
	v.nSel = nItem % (int)v.aryCombo.size();
	nView == 0 ? CurAddRecords() : HisAddRecords();
}

void CModel::Refresh(int nView)
{
	MView& v = View(nView);
	if (v.bAlive)
		m_anPosted[nView]++;
}

void CModel::ReloadModule()
{
	Release(0);
	Release(1);
}

bool CModel::CheckData(const std::string& strUser) const
{
	auto it = m_mapFiles.find(CurFile(strUser));
	return it != m_mapFiles.end() && !it->second.aryRecs.empty();
}

std::vector<std::string> CModel::LoadRecs() const
{
	return m_cur.bAlive ? m_cur.aryLoaded : std::vector<std::string>();
}

// ---------------------------------------------------------------------------
// Current view

void CModel::CurLoadFile()
{
	// A read that reaches the file's record list replaces the loaded records.
	auto it = m_mapFiles.find(CurFile(UserOf(m_cur)));
	if (it == m_mapFiles.end() || Refused(UserOf(m_cur)))
		return;
	m_cur.aryLoaded.clear();
	for (const MRec& r : it->second.aryRecs)
		m_cur.aryLoaded.push_back(r.strRuleID);
}

void CModel::CurSave()
{
	if (!m_cur.bSaveEnabled)
		return;
	std::vector<MRec> aryOpen;
	for (const MTask& t : m_cur.aryTasks)
	{
		if (Finished(t.rec.nStatus))
			continue;
		aryOpen.push_back(t.rec);
		if (m_bConvert)
			aryOpen.back().strRawRule = "conv:" + t.rec.strRawRule;
	}
	Save(CurFile(UserOf(m_cur)), aryOpen);
}

void CModel::CurQuery()
{
	m_cur.aryTasks.clear();
	m_cur.aryRowOrder.clear();
	Call("RequestTaskRecs()");
	m_bRequestPending = true;
}

void CModel::Query(const std::string& strText)
{
	if (!m_cur.bAlive)
		return;
	m_cur.strProdID.clear();
	m_cur.strStockText = strText;
	if (!strText.empty() && m_cur.bUser)
	{
		Call("LookupProduct(" + strText + ")");
		std::string strID, strDisplay;
		if (HostProduct(strText, strID, strDisplay))
		{
			m_cur.strProdID = strID;
			if (!strDisplay.empty())
				m_cur.strStockText = strDisplay;
		}
	}
	CurQuery();
}

void CModel::HostAnswer()
{
	if (!m_bRequestPending)
		return;
	m_bRequestPending = false;
	if (m_cur.bAlive)
		for (const MRec& r : m_aryHostTasks)
			CurUpdateOne(r);
}

void CModel::CurUpdateOne(const MRec& r)
{
	std::vector<MTask>& ary = m_cur.aryTasks;
	for (MTask& t : ary)
	{
		if (t.rec.strTaskID != r.strTaskID)
			continue;
		// Replaced in place; a row is refilled from the new record, or leaves
		// the grid when the new record no longer passes the filters.
		t.rec = r;
		if (t.bRow)
		{
			t.bRow = Passes(m_cur, r);
			if (!t.bRow)
				m_cur.RemoveRow(t.nSerial);
			t.bChecked = false;
			std::fill(std::begin(t.abClickedOff), std::end(t.abClickedOff), false);
		}
		return;
	}
	size_t nPos = 0;
	while (nPos < ary.size() && ary[nPos].rec.nSetTime > r.nSetTime)
		nPos++;
	// The row goes before the row of the first task from there on that is
	// not later than the new one and has a row; at the end when none has.
	// (A replaced task keeps its place with a new set time, so a later task
	// may stand among them: it is passed over.)
	int nRow = (int)m_cur.aryRowOrder.size();
	for (size_t k = nPos; k < ary.size(); k++)
	{
		if (ary[k].bRow && ary[k].rec.nSetTime <= r.nSetTime)
		{
			nRow = m_cur.RowIndexOf(ary[k].nSerial);
			break;
		}
	}
	m_cur.AddTask(r, nPos, nRow, Passes(m_cur, r));
}

void CModel::CurRemove(const std::vector<std::string>& aryIDs)
{
	for (const std::string& strID : aryIDs)
	{
		auto it = std::find_if(m_cur.aryTasks.begin(), m_cur.aryTasks.end(),
		                       [&](const MTask& t) { return t.rec.strTaskID == strID; });
		if (it != m_cur.aryTasks.end())
		{
			m_cur.RemoveRow(it->nSerial);
			m_cur.aryTasks.erase(it);
		}
	}
}

void CModel::Remove(int nView, const std::string& strTaskID)
{
	if (nView == 0)
	{
		if (m_cur.bAlive)
			CurRemove({ strTaskID });
		return;
	}
	if (!m_his.bAlive)
		return;
	auto it = std::find_if(m_his.aryTasks.begin(), m_his.aryTasks.end(),
	                       [&](const MTask& t) { return t.rec.strTaskID == strTaskID; });
	if (it != m_his.aryTasks.end())
	{
		m_his.RemoveRow(it->nSerial);
		m_his.aryTasks.erase(it);
	}
}

void CModel::CurAddRecords()
{
	for (MTask& t : m_cur.aryTasks)
	{
		t.bRow = Passes(m_cur, t.rec);
		t.bChecked = false;
		std::fill(std::begin(t.abClickedOff), std::end(t.abClickedOff), false);
	}
	m_cur.RebuildRows();
}

bool CModel::ButtonEnabled(int nRow, int nButton) const
{
	std::vector<const MTask*> aryRows = m_cur.Rows();
	const MTask* p = aryRows[nRow];
	return StatusEnables(p->rec.nStatus, nButton) && !p->abClickedOff[nButton];
}

void CModel::Click(int nRow, int nButton)
{
	std::vector<const MTask*> aryRows = m_cur.Rows();
	if (nRow < 0 || nRow >= (int)aryRows.size() || !ButtonEnabled(nRow, nButton))
		return;
	MTask* p = const_cast<MTask*>(aryRows[nRow]);
	const MRec& r = p->rec;
	switch (nButton)
	{
	case 0:
		p->abClickedOff[0] = true;
		Call("DeleteTasks(" + r.strTaskID + ")");
		break;
	case 1:
	{
		const MAccount* pEntry = nullptr;
		for (const MAccount& a : m_cur.aryAccounts)
		{
			if (a.strID == r.strAccTradeID)
			{
				pEntry = &a;
				break;
			}
		}
		if (pEntry != nullptr)
		{
			Call("CheckAccountRight(" + pEntry->strRight1 + "|" + pEntry->strRight2 + "|" + pEntry->strID + "|" +
			     std::to_string(pEntry->nKind) + "|1)");
			if (m_nRight == 1)
			{
				p->abClickedOff[1] = true;
				Call("PrepareStartTasks(" + r.strTaskID + ")");
				Call("StartTasks(" + r.strTaskID + ")");
				break;
			}
		}
		Box(kTextNoRight);
		break;
	}
	case 2:
		p->abClickedOff[2] = true;
		Call("StopTasks(" + r.strTaskID + ")");
		break;
	case 3:
		Call("ApplyTaskRule(" + r.strTaskID + "|" + r.strRawRule + "|" + r.strRawSetting + ")");
		break;
	}
}

void CModel::CheckBox(int nRow)
{
	std::vector<const MTask*> aryRows = m_cur.Rows();
	if (nRow < 0 || nRow >= (int)aryRows.size() || !HasCheckBox(aryRows[nRow]->rec.nStatus))
		return;
	MTask* p = const_cast<MTask*>(aryRows[nRow]);
	p->bChecked = !p->bChecked;
}

void CModel::CheckSelect(bool bCheck)
{
	for (MTask& t : m_cur.aryTasks)
		if (t.bRow && !Finished(t.rec.nStatus))
			t.bChecked = bCheck;
}

void CModel::Header()
{
	m_cur.bCheckAll = !m_cur.bCheckAll;
	CheckSelect(m_cur.bCheckAll);
}

void CModel::Menu(int nItem)
{
	if (nItem < 2)
		CheckSelect(nItem == 0);
}

static std::string Join(const std::vector<std::string>& ary)
{
	std::string str;
	for (size_t i = 0; i < ary.size(); i++)
		str += (i > 0 ? "," : "") + ary[i];
	return str;
}

void CModel::Command(int nWhich)
{
	if (nWhich == 3)
	{
		std::vector<std::string> aryIDs;
		for (const MTask& t : m_cur.aryTasks)
			if (Finished(t.rec.nStatus))
				aryIDs.push_back(t.rec.strTaskID);
		if (!aryIDs.empty())
			Call("DeleteTasks(" + Join(aryIDs) + ")");
		return;
	}
	std::vector<std::string> aryIDs;
	for (const MTask* p : m_cur.Rows())
		if (p->bChecked)
			aryIDs.push_back(p->rec.strTaskID);
	if (aryIDs.empty())
	{
		Box(kTextCheckFirst);
		return;
	}
	std::vector<std::string> arySent;
	bool bLeftOut = false;
	for (const std::string& strID : aryIDs)
	{
		int nStatus = 0;
		for (const MTask& t : m_cur.aryTasks)
			if (t.rec.strTaskID == strID)
			{
				nStatus = t.rec.nStatus;
				break;
			}
		bool bOut = nWhich == 0 ? (nStatus & 0x7) != 0
		            : nWhich == 1 ? (nStatus == 0 || nStatus == 8 || nStatus == 16)
		                          : (nStatus & 0x5) != 0;
		if (bOut)
			bLeftOut = true;
		else
			arySent.push_back(strID);
	}
	if (nWhich == 0)
	{
		Call("PrepareStartTasks(" + Join(arySent) + ")");
		Call("StartTasks(" + Join(arySent) + ")");
	}
	else
		Call(std::string(nWhich == 1 ? "StopTasks(" : "DeleteTasks(") + Join(arySent) + ")");
	if (nWhich == 2 && bLeftOut)
		Box(kTextSomeRunning);
	CheckSelect(false);
}

// ---------------------------------------------------------------------------
// History view

// The order of the history: a record goes ahead of r when its record time is
// later, or equal with a set time equal or later.
static bool GoesAhead(const MRec& a, const MRec& r)
{
	return a.nHisSaveTime > r.nHisSaveTime || (a.nHisSaveTime == r.nHisSaveTime && a.nSetTime >= r.nSetTime);
}

// Records read from a file keep the file's order where they tie fully (equal
// record and set times): a file lists them newest first already.
static bool GoesAheadOnRead(const MRec& a, const MRec& r)
{
	return a.nHisSaveTime > r.nHisSaveTime || (a.nHisSaveTime == r.nHisSaveTime && a.nSetTime > r.nSetTime);
}

void CModel::HisLoad()
{
	m_his.aryTasks.clear();
	m_his.aryRowOrder.clear();
	m_his.nListToday = 0;
	m_his.strListUser = UserOf(m_his);
	if (m_his.nTo < m_his.nFrom)
		return;
	int nToday = Today(m_nNow);
	if (m_his.nFrom <= nToday && nToday <= m_his.nTo)
		m_his.nListToday = nToday;
	std::string strUser = UserOf(m_his);
	// Latest day first; each file's records placed by the order rule: each
	// goes after every record read before it that it does not go ahead of,
	// which is a stable sort of the records in reading order.
	for (int nDay = m_his.nTo; nDay >= m_his.nFrom;)
	{
		auto it = m_mapFiles.find(DayFile(strUser, nDay));
		if (it != m_mapFiles.end() && !Refused(strUser))
		{
			for (const MRec& r : it->second.aryRecs)
			{
				MTask t;
				t.rec = r;
				t.nSerial = m_his.nNextSerial++;
				t.rec.strProd1.clear();
				t.rec.strProd2.clear();
				m_his.aryTasks.push_back(std::move(t));
			}
		}
		// One day back.
		struct tm tmDay = {};
		tmDay.tm_year = nDay / 10000 - 1900;
		tmDay.tm_mon = nDay / 100 % 100 - 1;
		tmDay.tm_mday = nDay % 100 - 1;
		tmDay.tm_hour = 12;
		tmDay.tm_isdst = -1;
		time_t t = ::mktime(&tmDay);
		nDay = LocalDate((int)t);
	}
	std::stable_sort(m_his.aryTasks.begin(), m_his.aryTasks.end(),
	                 [](const MTask& a, const MTask& b) { return GoesAheadOnRead(a.rec, b.rec); });
	HisAddRecords();
}

void CModel::HisAddRecords()
{
	for (MTask& t : m_his.aryTasks)
		t.bRow = Passes(m_his, t.rec);
	m_his.RebuildRows();
}

void CModel::HisSave()
{
	if (!m_his.bSaveEnabled)
		return;
	int nToday = Today(m_nNow);
	std::string strFile = DayFile(UserOf(m_his), nToday);
	std::vector<MRec> aryToday;
	for (const MTask& t : m_his.aryTasks)
		if (LocalDate(t.rec.nHisSaveTime) == nToday)
			aryToday.push_back(t.rec);
	// When the list does not hold this user's today (the last read did not
	// cover today, or was for another user), today's stored records that the
	// list does not hold are not lost: they keep their file order, placed as a
	// read would.
	auto it = m_mapFiles.find(strFile);
	if (it != m_mapFiles.end() && (m_his.nListToday != nToday || m_his.strListUser != UserOf(m_his)))
	{
		std::vector<MRec> aryKept;
		for (const MRec& r : it->second.aryRecs)
		{
			bool bHeld = false;
			for (const MRec& w : aryToday)
				bHeld |= w.strTaskID == r.strTaskID;
			if (!bHeld)
				aryKept.push_back(r);
		}
		for (const MRec& r : aryKept)
		{
			size_t nPos = 0;
			while (nPos < aryToday.size() && !GoesAheadOnRead(r, aryToday[nPos]))
				nPos++;
			aryToday.insert(aryToday.begin() + nPos, r);
		}
	}
	for (MRec& r : aryToday)
		r.strProd1.clear(), r.strProd2.clear();
	Save(strFile, aryToday);
}

void CModel::HisQuery()
{
	if (m_his.nTo < m_his.nFrom)
	{
		Box(kTextBadRange);
		return;
	}
	HisLoad();
}

void CModel::Range(int nFrom, int nTo)
{
	if (!m_his.bAlive)
		return;
	m_his.nFrom = nFrom;
	m_his.nTo = nTo;
	HisQuery();
}

void CModel::HisUpdate(int nType, const std::vector<MRec>& aryRecs)
{
	if (nType != 5 && nType != 6 && nType != 9)
		return;
	m_his.nFrom = m_his.nTo = Today(m_nNow);
	HisLoad();
	std::vector<MTask>& ary = m_his.aryTasks;
	for (const MRec& rIn : aryRecs)
	{
		MRec r = rIn;
		r.nHisSaveTime = m_nNow;
		auto it = std::find_if(ary.begin(), ary.end(), [&](const MTask& t) { return t.rec.strTaskID == r.strTaskID; });
		if (it != ary.end())
		{
			// Replaced in place; the row follows the filter.
			it->rec = r;
			if (it->bRow && !Passes(m_his, r))
			{
				it->bRow = false;
				m_his.RemoveRow(it->nSerial);
			}
			continue;
		}
		size_t nPos = 0;
		while (nPos < ary.size() && !GoesAhead(r, ary[nPos].rec))
			nPos++;
		// The row: that of the first record it goes ahead of that has a row.
		int nRow = (int)m_his.aryRowOrder.size();
		for (size_t k = 0; k < ary.size(); k++)
		{
			if (ary[k].bRow && GoesAhead(r, ary[k].rec))
			{
				nRow = m_his.RowIndexOf(ary[k].nSerial);
				break;
			}
		}
		m_his.AddTask(r, nPos, nRow, Passes(m_his, r));
	}
	HisSave();
}

void CModel::HisClick(int nRow)
{
	std::vector<const MTask*> aryRows = m_his.Rows();
	if (nRow < 0 || nRow >= (int)aryRows.size())
		return;
	const MRec& r = aryRows[nRow]->rec;
	Call("ApplyTaskRule(" + r.strTaskID + "|" + r.strRawRule + "|" + r.strRawSetting + ")");
}

}  // namespace sim
