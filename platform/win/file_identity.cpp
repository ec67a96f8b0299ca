// file_identity.cpp - VtGetFileIdentity: the state of a regular file, so that
// a caller can prove a file unchanged since it last read or wrote it.
#include "winfile.h"

#include <errno.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

BOOL VtGetFileIdentity(LPCSTR lpFileName, VT_FILE_IDENTITY* pIdentity) {
    if (lpFileName == nullptr || pIdentity == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string unixPath;
    if (!VtMapWindowsPath(lpFileName, &unixPath)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    // The clock first: a change after it shows a time at or after this tick.
    // File times come from the kernel's coarse real-time clock.
    struct timespec tsNow;
    clock_gettime(CLOCK_REALTIME_COARSE, &tsNow);
    struct stat st;
    if (::stat(unixPath.c_str(), &st) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, unixPath.c_str()));
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    pIdentity->nDevice = (unsigned long long)st.st_dev;
    pIdentity->nInode = (unsigned long long)st.st_ino;
    pIdentity->nSize = (unsigned long long)st.st_size;
    pIdentity->nModified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    pIdentity->nChanged = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    pIdentity->nTick = (long long)tsNow.tv_sec * 1000000000LL + tsNow.tv_nsec;
    return TRUE;
}
