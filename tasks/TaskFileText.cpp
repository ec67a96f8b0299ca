// TaskFileText.cpp - building the text of a task file.
#include "stdafx.h"
#include "TaskFileText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The double-byte characters of code page 950, two bits per lead and trail
// byte pair: whether the code page's decoder takes the pair as one character
// (PAIR_WHOLE), and whether that character, one UTF-16 unit, turns back into
// the same pair (PAIR_ROUND_TRIP: a read of the file gives the pair back).
// Built once, from the converters themselves.
enum { PAIR_WHOLE = 1, PAIR_ROUND_TRIP = 2 };

class CWholePairs
{
public:
	CWholePairs() : m_aBits(65536 / 4, 0)
	{
		for (int nLead = 0; nLead < 256; nLead++)
		{
			if (!::IsDBCSLeadByteEx(950, (BYTE)nLead))
				continue;
			for (int nTrail = 1; nTrail < 256; nTrail++)
			{
				char sz[2] = { (char)nLead, (char)nTrail };
				WCHAR aw[2] = { 0, 0 };
				int nUnits = ::MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, sz, 2, aw, 2);
				if (nUnits < 1)
					continue;
				unsigned int nKind = PAIR_WHOLE;
				char szBack[4] = { 0, 0, 0, 0 };
				BOOL bDefault = FALSE;
				if (nUnits == 1 && nLead >= 0x81 && nLead <= 0xFE &&
				    ::WideCharToMultiByte(950, 0, aw, 1, szBack, sizeof(szBack), NULL, &bDefault) == 2 && !bDefault &&
				    szBack[0] == sz[0] && szBack[1] == sz[1])
					nKind |= PAIR_ROUND_TRIP;
				int n = (nLead << 8) | nTrail;
				m_aBits[(size_t)n >> 2] |= (unsigned char)(nKind << ((n & 3) * 2));
			}
			m_abLead[nLead] = true;
		}
	}
	bool IsLead(unsigned char c) const { return m_abLead[c]; }
	// PAIR_WHOLE and PAIR_ROUND_TRIP of the pair.
	unsigned int Kind(unsigned char cLead, unsigned char cTrail) const
	{
		int n = (cLead << 8) | cTrail;
		return (m_aBits[(size_t)n >> 2] >> ((n & 3) * 2)) & 3;
	}

private:
	std::vector<unsigned char> m_aBits;
	bool m_abLead[256] = {};
};

const CWholePairs& WholePairs()
{
	static const CWholePairs s_pairs;
	return s_pairs;
}

// What GetXmlAttrText does with each byte of a value: keeps it, ends the
// value (the terminator), takes it as a lead byte, or puts the byte's
// replacement in its place: an entity or a character reference, which a
// read turns back into the byte (ATTR_ESCAPE), or "?" (ATTR_REPLACE). A kept
// byte that a read may not give back (DEL, a high byte that leads no pair)
// is ATTR_KEEP_ODD.
enum ATTR_BYTE_KIND
{
	ATTR_KEEP,
	ATTR_END,
	ATTR_LEAD,
	ATTR_KEEP_ODD,
	ATTR_ESCAPE,
	ATTR_REPLACE,
};

struct ATTR_REPLACEMENT
{
	char   sz[8];
	size_t nLength;
};

class CAttrBytes
{
public:
	CAttrBytes()
	{
		const CWholePairs& pairs = WholePairs();
		for (int c = 0; c < 256; c++)
		{
			m_aKind[c] = (unsigned char)(pairs.IsLead((unsigned char)c) ? ATTR_LEAD
			                             : c >= 0x7F                       ? ATTR_KEEP_ODD
			                                                               : ATTR_KEEP);
			m_aWith[c].nLength = 0;
		}
		m_aKind[0] = ATTR_END;
		for (int c = 1; c < 0x20; c++)
			SetReplacement(c, "?", ATTR_REPLACE);
		SetReplacement('&', "&amp;", ATTR_ESCAPE);
		SetReplacement('<', "&lt;", ATTR_ESCAPE);
		SetReplacement('>', "&gt;", ATTR_ESCAPE);
		SetReplacement('"', "&quot;", ATTR_ESCAPE);
		SetReplacement('\'', "&apos;", ATTR_ESCAPE);
		SetReplacement('\n', "&#10;", ATTR_ESCAPE);
		SetReplacement('\r', "&#13;", ATTR_ESCAPE);
		SetReplacement('\t', "&#9;", ATTR_ESCAPE);
	}
	unsigned char Kind(unsigned char c) const { return m_aKind[c]; }
	const ATTR_REPLACEMENT& With(unsigned char c) const { return m_aWith[c]; }

private:
	void SetReplacement(int c, const char* psz, ATTR_BYTE_KIND nKind)
	{
		m_aKind[c] = (unsigned char)nKind;
		m_aWith[c].nLength = strlen(psz);
		memcpy(m_aWith[c].sz, psz, m_aWith[c].nLength);
	}

