// winfile.h - paths, files, folders, modules and the last-error code.
//
// Paths. Windows paths are mapped onto the Linux file system the way
// compatibility layers do it:
//   - the name is converted from the ANSI code page (950) to UTF-8 first, so
//     a trail byte 0x5C (許 is B3 5C) is never taken for a separator;
//   - "\" and "/" are both separators;
//   - drive Z: is the root "/" ("Z:\usr\bin" is "/usr/bin");
//   - every other drive letter X: is the folder $VT_DRIVES/x (lower case),
//     with VT_DRIVES (absolute, or taken from the current directory)
//     defaulting to $HOME/.vtdrives (or /tmp/vtdrives-<uid>
//     without a HOME). The drive folder is created when a path on that drive
//     is first used, so "C:" always exists as a folder;
//   - "\path" without a drive is on the drive of the current directory;
//     a relative path is relative to the current directory;
//   - "." and ".." are resolved by name inside an absolute path and never
//     climb above the drive's root.
// The reverse mapping gives "X:\..." for anything below a drive folder and
// "Z:\..." for everything else, in the ANSI code page. Names are case
// sensitive, as the Linux file system is.
//
// Errors. Every call here sets the thread's last-error code on failure with
// the Win32 code that matches the cause (errno values are translated by
// VtErrnoToWin32). A missing file whose folder exists is
// ERROR_FILE_NOT_FOUND; a missing folder on the way is ERROR_PATH_NOT_FOUND.
//
// Modules. An instance handle (HINSTANCE / HMODULE) is the load address of a
// shared object or of the program (see VtInstanceFromAddress in winres.h).
// GetModuleFileName(NULL) gives the host program's path, which a host or a
// test names with VtSetProgramPath.
//
// Fault injection. Every file operation of the platform (the CFile and
// CAtomicFile classes, CreateDirectory, MoveFile) asks VtFileFaultCheck
// first; a fault queued with VtInjectFileFault makes the Nth call of its kind
// fail with the chosen errno, exactly as if the system call had failed.
#pragma once

#include "windef.h"
#include "wintime.h"

#include <string>

// --- Win32 error codes (the ones the file and module calls produce) ---
#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef NO_ERROR
#define NO_ERROR 0L
#endif
#ifndef ERROR_INVALID_FUNCTION
#define ERROR_INVALID_FUNCTION 1L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif
#ifndef ERROR_INVALID_DRIVE
#define ERROR_INVALID_DRIVE 15L
#endif
#ifndef ERROR_CURRENT_DIRECTORY
#define ERROR_CURRENT_DIRECTORY 16L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18L
#endif
#ifndef ERROR_WRITE_PROTECT
#define ERROR_WRITE_PROTECT 19L
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_READ_FAULT
#define ERROR_READ_FAULT 30L
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_LOCK_VIOLATION
#define ERROR_LOCK_VIOLATION 33L
#endif
#ifndef ERROR_HANDLE_EOF
#define ERROR_HANDLE_EOF 38L
#endif
#ifndef ERROR_HANDLE_DISK_FULL
#define ERROR_HANDLE_DISK_FULL 39L
#endif
#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif
#ifndef ERROR_FILE_EXISTS
#define ERROR_FILE_EXISTS 80L
#endif
#ifndef ERROR_CANNOT_MAKE
#define ERROR_CANNOT_MAKE 82L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif
#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_SEEK_ON_DEVICE
#define ERROR_SEEK_ON_DEVICE 132L
#endif
#ifndef ERROR_DIR_NOT_EMPTY
#define ERROR_DIR_NOT_EMPTY 145L
#endif
#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif
#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_IO_DEVICE
#define ERROR_IO_DEVICE 1117L
#endif
#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

// --- File attributes ---
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Access rights and share modes, as CreateFile takes them.
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// --- The last-error code (one per thread) ---
VT_API DWORD GetLastError();
VT_API void SetLastError(DWORD dwErrCode);
// The Win32 error code for an errno value (ENOENT gives
// ERROR_FILE_NOT_FOUND; callers that know a folder is missing say so).
VT_API DWORD VtErrnoToWin32(int err);

// --- Path mapping ---
// A Windows path in the ANSI code page to a Linux path in UTF-8. Null gives "".
VT_API std::string VtWindowsPathToUnix(const char* ansiPath);
// A Linux path in UTF-8 to an absolute Windows path in the ANSI code page.
VT_API std::string VtUnixPathToWindows(const char* utf8Path);
// The Linux folder that stands for a drive letter ('Z' gives "/").
VT_API std::string VtDriveFolder(char chDrive);

// --- File identity (a platform extension) ---
// What tells one state of a regular file from another: its device and inode,
// its size, and its modification and status-change times to the nanosecond.
// A write, a truncation, a change of its attributes, a rename over it or its
// replacement changes at least one of them. nTick is the file system's clock
// when the identity was taken, in the units of the two times: a change made
// within the same tick of that clock as the change the times show would
// leave them as they are.
struct VT_FILE_IDENTITY {
    unsigned long long nDevice;
    unsigned long long nInode;
    unsigned long long nSize;
    long long nModified;  // nanoseconds since 1970
    long long nChanged;   // nanoseconds since 1970
    long long nTick;      // the file times' clock when the identity was taken
};
// FALSE (and the last error) when the path names no regular file.
VT_API BOOL VtGetFileIdentity(LPCSTR lpFileName, VT_FILE_IDENTITY* pIdentity);

// --- Modules ---
// Names the host program's file (a Linux path); null returns to the default,
// the process's executable (/proc/self/exe).
VT_API void VtSetProgramPath(const char* unixPath);
// The program path in effect, as a Linux path.
VT_API std::string VtGetProgramPath();

