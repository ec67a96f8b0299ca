// SimScript.cpp - decoding bytes into operations, and scripts as text.
#include "SimScript.h"

#include <cstring>
#include <random>
#include <sstream>

namespace sim {

// Turns bytes into operations and operations into script text and back, all through the value
// tables below. Decode draws a kind by weight, then three argument bytes, then any records, and
// reduces each record field to an index into a table. OpText and ParseScript share one table of
// kind and argument names, so a run printed by ScriptText can be read back as the same operations.
// Records, users and stock texts are written by value, not by index, so a script keeps its meaning
// when a table is reordered, while the same bytes or seed would then decode to other operations.
const int kStatuses[] = { 0, 1, 2, 4, 5, 8, 12, 16, 32 };
// The header's extern declarations give these const tables external linkage; without them a
// namespace-scope const would be private to this file and other users would fail to link.
const int kStatusCount = sizeof(kStatuses) / sizeof(kStatuses[0]);
// "9" is nobody's account; "" is the empty account ID.
const char* const kRecAccounts[] = { "A1", "A2", "A3", "9", "" };
// Typed by hand, as are the counts below, so it must change together with its table: the decoder
// reduces bytes modulo this count and the text lookups loop up to it.
const int kRecAccountCount = 5;
// Account kinds 1, 2, 3 and none.
const int kAccTypes[] = { 0, 1, 4, 99 };
const int kAccTypeCount = 4;
// Scripts join a pair as "first/second", so neither half may contain a slash. No table text may
// hold a blank, '|' or ';' either, because the parser splits on those.
const char* const kProdPairs[][2] = { { "", "" },         { "2330", "" },   { "2330", "2330" }, { "2330", "2317" },
                                      { "2317", "" },     { "AB", "" },     { "", "2330" } };
const int kProdPairCount = 7;
// "a/b" is refused as a folder name.
const char* const kUsers[] = { "U1", "U2", "", "a/b" };
const int kUserCount = 4;
// What the trader types into the stock edit before 查詢: known products, a
// product in another letter case, one the host does not know, nothing.
const char* const kStockTexts[] = { "", "2330", "tsmc", "2317", "ab", "zz" };
const int kStockTextCount = 6;

namespace {

// One row per OpKind, in enum order, because the kind itself is the index into the table. The
// three names belong to Op's a, b and c by position; a null name means the field is neither
// printed nor accepted in a script.
struct KindInfo
{
	const char* pszName;
	int nWeight;          // out of 256
	const char* pszA;     // argument names, null when unused
	const char* pszB;
	const char* pszC;
};

// The weights add up to exactly 256, so each byte value belongs to one kind. Raising one weight
// needs another lowered, or the last kinds lose their share of the bytes.
const KindInfo s_aKinds[OP_COUNT] = {
	{ "get", 12, "view", "noservices", nullptr },
	{ "release", 8, "view", "delete", "midnight" },
	{ "push", 53, "view", "type", nullptr },
	{ "remove", 5, "task", "view", nullptr },
	{ "setuserid", 3, "view", "user", nullptr },
	{ "host", 10, "what", "value", nullptr },
	{ "reload", 8, "view", "flag", "between" },
	{ "select", 12, "view", "item", nullptr },
	{ "query", 10, "stock", nullptr, nullptr },
	{ "click", 50, "row", "button", "between" },
	{ "check", 12, "row", nullptr, "between" },
	{ "header", 5, nullptr, nullptr, "between" },
	{ "menu", 5, "item", nullptr, "duringmenu" },
	{ "command", 14, "which", nullptr, "duringbox" },
	{ "range", 10, "kind", nullptr, "between" },
	{ "hisclick", 6, "row", nullptr, nullptr },
	{ "scroll", 4, "view", "how", nullptr },
	{ "resize", 3, "size", nullptr, nullptr },
	{ "clock", 5, "step", nullptr, nullptr },
	{ "fault", 4, "step", nullptr, nullptr },
	{ "module", 2, nullptr, nullptr, nullptr },
	{ "checkdata", 3, "user", nullptr, nullptr },
	{ "loadrecs", 3, nullptr, nullptr, nullptr },
	{ "refresh", 4, "view", nullptr, nullptr },
	{ "key", 3, "view", "key", nullptr },
	{ "book", 2, "view", "size", "variant" },
};

// Indexed by b % 8, so repeats act as weights: type 1 comes up for three of the eight remainders.
const int s_aUpdateTypes[] = { 1, 1, 1, 5, 6, 9, 2, 7 };

// A cursor over bytes it does not own; the buffer must outlive it.
struct Reader
{
	const uint8_t* p;
	size_t n;
	size_t i = 0;
	bool More() const { return i < n; }
	// Past the end it yields 0 without advancing, so an operation cut short by the end of the
	// input is completed with zeros instead of being dropped.
	uint8_t Next() { return i < n ? p[i++] : 0; }
};

// Walks the running sum of weights until it exceeds the byte. Bytes 0 to 11 give get, 12 to 19
// release, 20 to 72 push, and 254 and 255 book.
OpKind KindOf(uint8_t byte)
{
	int nSum = 0;
	for (int k = 0; k < OP_COUNT; k++)
	{
		nSum += s_aKinds[k].nWeight;
		if (byte < nSum)
			return (OpKind)k;
	}
	// Reached only if the weights add up to less than 256.
	return OP_PUSH;
}

// A few records of the task pool; bLarge: a large push, of tens to a couple
// of hundred records from a wider pool (so that IDs repeat within the push
// and the views hold many tasks).
void ReadRecs(Reader& r, Op& op, bool bLarge = false)
{
	// Gives 20 to 199 records for a large push, else 1 to 4. The count takes one byte and each
	// record three more.
	int nCount = bLarge ? 20 + r.Next() % 180 : 1 + r.Next() % 4;
	int nPool = bLarge ? kLargePoolCount : kTaskCount;
	for (int i = 0; i < nCount; i++)
	{
		// Separate declarators are evaluated left to right, so the byte order is fixed. For a
		// small push, bytes 40, 27, 10 give task 4, status index 3 (40 / 12), account index 2 (27
		// % 5), kind index 1 (27 / 5 % 4), product index 1 (27 / 20) and time 2.
		uint8_t b0 = r.Next(), b1 = r.Next(), b2 = r.Next();
		RecPick rec;
		rec.nTask = b0 % nPool;
		// In a large push b0 / 64 could reach only four statuses, so the status comes from the
		// upper bits of b2, whose low three bits give the time.
		rec.nStatus = (bLarge ? b2 / 8 : b0 / kTaskCount) % kStatusCount;
		rec.nAcc = b1 % kRecAccountCount;
		rec.nKind = (b1 / kRecAccountCount) % kAccTypeCount;
		rec.nProd = (b1 / (kRecAccountCount * kAccTypeCount)) % kProdPairCount;
		rec.nTime = b2 % 8;
		op.recs.push_back(rec);
	}
}

}  // namespace

int BookSize(int b)
{
	// The largest leaves some 4700 open tasks of its 6000 (two statuses of
	// nine are finished), past the size from which TaskRecord.xml's lines
	// are built on threads; a day of 4200 records is past it too.
	static const int s_anSizes[kBookSizes] = { 300, 1100, 4200, 6000 };
	// The modulo keeps any non-negative b within the table.
	return s_anSizes[b % kBookSizes];
}

// Depends on nothing but its two arguments, so a script needs only a book's size and variant, not
// its thousands of records. Task k gets ID k, so IDs do not repeat within a book.
RecPick BookPick(int k, int nVariant)
{
	// A small mixing of (k, variant): the same book for the same variant.
	uint32_t h = (uint32_t)k * 2654435761u ^ (uint32_t)nVariant * 40503u;
	// Unsigned arithmetic wraps, which the mixing relies on. The shifts bring high bits down,
	// since the fields below are taken with small moduli.
	h ^= h >> 15;
	h *= 2246822519u;
	h ^= h >> 13;
	RecPick rec;
	rec.nTask = (uint16_t)k;
	rec.nStatus = (uint8_t)(h % kStatusCount);
	// Each field divides by a larger power of two first, so that it starts from different bits of
	// h and the fields do not move in step.
	rec.nAcc = (uint8_t)(h / 16 % kRecAccountCount);
	rec.nKind = (uint8_t)(h / 256 % kAccTypeCount);
	rec.nProd = (uint8_t)(h / 4096 % kProdPairCount);
	// Set times in 64 steps: many tasks share one.
	rec.nTime = (uint8_t)(h / 65536 % 64);
	return rec;
}

// Takes four bytes for the kind and a, b, c even when the kind uses fewer, then the records if
// there are any. Fields without an argument name stay 0, so the text form loses nothing.
std::vector<Op> Decode(const uint8_t* pData, size_t nSize, size_t nMaxOps, bool bBooks)
{
	std::vector<Op> aryOps;
	Reader r{ pData, nSize };
	while (r.More() && aryOps.size() < nMaxOps)
	{
		Op op;
		op.kind = KindOf(r.Next());
		// Only the kind changes: the argument bytes that follow are read as a push's, so the input
		// stays in use.
		if (op.kind == OP_BOOK && !bBooks)
			op.kind = OP_PUSH;
		uint8_t a = r.Next(), b = r.Next(), c = r.Next();
		switch (op.kind)
		{
		// The comparisons store 0 or 1, which makes the rarer variants a matter of the divisor: no
		// services in one get of eight.
		case OP_GET: op.a = a % 2; op.b = b % 8 == 0; break;
		case OP_RELEASE: op.a = a % 2; op.b = b % 4 == 0; op.c = c % 4 == 0; break;
		case OP_REFRESH: op.a = a % 2; break;
		case OP_KEY: op.a = a % 2; op.b = b % 2; break;
		case OP_PUSH:
			op.a = a % 2;
			op.b = (uint8_t)s_aUpdateTypes[b % 8];
			ReadRecs(r, op, c % 16 == 0);
			break;
		case OP_REMOVE: op.a = a % kTaskCount; op.b = b % 4 == 0; break;
		case OP_SETUSERID: op.a = a % 2; op.b = b % kUserCount; break;
		case OP_HOST:
			op.a = a % HOST_WHAT_COUNT;
			// The range of b depends on what is being changed: account variants, users, the three
			// right answers, or a plain 0 or 1.
			op.b = op.a == HOST_ACCOUNTS ? b % kAccountVariants : op.a == HOST_USER ? b % kUserCount
			       : op.a == HOST_RIGHT ? b % 3 : b % 2;
			break;
		case OP_RELOAD:
			op.a = a % 2;
			op.b = b % 2;
			// By c % 8: 7 gives 3, 1 and 5 give 1, 2 and 6 give 2, and 0, 3 and 4 give the plain
			// reload. The test for 7 does not overlap the others.
			op.c = c % 8 == 7 ? 3 : c % 4 == 1 ? 1 : c % 4 == 2 ? 2 : 0;
			if (op.c == 1 || op.c == 2)
				ReadRecs(r, op);
			break;
		case OP_SELECT: op.a = a % 2; op.b = b % 6; break;
		case OP_QUERY: op.a = a % kStockTextCount; break;
		case OP_CLICK:
			// Row numbers keep the whole byte, since the number of rows is unknown until the run
			// gets there.
			op.a = a;
			op.b = b % 4;
			// By c % 8: 0 and 4 give a push, 2 a lost capture, 6 a release over another button,
			// and odd values a plain click. Only the push reads records.
			op.c = c % 4 == 0 ? 1 : c % 8 == 2 ? 2 : c % 8 == 6 ? 3 : 0;
			if (op.c == 1)
				ReadRecs(r, op);
			break;
		case OP_CHECK: case OP_HEADER:
			// Now and then the host pushes between the press and the release.
			op.a = op.kind == OP_CHECK ? a : 0;
			op.c = c % 4 == 0;
			if (op.c)
				ReadRecs(r, op);
			break;
		case OP_HISCLICK: op.a = a; break;
		case OP_MENU: case OP_COMMAND:
			// A push while the menu or a message box is up.
			op.a = a % (op.kind == OP_MENU ? 3 : 4);
			op.c = c % 4 == 0;
			if (op.c)
				ReadRecs(r, op);
			break;
		case OP_RANGE:
			op.a = a % kRangeKinds;
			op.c = c % 4 == 1 ? 1 : c % 4 == 2 ? 2 : 0;
			if (op.c != 0)
				ReadRecs(r, op);
			break;
		case OP_SCROLL: op.a = a % 2; op.b = b % 4; break;
		case OP_RESIZE: op.a = a % kResizeKinds; break;
		case OP_CLOCK: op.a = a % kClockSteps; break;
		case OP_FAULT: op.a = a % kFaultKinds; break;
		case OP_CHECKDATA: op.a = a % kUserCount; break;
		case OP_BOOK: op.a = a % 2; op.b = b % kBookSizes; op.c = c; break;
		default: break;
		}
		aryOps.push_back(op);
	}
	return aryOps;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes with any
// library. 48 bytes an operation is a generous average: most take 4 to 17, while a large push can
// take over 600. Decode's operation limit leaves the surplus unread.
std::vector<uint8_t> SeededBytes(uint64_t nSeed, size_t nOps)
{
	std::mt19937_64 rng(nSeed);
	std::vector<uint8_t> ary(nOps * 48);
	for (uint8_t& b : ary)
		b = (uint8_t)rng();
	return ary;
}

// ---------------------------------------------------------------------------
// Text

static std::string ArgText(OpKind kind, const char* pszName, int n)
{
	// Decides by argument name, not by kind, so a name means the same notation everywhere. For
	// users and stock texts n must be a valid table index.
	if (strcmp(pszName, "view") == 0)
		return n == 0 ? "cur" : "his";
	if (strcmp(pszName, "task") == 0)
		return "T" + std::to_string(n);
	if (strcmp(pszName, "user") == 0 || (kind == OP_HOST && strcmp(pszName, "value") == 0 && false))
		return std::string("'") + kUsers[n] + "'";
	if (strcmp(pszName, "stock") == 0)
		return std::string("'") + kStockTexts[n] + "'";
	return std::to_string(n);
}

static int FindIndex(const std::string& str, const char* const* apsz, int nCount)
{
	for (int i = 0; i < nCount; i++)
		if (str == apsz[i])
			return i;
	return -1;
}

// Reverses ArgText for one argument; false when a view is unknown, a quoted text is in no table or
// a number cannot be read.
static bool ArgValue(const char* pszName, const std::string& strText, int& n)
{
	if (strcmp(pszName, "view") == 0)
	{
		n = strText == "his" ? 1 : 0;
		return strText == "his" || strText == "cur";
	}
	std::string str = strText;
	// The quotes mark a text to look up, and they let the empty user or stock text survive as ''.
	if (str.size() >= 2 && str.front() == '\'' && str.back() == '\'')
	{
		str = str.substr(1, str.size() - 2);
		n = strcmp(pszName, "user") == 0 ? FindIndex(str, kUsers, kUserCount) : FindIndex(str, kStockTexts, kStockTextCount);
		return n >= 0;
	}
	if (strcmp(pszName, "task") == 0 && !str.empty() && str[0] == 'T')
		str = str.substr(1);
	try
	{
		n = std::stoi(str);
	}
	catch (...)
	{
		return false;
	}
	return true;
}

// Writes the table values behind the indexes, for example "T4 st=4 acc='A3' acctype=1 t=2
// prod='2330/'".
static std::string RecText(const RecPick& rec)
{
	std::ostringstream os;
	os << "T" << (int)rec.nTask << " st=" << kStatuses[rec.nStatus] << " acc='" << kRecAccounts[rec.nAcc]
	   << "' acctype=" << kAccTypes[rec.nKind] << " t=" << (int)rec.nTime << " prod='" << kProdPairs[rec.nProd][0]
	   << "/" << kProdPairs[rec.nProd][1] << "'";
	return os.str();
}

// Prints every named argument, even when it is 0, and adds the bar only when there are records.
std::string OpText(const Op& op)
{
	const KindInfo& info = s_aKinds[op.kind];
	std::string str = info.pszName;
	const char* apszNames[3] = { info.pszA, info.pszB, info.pszC };
	const int anValues[3] = { op.a, op.b, op.c };
	for (int i = 0; i < 3; i++)
		if (apszNames[i] != nullptr)
			str += std::string(" ") + apszNames[i] + "=" + ArgText(op.kind, apszNames[i], anValues[i]);
	if (!op.recs.empty())
	{
		str += " |";
		for (size_t i = 0; i < op.recs.size(); i++)
			str += (i > 0 ? " ; " : " ") + RecText(op.recs[i]);
	}
	return str;
}

std::string ScriptText(const std::vector<Op>& aryOps)
{
	std::string str;
	for (const Op& op : aryOps)
		str += OpText(op) + "\n";
	return str;
}

// Splits on any white space, so a trailing carriage return from a CRLF file vanishes here.
static std::vector<std::string> Words(const std::string& str)
{
	std::vector<std::string> ary;
	std::istringstream is(str);
	std::string w;
	while (is >> w)
		ary.push_back(w);
	return ary;
}

// Reads one record in RecText's form. Keys may come in any order, and one left out keeps index 0
// of its table. A malformed number throws from stoi, so the caller must catch.
static bool ParseRec(const std::string& strText, RecPick& rec)
{
	std::vector<std::string> aryWords = Words(strText);
	if (aryWords.empty() || aryWords[0][0] != 'T')
		return false;
	rec = RecPick{};
	int nTask = std::stoi(aryWords[0].substr(1));
	if (nTask < 0 || nTask >= kLargePoolCount)
		return false;
	rec.nTask = (uint16_t)nTask;
	for (size_t i = 1; i < aryWords.size(); i++)
	{
		size_t nEq = aryWords[i].find('=');
		if (nEq == std::string::npos)
			return false;
		std::string strKey = aryWords[i].substr(0, nEq), strVal = aryWords[i].substr(nEq + 1);
		// Quotes are optional: acc=A1 and acc='A1' read the same.
		if (strVal.size() >= 2 && strVal.front() == '\'')
			strVal = strVal.substr(1, strVal.size() - 2);
		// Stays -1 for an unknown key or a value in no table. The branches may store that as 255,
		// but the check at the end of the loop then refuses the record.
		int n = -1;
		if (strKey == "st")
		{
			for (int k = 0; k < kStatusCount; k++)
				if (kStatuses[k] == std::stoi(strVal))
					n = k;
			rec.nStatus = (uint8_t)n;
		}
		else if (strKey == "acc")
			rec.nAcc = (uint8_t)(n = FindIndex(strVal, kRecAccounts, kRecAccountCount));
		else if (strKey == "acctype")
		{
			for (int k = 0; k < kAccTypeCount; k++)
				if (kAccTypes[k] == std::stoi(strVal))
					n = k;
			rec.nKind = (uint8_t)n;
		}
		else if (strKey == "t")
			rec.nTime = (uint8_t)(n = std::stoi(strVal));
		else if (strKey == "prod")
		{
			for (int k = 0; k < kProdPairCount; k++)
				if (strVal == std::string(kProdPairs[k][0]) + "/" + kProdPairs[k][1])
					n = k;
			rec.nProd = (uint8_t)n;
		}
		if (n < 0)
			return false;
	}
	return true;
}

// Appends to aryOps without clearing it. On failure the operations of the earlier lines remain
// there, so callers should look at the result first.
bool ParseScript(const std::string& strText, std::vector<Op>& aryOps, std::string& strError)
{
	std::istringstream is(strText);
	std::string strLine;
	int nLine = 0;
	while (std::getline(is, strLine))
	{
		nLine++;
		size_t nFirst = strLine.find_first_not_of(" \t\r");
		if (nFirst == std::string::npos || strLine[nFirst] == '#')
			continue;
		// Without a bar the whole line is the head and the record loop below is skipped.
		std::string strHead = strLine, strRecs;
		size_t nBar = strLine.find('|');
		if (nBar != std::string::npos)
		{
			strHead = strLine.substr(0, nBar);
			strRecs = strLine.substr(nBar + 1);
		}
		std::vector<std::string> aryWords = Words(strHead);
		Op op;
		int nKind = -1;
		for (int k = 0; k < OP_COUNT; k++)
			if (aryWords[0] == s_aKinds[k].pszName)
				nKind = k;
		bool bOk = nKind >= 0;
		if (bOk)
		{
			op.kind = (OpKind)nKind;
			const KindInfo& info = s_aKinds[nKind];
			const char* apszNames[3] = { info.pszA, info.pszB, info.pszC };
			// Parallel to the names, so the position at which a key matches selects the field to
			// write. Arguments not given keep Op's default of 0.
			uint8_t* apValues[3] = { &op.a, &op.b, &op.c };
			for (size_t i = 1; i < aryWords.size() && bOk; i++)
			{
				size_t nEq = aryWords[i].find('=');
				bOk = nEq != std::string::npos;
				if (!bOk)
					break;
				std::string strKey = aryWords[i].substr(0, nEq);
				bool bKnown = false;
				for (int k = 0; k < 3; k++)
				{
					if (apszNames[k] == nullptr || strKey != apszNames[k])
						continue;
					int n = 0;
					bOk = ArgValue(apszNames[k], aryWords[i].substr(nEq + 1), n);
					*apValues[k] = (uint8_t)n;
					bKnown = true;
				}
				// Refuses a key that this kind does not have, so a misspelt argument is reported
				// instead of silently staying 0.
				bOk = bOk && bKnown;
			}
			size_t nStart = 0;
			// Cuts the text at each ';'. A blank piece between two separators fails in ParseRec,
			// but a bar or a ';' as the very last character leaves nothing to read and is
			// accepted.
			while (bOk && nBar != std::string::npos && nStart < strRecs.size())
			{
				size_t nEnd = strRecs.find(';', nStart);
				if (nEnd == std::string::npos)
					nEnd = strRecs.size();
				RecPick rec;
				try
				{
					bOk = ParseRec(strRecs.substr(nStart, nEnd - nStart), rec);
				}
				catch (...)
				{
					bOk = false;
				}
				op.recs.push_back(rec);
				nStart = nEnd + 1;
			}
		}
		if (!bOk)
		{
			strError = "line " + std::to_string(nLine) + ": " + strLine;
			return false;
		}
		aryOps.push_back(op);
	}
	return true;
}

}  // namespace sim