	unsigned char    m_aKind[256];
	ATTR_REPLACEMENT m_aWith[256];
};

const CAttrBytes& AttrBytes()
{
	static const CAttrBytes s_bytes;
	return s_bytes;
}


// Writes n as nDigits decimal digits (n is not negative and fits).
void PutDigits(char* p, int n, int nDigits)
{
	for (int i = nDigits - 1; i >= 0; i--)
	{
		p[i] = (char)('0' + n % 10);
		n /= 10;
	}
}

// "%Y%m%d-%H%M" of a local time into psz (13 bytes); FALSE for a year that
// is not four digits.
BOOL FormatMinute(const struct tm& tmLocal, char* psz)
{
	int nYear = tmLocal.tm_year + 1900;
	if (nYear < 1000 || nYear > 9999)
		return FALSE;
	PutDigits(psz, nYear, 4);
	PutDigits(psz + 4, tmLocal.tm_mon + 1, 2);
	PutDigits(psz + 6, tmLocal.tm_mday, 2);
	psz[8] = '-';
	PutDigits(psz + 9, tmLocal.tm_hour, 2);
	PutDigits(psz + 11, tmLocal.tm_min, 2);
	return TRUE;
}

// The local time of the minute that holds t, as text, kept for the next
// call: the records of a file lie close together in time, and a time zone
// changes its offset only at a whole minute.
struct MINUTE_CACHE
{
	long long nMinute = 0;
	unsigned long long nUsed = 0;  // when it was last used (0: never filled)
	bool bFormatted = false;       // the year has four digits: szMinute holds the text
	char szMinute[13] = {};        // "%Y%m%d-%H%M"
};

// A record line holds two times (set and record time) that are usually in
// different minutes, each moving slowly from line to line: a few entries,
// the one used least recently making room for a new minute, so that both
// stay (a local time costs the C library a parse of the zone's rule).
const int kMinuteEntries = 4;
thread_local MINUTE_CACHE t_aMinutes[kMinuteEntries];
thread_local unsigned long long t_nMinuteUses = 0;

// The entry of the minute: a kept one, or the least recently used one
// emptied for it (nUsed 0).
MINUTE_CACHE& FindMinute(long long nMinute)
{
	MINUTE_CACHE* pOldest = &t_aMinutes[0];
	for (MINUTE_CACHE& entry : t_aMinutes)
	{
		if (entry.nUsed != 0 && entry.nMinute == nMinute)
		{
			entry.nUsed = ++t_nMinuteUses;
			return entry;
		}
		if (entry.nUsed < pOldest->nUsed)
			pOldest = &entry;
	}
	pOldest->nUsed = 0;
	return *pOldest;
}

// "%Y%m%d" or "%Y%m%d-%H%M%S" into psz (16 bytes); the length, or 0 when
// the time has no local time or a year that is not four digits (the caller
// then asks CTime).
int FormatLocal(__time32_t t, BOOL bWithTime, char* psz)
{
	long long nMinute = (long long)t >= 0 ? (long long)t / 60 : -((59 - (long long)t) / 60);
	int nSecond = (int)((long long)t - nMinute * 60);
	MINUTE_CACHE& t_minute = FindMinute(nMinute);
	if (t_minute.nUsed == 0)
	{
		time_t tStart = (time_t)(nMinute * 60);
		struct tm tmStart;
		if (localtime_r(&tStart, &tmStart) == NULL)
			return 0;
		if (tmStart.tm_sec != 0)
		{
			// A zone that counts leap seconds: no shortcut (the entry stays
			// empty).
			time_t tt = t;
			struct tm tmLocal;
			if (localtime_r(&tt, &tmLocal) == NULL || !FormatMinute(tmLocal, psz))
				return 0;
			if (!bWithTime)
				return 8;
			PutDigits(psz + 13, tmLocal.tm_sec, 2);
			return 15;
		}
		t_minute.nMinute = nMinute;
		t_minute.bFormatted = FormatMinute(tmStart, t_minute.szMinute) != FALSE;
		t_minute.nUsed = ++t_nMinuteUses;
	}
	if (!t_minute.bFormatted)
		return 0;
	if (!bWithTime)
	{
		memcpy(psz, t_minute.szMinute, 8);
		return 8;
	}
	memcpy(psz, t_minute.szMinute, 13);
	PutDigits(psz + 13, nSecond, 2);
	return 15;
}

}  // namespace