// The full Windows path of the module (null: the host program) in the ANSI
// code page. Returns the length copied without the terminator; when the
// buffer is too small, copies nSize-1 bytes (never half a double-byte
// character) and the terminator, returns nSize and sets
// ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_MOD_NOT_FOUND for an unknown handle.
VT_API DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
VT_API DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// Null: the program's instance. A name: the loaded shared object (or the
// program) whose file name matches, ignoring case and the extensions .dll,
// .so and .exe ("VantorTradeView.dll" finds VantorTradeView.so); a name
// without an extension is taken as a .dll name, as Win32 does. Null with
// ERROR_MOD_NOT_FOUND when nothing matches.
VT_API HMODULE GetModuleHandle(LPCSTR lpModuleName);
VT_API HMODULE GetModuleHandleA(LPCSTR lpModuleName);

// --- Files and folders ---
// FILE_ATTRIBUTE_DIRECTORY for a folder; FILE_ATTRIBUTE_ARCHIVE for a file,
// plus FILE_ATTRIBUTE_READONLY when nobody may write it (no write permission
// bit); FILE_ATTRIBUTE_NORMAL for anything else. INVALID_FILE_ATTRIBUTES with
// the last error set when the path does not exist.
VT_API DWORD GetFileAttributes(LPCSTR lpFileName);
VT_API DWORD GetFileAttributesA(LPCSTR lpFileName);
// The attributes, times and size of a file or folder (a link is followed).
// dwFileAttributes is as GetFileAttributes gives it, except that anything
// that is neither a file nor a folder (a FIFO, a device, a socket) is
// FILE_ATTRIBUTE_DEVICE. Linux keeps no creation time: ftCreationTime is the
// time of the last change of the file's status (a write, a rename, a change
// of its attributes), which no program can set back. Nothing is opened.
typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;
typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;
VT_API BOOL GetFileAttributesEx(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
VT_API BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
// Fails with ERROR_ALREADY_EXISTS (anything of that name exists),
// ERROR_PATH_NOT_FOUND (a folder on the way is missing), ERROR_ACCESS_DENIED
// (no rights on the parent folder), ERROR_INVALID_NAME. Security attributes
// are ignored.
VT_API BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
VT_API BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY (not a folder), ERROR_PATH_NOT_FOUND...
VT_API BOOL RemoveDirectory(LPCSTR lpPathName);
VT_API BOOL RemoveDirectoryA(LPCSTR lpPathName);
// ERROR_ACCESS_DENIED for a folder or a read-only file, ERROR_SHARING_VIOLATION
// for a file this process has open through CFile.
VT_API BOOL DeleteFile(LPCSTR lpFileName);
VT_API BOOL DeleteFileA(LPCSTR lpFileName);
// Renames a file or folder; fails with ERROR_ALREADY_EXISTS when the new
// name exists.
VT_API BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
VT_API BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
// The current directory as a Windows path: the length without the
// terminator, or the size needed (with the terminator) when the buffer is
// too small.
VT_API DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);
VT_API DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
VT_API BOOL SetCurrentDirectory(LPCSTR lpPathName);
VT_API BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// $TMPDIR (or /tmp) as a Windows path with a trailing backslash; the same
// length rules as GetCurrentDirectory.
VT_API DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);
VT_API DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

// --- Fault injection ---
enum VtFileOp {
    VT_FOP_OPEN,    // opening or creating a file (CFile::Open, CAtomicFile::Open)
    VT_FOP_WRITE,   // one Write call
    VT_FOP_FSYNC,   // syncing a file or a folder (CFile::Flush, CAtomicFile::Commit)
    VT_FOP_CLOSE,   // closing a file
    VT_FOP_RENAME,  // renaming (CFile::Rename, MoveFile, CAtomicFile::Commit)
    VT_FOP_MKDIR,   // CreateDirectory
};
// Queues a fault: the nth call of that kind from now on (1 = the next one)
// fails with errno err. Several faults may be queued.
VT_API void VtInjectFileFault(VtFileOp op, int nth, int err);
// Drops every queued fault.
VT_API void VtClearFileFaults();
// Called by each file operation before it acts: the errno to fail with, or 0.
VT_API int VtFileFaultCheck(VtFileOp op);

// --- Share modes between the platform's open files ---
// Used by the class library's file classes. VtShareAcquire registers an open
// of the file behind fd with its access (GENERIC_READ / GENERIC_WRITE) and
// share mode (FILE_SHARE_READ / FILE_SHARE_WRITE), after checking both
// against the process's other open instances of that file and taking an
// advisory lock for other processes. It returns the entry (never 0), or 0
// with ERROR_SHARING_VIOLATION set. VtShareRelease drops the entry and the
// lock. VtShareInUse tells whether any entry names the file at a Linux path.
VT_API unsigned long VtShareAcquire(int fd, DWORD dwDesiredAccess, DWORD dwShareMode);
VT_API void VtShareRelease(unsigned long nEntry);
VT_API BOOL VtShareInUse(const char* unixPath);
// The Win32 error for errno err from an operation on unixPath: ENOENT becomes
// ERROR_PATH_NOT_FOUND when the folder of unixPath does not exist.
VT_API DWORD VtPathErrnoToWin32(int err, const char* unixPath);
// Maps a Windows path like VtWindowsPathToUnix; FALSE (with
// ERROR_INVALID_NAME or ERROR_PATH_NOT_FOUND set) when the name cannot be a
// Windows file name (characters such as < > " | ? * or a ':' after the drive).
VT_API BOOL VtMapWindowsPath(const char* ansiPath, std::string* pUnixPath);
