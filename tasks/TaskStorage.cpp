// TaskStorage.cpp - the user folder, creating missing folders and saving a
// file whole.
//
// A save replaces the file atomically: the text goes to a temporary file in
// the same folder, is synced and renamed over the old file, so a failed save
// leaves the user's previous file byte for byte as it was.
//
// A file that is there but cannot be read (one bad byte, a half-copied file,
// a file written by an older version) still holds records that a person can
// recover; a save would replace it with the view's records alone. So before
// a save replaces such a file, the file is renamed beside it to
// "<name>.unreadable-<local date and time>" ("-2", "-3", ... when that name
// is taken): nothing ever overwrites or removes a file set aside.
#include "stdafx.h"
#include "TaskStorage.h"
#include "TaskFileNodes.h"
#include "TraceSink.h"

#include <algorithm>

CString GetProgramFolder()
{
	TCHAR szPath[MAX_PATH] = { 0 };
	::GetModuleFileName(NULL, szPath, MAX_PATH);
	CString strFolder = szPath;
	int nPos = strFolder.ReverseFind('\\');
	if (nPos >= 0)
		strFolder = strFolder.Left(nPos);
	return strFolder;
}

CString GetUserFolder(const CString* pStrUserID)
{
	CString strUserFolder;
	strUserFolder.Format("%s\\user\\%s\\%s\\", (LPCTSTR)GetProgramFolder(), "VTrade",
	                     pStrUserID != NULL ? (LPCTSTR)*pStrUserID : "");
	return strUserFolder;
}

