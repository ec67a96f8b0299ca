// TaskFileText.cpp - building the text of a task file.
#include "stdafx.h"
#include "TaskFileText.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The double-byte characters of code page 950, one bit per lead and trail
// byte pair: whether the code page's decoder takes the pair as one
// character. Built once, from the decoder itself.
class CWholePairs
{
public:
	CWholePairs() : m_aBits(65536 / 8, 0)
	{
		for (int nLead = 0; nLead < 256; nLead++)
		{
			if (!::IsDBCSLeadByteEx(950, (BYTE)nLead))
				continue;
			for (int nTrail = 1; nTrail < 256; nTrail++)
			{
				char sz[2] = { (char)nLead, (char)nTrail };
				WCHAR wch = 0;
				if (::MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, sz, 2, &wch, 1) == 1)
				{
					int n = (nLead << 8) | nTrail;
					m_aBits[(size_t)n >> 3] |= (unsigned char)(1u << (n & 7));
				}
			}
			m_abLead[nLead] = true;
		}
	}
	bool IsLead(unsigned char c) const { return m_abLead[c]; }
	bool IsWhole(unsigned char cLead, unsigned char cTrail) const
	{
		int n = (cLead << 8) | cTrail;
		return (m_aBits[(size_t)n >> 3] >> (n & 7)) & 1;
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

// The local time of the minute that holds t, kept for the next call: the
// records of a file lie close together in time, and a time zone changes its
// offset only at a whole minute.
struct MINUTE_CACHE
{
	long long nMinute = 0;
	bool bValid = false;
	struct tm tmMinute = {};
};

// A record line holds two times (set and record time) that are usually in
// different minutes: a few entries, chosen by the minute.
const int kMinuteEntries = 4;
thread_local MINUTE_CACHE t_aMinutes[kMinuteEntries];

bool LocalTm(__time32_t t, struct tm* ptm)
{
	long long nMinute = (long long)t >= 0 ? (long long)t / 60 : -((59 - (long long)t) / 60);
	int nSecond = (int)((long long)t - nMinute * 60);
	MINUTE_CACHE& t_minute = t_aMinutes[(unsigned long long)nMinute % kMinuteEntries];
	if (!t_minute.bValid || t_minute.nMinute != nMinute)
	{
		time_t tStart = (time_t)(nMinute * 60);
		struct tm tmStart;
		if (localtime_r(&tStart, &tmStart) == NULL)
			return false;
		if (tmStart.tm_sec != 0)
		{
			// A zone that counts leap seconds: no shortcut.
			time_t tt = t;
			t_minute.bValid = false;
			return localtime_r(&tt, ptm) != NULL;
		}
		t_minute.nMinute = nMinute;
		t_minute.tmMinute = tmStart;
		t_minute.bValid = true;
	}
	*ptm = t_minute.tmMinute;
	ptm->tm_sec = nSecond;
	return true;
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

// "%Y%m%d" or "%Y%m%d-%H%M%S" into psz (16 bytes); the length, or 0 when
// the time has no local time or a year that is not four digits (the caller
// then asks CTime).
int FormatLocal(__time32_t t, BOOL bWithTime, char* psz)
{
	struct tm tmLocal;
	if (!LocalTm(t, &tmLocal))
		return 0;
	int nYear = tmLocal.tm_year + 1900;
	if (nYear < 1000 || nYear > 9999)
		return 0;
	PutDigits(psz, nYear, 4);
	PutDigits(psz + 4, tmLocal.tm_mon + 1, 2);
	PutDigits(psz + 6, tmLocal.tm_mday, 2);
	if (!bWithTime)
		return 8;
	psz[8] = '-';
	PutDigits(psz + 9, tmLocal.tm_hour, 2);
	PutDigits(psz + 11, tmLocal.tm_min, 2);
	PutDigits(psz + 13, tmLocal.tm_sec, 2);
	return 15;
}

}  // namespace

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
	m_str.append(p, (size_t)(pEnd - p));
}

void CTaskFileText::AppendAttr(const CString& strValue)
{
	// GetXmlAttrText in one pass: runs of bytes that stay as they are are
	// copied whole; a lead byte keeps its pair when the pair is one
	// character and becomes one "?" otherwise (taking its trail byte with
	// it, or standing alone before the end); the five XML characters become
	// entities, line feed, carriage return and tab character references, and
	// every other control character "?".
	const CWholePairs& pairs = WholePairs();
	const unsigned char* p = (const unsigned char*)(LPCTSTR)strValue;
	const unsigned char* pRun = p;
	for (;;)
	{
		unsigned char c = *p;
		if (c >= 0x20 && c < 0x81 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'')
		{
			p++;
			continue;
		}
		if (c == 0)
			break;
		if (pairs.IsLead(c))
		{
			if (p[1] != 0 && pairs.IsWhole(c, p[1]))
			{
				p += 2;
				continue;
			}
			m_str.append((const char*)pRun, (size_t)(p - pRun));
			m_str += '?';
			p += p[1] == 0 ? 1 : 2;
			pRun = p;
			continue;
		}
		const char* pszWith;
		switch (c)
		{
		case '&':  pszWith = "&amp;"; break;
		case '<':  pszWith = "&lt;"; break;
		case '>':  pszWith = "&gt;"; break;
		case '"':  pszWith = "&quot;"; break;
		case '\'': pszWith = "&apos;"; break;
		case '\n': pszWith = "&#10;"; break;
		case '\r': pszWith = "&#13;"; break;
		case '\t': pszWith = "&#9;"; break;
		default:   pszWith = c < 0x20 ? "?" : NULL; break;
		}
		if (pszWith == NULL)
		{
			p++;  // 0x81 and up that is no lead byte: kept
			continue;
		}
		m_str.append((const char*)pRun, (size_t)(p - pRun));
		m_str.append(pszWith);
		p++;
		pRun = p;
	}
	m_str.append((const char*)pRun, (size_t)(p - pRun));
}

void CTaskFileText::AppendLocalTime(__time32_t t, BOOL bWithTime)
{
	char sz[16];
	int nLen = FormatLocal(t, bWithTime, sz);
	if (nLen > 0)
		m_str.append(sz, (size_t)nLen);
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
