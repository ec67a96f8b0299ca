// XmlAttrText.cpp - attribute values of the task files.
#include "stdafx.h"
#include "XmlAttrText.h"
#include "XmlDoc.h"

// TRUE when the two bytes form one character of code page 950.
static BOOL IsWholeCharacter(const unsigned char* p)
{
	WCHAR wch = 0;
	return ::MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, (LPCSTR)p, 2, &wch, 1) == 1;
}

// The text with every lead byte and the byte after it kept as one
// character of code page 950, as its decoder reads them: a pair that maps
// stays, a pair that does not (an unassigned pair, or a lead byte before a
// byte that is no trail byte) becomes one "?", and so does a lead byte at
// the end. Its trail byte is never left to pair with the next byte.
static CString GetWholeCharacters(const CString& strText)
{
	CString strResult;
	const unsigned char* p = (const unsigned char*)(LPCTSTR)strText;
	while (*p != 0)
	{
		if (!::IsDBCSLeadByteEx(950, *p))
		{
			strResult += (char)*p++;
			continue;
		}
		if (p[1] == 0)
		{
			strResult += '?';
			p++;
		}
		else if (IsWholeCharacter(p))
		{
			strResult += (char)p[0];
			strResult += (char)p[1];
			p += 2;
		}
		else
		{
			strResult += '?';
			p += 2;
		}
	}
	return strResult;
}

CString GetXmlAttrText(const CString& strText)
{
	// Whole characters first, so that a pair taken as "?" cannot swallow a
	// byte of an entity; escaping makes no lead byte.
	CString strEscaped = GetXmlEscaped(GetWholeCharacters(strText));
	CString strResult;
	const unsigned char* p = (const unsigned char*)(LPCTSTR)strEscaped;
	while (*p != 0)
	{
		if (::IsDBCSLeadByteEx(950, *p))
		{
			// A whole pair: its trail byte is no control character.
			strResult += (char)p[0];
			strResult += (char)p[1];
			p += 2;
			continue;
		}
		switch (*p)
		{
		case '\n': strResult += "&#10;"; break;
		case '\r': strResult += "&#13;"; break;
		case '\t': strResult += "&#9;"; break;
		default:
			if (*p < 0x20)
				strResult += '?';
			else
				strResult += (char)*p;
			break;
		}
		p++;
	}
	return strResult;
}
