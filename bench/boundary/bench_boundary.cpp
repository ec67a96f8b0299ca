// bench_boundary.cpp - the paths a host and a trader wait on, timed through
// the dlopen'd module, each next to an anchor measured in the same run.
//
// The program loads the module through the host kit, as a host does, and
// drives it only through its exports, its view objects and their sinks. Its
// files are written by the module's own writers (the boundary_data helper,
// which links the module's objects). Every path runs against its anchor in
// the same process, A and B alternating from run to run (A first in even
// runs, B first in odd ones); the table gives medians and the ratio against
// the goal.
//
//   path                                   anchor
//   history query, 100,000 newest first    pugixml: read, load_buffer, select
//   history query, 100,000 oldest first    the same
//   history range, 30 days x 3,000         pugixml over the same 30 files
//   opening the history view (100,000)     the history query of the same file
// The read paths touch their files first: the module takes a day file that
// has not changed since it read or wrote it from what it holds, and the
// query is to time a read.
//   one push into 10,000 tasks             one push into 100 tasks
//   the same with the view sorted by a     the same, 100 tasks
//     header click on 設定時間
//   10,000 pushes of new tasks             1,000 pushes
//   10,000 pushes updating held tasks      1,000 pushes
//   both series again with the view sorted by 設定時間 (--only series-sorted)
//   handing 10,000 finished tasks of       1,000 of 2,000
//     20,000 over to history (the account
//     reload with flag 0, both views open)
//   saving the 100,000-record day file     write + fsync + rename of its bytes
//   saving TaskRecord.xml, 100,000 tasks   write + fsync + rename of its bytes
//     (with a host that answers the rule-data calls without logging them,
//     and again with the recording host's log of every call)
//   one arriving record (day of 100,000)   write + fsync + rename of the file
//   CP950 decode / encode, dense Chinese   glibc iconv
//   CP950 decode / encode, day-file text   glibc iconv
//
// Usage: bench_boundary [--smoke] [--runs N] [--only NAME[,NAME...]] [--tasks N] [--mem]
//   --tasks  the number of tasks of the saved TaskRecord.xml (100,000)
//   --smoke  small sizes and one run: the test command runs it to see every
//            path work; its times mean nothing
//   --mem    only loads the 100,000-record day, reports the heap the module
//            holds per record and ends the process right there (run it under
//            heaptrack: its peak is then the peak of the load)
//   --shape NAME  with --mem: the day file is first rewritten in another
//            shape a file may have (see Reshape), and the load's peak
//            resident memory is reported against the file's size
#include "RecordingHost.h"
#include "BoundaryRecords.h"

#include <objbase.h>
#include <xtpkit.h>

#include <pugixml.hpp>

#include <fcntl.h>
#include <iconv.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const int kToday = 20261222;

struct Sizes
{
	int nDay = 100000;         // records of the big day file
	int nRangeDays = 30;       // days of the range
	int nRangeRecords = 3000;  // records per day of the range
	int nBookSmall = 100;      // tasks held for the small single push
	int nBookLarge = 10000;    // tasks held for the large single push
	int nPushesSmall = 1000;   // pushes of the small series
	int nPushesLarge = 10000;  // pushes of the large series
	int nHandOverLarge = 20000;  // tasks held for the large hand-over (half of them finished)
	int nTaskFile = 100000;    // tasks of the saved TaskRecord.xml
	int nSinglePushes = 50;    // single pushes timed per run (median of them)
	int nCodepageBytes = 4 << 20;
};

struct Options
{
	bool bSmoke = false;
	bool bMem = false;
	std::string strShape;  // --shape
	int nRuns = 5;
	std::set<std::string> setOnly;
	bool Wants(const char* pszName) const { return setOnly.empty() || setOnly.count(pszName) != 0; }
};

double Now()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

double Median(std::vector<double> ary)
{
	if (ary.empty())
		return 0;
	std::sort(ary.begin(), ary.end());
	size_t n = ary.size();
	return n % 2 ? ary[n / 2] : (ary[n / 2 - 1] + ary[n / 2]) / 2;
}

std::string ReadAll(const fs::path& path)
{
	std::string strBytes;
	FILE* f = fopen(path.c_str(), "rb");
	if (f == nullptr)
		return strBytes;
	fseek(f, 0, SEEK_END);
	long n = ftell(f);
	fseek(f, 0, SEEK_SET);
	strBytes.resize((size_t)std::max(n, 0L));
	size_t nRead = fread(strBytes.data(), 1, strBytes.size(), f);
	strBytes.resize(nRead);
	fclose(f);
	return strBytes;
}

// The anchor of every save: the bytes to a temporary file in the same
// folder, synced, renamed over the target, and the folder synced.
void WriteSyncRename(const fs::path& target, const std::string& strBytes)
{
	fs::path tmp = target;
	tmp += ".anchor-tmp";
	int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (fd < 0)
		return;
	size_t nDone = 0;
	while (nDone < strBytes.size())
	{
		ssize_t n = ::write(fd, strBytes.data() + nDone, strBytes.size() - nDone);
		if (n <= 0)
			break;
		nDone += (size_t)n;
	}
	::fsync(fd);
	::close(fd);
	::rename(tmp.c_str(), target.c_str());
	int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
	if (dfd >= 0)
	{
		::fsync(dfd);
		::close(dfd);
	}
}

// A new modification time: the file is not the one the module read.
void Touch(const fs::path& path)
{
	struct timespec aTimes[2];
	clock_gettime(CLOCK_REALTIME, &aTimes[0]);
	aTimes[1] = aTimes[0];
	utimensat(AT_FDCWD, path.c_str(), aTimes, 0);
}

// The anchor of the readers: pugixml's bare parse and select of the file.
size_t PugiQuery(const fs::path& path)
{
	std::string strBytes = ReadAll(path);
	pugi::xml_document doc;
	if (!doc.load_buffer_inplace(strBytes.data(), strBytes.size()))
		return 0;
	pugi::xpath_node_set nodes = doc.select_nodes("/Result/Data/TaskRecord");
	return nodes.size();
}