void CTaskFileText::Grow(size_t n)
{
	if (IsChunked())
	{
		// The chunk is full: it goes to the sink and its buffer takes the
		// next one. A chunk is TEXT_CHUNK bytes, or one value that asks for
		// more room (AppendAttr then ends the chunk with it); a buffer grown
		// for such a value is kept, but later chunks are again filled only
		// to TEXT_CHUNK. A chunk kept whole takes its buffer with it: the
		// next one is built in a spare string of the chunk sink.
		Flush();
		size_t nChunk = std::max(n, (size_t)TEXT_CHUNK);
		if (m_p == NULL || nChunk > m_nBuffer)
		{
			if (nChunk > (size_t)INT_MAX)
				AfxThrowMemoryException();
			if (m_p != NULL)
				m_str.ReleaseBuffer(0);
			else if (m_pChunks != NULL)
				m_str = m_pChunks->TakeSpare();
			m_p = m_str.GetBuffer((int)nChunk);
			m_nBuffer = nChunk;
		}
		m_nCapacity = nChunk;
		return;
	}
	// A CString holds up to INT_MAX bytes.
	if (n > (size_t)INT_MAX - m_nLength)
		AfxThrowMemoryException();
	size_t nNeed = m_nLength + n;
	size_t nCapacity = std::max(nNeed, std::min(std::max(m_nCapacity * 2, (size_t)256), (size_t)INT_MAX));
	if (m_p != NULL)
		m_str.ReleaseBuffer((int)m_nLength);
	m_p = m_str.GetBuffer((int)nCapacity);
	m_nCapacity = nCapacity;
}

void CTaskFileText::Finish()
{
	if (m_p == NULL)
		return;
	m_str.ReleaseBuffer((int)m_nLength);
	m_p = NULL;
	m_nCapacity = 0;
}

void CTaskFileText::Flush()
{
	if (m_pChunks != NULL && m_nLength > 0)
	{
		m_str.ReleaseBuffer((int)m_nLength);
		m_p = NULL;
		m_nLength = 0;
		m_nCapacity = 0;
		m_nBuffer = 0;
		m_pChunks->KeepChunk(std::move(m_str));
		m_str.Empty();
		return;
	}
	if (m_pSink == NULL || m_nLength == 0)
		return;
	m_pSink->OnText(m_p, m_nLength);
	m_nLength = 0;
}

CString CTaskFileText::GetText()
{
	Finish();
	return m_str;
}

std::string CTaskFileText::GetBytes() const
{
	return std::string(m_p != NULL ? m_p : (LPCTSTR)m_str, m_nLength);
}

void CTaskFileText::AppendInt(int nValue)
{
	char sz[16];
	char* pEnd = sz + sizeof(sz);
	char* p = pEnd;
	unsigned int u = nValue < 0 ? 0u - (unsigned int)nValue : (unsigned int)nValue;
	do
	{
		*--p = (char)('0' + u % 10);
		u /= 10;
	} while (u != 0);
	if (nValue < 0)
		*--p = '-';
	Append(p, (size_t)(pEnd - p));
}

bool CTaskFileText::AppendAttr(const CString& strValue)
{
	size_t nStart = 0;
	return AppendAttrAt(strValue, &nStart);
}

bool CTaskFileText::AppendAttr(const CString& strValue, CTaskFileAttrMemo& memo)
{
	LPCTSTR psz = strValue;
	for (const CTaskFileAttrMemo::SLOT& slot : memo.m_aSlots)
	{
		if (slot.psz == psz)
		{
			Append(slot.strText.data(), slot.strText.size());
			return slot.bSame;
		}
	}
	size_t nStart = 0;
	bool bSame = AppendAttrAt(strValue, &nStart);
	CTaskFileAttrMemo::SLOT& slot = memo.m_aSlots[memo.m_nNext++ % CTaskFileAttrMemo::SLOTS];
	// The slot is emptied first: should the copy fail, it names no buffer.
	slot.psz = NULL;
	try
	{
		slot.strText.assign(m_p + nStart, m_nLength - nStart);
		slot.bSame = bSame;
		slot.psz = psz;
	}
	catch (...)
	{
		// No room for the copy: the value is written, only not kept.
	}
	return bSame;
}

