// HistoryDayFile.cpp - the day file's name, its record line and its reader.
#include "stdafx.h"
#include "HistoryDayFile.h"
#include "TaskFileNodes.h"
#include "TaskFileText.h"
#include "XmlAttrText.h"
#include "TraceSink.h"

#include <algorithm>
#include <cstring>
#include <functional>

CString GetDayFileName(const CString& strDay)
{
	CString strFileName;
	strFileName.Format("HisTaskRecord_%s.xml", (LPCTSTR)strDay);
	return strFileName;
}

int CountTextLines(CString strText)
{
	return strText.Remove('\n') + 1;
}

// Puts one record line of a day file into the text:
// "<TaskRecord strRuleID='%s' strTaskID='%s' nStatus='%d' strStatus='%s' strAccount='%s' strAccTradeID='%s'
//  nAccType='%d' nSetTime='%d' strTouchProdID='%s' strTYPE='%s' strTouchCond='%s' strTouchAct='%s'
//  strOrderProdID='%s' strOrderCond='%s' strPursuePrice='%s' strSeperate='%s' nSendCount='%d'
//  strRawSettingData='%s' strRawRuleData='%s' SetTimeFormat='%s' nHisSaveTime='%d' HisSaveFormat='%s' />\n"
// with every text value as GetXmlAttrText gives it and both times as local
// "%Y%m%d-%H%M%S"; TRUE when a read gives every text back as it is.
BOOL AppendDayFileLine(CTaskFileText& text, const CTaskRecord* p, CDayFileLineMemo* pMemo)
{
	bool bSame = true;
	// A text field through its memo (the task ID is every record's own).
	int nField = 0;
	auto fnAttr = [&](const CString& strValue) {
		CTaskFileAttrMemo* pField = pMemo != NULL ? &pMemo->aFields[nField] : NULL;
		nField++;
		return pField != NULL ? text.AppendAttr(strValue, *pField) : text.AppendAttr(strValue);
	};
	text.Append("<TaskRecord strRuleID='");
	bSame &= fnAttr(p->strRuleID);
	text.Append("' strTaskID='");
	nField++;
	bSame &= text.AppendAttr(p->strTaskID);
	text.Append("' nStatus='");
	text.AppendInt(p->nStatus);
	text.Append("' strStatus='");
	bSame &= fnAttr(p->strStatus);
	text.Append("' strAccount='");
	bSame &= fnAttr(p->strAccount);
	text.Append("' strAccTradeID='");
	bSame &= fnAttr(p->strAccTradeID);
	text.Append("' nAccType='");
	text.AppendInt(p->nAccType);
	text.Append("' nSetTime='");
	text.AppendInt((int)p->nSetTime);
	text.Append("' strTouchProdID='");
	bSame &= fnAttr(p->strTouchProdID);
	text.Append("' strTYPE='");
	bSame &= fnAttr(p->strTYPE);
	text.Append("' strTouchCond='");
	bSame &= fnAttr(p->strTouchCond);
	text.Append("' strTouchAct='");
	bSame &= fnAttr(p->strTouchAct);
	text.Append("' strOrderProdID='");
	bSame &= fnAttr(p->strOrderProdID);
	text.Append("' strOrderCond='");
	bSame &= fnAttr(p->strOrderCond);
	text.Append("' strPursuePrice='");
	bSame &= fnAttr(p->strPursuePrice);
	text.Append("' strSeperate='");
	bSame &= fnAttr(p->strSeperate);
	text.Append("' nSendCount='");
	text.AppendInt(p->nSendCount);
	text.Append("' strRawSettingData='");
	bSame &= fnAttr(p->strRawSettingData);
	text.Append("' strRawRuleData='");
	bSame &= fnAttr(p->strRawRuleData);
	text.Append("' SetTimeFormat='");
	text.AppendLocalTime(p->nSetTime, TRUE);
	text.Append("' nHisSaveTime='");
	text.AppendInt((int)p->nHisSaveTime);
	text.Append("' HisSaveFormat='");
	text.AppendLocalTime(p->nHisSaveTime, TRUE);
	text.Append("' />\n");
	return bSame;
}

