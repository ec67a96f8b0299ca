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

CString GetXmlAttrText(const CString& strText)
{
	CString strEscaped = GetXmlEscaped(strText);
	CString strResult;
	const unsigned char* p = (const unsigned char*)(LPCTSTR)strEscaped;
	while (*p != 0)
	{
		if (::IsDBCSLeadByteEx(950, *p))
		{
			if (p[1] != 0 && IsWholeCharacter(p))
			{
				strResult += (char)p[0];
				strResult += (char)p[1];
				p += 2;
			}
			else
			{
				// A lead byte without its trail byte: the next byte stays.
				strResult += '?';
				p++;
			}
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
