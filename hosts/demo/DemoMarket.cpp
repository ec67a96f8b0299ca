/*
 * Builds the demo terminal's simulated data: a market moving at random, rules that watch it, task
 * records made from those rules, and history files of finished tasks. The market's constructor
 * opens each product near its reference price, and Tick then moves them all one step. RandomRule
 * picks thresholds close to the current quotes and feeds both MakeDemoBook and WriteDemoHistory.
 * NewDemoTask turns a rule into a record whose raw strings DemoRule::Parse can read back later.
 * The random draws here all come from the market's one generator, so their order decides what a
 * given seed produces.
 */
#include "DemoMarket.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

namespace {

// One product's starting values: dClose becomes the reference price that the 10% band and the
// change percent are measured from.
struct Listing
{
	const char* pszCode;
	const char* pszName;
	double dClose;
	long long nVolume;   // a day's usual volume, lots
};

const Listing s_aListings[] = {
	{ "2330", "台積電", 612, 28000 },  { "2317", "鴻海", 104.5, 41000 }, { "2454", "聯發科", 1185, 5200 },
	{ "0050", "元大台灣50", 148.3, 12000 }, { "2603", "長榮", 182, 33000 }, { "2882", "國泰金", 59.6, 26000 },
	{ "2881", "富邦金", 81.2, 21000 },  { "2412", "中華電", 124.5, 6100 }, { "1301", "台塑", 68.9, 9800 },
	{ "3008", "大立光", 2395, 900 },
};

// The attribute lets the compiler check arguments against the format, so a std::string must be
// passed through c_str().
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...)
{
	va_list args;
	va_start(args, pszFormat);
	// The text is formatted twice, first to measure and then to write. A va_list can't be reused
	// after vsnprintf has consumed it, so the measuring pass works on a copy.
	va_list copy;
	va_copy(copy, args);
	int n = vsnprintf(nullptr, 0, pszFormat, copy);
	va_end(copy);
	// A formatting error gives a negative n and so an empty string. The second pass is told n + 1
	// because vsnprintf also writes a terminator, which lands on the string's own closing null.
	std::string str(n > 0 ? (size_t)n : 0, '\0');
	if (n > 0)
		vsnprintf(&str[0], (size_t)n + 1, pszFormat, args);
	va_end(args);
	return str;
}

// A price as the exchange shows it: the decimals its tick needs.
std::string PriceText(double dPrice)
{
	// 612 has a tick of 1 and prints as "612", 104.5 has a tick of 0.5 and prints as "104.5", and
	// 45.05 has a tick of 0.05 and keeps two decimals.
	double dTick = CDemoMarket::TickSize(dPrice);
	return Format(dTick >= 1 ? "%.0f" : dTick >= 0.1 ? "%.1f" : "%.2f", dPrice);
}

// The value of Name="..." in raw data, or empty.
std::string Attr(const char* pszData, const char* pszName)
{
	if (pszData == nullptr)
		return "";
	// The leading space and the =" make the whole name match, so a short name is not found at the
	// end of a longer one.
	std::string strKey = std::string(" ") + pszName + "=\"";
	const char* p = strstr(pszData, strKey.c_str());
	if (p == nullptr)
		return "";
	p += strKey.size();
	const char* e = strchr(p, '"');
	// A value without its closing quote counts as missing, just like an absent attribute.
	return e != nullptr ? std::string(p, e) : "";
}