void PrefetchDayFileLine(const CTaskRecord* p)
{
	if (p == NULL)
		return;
	const CString* const aTexts[] = { &p->strRuleID, &p->strTaskID, &p->strStatus, &p->strAccount, &p->strAccTradeID,
	                                  &p->strTouchProdID, &p->strTYPE, &p->strTouchCond, &p->strTouchAct,
	                                  &p->strOrderProdID, &p->strOrderCond, &p->strPursuePrice, &p->strSeperate,
	                                  &p->strRawSettingData, &p->strRawRuleData };
	for (const CString* pStr : aTexts)
		__builtin_prefetch((LPCTSTR)*pStr);
}

// *pStr = the text: written over the string's own buffer when no other
// string shares it and it is large enough (a record filled again), else in
// a new buffer.
static void AssignText(CString* pStr, const char* p, int nLen)
{
	if (nLen == 0)
	{
		pStr->Empty();
		return;
	}
	const CStringData* pData = pStr->GetData();
	if (pStr->IsEmpty() || pData->nRefs.load(std::memory_order_acquire) != 1 || pData->nAllocLength < nLen)
	{
		*pStr = CString(p, nLen);
		return;
	}
	memcpy(pStr->GetBuffer(nLen), p, (size_t)nLen);
	pStr->ReleaseBuffer(nLen);
}

// ---------------------------------------------------------------------------
// CSpareRecords

namespace
{
// The shared records a reading claims at a time: a run of records that
// mostly came from one file, whose texts are then touched by one reading.
const size_t kSpareRun = 1024;
}

CSpareRecords::CSpareRecords(std::vector<CTaskRecord*>&& aryRecords, const std::vector<__time32_t>& aryBounds)
	: m_nNext(0)
{
	std::vector<CTaskRecord*> aryAll(std::move(aryRecords));
	const size_t nDays = aryBounds.size() >= 2 ? aryBounds.size() - 1 : 0;
	try
	{
		m_aryDays.resize(nDays);
		m_aryShared.reserve(aryAll.size());
		// The records of a list are mostly in its order, latest first: the
		// day of the last record is tried first.
		size_t nDay = 0;
		for (size_t i = 0; i < aryAll.size(); i++)
		{
			if (i + 24 < aryAll.size())
				__builtin_prefetch(&aryAll[i + 24]->nHisSaveTime);
			CTaskRecord* p = aryAll[i];
			const __time32_t t = p->nHisSaveTime;
			if (nDays > 0 && !(t >= aryBounds[nDay + 1] && t < aryBounds[nDay]))
			{
				// The bounds fall: the first that is not after t ends the
				// day before it.
				size_t j = (size_t)(std::lower_bound(aryBounds.begin(), aryBounds.end(), t, std::greater<__time32_t>()) -
				                    aryBounds.begin());
				nDay = j > 0 && j <= nDays ? j - 1 : nDays;
			}
			if (nDay < nDays)
				m_aryDays[nDay].aryRecords.push_back(p);
			else
				m_aryShared.push_back(p);
			if (nDay >= nDays)
				nDay = 0;
			aryAll[i] = NULL;
		}
	}
	catch (...)
	{
		// What is in no set yet is shared, or freed when even that fails.
		for (CTaskRecord* p : aryAll)
		{
			if (p == NULL)
				continue;
			try
			{
				m_aryShared.push_back(p);
			}
			catch (...)
			{
				delete p;
			}
		}
	}
}

CSpareRecords::~CSpareRecords()
{
	for (CTaskRecord* p : TakeLeft())
		delete p;
}

