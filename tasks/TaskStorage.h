// TaskStorage.h - where a user's task files live.
//
// The user folder is "%s\user\%s\%s\" with the folder of the host's program,
// "VTrade" and the user ID; file names are appended directly. The saving
// helpers are members of CTaskViewBase (TaskStorage.cpp).
#pragma once

// The folder of the host's program, without a trailing backslash.
CString GetProgramFolder();

// The user folder for a user ID, always ending with a backslash. The ID is
// inserted unchanged: an empty ID names the VTrade folder itself.
CString GetUserFolder(const CString* pStrUserID);

// TRUE when the user ID can name one folder below VTrade: empty, or one plain
// folder name (no backslash or slash, not "." or "..", no control
// character). Any other ID would let the host's user ID steer the path
// outside the users' folders, so nothing is read or written for it.
BOOL IsPlainUserID(const CString& strUserID);

// A user ID as it can be shown in a trace line: control characters as \xNN.
CString GetTraceableUserID(const CString& strUserID);