bool RunHelper(const std::vector<std::string>& aryArgs)
{
	std::vector<char*> argv;
	std::string strTool = VT_BOUNDARY_DATA_TOOL;
	argv.push_back(strTool.data());
	std::vector<std::string> aryCopy = aryArgs;
	for (std::string& s : aryCopy)
		argv.push_back(s.data());
	argv.push_back(nullptr);
	pid_t pid = 0;
	if (posix_spawn(&pid, strTool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
		return false;
	int nStatus = 0;
	waitpid(pid, &nStatus, 0);
	return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

std::string DayName(int nDate)
{
	return "HisTaskRecord_" + std::to_string(nDate) + ".xml";
}

int DayBefore(int nDate, int nDays)
{
	__time32_t t = vtbench::LocalNoon(nDate) - nDays * 86400;
	time_t tt = t;
	struct tm tmLocal;
	localtime_r(&tt, &tmLocal);
	return (tmLocal.tm_year + 1900) * 10000 + (tmLocal.tm_mon + 1) * 100 + tmLocal.tm_mday;
}


// Bytes converted between two encodings with iconv (empty on failure).
std::string Convert(const std::string& strIn, const char* pszTo, const char* pszFrom)
{
	std::string strOut;
	iconv_t cd = iconv_open(pszTo, pszFrom);
	if (cd == (iconv_t)-1)
		return strOut;
	strOut.resize(strIn.size() * 4 + 16);
	char* pIn = const_cast<char*>(strIn.data());
	size_t nIn = strIn.size();
	char* pOut = strOut.data();
	size_t nOut = strOut.size();
	size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
	iconv_close(cd);
	if (r == (size_t)-1)
		return std::string();
	strOut.resize(strOut.size() - nOut);
	return strOut;
}

std::string ReplaceAll(const std::string& s, const std::string& strFrom, const std::string& strTo)
{
	std::string strOut;
	strOut.reserve(s.size() + s.size() / 8);
	size_t nAt = 0;
	for (size_t n; (n = s.find(strFrom, nAt)) != std::string::npos; nAt = n + strFrom.size())
		strOut.append(s, nAt, n - nAt).append(strTo);
	return strOut.append(s, nAt, std::string::npos);
}

// A record line with its attributes in reverse order and double quotes (the
// writer escapes both quotes in values, so either quote can delimit them).
std::string ReorderLine(const std::string& strLine)
{
	std::vector<std::string> aryAttrs;
	size_t nAt = strLine.find(' ');
	while (nAt != std::string::npos)
	{
		size_t nEq = strLine.find("='", nAt);
		if (nEq == std::string::npos)
			break;
		size_t nEnd = strLine.find('\'', nEq + 2);
		aryAttrs.push_back(strLine.substr(nAt + 1, nEq - nAt - 1) + "=\"" + strLine.substr(nEq + 2, nEnd - nEq - 2) + "\"");
		nAt = strLine.find(' ', nEnd);
		if (nAt != std::string::npos && strLine.compare(nAt, 3, " />") == 0)
			break;
	}
	std::string strOut = "<TaskRecord";
	for (auto it = aryAttrs.rbegin(); it != aryAttrs.rend(); ++it)
		strOut += " " + *it;
	return strOut + " />";
}

// The writer's day file in another shape a file may have. Every shape but
// "truncated" and "badbyte" is well-formed, and every one but "tiny" and
// "tinydoctype" has the same records ("deep" has them and more).
std::string Reshape(const std::string& s, const std::string& strShape)
{
	const std::string strDecl = "<?xml version='1.0' encoding='big5'?>";
	if (strShape == "writer")
		return s;
	if (strShape == "pretty")
		return ReplaceAll(ReplaceAll(s, "\n<TaskRecord ", "\n    <TaskRecord "), "\n<Data ", "\n  <Data ");
	if (strShape == "crlf")
		return ReplaceAll(s, "\n", "\r\n");
	if (strShape == "comments")
		return ReplaceAll(s, "\n<TaskRecord ", "\n<!-- one record -->\n<?note next?>\n<TaskRecord ");
	if (strShape == "unknown")
		return ReplaceAll(s, " />\n", " />\n<Note kind='x'/>\n");
	if (strShape == "content")
		return ReplaceAll(s, " />\n", ">text &amp; more<Note kind='x'/><![CDATA[<raw>]]></TaskRecord>\n");
	if (strShape == "reordered")
	{
		std::string strOut;
		size_t nAt = 0;
		for (size_t n; (n = s.find("<TaskRecord ", nAt)) != std::string::npos;)
		{
			size_t nEnd = s.find(" />", n) + 3;
			strOut.append(s, nAt, n - nAt).append(ReorderLine(s.substr(n, nEnd - n)));
			nAt = nEnd;
		}
		return strOut.append(s, nAt, std::string::npos);
	}
	if (strShape == "utf8")
		return Convert(ReplaceAll(s, strDecl, "<?xml version='1.0' encoding='utf-8'?>"), "UTF-8", "CP950");
	if (strShape == "utf16")
		return "\xFF\xFE" + Convert(ReplaceAll(s, strDecl, "<?xml version='1.0' encoding='utf-16'?>"), "UTF-16LE", "CP950");
	if (strShape == "tiny")
	{
		// As many empty elements as fit in the same size.
		size_t nData = s.find("<TaskRecord ");
		size_t nEnd = s.rfind("</Data>");
		std::string strOut = s.substr(0, nData);
		for (size_t n = nData; n + 4 <= nEnd; n += 4)
			strOut += "<e/>";
		return strOut + s.substr(nEnd);
	}
	if (strShape == "deep")
	{
		// The records, then elements nested as deep as fits in the same size.
		size_t nEnd = s.rfind("</Data>");
		size_t nLevels = (s.size() / 2) / 7;
		std::string strOut = s.substr(0, nEnd);
		strOut.reserve(s.size() + 16);
		for (size_t n = 0; n < nLevels; n++)
			strOut += "<e>";
		for (size_t n = 0; n < nLevels; n++)
			strOut += "</e>";
		return strOut + s.substr(nEnd);
	}
	if (strShape == "doctype" || strShape == "tinydoctype")
	{
		// A shape the record reader leaves to the DOM.
		std::string strOut = Reshape(s, strShape == "doctype" ? "writer" : "tiny");
		return strOut.insert(strDecl.size(), "\n<!DOCTYPE Result>");
	}
	if (strShape == "truncated")
		return s.substr(0, s.rfind("</Data>"));  // the last two end tags are missing
	if (strShape == "badbyte")
	{
		std::string strOut = s;
		strOut[strOut.rfind("strRuleID='") + 11] = '\x01';  // in the last record
		return strOut;
	}
	return std::string();
}

long StatusKB(const char* pszField)
{
	FILE* f = fopen("/proc/self/status", "r");
	if (f == nullptr)
		return -1;
	char szLine[256];
	long nKB = -1;
	size_t nField = strlen(pszField);
	while (fgets(szLine, sizeof szLine, f))
		if (strncmp(szLine, pszField, nField) == 0)
			nKB = atol(szLine + nField + 1);
	fclose(f);
	return nKB;
}

// One row of the table.
struct Result
{
	std::string strPath;
	double dModule = 0;     // median seconds
	std::string strAnchor;
	double dAnchor = 0;     // median seconds (0: no anchor)
	double dRatio = 0;      // as the goal states it
	std::string strGoal;
	bool bMet = false;
};

class CBoundaryBench
{
public:
	CBoundaryBench(const Options& options, const Sizes& sizes) : m_opt(options), m_sz(sizes) {}

	bool SetUp();
	void TearDown();
	void RunAll();
	void RunMemory();
	void Print() const;

private:
	// A and B alternating, nRuns times each; medians in *pdA and *pdB.
	void Alternate(const std::function<double()>& fnA, const std::function<double()>& fnB, double* pdA, double* pdB)
	{
		std::vector<double> aryA, aryB;
		for (int r = 0; r < m_opt.nRuns; r++)
		{
			if (r % 2 == 0)
			{
				aryA.push_back(fnA());
				aryB.push_back(fnB());
			}
			else
			{
				aryB.push_back(fnB());
				aryA.push_back(fnA());
			}
		}
		*pdA = Median(aryA);
		*pdB = Median(aryB);
	}

	// A row without a goal (the test host's own cost) is shown for what it
	// is, neither met nor missed.
	static const char* Status(const Result& r, const char* pszMet, const char* pszNotMet)
	{
		return r.strGoal == "-" ? "-" : r.bMet ? pszMet : pszNotMet;
	}

	void Add(const std::string& strPath, double dModule, const std::string& strAnchor, double dAnchor, double dRatio,
	         const std::string& strGoal, bool bMet)
	{
		m_aryResults.push_back({ strPath, dModule, strAnchor, dAnchor, dRatio, strGoal, bMet });
		const Result& r = m_aryResults.back();
		fprintf(stderr, "  %-44s %10.4f s  %-28s %10.4f s  ratio %7.2f  goal %-14s %s\n", r.strPath.c_str(), r.dModule,
		        r.strAnchor.c_str(), r.dAnchor, r.dRatio, r.strGoal.c_str(), Status(r, "met", "NOT MET"));
	}

	fs::path Folder(const std::string& strUser) const { return m_dir / "user" / "VTrade" / strUser; }

	// A view shown at the host window's size, all accounts chosen, its first
	// query done.
	ITradeView* OpenHistory() { return Show(m_host.GetHisTradeView()); }
	ITradeView* OpenCurrent() { return Show(m_host.GetTradeView()); }

	ITradeView* Show(ITradeView* pView)
	{
		if (pView == nullptr)
			return nullptr;
		HWND hView = pView->GetViewHwnd();
		::ShowWindow(hView, SW_SHOW);
		::MoveWindow(hView, 0, 0, 1000, 600, TRUE);
		m_host.Pump();
		ChooseAllAccounts(hView);
		m_host.Pump();
		return pView;
	}

	static void ChooseAllAccounts(HWND hView)
	{
		HWND hCombo = ::GetDlgItem(hView, 1002);
		int nItem = (int)::SendMessage(hCombo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "全部帳號");
		if (nItem < 0)
			return;
		::SendMessage(hCombo, CB_SETCURSEL, nItem, 0);
		::SendMessage(hView, WM_COMMAND, MAKEWPARAM(1002, CBN_SELCHANGE), (LPARAM)hCombo);
	}

	static void SetPicker(HWND hView, int nID, int nDate)
	{
		SYSTEMTIME st = {};
		st.wYear = (WORD)(nDate / 10000);
		st.wMonth = (WORD)(nDate / 100 % 100);
		st.wDay = (WORD)(nDate % 100);
		st.wHour = 9;
		::SendMessage(::GetDlgItem(hView, nID), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
	}

	// The 查詢 click of the history view, to the rows drawn.
	double TimeQuery(ITradeView* pView, const std::string& strUser, int nFrom, int nTo)
	{
		m_host.m_strUserID = strUser;
		HWND hView = pView->GetViewHwnd();
		SetPicker(hView, 1102, nFrom);
		SetPicker(hView, 1103, nTo);
		m_host.Pump();
		double t0 = Now();
		::SendMessage(hView, WM_COMMAND, MAKEWPARAM(1101, BN_CLICKED), (LPARAM)::GetDlgItem(hView, 1101));
		::InvalidateRect(hView, nullptr, TRUE);
		m_host.Pump();
		return Now() - t0;
	}

	int RowCount(ITradeView* pView)
	{
		HWND hGrid = ::GetDlgItem(pView->GetViewHwnd(), 1001);
		SCROLLINFO si = {};
		si.cbSize = sizeof(si);
		si.fMask = SIF_RANGE;
		::GetScrollInfo(hGrid, SB_VERT, &si);
		return si.nMax + 1;
	}

	// A trader's click on the header cell of the current view's column with
	// the item index: the grid sorts its rows by it (a second click
	// reverses). False when the grid is not sorted by it afterwards.
	bool ClickHeader(ITradeView* pView, int nItemIndex)
	{
		HWND hGrid = ::GetDlgItem(pView->GetViewHwnd(), 1001);
		CXTPReportControl* pGrid = nullptr;
		{
			// The grid's object is the module's: found through its state.
			AFX_MAINTAIN_STATE2 state(::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)pView)));
			pGrid = DYNAMIC_DOWNCAST(CXTPReportControl, CWnd::FromHandlePermanent(hGrid));
		}
		CXTPReportColumn* pColumn = pGrid != nullptr ? pGrid->GetColumns()->Find(nItemIndex) : nullptr;
		if (pColumn == nullptr)
			return false;
		POINT pt = pColumn->GetRect().CenterPoint();
		::MapWindowPoints(hGrid, m_host.GetWindow(), &pt, 1);
		::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
		m_host.Pump();
		::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONUP, pt.x, pt.y, 0);
		m_host.Pump();
		return pGrid->GetSortColumn() == pColumn;
	}

	void HistoryQueries();
	void HistoryRange();
	void HistoryOpen();
	void SinglePush();
	void PushSeries(bool bSorted);
	void HandOver();
	void Saves();
	void Arrival();
	void Codepage();

	bool MakeDay(const std::string& strUser, int nDate, int nCount, const char* pszOrder)
	{
		return RunHelper({ "his", m_dir.string(), strUser, std::to_string(nDate), std::to_string(nCount), pszOrder });
	}

	Options m_opt;
	Sizes m_sz;
	fs::path m_dir;
	CRecordingHost m_host;
	std::vector<Result> m_aryResults;
};