std::vector<CTaskRecord*> CSpareRecords::TakeLeft()
{
	std::vector<CTaskRecord*> aryLeft;
	aryLeft.swap(m_aryShared);
	aryLeft.erase(std::remove(aryLeft.begin(), aryLeft.end(), (CTaskRecord*)NULL), aryLeft.end());
	for (DAY& day : m_aryDays)
	{
		for (size_t i = day.nTaken; i < day.aryRecords.size(); i++)
			if (day.aryRecords[i] != NULL)
			{
				try
				{
					aryLeft.push_back(day.aryRecords[i]);
				}
				catch (...)
				{
					delete day.aryRecords[i];
				}
			}
	}
	m_aryDays.clear();
	m_nNext.store(0);
	return aryLeft;
}

bool CSpareRecords::Claim(size_t* pnBegin, size_t* pnEnd)
{
	const size_t nCount = m_aryShared.size();
	if (m_nNext.load(std::memory_order_relaxed) >= nCount)
		return false;
	size_t nBegin = m_nNext.fetch_add(kSpareRun, std::memory_order_relaxed);
	if (nBegin >= nCount)
		return false;
	*pnBegin = nBegin;
	*pnEnd = std::min(nCount, nBegin + kSpareRun);
	return true;
}

// The texts of the records of one file: most fields repeat from record to
// record (status, account, type, conditions, products), and a text equal to
// one seen recently in the same field shares that one's buffer, so that the
// records hold each such text once. The slot of a text is chosen by a hash
// of its bytes (all of a text up to 32 bytes long, the first and last 16 of
// a longer one), so that texts that differ only inside (product codes,
// counts) do not push each other out.
class CSharedTexts
{
public:
	enum { NOT_SHARED = -1 };

	// Each slot's text is handed to the records through its CStringShares:
	// one count of its buffer for many records.
	CSharedTexts() : m_arySlots(kFields * kSlots) {}

	// The field's text from its bytes: left as it is when the string (of a
	// record filled again) holds that text already; else the seen text when
	// it is the same, or a new one that the slot then keeps.
	void Set(int nField, const char* p, int nLen, CString* pStr)
	{
		if (pStr->GetLength() == nLen && memcmp((LPCTSTR)*pStr, p, (size_t)nLen) == 0)
			return;
		if (nField == NOT_SHARED || nLen == 0)
		{
			AssignText(pStr, p, nLen);
			return;
		}
		SLOT& slot = m_arySlots[Slot(nField, p, nLen)];
		if (!slot.Holds(p, nLen))
		{
			AssignText(pStr, p, nLen);
			slot.Keep(*pStr);
			return;
		}
		slot.shares.Share(slot.str, pStr);
	}
	// The same for a text that is already made.
	void Share(int nField, CString* pStr)
	{
		int nLen = pStr->GetLength();
		if (nField == NOT_SHARED || nLen == 0)
			return;
		const char* p = *pStr;
		SLOT& slot = m_arySlots[Slot(nField, p, nLen)];
		if (slot.Holds(p, nLen))
			slot.shares.Share(slot.str, pStr);
		else
			slot.Keep(*pStr);
	}

private:
	// The first and the last 16 bytes of a text (all of a shorter one) are
	// read as words and mixed with its length.
	static unsigned long long Word(const char* p)
	{
		unsigned long long w;
		memcpy(&w, p, sizeof w);
		return w;
	}
	static unsigned int Hash(const char* p, int nLen)
	{
		unsigned long long a, b;
		if (nLen >= 8)
		{
			a = Word(p) ^ (Word(p + nLen - 8) * 0x9E3779B97F4A7C15ull);
			b = nLen > 16 ? Word(p + 8) ^ (Word(p + nLen - 16) * 0xC2B2AE3D27D4EB4Full) : 0;
		}
		else
		{
			// 1 to 7 bytes: two overlapping loads of up to four.
			unsigned int lo = 0, hi = 0;
			if (nLen >= 4)
			{
				memcpy(&lo, p, 4);
				memcpy(&hi, p + nLen - 4, 4);
			}
			else
			{
				lo = (unsigned char)p[0] | ((unsigned int)(unsigned char)p[nLen / 2] << 8) |
				     ((unsigned int)(unsigned char)p[nLen - 1] << 16);
			}
			a = lo | ((unsigned long long)hi << 32);
			b = 0;
		}
		unsigned long long h = (a ^ (unsigned long long)nLen) * 0xFF51AFD7ED558CCDull;
		h = (h ^ (h >> 29) ^ b) * 0xC4CEB9FE1A85EC53ull;
		return (unsigned int)(h >> 40);
	}
	size_t Slot(int nField, const char* p, int nLen) const
	{
		return (size_t)nField * kSlots + Hash(p, nLen) % kSlots;
	}

