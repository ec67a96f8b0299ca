// winfile.cpp - the folder and file calls.
//   GetFileAttributes(Ex), CreateDirectory, RemoveDirectory, DeleteFile,
//   MoveFile, current and temporary folders
//
// The other file and module calls of winfile.h live beside it:
//   winfile_error.cpp    last error and errno translation
//   winfile_path.cpp     path mapping
//   winfile_fault.cpp    the fault injector
//   winfile_module.cpp   modules
//   winfile_share.cpp    the share-mode table
#include "winfile.h"
#include "winfile_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

using vt::file::CurrentFolder;
using vt::file::IsFolder;
using vt::file::ParentOf;

namespace {

// Maps the path or sets the last error.
bool MapOrFail(LPCSTR lpPath, std::string* pUnix) {
    // A null or empty path gets ERROR_PATH_NOT_FOUND. Callers that want another code for an empty
    // name must test for it before calling.
    if (lpPath == nullptr || *lpPath == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // No error is set here when the mapping fails, and callers simply return, so they rely on
    // VtMapWindowsPath for the code.
    return VtMapWindowsPath(lpPath, pUnix) != FALSE;
}

// Read-only means that no write bit is set for owner, group or others: 0444 and 0555 qualify, 0644
// does not. Whether this process may write is not considered.
bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

}  // namespace

DWORD GetFileAttributes(LPCSTR lpFileName) {
    std::string path;
    // Tested ahead of MapOrFail, which would report an empty name as ERROR_PATH_NOT_FOUND. A null
    // name still falls through to it.
    if (lpFileName != nullptr && *lpFileName == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!MapOrFail(lpFileName, &path)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // stat follows symbolic links, so a link to a folder answers as a folder and a dangling link
    // fails.
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, path.c_str()));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISREG(st.st_mode)) return FILE_ATTRIBUTE_ARCHIVE | (IsReadOnlyMode(st.st_mode) ? FILE_ATTRIBUTE_READONLY : 0);
    // Devices, pipes and sockets end up here; GetFileAttributesEx reports FILE_ATTRIBUTE_DEVICE
    // for them instead.
    return FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) { return GetFileAttributes(lpFileName); }

namespace {

FILETIME ToFileTime(const struct timespec& ts) {
    // 100-nanosecond steps since 1601-01-01.
    const unsigned long long k1601To1970 = 116444736000000000ull;
    // One second and 500 ns after 1970 gives 116444736000000000 + 10000000 + 5; a remainder below
    // 100 ns is dropped. Times before 1970 also work: a negative tv_sec wraps as unsigned, and the
    // addition wraps it back.
    unsigned long long v = k1601To1970 + (unsigned long long)ts.tv_sec * 10000000ull + (unsigned long long)ts.tv_nsec / 100;
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)(v & 0xFFFFFFFFu);
    ft.dwHighDateTime = (DWORD)(v >> 32);
    return ft;
}

}  // namespace

BOOL GetFileAttributesEx(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    // Arguments are checked before the path, so a bad level or null buffer gives
    // ERROR_INVALID_PARAMETER even when the file is missing.
    if (fInfoLevelId != GetFileExInfoStandard || lpFileInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path;
    if (lpFileName != nullptr && *lpFileName == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!MapOrFail(lpFileName, &path)) return FALSE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, path.c_str()));
        return FALSE;
    }
    // The caller's buffer is first written here, after every failure exit, so a failed call leaves
    // it untouched.
    WIN32_FILE_ATTRIBUTE_DATA* pData = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    if (S_ISDIR(st.st_mode))
        pData->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(st.st_mode))
        pData->dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE | (IsReadOnlyMode(st.st_mode) ? FILE_ATTRIBUTE_READONLY : 0);
    else
        pData->dwFileAttributes = FILE_ATTRIBUTE_DEVICE;
    pData->ftCreationTime = ToFileTime(st.st_ctim);
    pData->ftLastAccessTime = ToFileTime(st.st_atim);
    pData->ftLastWriteTime = ToFileTime(st.st_mtim);
    // Only regular files report a size; folders and devices give 0. The size is split into 32-bit
    // halves: 5368709120 bytes becomes high 1, low 1073741824.
    unsigned long long nSize = S_ISREG(st.st_mode) ? (unsigned long long)st.st_size : 0;
    pData->nFileSizeHigh = (DWORD)(nSize >> 32);
    pData->nFileSizeLow = (DWORD)(nSize & 0xFFFFFFFFu);
    return TRUE;
}

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    return GetFileAttributesEx(lpFileName, fInfoLevelId, lpFileInformation);
}

// The security attributes are ignored; permissions come from mode 0777 reduced by the process
// umask.
BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    std::string path;
    if (!MapOrFail(lpPathName, &path)) return FALSE;
    // An injected fault is an errno value and takes the same translation as a real mkdir failure,
    // but nothing is created on disk.
    if (int err = VtFileFaultCheck(VT_FOP_MKDIR)) {
        SetLastError(VtPathErrnoToWin32(err, path.c_str()));
        return FALSE;
    }
    // mkdir creates only the last component, so a missing parent is a failure.
    if (mkdir(path.c_str(), 0777) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, path.c_str()));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    return CreateDirectory(lpPathName, lpSecurityAttributes);
}