bool CBoundaryBench::SetUp()
{
	::setenv("TZ", "Asia/Taipei", 1);
	::tzset();
	::CoInitialize(NULL);
	char szTemplate[] = "/tmp/vt-bench-boundary-XXXXXX";
	if (::mkdtemp(szTemplate) == nullptr)
		return false;
	m_dir = szTemplate;
	::VtSetCurrentTime(vtbench::LocalNoon(kToday));
	if (!m_host.Load(VT_MODULE_PATH, m_dir.string()))
		return false;
	m_host.m_bHasLog = false;
	for (int i = 0; i < 7; i++)
	{
		char szID[16];
		snprintf(szID, sizeof szID, "98%05d", i);
		m_host.m_aryAccounts.push_back({ 1, szID, std::string("帳號 ") + szID, "r1", "r2" });
	}

	fprintf(stderr, "writing the files with the module's writers in %s\n", m_dir.c_str());
	bool bOK = true;
	bOK = bOK && MakeDay("BN", kToday, m_sz.nDay, "newest");
	if (m_opt.bMem)
		return bOK;  // the memory run loads only that day
	bOK = bOK && MakeDay("BO", kToday, m_sz.nDay, "oldest");
	bOK = bOK && MakeDay("BS", kToday, m_sz.nDay, "newest");
	bOK = bOK && MakeDay("BA", kToday, m_sz.nDay, "newest");
	for (int d = 0; d < m_sz.nRangeDays && bOK; d++)
		bOK = MakeDay("BR", DayBefore(kToday, d), m_sz.nRangeRecords, "newest");
	if (!bOK)
		fprintf(stderr, "boundary_data failed\n");
	return bOK;
}