// Escapes a text for an attribute of a task file in single quotes.
std::string XmlAttr(const std::string& str)
{
	std::string out;
	// Going byte by byte suits Big5 text: the trail bytes of its characters start at 0x40, above
	// all the characters escaped here.
	for (char c : str)
	{
		switch (c)
		{
		case '&': out += "&amp;"; break;
		case '<': out += "&lt;"; break;
		case '>': out += "&gt;"; break;
		case '"': out += "&quot;"; break;
		case '\'': out += "&apos;"; break;
		// An XML parser turns a plain line break inside an attribute into a space. The character
		// reference keeps the two lines of OrderText apart.
		case '\n': out += "&#10;"; break;
		default: out += c; break;
		}
	}
	return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The market

CDemoMarket::CDemoMarket(uint32_t nSeed) : m_random(nSeed)
{
	std::uniform_real_distribution<double> open(-0.015, 0.015);
	for (const Listing& l : s_aListings)
	{
		DemoQuote q;
		q.strCode = l.pszCode;
		q.strName = l.pszName;
		q.dRefPrice = l.dClose;
		// Opens within 1.5% of the reference price, well inside the 10% band that Tick keeps to.
		q.dPrice = RoundToTick(l.dClose * (1 + open(m_random)));
		// Starts the day with between one and two thirds of the usual volume: for 900 lots, 300
		// plus 0 to 300.
		q.nVolume = l.nVolume / 3 + (long long)(m_random() % (uint32_t)(l.nVolume / 3 + 1));
		m_aryQuotes.push_back(q);
	}
}

// A boundary price belongs to the band above it: 50 already steps by 0.1 and 1000 by 5.
double CDemoMarket::TickSize(double dPrice)
{
	if (dPrice < 10)
		return 0.01;
	if (dPrice < 50)
		return 0.05;
	if (dPrice < 100)
		return 0.1;
	if (dPrice < 500)
		return 0.5;
	if (dPrice < 1000)
		return 1;
	return 5;
}

// The tick is chosen from the price before rounding: 618.12 uses 1 and gives 618, while 49.99 uses
// 0.05 and gives 50.
double CDemoMarket::RoundToTick(double dPrice)
{
	double dTick = TickSize(dPrice);
	return std::round(dPrice / dTick) * dTick;
}

void CDemoMarket::Tick()
{
	std::normal_distribution<double> step(0.0, 0.8);
	for (DemoQuote& q : m_aryQuotes)
	{
		double dTick = TickSize(q.dPrice);
		// With a deviation of 0.8, most steps round to zero or one tick either way.
		int nTicks = (int)std::lround(step(m_random));
		double dNext = RoundToTick(q.dPrice + nTicks * dTick);
		double dLow = q.dRefPrice * 0.9, dHigh = q.dRefPrice * 1.1;
		// A step that would leave the band is dropped, not clamped, so the price stays put for
		// this round. For a reference of 612 the band runs from 550.8 to 673.2.
		if (dNext >= dLow && dNext <= dHigh)
			q.dPrice = dNext;
		q.nVolume += (long long)(m_random() % 40);
	}
}

// Returns a pointer into the market's own list, so later ticks show through it; null for an
// unknown code.
const DemoQuote* CDemoMarket::Find(const std::string& strCode) const
{
	for (const DemoQuote& q : m_aryQuotes)
		if (q.strCode == strCode)
			return &q;
	return nullptr;
}

// ---------------------------------------------------------------------------
// Rules

bool DemoRule::Holds(const DemoQuote& quote) const
{
	double dNow = field == kFieldPrice ? quote.dPrice : field == kFieldVolume ? (double)quote.nVolume : quote.ChangePercent();
	// The small tolerance absorbs floating-point error in tick multiples, so a price that equals
	// the threshold on screen also meets it.
	return bAtOrAbove ? dNow >= dValue - 1e-9 : dNow <= dValue + 1e-9;
}

std::string DemoRule::RuleData() const
{
	// Indexed by DemoField, so the order must follow the enum; Parse compares against the same
	// words.
	static const char* s_aszFields[] = { "price", "volume", "change" };
	return Format("<Rule Task=\"%s\" Acc=\"%s\" Prod=\"%s\" Field=\"%s\" Op=\"%s\" Value=\"%g\" Set=\"%d\"/>",
	              strTaskID.c_str(), strAccount.c_str(), strCode.c_str(), s_aszFields[field], bAtOrAbove ? "ge" : "le",
	              dValue, (int)nSetTime);
}

std::string DemoRule::SettingData() const
{
	// A market order writes "M" in place of a price, which Parse recognises.
	return Format("<Setting Side=\"%s\" Qty=\"%d\" Price=\"%s\" Split=\"%d\" Pursue=\"%d\"/>", bBuy ? "B" : "S",
	              nQuantity, bMarketPrice ? "M" : PriceText(dLimitPrice).c_str(), nPerOrder, nPursueTicks);
}

// Reads back what RuleData and SettingData wrote. Task, product and value are required; without
// one of them it returns false and leaves *pRule untouched. Other missing attributes take
// defaults, so absent setting data means buying one lot at market price.
bool DemoRule::Parse(const char* pszRuleData, const char* pszSettingData, DemoRule* pRule)
{
	DemoRule r;
	r.strTaskID = Attr(pszRuleData, "Task");
	r.strAccount = Attr(pszRuleData, "Acc");
	r.strCode = Attr(pszRuleData, "Prod");
	std::string strField = Attr(pszRuleData, "Field"), strOp = Attr(pszRuleData, "Op");
	std::string strValue = Attr(pszRuleData, "Value");
	if (r.strTaskID.empty() || r.strCode.empty() || strValue.empty())
		return false;
	r.field = strField == "volume" ? kFieldVolume : strField == "change" ? kFieldChange : kFieldPrice;
	r.bAtOrAbove = strOp != "le";
	r.dValue = atof(strValue.c_str());
	r.nSetTime = (__time32_t)atol(Attr(pszRuleData, "Set").c_str());
	r.bBuy = Attr(pszSettingData, "Side") != "S";
	r.nQuantity = std::max(1, atoi(Attr(pszSettingData, "Qty").c_str()));
	std::string strPrice = Attr(pszSettingData, "Price");
	r.bMarketPrice = strPrice == "M" || strPrice.empty();
	r.dLimitPrice = r.bMarketPrice ? 0 : atof(strPrice.c_str());
	// At least one lot per order, because OrderCount divides by this number.
	r.nPerOrder = std::max(1, atoi(Attr(pszSettingData, "Split").c_str()));
	r.nPursueTicks = atoi(Attr(pszSettingData, "Pursue").c_str());
	*pRule = r;
	return true;
}

std::string DemoRule::TypeText() const
{
	return field == kFieldPrice ? "觸價" : field == kFieldVolume ? "觸量" : "漲跌幅";
}

std::string DemoRule::ConditionText() const
{
	switch (field)
	{
	case kFieldPrice: return "成交價 " + std::string(bAtOrAbove ? ">=" : "<=") + " " + PriceText(dValue);
	case kFieldVolume: return Format("成交量 >= %.0f 張", dValue);
	case kFieldChange:
		// A fall is stored as a negative percent and shown without its sign: -2.5 reads as a fall
		// of at least 2.5%.
		return bAtOrAbove ? Format("漲幅 >= %.1f%%", dValue) : Format("跌幅 >= %.1f%%", -dValue);
	}
	return "";
}

std::string DemoRule::OrderText() const
{
	return Format("%s %d 張\n%s", bBuy ? "買進" : "賣出", nQuantity,
	              bMarketPrice ? "市價" : ("限價 " + PriceText(dLimitPrice)).c_str());
}

// Lots per order, then number of orders: 5 lots split by 2 give "2/3", the last order holding a
// single lot.
std::string DemoRule::SplitText() const { return Format("%d/%d", nPerOrder, OrderCount()); }

const std::vector<DemoAccount>& DemoAccounts()
{
	static const std::vector<DemoAccount> s_ary = {
		{ "9801234", "王小明" }, { "9805678", "陳大文" }, { "9807777", "林美華" } };
	return s_ary;
}

// The caller owns the returned record. nSetTime fills the record's time fields while the raw rule
// data carries rule.nSetTime, so callers set both to the same value.
CTaskRecord* NewDemoTask(const DemoRule& rule, const CDemoMarket& market, __time32_t nSetTime,
                         const std::string& strAccountName)
{
	CTaskRecord* pRecord = new CTaskRecord;
	const DemoQuote* pQuote = market.Find(rule.strCode);
	// A code the market doesn't know still gives a record, only without the product name.
	std::string strProduct = rule.strCode + " " + (pQuote != nullptr ? pQuote->strName : "");
	pRecord->strTaskID = rule.strTaskID.c_str();
	pRecord->strRuleID = ("R" + rule.strTaskID).c_str();
	pRecord->nStatus = 0;
	pRecord->strStatus = "等待中";
	pRecord->strAccount = (rule.strAccount + " " + strAccountName).c_str();
	pRecord->strAccTradeID = rule.strAccount.c_str();
	pRecord->nAccType = 5;   // a kind 1 account, as the host lists them
	pRecord->nSetTime = nSetTime;
	pRecord->nHisSaveTime = nSetTime;
	pRecord->strTouchProdID = strProduct.c_str();
	pRecord->strTYPE = rule.TypeText().c_str();
	pRecord->strTouchCond = rule.ConditionText().c_str();
	// Some rules say more after the trigger than a cell holds: the tip shows it.
	pRecord->strTouchAct = rule.nPursueTicks > 0
	                           ? CString("下單") + "，未成交部分依追價檔數改價，直到全部成交或收盤為止，拆單分筆送出"
	                           : CString("下單");
	pRecord->strOrderProdID = strProduct.c_str();
	pRecord->strOrderCond = rule.OrderText().c_str();
	pRecord->strPursuePrice = CString(std::to_string(rule.nPursueTicks).c_str());
	pRecord->strSeperate = rule.SplitText().c_str();
	pRecord->nSendCount = 0;
	pRecord->m_strProd1 = rule.strCode.c_str();
	pRecord->strRawRuleData = rule.RuleData().c_str();
	pRecord->strRawSettingData = rule.SettingData().c_str();
	return pRecord;
}

// A rule on a product with a threshold near its price now.
static DemoRule RandomRule(CDemoMarket& market, int nSerial)
{
	std::mt19937& rnd = market.Random();
	const std::vector<DemoQuote>& quotes = market.Quotes();
	const DemoQuote& q = quotes[rnd() % quotes.size()];
	const std::vector<DemoAccount>& accounts = DemoAccounts();
	DemoRule r;
	r.strTaskID = Format("T%04d", nSerial);
	r.strAccount = accounts[rnd() % accounts.size()].strID;
	r.strCode = q.strCode;
	std::uniform_real_distribution<double> near(0.001, 0.02);
	// Out of ten, 0 to 5 make a price rule, 6 and 7 a volume rule, 8 and 9 a change rule.
	int nKind = (int)(rnd() % 10);
	if (nKind < 6)
	{
		r.field = kFieldPrice;
		r.bAtOrAbove = nKind % 2 == 0;
		r.dValue = CDemoMarket::RoundToTick(q.dPrice * (r.bAtOrAbove ? 1 + near(rnd) : 1 - near(rnd)));
	}
	else if (nKind < 8)
	{
		r.field = kFieldVolume;
		r.dValue = (double)(q.nVolume + 50 + (long long)(rnd() % 2000));
	}
	else
	{
		r.field = kFieldChange;
		r.bAtOrAbove = nKind == 8;
		double dNow = q.ChangePercent();
		// Starts from zero when the product has moved the other way, so the sign always agrees
		// with the direction, as ConditionText expects. At +1.2% now, a rise rule lands between
		// 1.6% and 3.5%.
		r.dValue = std::round((r.bAtOrAbove ? std::max(dNow, 0.0) + 0.3 + near(rnd) * 100
		                                     : std::min(dNow, 0.0) - 0.3 - near(rnd) * 100) * 10) / 10;
	}
	// Price rules buy on a fall and sell on a rise; the other kinds pick a side at random.
	r.bBuy = r.field == kFieldPrice ? !r.bAtOrAbove : rnd() % 2 == 0;
	r.nQuantity = 1 + (int)(rnd() % 10);
	r.nPerOrder = r.nQuantity >= 4 ? 2 : 1;
	r.bMarketPrice = rnd() % 4 == 0;
	// A price rule orders at its own threshold, the others at the current price.
	r.dLimitPrice = r.bMarketPrice ? 0 : CDemoMarket::RoundToTick(r.field == kFieldPrice ? r.dValue : q.dPrice);
	r.nPursueTicks = (int)(rnd() % 4);
	return r;
}

std::vector<DemoRule> MakeDemoBook(CDemoMarket& market, int nTasks, __time32_t nNow)
{
	std::vector<DemoRule> ary;
	for (int i = 1; i <= nTasks; i++)
	{
		ary.push_back(RandomRule(market, i));
		// Between one minute and about an hour and a half before nNow.
		ary.back().nSetTime = nNow - 60 - (__time32_t)(market.Random()() % 5400);
	}
	// Newest first, as a terminal lists its tasks.
	std::stable_sort(ary.begin(), ary.end(), [](const DemoRule& a, const DemoRule& b) { return a.nSetTime > b.nSetTime; });
	return ary;
}

int WriteDemoHistory(CDemoMarket& market, const std::string& strUserFolder, __time32_t nNow, int nDays)
{
	std::mt19937& rnd = market.Random();
	// Serials start above 9000 so that history task IDs stay clear of the book's, which count up
	// from 1.
	int nWritten = 0, nSerial = 9000;
	time_t tNow = nNow;
	struct tm tmToday;
	localtime_r(&tNow, &tmToday);
	// Today's file holds what finished before now.
	for (int d = nDays; d >= 0; d--)
	{
		struct tm tmDay = tmToday;
		// The day may drop to zero or below; mktime carries it into the previous month. Setting
		// tm_isdst to -1 lets it work out daylight saving for that date.
		tmDay.tm_mday -= d;
		tmDay.tm_hour = 9;
		tmDay.tm_min = 0;
		tmDay.tm_sec = 0;
		tmDay.tm_isdst = -1;
		time_t tOpen = mktime(&tmDay);
		localtime_r(&tOpen, &tmDay);
		// Weekends get no file, and that includes today.
		if (tmDay.tm_wday == 0 || tmDay.tm_wday == 6)
			continue;
		char szDate[16];
		strftime(szDate, sizeof szDate, "%Y%m%d", &tmDay);
		std::string strLines;
		int nCount = d > 0 ? 4 + (int)(rnd() % 9) : 12;
		for (int i = 0; i < nCount; i++)
		{
			DemoRule rule = RandomRule(market, ++nSerial);
			// The set time falls in the first two thirds of the span and completion takes at most
			// another third plus 30 seconds. At 10:15 today's span is 4500 - 120 = 4380 seconds,
			// so the latest finish is 4408 seconds after 9:00, still before now. The floor of 60
			// keeps both divisors above zero.
			long nSpan = d > 0 ? 4 * 3600 : std::max<long>((long)(nNow - tOpen) - 120, 60);
			__time32_t nSet = (__time32_t)(tOpen + (long)(rnd() % (uint32_t)(nSpan * 2 / 3)));
			__time32_t nDone = nSet + 30 + (__time32_t)(rnd() % (uint32_t)(nSpan / 3));
			rule.nSetTime = nSet;
			const std::string& strName =
				std::find_if(DemoAccounts().begin(), DemoAccounts().end(),
				             [&](const DemoAccount& a) { return a.strID == rule.strAccount; })->strName;
			CTaskRecord* p = NewDemoTask(rule, market, nSet, strName);
			bool bCancelled = rnd() % 6 == 0;
			// About one in six is cancelled (16) with no orders sent; the rest are completed (8)
			// with every order sent.
			p->nStatus = bCancelled ? 16 : 8;
			p->strStatus = bCancelled ? "已取消" : "已完成";
			p->nSendCount = bCancelled ? 0 : rule.OrderCount();
			char szSet[32], szDone[32];
			time_t tSet = nSet, tDone = nDone;
			struct tm tmSet, tmDone;
			localtime_r(&tSet, &tmSet);
			localtime_r(&tDone, &tmDone);
			strftime(szSet, sizeof szSet, "%Y/%m/%d %H:%M:%S", &tmSet);
			strftime(szDone, sizeof szDone, "%Y/%m/%d %H:%M:%S", &tmDone);
			// The arguments must keep the order of the attributes. Values sit in single quotes,
			// and XmlAttr escapes the double quotes that fill the raw data.
			strLines += Format(
				"<TaskRecord strRuleID='%s' strTaskID='%s' nStatus='%d' strStatus='%s' strAccount='%s' "
				"strAccTradeID='%s' nAccType='%d' nSetTime='%d' strTouchProdID='%s' strTYPE='%s' strTouchCond='%s' "
				"strTouchAct='%s' strOrderProdID='%s' strOrderCond='%s' strPursuePrice='%s' strSeperate='%s' "
				"nSendCount='%d' strRawSettingData='%s' strRawRuleData='%s' SetTimeFormat='%s' nHisSaveTime='%d' "
				"HisSaveFormat='%s' />\n",
				XmlAttr((LPCTSTR)p->strRuleID).c_str(), XmlAttr((LPCTSTR)p->strTaskID).c_str(), p->nStatus,
				XmlAttr((LPCTSTR)p->strStatus).c_str(), XmlAttr((LPCTSTR)p->strAccount).c_str(),
				XmlAttr((LPCTSTR)p->strAccTradeID).c_str(), p->nAccType, (int)nSet,
				XmlAttr((LPCTSTR)p->strTouchProdID).c_str(), XmlAttr((LPCTSTR)p->strTYPE).c_str(),
				XmlAttr((LPCTSTR)p->strTouchCond).c_str(), XmlAttr((LPCTSTR)p->strTouchAct).c_str(),
				XmlAttr((LPCTSTR)p->strOrderProdID).c_str(), XmlAttr((LPCTSTR)p->strOrderCond).c_str(),
				XmlAttr((LPCTSTR)p->strPursuePrice).c_str(), XmlAttr((LPCTSTR)p->strSeperate).c_str(), p->nSendCount,
				XmlAttr((LPCTSTR)p->strRawSettingData).c_str(), XmlAttr((LPCTSTR)p->strRawRuleData).c_str(), szSet,
				(int)nDone, szDone);
			delete p;
			nWritten++;
		}
		char szSaveTime[32];
		time_t tSave = tOpen + 5 * 3600;
		struct tm tmSave;
		localtime_r(&tSave, &tmSave);
		strftime(szSaveTime, sizeof szSaveTime, "%Y%m%d-%H%M%S", &tmSave);
		std::string strFile = Format("<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='%s'>\n<Data SaveDate='%s'>\n",
		                             szSaveTime, szDate) +
		                      strLines + "</Data>\n</Result>";
		// Binary mode writes the Big5 bytes and line ends unchanged. The folder must already
		// exist, which OpenBook sees to before calling.
		std::ofstream out(strUserFolder + "/HisTaskRecord_" + szDate + ".xml", std::ios::binary);
		out << strFile;
	}
	return nWritten;
}