	// A slot keeps its text's length and first bytes beside the text, in
	// one cache line: most texts are short, and a slot's text is told from
	// another without a look at its buffer, which is seldom in the cache.
	struct alignas(64) SLOT
	{
		enum { HEAD = 16 };
		CString str;
		CStringShares shares;
		int nLen = 0;
		char aHead[HEAD] = {};

		bool Holds(const char* p, int nText) const
		{
			if (nText != nLen || nLen == 0)
				return false;
			if (nText <= HEAD)
				return memcmp(aHead, p, (size_t)nText) == 0;
			return memcmp(aHead, p, HEAD) == 0 && memcmp((LPCTSTR)str + HEAD, p + HEAD, (size_t)(nText - HEAD)) == 0;
		}
		void Keep(const CString& strText)
		{
			shares.GiveBack();
			str = strText;
			nLen = str.GetLength();
			memcpy(aHead, (LPCTSTR)str, (size_t)std::min(nLen, (int)HEAD));
		}
	};

	static const size_t kFields = 14;
	static const size_t kSlots = 128;
	std::vector<SLOT> m_arySlots;
};

// The text lines of a field as a row shows them, without a copy of it.
static int CountLines(const CString& str)
{
	int n = 1;
	for (const char* p = str; *p != 0; p++)
		n += *p == '\n';
	return n;
}

// The questions the day file's reader asks of one record, over an element
// of a loaded file or over the attributes of a file read straight from its
// bytes; both give what the attribute readers of XmlDoc.h give.
struct NODE_ATTRS
{
	IXMLDOMNode* pNode;
	CSharedTexts& texts;
	void Text(int nField, LPCTSTR lpszName, CString* pStr)
	{
		GetAttrStringDef(pNode, lpszName, pStr, "");
		texts.Share(nField, pStr);
	}
	void IntDef(LPCTSTR lpszName, int* pnValue, int nDefault) { GetAttrIntDef(pNode, lpszName, pnValue, nDefault); }
	BOOL Int(LPCTSTR lpszName, int* pnValue) { return GetAttrInt(pNode, lpszName, pnValue); }
};

struct FILE_ATTRS
{
	CTaskFileAttrs attrs;
	CSharedTexts& texts;
	template <size_t N> void Text(int nField, const char (&szName)[N], CString* pStr)
	{
		const VT_XML_ATTRIBUTE* pAttr = attrs.FindName(szName);
		if (pAttr == NULL)
			pStr->Empty();
		else
			texts.Set(nField, pAttr->pszValue, (int)pAttr->cbValue, pStr);
	}
	template <size_t N> void IntDef(const char (&szName)[N], int* pnValue, int nDefault)
	{
		const VT_XML_ATTRIBUTE* pAttr = attrs.FindName(szName);
		if (pAttr == NULL || !CTaskFileAttrs::GetInt(*pAttr, pnValue))
			*pnValue = nDefault;
	}
	template <size_t N> BOOL Int(const char (&szName)[N], int* pnValue)
	{
		const VT_XML_ATTRIBUTE* pAttr = attrs.FindName(szName);
		return pAttr != NULL && CTaskFileAttrs::GetInt(*pAttr, pnValue);
	}
};