void CBoundaryBench::TearDown()
{
	m_host.Unload();
	::VtUseSystemClock();
	std::error_code ec;
	fs::remove_all(m_dir, ec);
	::CoUninitialize();
}

void CBoundaryBench::HistoryQueries()
{
	ITradeView* pView = OpenHistory();
	if (pView == nullptr)
		return;
	for (const char* pszUser : { "BN", "BO" })
	{
		fs::path file = Folder(pszUser) / DayName(kToday);
		size_t nAnchorRows = 0;
		double dModule = 0, dAnchor = 0;
		// The file is touched first, so that the module reads it (the module
		// takes an unchanged file from what it read before).
		Alternate([&] {
			          Touch(file);
			          return TimeQuery(pView, pszUser, kToday, kToday);
		          },
		          [&] {
			          double t0 = Now();
			          nAnchorRows = PugiQuery(file);
			          return Now() - t0;
		          },
		          &dModule, &dAnchor);
		if (RowCount(pView) != (int)nAnchorRows)
			fprintf(stderr, "  rows %d, anchor %zu\n", RowCount(pView), nAnchorRows);
		double dRatio = dModule / dAnchor;
		Add(std::string("history query, ") + std::to_string(m_sz.nDay) + (pszUser[1] == 'N' ? " newest first" : " oldest first"),
		    dModule, "pugixml load+select", dAnchor, dRatio, "<= 1.5x", dRatio <= 1.5);
	}
	pView->Release();
}

void CBoundaryBench::HistoryRange()
{
	ITradeView* pView = OpenHistory();
	if (pView == nullptr)
		return;
	int nFrom = DayBefore(kToday, m_sz.nRangeDays - 1);
	double dModule = 0, dAnchor = 0;
	Alternate([&] {
		          for (int d = 0; d < m_sz.nRangeDays; d++)
			          Touch(Folder("BR") / DayName(DayBefore(kToday, d)));
		          return TimeQuery(pView, "BR", nFrom, kToday);
	          },
	          [&] {
		          double t0 = Now();
		          for (int d = 0; d < m_sz.nRangeDays; d++)
			          PugiQuery(Folder("BR") / DayName(DayBefore(kToday, d)));
		          return Now() - t0;
	          },
	          &dModule, &dAnchor);
	double dRatio = dModule / dAnchor;
	Add("history range, " + std::to_string(m_sz.nRangeDays) + " days x " + std::to_string(m_sz.nRangeRecords), dModule,
	    "pugixml over the files", dAnchor, dRatio, "<= 1.5x", dRatio <= 1.5);
	pView->Release();
}

void CBoundaryBench::HistoryOpen()
{
	// Opening the view reads the range once: its cost against one query of
	// the same day by a view opened just before on a user with no files, so
	// that both start from a fresh view with nothing held and read the day
	// once; alternated, each view released before the next starts.
	fs::path file = Folder("BN") / DayName(kToday);
	double dOpen = 0, dQuery = 0;
	Alternate(
	    [&] {
		    m_host.m_strUserID = "BN";
		    Touch(file);
		    double t0 = Now();
		    ITradeView* pView = OpenHistory();
		    double t = Now() - t0;
		    if (pView != nullptr)
			    pView->Release();
		    m_host.Pump();
		    return t;
	    },
	    [&] {
		    m_host.m_strUserID = "BE";
		    ITradeView* pView = OpenHistory();
		    if (pView == nullptr)
			    return 0.0;
		    Touch(file);
		    double t = TimeQuery(pView, "BN", kToday, kToday);
		    pView->Release();
		    m_host.Pump();
		    return t;
	    },
	    &dOpen, &dQuery);
	double dRatio = dOpen / dQuery;
	Add("opening the history view, " + std::to_string(m_sz.nDay), dOpen, "one query of the day", dQuery, dRatio,
	    "~1x (one read)", dRatio <= 1.5);
}