// TRUE for a trail byte of code page 950.
static BOOL IsTrailByte950(unsigned char c)
{
	return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

// The length of the character at p: 2 for a lead byte followed by a trail
// byte, 0 for a lead byte without one (at the end, or before any other
// byte), 1 for every other byte.
static int CharLength950(const unsigned char* p)
{
	if (!::IsDBCSLeadByteEx(950, *p))
		return 1;
	return IsTrailByte950(p[1]) ? 2 : 0;
}

BOOL IsPlainUserID(const CString& strUserID)
{
	if (strUserID == "." || strUserID == "..")
		return FALSE;
	const unsigned char* p = (const unsigned char*)(LPCTSTR)strUserID;
	while (*p != 0)
	{
		int nLen = CharLength950(p);
		// A lead byte without its trail byte would pair with whatever the
		// path puts after it (the folder's backslash) or hide the byte
		// after it (a line feed); a pair's trail byte may be a backslash
		// (as in 許) without being a separator.
		if (nLen == 0)
			return FALSE;
		if (nLen == 1 && (*p == '\\' || *p == '/' || *p < 0x20 || *p == 0x7F))
			return FALSE;
		p += nLen;
	}
	return TRUE;
}

CString GetTraceableUserID(const CString& strUserID)
{
	CString strResult;
	const unsigned char* p = (const unsigned char*)(LPCTSTR)strUserID;
	while (*p != 0)
	{
		int nLen = CharLength950(p);
		if (nLen == 2)
		{
			strResult += (char)p[0];
			strResult += (char)p[1];
			p += 2;
			continue;
		}
		if (nLen == 0 || *p < 0x20 || *p == 0x7F)
		{
			CString strCode;
			strCode.Format("\\x%02X", *p);
			strResult += strCode;
		}
		else
			strResult += (char)*p;
		p++;
	}
	return strResult;
}

BOOL TraceRefusedUserID(LPCTSTR lpszWhere, const CString& strUserID)
{
	if (IsPlainUserID(strUserID))
		return FALSE;
	CString strTrace;
	strTrace.Format("%s UserID Refused. UserID=[%s]", lpszWhere, (LPCTSTR)GetTraceableUserID(strUserID));
	TraceLine(strTrace, 0);
	return TRUE;
}

BOOL GetUserFilePath(LPCTSTR lpszWhere, const CString& strUserID, LPCTSTR lpszFileName, CString* pStrPath)
{
	if (lpszWhere != NULL ? TraceRefusedUserID(lpszWhere, strUserID) : !IsPlainUserID(strUserID))
		return FALSE;
	pStrPath->Format("%s%s", (LPCTSTR)GetUserFolder(&strUserID), lpszFileName);
	return TRUE;
}

BOOL CreateFolders(LPCTSTR lpszWhere, const CString& strPath)
{
	int nStart = 0;
	for (;;)
	{
		int nPos = strPath.Find('\\', nStart);
		if (nPos < 0)
			return TRUE;

		// Every level that exists, as a folder or as anything else, is
		// accepted; the part after the last backslash is never created.
		CString strFolder = strPath.Left(nPos);
		if (::GetFileAttributes(strFolder) == INVALID_FILE_ATTRIBUTES &&
		    !::CreateDirectory(strFolder, NULL))
		{
			CString strTrace;
			strTrace.Format("%s CreateDirectory Folder=[%s]", lpszWhere, (LPCTSTR)strFolder);
			TraceLine(strTrace, 0);
			return FALSE;
		}
		nStart = nPos + 1;
	}
}

// Renames an unreadable file to a free "<path>.unreadable-<time>" name;
// TRUE with that name in strSetAside.
static BOOL SetAsideUnreadableFile(const CString& strPath, CString& strSetAside)
{
	CString strBase;
	strBase.Format("%s.unreadable-%s", (LPCTSTR)strPath, (LPCTSTR)CTime::GetCurrentTime().Format("%Y%m%d-%H%M%S"));
	for (int n = 1; n <= 1000; n++)
	{
		strSetAside = strBase;
		if (n > 1)
			strSetAside.Format("%s-%d", (LPCTSTR)strBase, n);
		// MoveFile never replaces an existing file.
		if (::MoveFile(strPath, strSetAside))
			return TRUE;
		if (::GetLastError() != ERROR_ALREADY_EXISTS)
			return FALSE;
	}
	return FALSE;
}

BOOL CTaskFileWriter::Open(LPCTSTR lpszWhere, const CString& strPath)
{
	m_strWhere = lpszWhere;
	m_strPath = strPath;
	m_nSize = 0;
	m_bFailed = FALSE;

	CString strTrace;
	if (IsUnreadableTaskFile(strPath))
	{
		CString strSetAside;
		if (!SetAsideUnreadableFile(strPath, strSetAside))
		{
			strTrace.Format("%s SetAside Fail. Path=[%s]", lpszWhere, (LPCTSTR)strPath);
			TraceLine(strTrace, 0);
			return FALSE;
		}
		strTrace.Format("%s Unreadable File Set Aside. Path=[%s] SetAside=[%s]",
		                lpszWhere, (LPCTSTR)strPath, (LPCTSTR)strSetAside);
		TraceLine(strTrace, 0);
	}

	if (!m_file.Open(strPath))
	{
		strTrace.Format("%s file.Open Fail. Path=[%s]", lpszWhere, (LPCTSTR)strPath);
		TraceLine(strTrace, 0);
		return FALSE;
	}
	return TRUE;
}

void CTaskFileWriter::OnText(const char* p, size_t n)
{
	if (m_bFailed || n == 0)
		return;
	try
	{
		// CAtomicFile takes at most 4 GB - 1 bytes a call.
		while (n > 0)
		{
			UINT nPart = (UINT)std::min(n, (size_t)0x40000000);
			m_file.Write(p, nPart);
			m_nSize += nPart;
			p += nPart;
			n -= nPart;
		}
	}
	catch (CException* e)
	{
		e->Delete();
		m_bFailed = TRUE;
	}
	catch (...)
	{
		m_bFailed = TRUE;
	}
	if (m_bFailed)
		m_file.Abort();
}

BOOL CTaskFileWriter::Commit()
{
	if (!m_bFailed)
	{
		try
		{
			m_file.Commit();
			return TRUE;
		}
		catch (CException* e)
		{
			e->Delete();
		}
		catch (...)
		{
		}
		m_bFailed = TRUE;
	}
	m_file.Abort();
	CString strTrace;
	strTrace.Format("%s Exception.", (LPCTSTR)m_strWhere);
	TraceLine(strTrace, 0);
	return FALSE;
}