bool CTaskFileText::AppendAttrAt(const CString& strValue, size_t* pnStart)
{
	// GetXmlAttrText in one pass: bytes that stay as they are are copied; a
	// lead byte keeps its pair when the pair is one character and becomes
	// one "?" otherwise (taking its trail byte with it, or standing alone
	// before the end); the five XML characters become entities, line feed,
	// carriage return and tab character references, and every other control
	// character "?". The value ends at its first zero byte, as "%s" ends it.
	// On the way it is noted whether a read gives the value back as it is.
	const CWholePairs& pairs = WholePairs();
	const CAttrBytes& bytes = AttrBytes();
	const unsigned char* const pIn = (const unsigned char*)(LPCTSTR)strValue;
	const unsigned char* p = pIn;
	bool bSame = true;
	// A byte becomes at most six ("&quot;"); the room is made once.
	char* const pStart = Room((size_t)strValue.GetLength() * 6);
	*pnStart = m_nLength;
	char* pOut = pStart;
	for (;;)
	{
		unsigned char c = *p;
		unsigned char nKind = bytes.Kind(c);
		if (nKind == ATTR_KEEP)
		{
			*pOut++ = (char)c;
			p++;
			continue;
		}
		if (nKind == ATTR_END)
			break;
		if (nKind == ATTR_LEAD)
		{
			unsigned int nPair = p[1] != 0 ? pairs.Kind(c, p[1]) : 0;
			if (nPair & PAIR_WHOLE)
			{
				pOut[0] = (char)c;
				pOut[1] = (char)p[1];
				pOut += 2;
				p += 2;
				bSame = bSame && (nPair & PAIR_ROUND_TRIP) != 0;
				continue;
			}
			*pOut++ = '?';
			p += p[1] == 0 ? 1 : 2;
			bSame = false;
			continue;
		}
		if (nKind == ATTR_KEEP_ODD)
		{
			*pOut++ = (char)c;
			p++;
			bSame = false;
			continue;
		}
		const ATTR_REPLACEMENT& with = bytes.With(c);
		memcpy(pOut, with.sz, with.nLength);
		pOut += with.nLength;
		p++;
		bSame = bSame && nKind == ATTR_ESCAPE;
	}
	m_nLength += (size_t)(pOut - pStart);
	// The room made for a value larger than a chunk is not filled further:
	// the chunk ends with it.
	if (m_nCapacity > (size_t)TEXT_CHUNK && IsChunked())
		m_nCapacity = std::max(m_nLength, (size_t)TEXT_CHUNK);
	return bSame && p - pIn == strValue.GetLength();
}

BOOL IsRoundTripPair950(unsigned char cLead, unsigned char cTrail)
{
	return (WholePairs().Kind(cLead, cTrail) & PAIR_ROUND_TRIP) != 0;
}

void CTaskFileText::AppendLocalTime(__time32_t t, BOOL bWithTime)
{
	char* pTo = Room(16);
	int nLen = FormatLocal(t, bWithTime, pTo);
	if (nLen > 0)
		m_nLength += (size_t)nLen;
	else
		Append(CString(CTime(t).Format(bWithTime ? "%Y%m%d-%H%M%S" : "%Y%m%d")));
}

BOOL IsLocalDay(__time32_t t, const CString& strDay)
{
	char sz[16];
	int nLen = FormatLocal(t, FALSE, sz);
	if (nLen == 0)
		return CTime(t).Format("%Y%m%d") == strDay;
	return strDay.GetLength() == nLen && memcmp((LPCTSTR)strDay, sz, (size_t)nLen) == 0;
}

void CTaskFileText::AppendDocumentHead(const CString& strSaveTime, const CString& strSaveDate)
{
	// The values go in as "%s" puts them: up to a terminator.
	Append("<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='");
	AppendText(strSaveTime);
	Append("'>\n<Data SaveDate='");
	AppendText(strSaveDate);
	Append("'>\n");
}