void CBoundaryBench::SinglePush()
{
	// One push of one new task into a view that holds n tasks; the median of
	// a series of such pushes.
	// Sorted: the trader has clicked the header of 設定時間 (item 5), whose
	// captions differ per task; the new task's row goes where the sort puts it.
	int nSerial = 0;
	auto fnHolding = [&](int nHeld, bool bSorted) {
		m_host.m_strUserID = "BP";
		ITradeView* pView = OpenCurrent();
		if (pView == nullptr)
			return 0.0;
		std::vector<CTaskRecord*> aryBook;
		for (int i = 0; i < nHeld; i++)
			aryBook.push_back(vtbench::NewOpenTask("B", i, nHeld));
		m_host.Push(1, aryBook);
		for (CTaskRecord* p : aryBook)
			delete p;
		m_host.Pump();
		if (bSorted && !ClickHeader(pView, 5))
			fprintf(stderr, "  the header click did not sort the current view\n");
		std::vector<double> ary;
		for (int i = 0; i < m_sz.nSinglePushes; i++)
		{
			std::unique_ptr<CTaskRecord> pNew(vtbench::NewOpenTask("N", nSerial++, 0));
			pNew->nSetTime = vtbench::LocalNoon(kToday) + nSerial;  // newer than every held task
			double t0 = Now();
			m_host.Push(1, { pNew.get() });
			m_host.Pump();
			ary.push_back(Now() - t0);
		}
		pView->Release();
		m_host.Pump();
		return Median(ary);
	};
	for (bool bSorted : { false, true })
	{
		double dLarge = 0, dSmall = 0;
		Alternate([&] { return fnHolding(m_sz.nBookLarge, bSorted); },
		          [&] { return fnHolding(m_sz.nBookSmall, bSorted); }, &dLarge, &dSmall);
		double dRatio = dLarge / dSmall;
		const char* pszSorted = bSorted ? ", sorted" : "";
		Add("one push into " + std::to_string(m_sz.nBookLarge) + " tasks" + pszSorted, dLarge,
		    "one push into " + std::to_string(m_sz.nBookSmall) + pszSorted, dSmall, dRatio, "<= 2x", dRatio <= 2);
	}
}

void CBoundaryBench::PushSeries(bool bSorted)
{
	// n pushes of one record each into a fresh view: new IDs, then the same
	// IDs again with a new status. Each push is timed on its own, so that the
	// large series also shows what one push costs as the view fills: by
	// tenths of the series, the median over the runs. Sorted: the trader has
	// clicked the header of 設定時間 (item 5) before the first push.
	double dNewLarge = 0, dNewSmall = 0, dUpdLarge = 0, dUpdSmall = 0;
	std::vector<double> aryNewLarge, aryNewSmall, aryUpdLarge, aryUpdSmall;
	const int kTenths = 10;
	std::vector<std::vector<double>> aryTenths(2 * kTenths);  // [phase * 10 + tenth], one per run
	auto fnPushAll = [&](const std::vector<CTaskRecord*>& aryBook, std::vector<double>* pTenths) {
		// Oldest first: every push is the newest task, as the host sends them.
		int nPushes = (int)aryBook.size();
		std::vector<double> arySum(kTenths, 0.0);
		double dTotal = 0;
		for (int n = 0; n < nPushes; n++)
		{
			double t0 = Now();
			m_host.Push(1, { aryBook[(size_t)(nPushes - 1 - n)] });
			m_host.Pump();
			double t = Now() - t0;
			dTotal += t;
			arySum[(size_t)(n * kTenths / nPushes)] += t;
		}
		if (pTenths != nullptr)
			for (int c = 0; c < kTenths; c++)
				pTenths[c].push_back(arySum[(size_t)c] / (nPushes / kTenths));
		return dTotal;
	};
	auto fnSeries = [&](int nPushes, std::vector<double>* pNew, std::vector<double>* pUpd) {
		m_host.m_strUserID = "BQ";
		ITradeView* pView = OpenCurrent();
		if (pView == nullptr)
			return;
		if (bSorted && !ClickHeader(pView, 5))
			fprintf(stderr, "  the header click did not sort the current view\n");
		bool bLarge = nPushes == m_sz.nPushesLarge;
		std::vector<CTaskRecord*> aryBook;
		for (int i = 0; i < nPushes; i++)
			aryBook.push_back(vtbench::NewOpenTask("P", i, nPushes));
		pNew->push_back(fnPushAll(aryBook, bLarge ? &aryTenths[0] : nullptr));
		for (CTaskRecord* p : aryBook)
		{
			p->nStatus = 2;
			p->strStatus = "已停止";
		}
		pUpd->push_back(fnPushAll(aryBook, bLarge ? &aryTenths[kTenths] : nullptr));
		for (CTaskRecord* p : aryBook)
			delete p;
		pView->Release();
		m_host.Pump();
	};
	for (int r = 0; r < m_opt.nRuns; r++)
	{
		if (r % 2 == 0)
		{
			fnSeries(m_sz.nPushesLarge, &aryNewLarge, &aryUpdLarge);
			fnSeries(m_sz.nPushesSmall, &aryNewSmall, &aryUpdSmall);
		}
		else
		{
			fnSeries(m_sz.nPushesSmall, &aryNewSmall, &aryUpdSmall);
			fnSeries(m_sz.nPushesLarge, &aryNewLarge, &aryUpdLarge);
		}
	}
	for (int nPhase = 0; nPhase < 2; nPhase++)
	{
		fprintf(stderr, "  %s: one push in the %d series%s, by tenths (us):", nPhase == 0 ? "new tasks" : "updates",
		        m_sz.nPushesLarge, bSorted ? ", sorted" : "");
		for (int c = 0; c < kTenths; c++)
			fprintf(stderr, " %.0f", Median(aryTenths[(size_t)(nPhase * kTenths + c)]) * 1e6);
		fprintf(stderr, "\n");
	}
	dNewLarge = Median(aryNewLarge);
	dNewSmall = Median(aryNewSmall);
	dUpdLarge = Median(aryUpdLarge);
	dUpdSmall = Median(aryUpdSmall);
	double dScale = (double)m_sz.nPushesLarge / m_sz.nPushesSmall;
	double dGoal = dScale * 1.1;
	char szGoal[32];
	snprintf(szGoal, sizeof szGoal, "<= %.0f", dGoal);
	std::string strSorted = bSorted ? ", sorted" : "";
	Add(std::to_string(m_sz.nPushesLarge) + " pushes of new tasks" + strSorted, dNewLarge,
	    std::to_string(m_sz.nPushesSmall) + " pushes" + strSorted, dNewSmall, dNewLarge / dNewSmall, szGoal,
	    dNewLarge / dNewSmall <= dGoal);
	Add(std::to_string(m_sz.nPushesLarge) + " pushes updating held tasks" + strSorted, dUpdLarge,
	    std::to_string(m_sz.nPushesSmall) + " pushes" + strSorted, dUpdSmall, dUpdLarge / dUpdSmall, szGoal,
	    dUpdLarge / dUpdSmall <= dGoal);
}