BOOL RemoveDirectory(LPCSTR lpPathName) {
    std::string path;
    if (!MapOrFail(lpPathName, &path)) return FALSE;
    if (rmdir(path.c_str()) != 0) {
        // Saved at once, because the folder test below may make system calls that overwrite errno.
        int err = errno;
        if (err == ENOTDIR) {
            // ENOTDIR has two causes, told apart by the parent. With a file /a/f, removing /a/f
            // gives ERROR_DIRECTORY since /a is a folder; removing /a/f/x gives
            // ERROR_PATH_NOT_FOUND since /a/f is not.
            SetLastError(IsFolder(ParentOf(path)) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        } else if (err == EEXIST || err == ENOTEMPTY) {
            // POSIX allows either errno value for a folder that still has entries.
            SetLastError(ERROR_DIR_NOT_EMPTY);
        } else {
            SetLastError(VtPathErrnoToWin32(err, path.c_str()));
        }
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) { return RemoveDirectory(lpPathName); }

BOOL DeleteFile(LPCSTR lpFileName) {
    std::string path;
    if (!MapOrFail(lpFileName, &path)) return FALSE;
    struct stat st;
    // lstat looks at a symbolic link itself, so a link to a folder passes the folder test below
    // and only the link is removed.
    if (lstat(path.c_str(), &st) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, path.c_str()));
        return FALSE;
    }
    // Windows refuses to delete folders and read-only files this way, and
    // files that are open without delete sharing (the class library never
    // asks for it).
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // unlink succeeds on files that are still open, so the sharing rule has to be enforced before
    // it.
    if (VtShareInUse(path.c_str())) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, path.c_str()));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) { return DeleteFile(lpFileName); }

BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    std::string from, to;
    if (!MapOrFail(lpExistingFileName, &from) || !MapOrFail(lpNewFileName, &to)) return FALSE;
    struct stat st;
    // Checking the source first lets its errors be translated against the old path; later failures
    // are translated against the new one.
    if (lstat(from.c_str(), &st) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, from.c_str()));
        return FALSE;
    }
    if (int err = VtFileFaultCheck(VT_FOP_RENAME)) {
        SetLastError(VtPathErrnoToWin32(err, to.c_str()));
        return FALSE;
    }
    // renameat2 with RENAME_NOREPLACE keeps "the new name must not exist"
    // free of races; where the file system lacks it, check first.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        // EINVAL can also mean a folder is being moved into itself. The plain rename then fails
        // the same way, and its errno replaces the first.
        if (err == EINVAL || err == ENOSYS) {
            if (lstat(to.c_str(), &st) == 0) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
            err = errno;
        }
        SetLastError(VtPathErrnoToWin32(err, to.c_str()));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) { return MoveFile(lpExistingFileName, lpNewFileName); }

namespace {

// Current-directory length rule: the length without the terminator, or the
// size needed with it when the buffer is too small (nothing is written).
DWORD CopyOrNeed(const std::string& text, DWORD nBufferLength, LPSTR lpBuffer) {
    // For a 7-character text, a 7-byte buffer returns 8 and stays unwritten, while an 8-byte
    // buffer is filled and returns 7. A result below nBufferLength therefore means success.
    if (lpBuffer == nullptr || nBufferLength <= text.size()) return (DWORD)text.size() + 1;
    memcpy(lpBuffer, text.c_str(), text.size() + 1);
    return (DWORD)text.size();
}

}  // namespace

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string win = VtUnixPathToWindows(CurrentFolder().c_str());
    // Like Windows, only a drive's root keeps its trailing backslash.
    if (win.size() > 3 && win.back() == '\\') win.pop_back();
    return CopyOrNeed(win, nBufferLength, lpBuffer);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) { return GetCurrentDirectory(nBufferLength, lpBuffer); }

BOOL SetCurrentDirectory(LPCSTR lpPathName) {
    std::string path;
    if (!MapOrFail(lpPathName, &path)) return FALSE;
    // The current folder belongs to the whole process, so this changes how relative paths resolve
    // in every thread.
    if (chdir(path.c_str()) != 0) {
        int err = errno;
        SetLastError(err == ENOTDIR ? ERROR_DIRECTORY : VtPathErrnoToWin32(err, path.c_str()));
        return FALSE;
    }
    return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) { return SetCurrentDirectory(lpPathName); }

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
    const char* tmp = getenv("TMPDIR");
    // TMPDIR counts only when it is an absolute path; unset, empty or relative values fall back to
    // /tmp. Whether the folder exists is not checked.
    std::string win = VtUnixPathToWindows(tmp != nullptr && *tmp == '/' ? tmp : "/tmp");
    // Unlike GetCurrentDirectory, the result must end in a backslash so that callers can append a
    // file name directly.
    if (win.empty() || win.back() != '\\') win += '\\';
    return CopyOrNeed(win, nBufferLength, lpBuffer);
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) { return GetTempPath(nBufferLength, lpBuffer); }