// The records of one day file as they are read, from its nodes or straight
// from its bytes (then also a sink of the file's records).
class CDayFileReading : public CTaskFileSink
{
public:
	// bAhead: a read on a worker thread, which may neither trace nor read
	// the clock: at a record that would, it gives up (GaveUp), and the
	// calling thread reads the file itself.
	// spares: records to fill before new ones are made.
	CDayFileReading(std::vector<CTaskRecord*>* pAryRead, BOOL bMemo, BOOL bAhead = FALSE,
	                DAYFILE_SPARES spares = DAYFILE_SPARES())
		: m_aryRead(*pAryRead), m_bMemoAtStart(bMemo), m_bMemo(bMemo), m_bAhead(bAhead), m_bGaveUp(FALSE),
		  m_nFileLines(0), m_spares(spares.pSpares, spares.nDay)
	{
	}

	// Reads one record; a record whose integer attribute is not a number is
	// skipped, one that cannot be kept is skipped with a trace line.
	template <class ATTRS> void Add(ATTRS& attrs)
	{
		if (m_bGaveUp)
			return;
		CTaskRecord* pRecord = NULL;
		try
		{
			pRecord = m_spares.Take();
			if (pRecord != NULL)
			{
				// Every field is read below but the filter's products,
				// which a record read from a file has empty.
				pRecord->m_strProd1.Empty();
				pRecord->m_strProd2.Empty();
			}
			else
			{
				pRecord = new CTaskRecord;
			}
			CTaskRecord& record = *pRecord;
			attrs.Text(0, "strRuleID", &record.strRuleID);
			attrs.Text(CSharedTexts::NOT_SHARED, "strTaskID", &record.strTaskID);
			attrs.IntDef("nStatus", &record.nStatus, 0);
			attrs.Text(1, "strStatus", &record.strStatus);
			attrs.Text(2, "strAccount", &record.strAccount);
			attrs.Text(3, "strAccTradeID", &record.strAccTradeID);
			attrs.IntDef("nAccType", &record.nAccType, 99);
			// A time that the file does not hold is the time of the read: such
			// a file is read again every time.
			int nValue = 0;
			if (!attrs.Int("nSetTime", &nValue))
			{
				if (m_bAhead)
				{
					GiveUp(pRecord);
					return;
				}
				nValue = (int)CTime::GetCurrentTime().GetTime();
				m_bMemo = FALSE;
			}
			record.nSetTime = nValue;
			attrs.Text(4, "strTouchProdID", &record.strTouchProdID);
			attrs.Text(5, "strTYPE", &record.strTYPE);
			attrs.Text(6, "strTouchCond", &record.strTouchCond);
			attrs.Text(7, "strTouchAct", &record.strTouchAct);
			attrs.Text(8, "strOrderProdID", &record.strOrderProdID);
			attrs.Text(9, "strOrderCond", &record.strOrderCond);
			attrs.Text(10, "strPursuePrice", &record.strPursuePrice);
			attrs.Text(11, "strSeperate", &record.strSeperate);
			attrs.IntDef("nSendCount", &record.nSendCount, 0);
			attrs.Text(12, "strRawSettingData", &record.strRawSettingData);
			attrs.Text(13, "strRawRuleData", &record.strRawRuleData);
			if (!attrs.Int("nHisSaveTime", &nValue))
			{
				if (m_bAhead)
				{
					GiveUp(pRecord);
					return;
				}
				nValue = (int)CTime::GetCurrentTime().GetTime();
				m_bMemo = FALSE;
			}
			record.nHisSaveTime = nValue;

			int nLines = std::max(m_aLines[0].Count(record.strAccount),
			                      std::max(m_aLines[1].Count(record.strTouchCond), m_aLines[2].Count(record.strOrderCond)));
			if (nLines > m_nFileLines)
				m_nFileLines = nLines;

			m_aryRead.push_back(pRecord);
		}
		catch (_com_error&)
		{
			// An integer attribute that is not a number: the element is
			// skipped and the rest of the file is read.
			delete pRecord;
		}
		catch (...)
		{
			if (m_bAhead)
			{
				GiveUp(pRecord);
				return;
			}
			delete pRecord;
			TraceLine("CViewHisTaskRecord::LoadFileData new CTaskRecord Exception.", 0);
			m_bMemo = FALSE;
		}
	}