void CBoundaryBench::HandOver()
{
	// The current view holds n tasks, every other one finished; the history
	// view is open. The account reload with flag 0 hands the finished ones
	// over: the history view takes them into today (and writes today's
	// file), the current view drops them (and writes TaskRecord.xml). Each
	// run has users of its own, so that today's file starts empty.
	int nUser = 0;
	auto fnHandOver = [&](int nHeld) {
		m_host.m_strUserID = "BH" + std::to_string(nUser++);
		ITradeView* pHis = OpenHistory();
		ITradeView* pView = OpenCurrent();
		if (pHis == nullptr || pView == nullptr)
			return 0.0;
		std::vector<CTaskRecord*> aryBook;
		for (int i = 0; i < nHeld; i++)
			aryBook.push_back(vtbench::NewOpenTask("H", i, nHeld, i % 2 == 0 ? 8 : 1));
		m_host.Push(1, aryBook);
		for (CTaskRecord* p : aryBook)
			delete p;
		m_host.Pump();
		double t0 = Now();
		pView->ReloadAccounts(FALSE);
		double t = Now() - t0;
		pView->ReloadAccounts(TRUE);
		pView->Release();
		pHis->Release();
		m_host.Pump();
		return t;
	};
	int nLarge = m_sz.nHandOverLarge, nSmall = m_sz.nHandOverLarge / 10;
	double dLarge = 0, dSmall = 0;
	Alternate([&] { return fnHandOver(nLarge); }, [&] { return fnHandOver(nSmall); }, &dLarge, &dSmall);
	double dRatio = dLarge / dSmall;
	Add("handing " + std::to_string(nLarge / 2) + " finished of " + std::to_string(nLarge) + " over", dLarge,
	    std::to_string(nSmall / 2) + " of " + std::to_string(nSmall), dSmall, dRatio, "<= 11", dRatio <= 11);
}

void CBoundaryBench::Saves()
{
	// The history view's save of today's file: the account reload with flag
	// 0 writes the file; the reload with flag 1 turns saving on again.
	{
		ITradeView* pView = OpenHistory();
		if (pView == nullptr)
			return;
		m_host.m_strUserID = "BS";
		TimeQuery(pView, "BS", kToday, kToday);
		fs::path file = Folder("BS") / DayName(kToday);
		std::string strBytes = ReadAll(file);
		fs::path anchor = Folder("BS") / "anchor.xml";
		double dModule = 0, dAnchor = 0;
		Alternate(
		    [&] {
			    double t0 = Now();
			    pView->ReloadAccounts(FALSE);
			    double t = Now() - t0;
			    pView->ReloadAccounts(TRUE);
			    m_host.Pump();
			    ChooseAllAccounts(pView->GetViewHwnd());
			    m_host.Pump();
			    return t;
		    },
		    [&] {
			    double t0 = Now();
			    WriteSyncRename(anchor, strBytes);
			    return Now() - t0;
		    },
		    &dModule, &dAnchor);
		double dRatio = dModule / dAnchor;
		Add("saving the " + std::to_string(m_sz.nDay) + "-record day file", dModule, "write+fsync+rename", dAnchor, dRatio,
		    "<= 2x", dRatio <= 2);
		pView->Release();
		m_host.Pump();
	}

	// TaskRecord.xml of a view holding n tasks.
	{
		m_host.m_strUserID = "BT";
		ITradeView* pView = OpenCurrent();
		if (pView == nullptr)
			return;
		std::vector<CTaskRecord*> aryBook;
		for (int i = 0; i < m_sz.nTaskFile; i++)
			aryBook.push_back(vtbench::NewOpenTask("S", i, m_sz.nTaskFile));
		// Newest first, as the host lists what it has.
		double t0 = Now();
		m_host.Push(1, aryBook);
		m_host.Pump();
		fprintf(stderr, "  (one push of %d tasks: %.3f s)\n", m_sz.nTaskFile, Now() - t0);
		for (CTaskRecord* p : aryBook)
			delete p;
		pView->ReloadAccounts(FALSE);
		pView->ReloadAccounts(TRUE);
		fs::path file = Folder("BT") / "TaskRecord.xml";
		std::string strBytes = ReadAll(file);
		fs::path anchor = Folder("BT") / "anchor.xml";
		// The reloads post a query click, which would empty the view (the
		// host answers the request with nothing): the loop is not pumped
		// until the series is over. The save makes one ConvertRawRuleData
		// call per task: timed once with a host that answers them as a
		// production host does (no call log) and once with the recording
		// host, whose log of 100,000 calls is the test host's own cost.
		for (bool bRecord : { false, true })
		{
			m_host.m_bRecordRuleData = bRecord;
			double dModule = 0, dAnchor = 0;
			Alternate(
			    [&] {
				    double t = Now();
				    pView->ReloadAccounts(FALSE);
				    t = Now() - t;
				    pView->ReloadAccounts(TRUE);
				    return t;
			    },
			    [&] {
				    double t = Now();
				    WriteSyncRename(anchor, strBytes);
				    return Now() - t;
			    },
			    &dModule, &dAnchor);
			double dRatio = dModule / dAnchor;
			Add("saving TaskRecord.xml, " + std::to_string(m_sz.nTaskFile) + " tasks" +
			        (bRecord ? ", recording host" : ""),
			    dModule, "write+fsync+rename", dAnchor, dRatio, bRecord ? "-" : "<= 2x", dRatio <= 2);
		}
		m_host.m_bRecordRuleData = true;
		pView->Release();
		m_host.Pump();
	}
}

