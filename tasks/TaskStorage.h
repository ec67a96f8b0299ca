// TaskStorage.h - where a user's task files live.
//
// The user folder is "%s\user\%s\%s\" with the folder of the host's program,
// "VTrade" and the user ID; file names are appended directly. Every path of a
// user's file is built by GetUserFilePath, which refuses a user ID that is not
// one plain folder name. The views' saving members (CTaskViewBase::SaveFile,
// EnsureFolderExist) call CreateFolders and CTaskFileWriter.
#pragma once

#include "TaskFileText.h"

#include <afxfile.h>

// The folder of the host's program, without a trailing backslash.
CString GetProgramFolder();

// The user folder for a user ID, always ending with a backslash. The ID is
// inserted unchanged: an empty ID names the VTrade folder itself.
CString GetUserFolder(const CString* pStrUserID);

// TRUE when the user ID can name one folder below VTrade: empty, or one plain
// folder name (no backslash or slash, not "." or "..", no control
// character, and every code page 950 lead byte followed by a trail byte,
// 0x40-0x7E or 0xA1-0xFE). Any other ID would let the host's user ID steer
// the path outside the users' folders (a lone lead byte at the end joins the
// folder's backslash into one character), so nothing is read or written for
// it.
BOOL IsPlainUserID(const CString& strUserID);

// A user ID as it can be shown in a trace line: control characters and lead
// bytes without their trail byte as \xNN.
CString GetTraceableUserID(const CString& strUserID);

// For a refused user ID: sends "<lpszWhere> UserID Refused. UserID=[%s]" and
// returns TRUE; FALSE for a plain one.
BOOL TraceRefusedUserID(LPCTSTR lpszWhere, const CString& strUserID);

// The path of a user's file: the user folder and the file name (an empty
// name gives the folder itself). For a refused user ID nothing is built, the
// line "<lpszWhere> UserID Refused. UserID=[%s]" is sent (no line when
// lpszWhere is null) and FALSE is returned.
BOOL GetUserFilePath(LPCTSTR lpszWhere, const CString& strUserID, LPCTSTR lpszFileName, CString* pStrPath);

// Creates every missing folder of the path up to its last backslash (the
// part after it is never created); a level that exists as anything is
// accepted. On a failure sends "<lpszWhere> CreateDirectory Folder=[%s]" and
// returns FALSE.
BOOL CreateFolders(LPCTSTR lpszWhere, const CString& strPath);

// Replaces the file at the path, atomically, with a text that comes in
// pieces (the sink of a CTaskFileText, or one piece): Open sets a file there
// that cannot be read aside (see above) and starts the replace, Commit makes
// the text the file. Until Commit has succeeded the old file is untouched; a
// writer that goes away without it leaves no temporary behind. On a failure
// each step sends "<lpszWhere> ..." (SetAside Fail, file.Open Fail,
// Exception.) and returns FALSE.
class CTaskFileWriter : public CTaskFileTextSink
{
public:
	CTaskFileWriter() : m_nSize(0), m_bFailed(FALSE) {}

	// FALSE, after the trace line of the failed step, when the save cannot
	// start.
	BOOL Open(LPCTSTR lpszWhere, const CString& strPath);
	// The next bytes of the text. A write that fails ends the save; Commit
	// then reports it.
	void OnText(const char* p, size_t n) override;
	// FALSE, after "<lpszWhere> Exception.", when the text could not all be
	// written or made the file.
	BOOL Commit();

	const CString& GetPath() const { return m_strPath; }
	// The bytes written so far.
	ULONGLONG GetSize() const { return m_nSize; }

private:
	CAtomicFile m_file;
	CString     m_strWhere;
	CString     m_strPath;
	ULONGLONG   m_nSize;
	BOOL        m_bFailed;
};