	void OnRecord(const VT_XML_ATTRIBUTE* pAttrs, UINT nCount) override
	{
		FILE_ATTRS attrs = { CTaskFileAttrs(pAttrs, nCount), m_texts };
		Add(attrs);
	}
	void Drop() override
	{
		for (CTaskRecord* p : m_aryRead)
			delete p;
		m_aryRead.clear();
		m_bMemo = m_bMemoAtStart;
		m_nFileLines = 0;
	}

	CSharedTexts& Texts() { return m_texts; }
	BOOL GaveUp() const { return m_bGaveUp; }
	BOOL IsMemo() const { return m_bMemo; }
	int GetFileLines() const { return m_nFileLines; }

private:
	void GiveUp(CTaskRecord* pRecord)
	{
		delete pRecord;
		m_bGaveUp = TRUE;
	}

	// The line count of the last text of a field: records share most texts,
	// and a text the same as the last one is counted once. The text is
	// held, so that its buffer cannot be freed and reused by another text
	// meanwhile.
	struct LINE_COUNT
	{
		CString str;
		int nLines = 1;
		int Count(const CString& strText)
		{
			if ((LPCTSTR)strText != (LPCTSTR)str &&
			    (strText.GetLength() != str.GetLength() ||
			     memcmp((LPCTSTR)strText, (LPCTSTR)str, (size_t)str.GetLength()) != 0))
			{
				nLines = CountLines(strText);
				str = strText;
			}
			return nLines;
		}
	};

	std::vector<CTaskRecord*>& m_aryRead;
	LINE_COUNT m_aLines[3];
	BOOL m_bMemoAtStart;
	BOOL m_bMemo;
	BOOL m_bAhead;
	BOOL m_bGaveUp;
	int m_nFileLines;
	CSharedTexts m_texts;
	CSpareRecords::CTaker m_spares;
};

BOOL ReadDayFile(const CString& strPath, std::vector<CTaskRecord*>* pAryRead, int* pnFileLines, BOOL* pbMemo,
                 DAYFILE_SPARES spares)
{
	static const TASKFILE_TRACE_LINES s_lines =
	{
		"CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[%s]",
		"CViewHisTaskRecord::LoadFileData xmlDoc.GetRootNode Fail.",
		"CViewHisTaskRecord::LoadFileData selectSingleNode Fail. RootNode=[%s]",
		"CViewHisTaskRecord::LoadFileData selectNodes Fail. Nodes=[%s]",
		"CViewHisTaskRecord::LoadFileData get selectNodes count Fail. Nodes=[%s]",
		"CViewHisTaskRecord::LoadFileData File Too Large. Path=[%s]",
	};
	CDayFileReading reading(pAryRead, *pbMemo, FALSE, spares);
	CTaskFileNodes nodes;
	if (!nodes.Open(strPath, s_lines, &reading))
		return FALSE;
	pAryRead->reserve(pAryRead->size() + (size_t)nodes.GetCount());
	for (long i = 0; i < nodes.GetCount(); i++)
	{
		IXMLDOMNode* pNode = nodes.GetItem(i);
		if (pNode == NULL)
			continue;
		NODE_ATTRS attrs = { pNode, reading.Texts() };
		reading.Add(attrs);
		pNode->Release();
	}
	*pbMemo = reading.IsMemo();
	*pnFileLines = reading.GetFileLines();
	return TRUE;
}

BOOL ReadDayFileAhead(const CString& strPath, CTaskFileReadAhead& reader, std::vector<CTaskRecord*>* pAryRead,
                      int* pnFileLines, DAYFILE_SPARES spares)
{
	std::vector<CTaskRecord*> aryRead;
	CDayFileReading reading(&aryRead, TRUE, TRUE, spares);
	BOOL bRead = reader.Read(strPath, &reading) && !reading.GaveUp();
	if (!bRead)
	{
		for (CTaskRecord* p : aryRead)
			delete p;
		return FALSE;
	}
	*pnFileLines = reading.GetFileLines();
	pAryRead->swap(aryRead);
	return TRUE;
}