void CBoundaryBench::Arrival()
{
	m_host.m_strUserID = "BA";
	ITradeView* pView = OpenHistory();
	if (pView == nullptr)
		return;
	TimeQuery(pView, "BA", kToday, kToday);
	fs::path file = Folder("BA") / DayName(kToday);
	std::string strBytes = ReadAll(file);
	fs::path anchor = Folder("BA") / "anchor.xml";
	int nSerial = 0;
	double dModule = 0, dAnchor = 0;
	Alternate(
	    [&] {
		    std::unique_ptr<CTaskRecord> pDone(vtbench::NewOpenTask("F", nSerial++, 0, 8));
		    double t0 = Now();
		    m_host.Push(5, { pDone.get() });
		    m_host.Pump();
		    return Now() - t0;
	    },
	    [&] {
		    double t0 = Now();
		    WriteSyncRename(anchor, strBytes);
		    return Now() - t0;
	    },
	    &dModule, &dAnchor);
	double dRatio = dModule / dAnchor;
	Add("one arrival, today holding " + std::to_string(m_sz.nDay), dModule, "write+fsync+rename", dAnchor, dRatio, "<= 3x",
	    dRatio <= 3);
	pView->Release();
	m_host.Pump();
}

// TRUE when glibc's converter also maps the double-byte character (it leaves
// out a few that the code page's tables have), so that both convert all of
// the text.
bool IconvTakes(const char* pszChar)
{
	static iconv_t cd = iconv_open("UTF-16LE", "CP950");
	char szOut[8];
	char* in = const_cast<char*>(pszChar);
	char* out = szOut;
	size_t nIn = 2, nOut = sizeof szOut;
	iconv(cd, nullptr, nullptr, nullptr, nullptr);
	return iconv(cd, &in, &nIn, &out, &nOut) != (size_t)-1 && nIn == 0;
}

// Dense Chinese text: every double-byte character of code page 950, over and
// over; the day files' text: a day file's own bytes.
void CBoundaryBench::Codepage()
{
	std::string strDense;
	{
		std::string strAll;
		for (int lead = 0x81; lead <= 0xFE; lead++)
			for (int trail = 0x40; trail <= 0xFE; trail++)
			{
				if (trail > 0x7E && trail < 0xA1)
					continue;
				char sz[2] = { (char)lead, (char)trail };
				WCHAR wch = 0;
				if (::MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, sz, 2, &wch, 1) == 1 && IconvTakes(sz))
					strAll.append(sz, 2);
			}
		while ((int)strDense.size() < m_sz.nCodepageBytes)
			strDense += strAll;
	}
	std::string strDay = ReadAll(Folder("BR") / DayName(kToday));
	while ((int)strDay.size() < m_sz.nCodepageBytes)
		strDay += strDay;

	for (int nText = 0; nText < 2; nText++)
	{
		const std::string& strText = nText == 0 ? strDense : strDay;
		const char* pszText = nText == 0 ? "dense Chinese" : "day-file text";
		int nWide = ::MultiByteToWideChar(950, 0, strText.data(), (int)strText.size(), nullptr, 0);
		std::vector<WCHAR> aryWide((size_t)nWide);
		std::vector<char> aryBack(strText.size() + 16);
		std::vector<char> aryIconvOut(strText.size() * 2 + 16);
		std::vector<char> aryIconvBack(strText.size() + 16);
		::MultiByteToWideChar(950, 0, strText.data(), (int)strText.size(), aryWide.data(), nWide);

		auto fnIconv = [](const char* pszTo, const char* pszFrom, const char* pIn, size_t nIn, char* pOut, size_t nOut) {
			iconv_t cd = iconv_open(pszTo, pszFrom);
			char* in = const_cast<char*>(pIn);
			char* out = pOut;
			iconv(cd, &in, &nIn, &out, &nOut);
			iconv_close(cd);
		};
		double dDecode = 0, dIconvDecode = 0, dEncode = 0, dIconvEncode = 0;
		Alternate(
		    [&] {
			    double t0 = Now();
			    ::MultiByteToWideChar(950, 0, strText.data(), (int)strText.size(), aryWide.data(), nWide);
			    return Now() - t0;
		    },
		    [&] {
			    double t0 = Now();
			    fnIconv("UTF-16LE", "CP950", strText.data(), strText.size(), aryIconvOut.data(), aryIconvOut.size());
			    return Now() - t0;
		    },
		    &dDecode, &dIconvDecode);
		Alternate(
		    [&] {
			    double t0 = Now();
			    ::WideCharToMultiByte(950, 0, aryWide.data(), nWide, aryBack.data(), (int)aryBack.size(), nullptr, nullptr);
			    return Now() - t0;
		    },
		    [&] {
			    double t0 = Now();
			    fnIconv("CP950", "UTF-16LE", (const char*)aryWide.data(), (size_t)nWide * 2, aryIconvBack.data(),
			            aryIconvBack.size());
			    return Now() - t0;
		    },
		    &dEncode, &dIconvEncode);
		Add(std::string("CP950 decode, ") + pszText, dDecode, "glibc iconv", dIconvDecode, dIconvDecode / dDecode,
		    ">= 5x faster", dIconvDecode / dDecode >= 5);
		Add(std::string("CP950 encode, ") + pszText, dEncode, "glibc iconv", dIconvEncode, dIconvEncode / dEncode,
		    ">= 5x faster", dIconvEncode / dEncode >= 5);
	}
}

