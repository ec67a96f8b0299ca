// winfile_error.cpp - the thread's last-error code and the translation of
// errno values into Win32 error codes.
//   GetLastError, SetLastError, VtErrnoToWin32, VtPathErrnoToWin32
#include "winfile.h"
#include "winfile_internal.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

using vt::file::IsFolder;
using vt::file::ParentOf;

namespace {
// Starts at 0 in each thread. Nothing here resets it on success, so its value means something only
// right after a call has reported failure.
thread_local DWORD t_dwLastError = 0;
}

DWORD GetLastError() { return t_dwLastError; }
void SetLastError(DWORD dwErrCode) { t_dwLastError = dwErrCode; }

// Only translates: the last-error code is left alone, so the caller passes the result to
// SetLastError itself. An errno without a case becomes ERROR_GEN_FAILURE.
DWORD VtErrnoToWin32(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: case ENXIO: case ENODEV: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES: case EPERM: case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EAGAIN: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EDEADLK: case ENOLCK: return ERROR_LOCK_VIOLATION;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_HANDLE_DISK_FULL;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    case EBUSY: return ERROR_BUSY;
    case ENOSYS: case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_IO_DEVICE;
    default: return ERROR_GEN_FAILURE;
    }
}

namespace vt::file {

// Works on the text alone, without touching the disk. Trailing slashes go first, so "/a/b/" gives
// "/a"; "/a" gives "/" and a bare "a" gives ".".
std::string ParentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as one. Any stat failure, a lack of
    // permission included, also gives false.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace vt::file

DWORD VtPathErrnoToWin32(int err, const char* unixPath) {
    // ENOENT alone does not say which part is missing. For "/x/y/f" without a folder "/x/y" the
    // result is ERROR_PATH_NOT_FOUND; with it, ERROR_FILE_NOT_FOUND.
    if (err == ENOENT && unixPath != nullptr && !IsFolder(ParentOf(unixPath))) return ERROR_PATH_NOT_FOUND;
    return VtErrnoToWin32(err);
}