void CBoundaryBench::RunAll()
{
	if (m_opt.Wants("query"))
		HistoryQueries();
	if (m_opt.Wants("range"))
		HistoryRange();
	if (m_opt.Wants("open"))
		HistoryOpen();
	if (m_opt.Wants("push"))
		SinglePush();
	if (m_opt.Wants("series"))
		PushSeries(false);
	if (m_opt.Wants("series-sorted"))
		PushSeries(true);
	if (m_opt.Wants("handover"))
		HandOver();
	if (m_opt.Wants("save"))
		Saves();
	if (m_opt.Wants("arrival"))
		Arrival();
	if (m_opt.Wants("codepage"))
		Codepage();
}

void CBoundaryBench::RunMemory()
{
	ITradeView* pView = OpenHistory();
	if (pView == nullptr)
		return;
	m_host.m_strUserID = "BN";
	// An empty day first, so that what the view held before is gone.
	TimeQuery(pView, "BN", DayBefore(kToday, 1), DayBefore(kToday, 1));
	size_t nFile = 0;
	if (!m_opt.strShape.empty())
	{
		// Rewritten by a child process, so that this process's heap (and a
		// heap profiler's peak) never holds the file's bytes.
		fs::path file = Folder("BN") / DayName(kToday);
		pid_t pid = fork();
		if (pid == 0)
		{
			std::string strBytes = Reshape(ReadAll(file), m_opt.strShape);
			FILE* f = strBytes.empty() ? nullptr : fopen(file.c_str(), "wb");
			if (f == nullptr)
				_exit(2);
			fwrite(strBytes.data(), 1, strBytes.size(), f);
			_exit(fclose(f) == 0 ? 0 : 2);
		}
		int nStatus = 0;
		if (pid < 0 || waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
		{
			fprintf(stderr, "shape %s: the file could not be rewritten (unknown shape?)\n", m_opt.strShape.c_str());
			_exit(2);
		}
		nFile = (size_t)fs::file_size(file);
	}
	malloc_trim(0);
	// The peak resident size is reset, so that it is the load's peak.
	if (FILE* f = fopen("/proc/self/clear_refs", "w"))
	{
		fputs("5", f);
		fclose(f);
	}
	long nRssBefore = StatusKB("VmRSS:");
	struct mallinfo2 before = mallinfo2();
	double t = TimeQuery(pView, "BN", kToday, kToday);
	struct mallinfo2 after = mallinfo2();
	int nRows = RowCount(pView);
	if (!m_opt.strShape.empty())
	{
		double dPeak = (double)(StatusKB("VmHWM:") - nRssBefore) * 1024;
		printf("shape %-10s file %6.1f MB  rows %6d  %.3f s  peak resident +%6.1f MB  = %.2fx the file\n",
		       m_opt.strShape.c_str(), nFile / 1e6, nRows, t, dPeak / 1e6, dPeak / (double)nFile);
	}
	// In use: the arenas' blocks and the blocks mapped on their own (the
	// large arrays).
	double dBefore = (double)before.uordblks + (double)before.hblkhd;
	double dAfter = (double)after.uordblks + (double)after.hblkhd;
	double dHeld = dAfter - dBefore;
	fprintf(stderr, "memory: %d records loaded in %.3f s; heap held %.1f MB, %.0f B per record\n", nRows, t,
	        dHeld / 1e6, nRows > 0 ? dHeld / nRows : 0.0);
	printf("heap held per record: %.0f B (%d records); heap in use before the load %.1f MB, after %.1f MB\n",
	       nRows > 0 ? dHeld / nRows : 0.0, nRows, dBefore / 1e6, dAfter / 1e6);
	fflush(stdout);
	// Nothing after the load: the process ends here, so that a heap profiler's
	// peak is the peak of the load (the view's release would save the file).
	std::error_code ec;
	fs::remove_all(m_dir, ec);
	_exit(0);
}

void CBoundaryBench::Print() const
{
	printf("\n| Path, through the module | Module (s) | Anchor | Anchor (s) | Ratio | Goal | |\n");
	printf("|---|---|---|---|---|---|---|\n");
	for (const Result& r : m_aryResults)
		printf("| %s | %.4f | %s | %.4f | %.2f | %s | %s |\n", r.strPath.c_str(), r.dModule, r.strAnchor.c_str(),
		       r.dAnchor, r.dRatio, r.strGoal.c_str(), Status(r, "met", "not met"));
}

}  // namespace

int main(int argc, char** argv)
{
	Options opt;
	int nTaskFile = 0;
	for (int i = 1; i < argc; i++)
	{
		std::string strArg = argv[i];
		if (strArg == "--smoke")
			opt.bSmoke = true;
		else if (strArg == "--mem")
			opt.bMem = true;
		else if (strArg == "--shape" && i + 1 < argc)
		{
			opt.bMem = true;
			opt.strShape = argv[++i];
		}
		else if (strArg == "--tasks" && i + 1 < argc)
			nTaskFile = std::max(1, atoi(argv[++i]));
		else if (strArg == "--runs" && i + 1 < argc)
			opt.nRuns = std::max(1, atoi(argv[++i]));
		else if (strArg == "--only" && i + 1 < argc)
		{
			std::stringstream ss(argv[++i]);
			std::string strName;
			while (std::getline(ss, strName, ','))
				opt.setOnly.insert(strName);
		}
		else
		{
			fprintf(stderr, "usage: %s [--smoke] [--runs N] [--only query,range,open,push,series,series-sorted,handover,save,arrival,codepage] [--tasks N] [--mem [--shape NAME]]\n",
			        argv[0]);
			return 2;
		}
	}
	Sizes sz;
	if (opt.bSmoke)
	{
		sz.nDay = 300;
		sz.nRangeDays = 3;
		sz.nRangeRecords = 30;
		sz.nBookSmall = 10;
		sz.nBookLarge = 100;
		sz.nPushesSmall = 10;
		sz.nPushesLarge = 100;
		sz.nHandOverLarge = 200;
		sz.nTaskFile = 300;
		sz.nSinglePushes = 3;
		sz.nCodepageBytes = 64 << 10;
		opt.nRuns = 1;
	}

	if (nTaskFile > 0)
		sz.nTaskFile = nTaskFile;
	CBoundaryBench bench(opt, sz);
	if (!bench.SetUp())
	{
		bench.TearDown();
		return 1;
	}
	if (opt.bMem)
		bench.RunMemory();
	else
	{
		bench.RunAll();
		bench.Print();
	}
	bench.TearDown();
	return 0;
}
