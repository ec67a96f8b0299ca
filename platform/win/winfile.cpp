// winfile.cpp - last-error code, errno translation, path mapping, the fault
// injector, modules (GetModuleFileName / GetModuleHandle) and the folder and
// file calls.
//
// Index
//   last error            GetLastError, SetLastError, VtErrnoToWin32
//   fault injector        VtInjectFileFault, VtClearFileFaults, VtFileFaultCheck
//   path mapping          VtMapWindowsPath, VtWindowsPathToUnix, VtUnixPathToWindows
//   modules               VtSetProgramPath, GetModuleFileName, GetModuleHandle
//   files and folders     GetFileAttributes, CreateDirectory, RemoveDirectory,
//                         DeleteFile, MoveFile, current and temporary folders
//
// The share-mode table lives in winfile_share.cpp.
#include "winfile.h"

#include "winnls.h"
#include "winres.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

// --- Last error ------------------------------------------------------------

namespace {
thread_local DWORD t_dwLastError = 0;
}

DWORD GetLastError() { return t_dwLastError; }
void SetLastError(DWORD dwErrCode) { t_dwLastError = dwErrCode; }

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

namespace {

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
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DWORD VtPathErrnoToWin32(int err, const char* unixPath) {
    if (err == ENOENT && unixPath != nullptr && !IsFolder(ParentOf(unixPath))) return ERROR_PATH_NOT_FOUND;
    return VtErrnoToWin32(err);
}

// --- Fault injector -----------------------------------------------------------

namespace {

struct Fault {
    VtFileOp op;
    int nRemaining;  // calls of that kind still to pass before this one fails
    int err;
};

std::mutex& FaultMutex() {
    static std::mutex* p = new std::mutex;  // never destroyed: file calls may run during exit
    return *p;
}
std::vector<Fault>& Faults() {
    static std::vector<Fault>* p = new std::vector<Fault>;
    return *p;
}

}  // namespace

void VtInjectFileFault(VtFileOp op, int nth, int err) {
    if (nth < 1) nth = 1;
    std::lock_guard<std::mutex> lock(FaultMutex());
    Faults().push_back(Fault{op, nth, err});
}

void VtClearFileFaults() {
    std::lock_guard<std::mutex> lock(FaultMutex());
    Faults().clear();
}

int VtFileFaultCheck(VtFileOp op) {
    std::lock_guard<std::mutex> lock(FaultMutex());
    std::vector<Fault>& faults = Faults();
    int result = 0;
    for (size_t i = 0; i < faults.size();) {
        if (faults[i].op == op && --faults[i].nRemaining <= 0) {
            if (result == 0) result = faults[i].err;
            faults.erase(faults.begin() + (ptrdiff_t)i);
            continue;
        }
        ++i;
    }
    return result;
}

// --- Path mapping ---------------------------------------------------------------

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

std::string StripTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string CurrentFolder();

// The folder below which drives A: to Y: live (a relative VT_DRIVES is taken
// from the current directory).
std::string DrivesBase() {
    const char* env = getenv("VT_DRIVES");
    if (env != nullptr && *env == '/') return StripTrailingSlashes(env);
    if (env != nullptr && *env != 0) return StripTrailingSlashes(CurrentFolder() + "/" + env);
    const char* home = getenv("HOME");
    if (home != nullptr && *home != 0) return StripTrailingSlashes(std::string(home) + "/.vtdrives");
    return "/tmp/vtdrives-" + std::to_string((unsigned long)getuid());
}

// Creates the folder and its parents; errors are left to the caller's own
// operation to report.
void MakeFolders(const std::string& path) {
    if (IsFolder(path)) return;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return;
        }
    }
}

std::string CurrentFolder() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
}

// The root followed by the components, separated by single slashes.
std::string JoinComponents(const std::string& root, const std::vector<std::string>& parts, bool bTrailingSep) {
    std::string out = root;
    for (const std::string& part : parts) {
        if (out.empty() || out.back() != '/') out += '/';
        out += part;
    }
    if (bTrailingSep && !parts.empty()) out += '/';
    if (out.empty()) out = "/";
    return out;
}

// A name character that Windows refuses in a file name.
bool IsInvalidNameChar(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

// Splits rest (UTF-8) at separators, applying "." and ".." by name. FALSE
// when a component holds a character that Windows refuses.
bool SplitComponents(const std::string& rest, std::vector<std::string>* pParts, bool bResolveDots, bool bValidate) {
    std::string cur;
    auto flush = [&]() -> bool {
        if (cur.empty()) return true;
        if (bValidate)
            for (unsigned char c : cur)
                if (IsInvalidNameChar(c)) return false;
        if (bResolveDots && cur == ".") {
        } else if (bResolveDots && cur == "..") {
            if (!pParts->empty()) pParts->pop_back();
        } else {
            pParts->push_back(cur);
        }
        cur.clear();
        return true;
    };
    for (char c : rest) {
        if (IsSep(c)) {
            if (!flush()) return false;
        } else {
            cur += c;
        }
    }
    return flush();
}

// The drive letter whose folder holds the Linux path, or 0.
char DriveOfUnixPath(const std::string& absPath, std::string* pRest) {
    const std::string base = DrivesBase();
    if (absPath.size() < base.size() + 2 || absPath.compare(0, base.size(), base) != 0) return 0;
    if (absPath[base.size()] != '/') return 0;
    char letter = absPath[base.size() + 1];
    if (letter < 'a' || letter > 'y') return 0;
    size_t after = base.size() + 2;
    if (after < absPath.size() && absPath[after] != '/') return 0;
    if (pRest != nullptr) *pRest = absPath.substr(after);
    return ToUpperAscii(letter);
}

}  // namespace

std::string VtDriveFolder(char chDrive) {
    chDrive = ToUpperAscii(chDrive);
    if (chDrive == 'Z' || !IsAsciiAlpha(chDrive)) return "/";
    return DrivesBase() + "/" + ToLowerAscii(chDrive);
}

namespace {

// The mapping; with bValidate, names Windows refuses fail it.
BOOL MapPath(const char* ansiPath, std::string* pUnixPath, bool bValidate) {
    pUnixPath->clear();
    if (ansiPath == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Converted first: in UTF-8 a byte 0x5C is always a backslash.
    std::string path = VtAnsiToUtf8(ansiPath);
    if (path.compare(0, 4, "\\\\?\\") == 0 || path.compare(0, 4, "//?/") == 0) path.erase(0, 4);

    std::string root;
    std::string rest;
    bool bAbsolute = true;
    if (path.size() >= 2 && IsAsciiAlpha(path[0]) && path[1] == ':') {
        // "X:" and "X:\..." are on drive X; "X:name" is taken from its root
        // as well (there is no per-drive current directory).
        char drive = ToUpperAscii(path[0]);
        root = VtDriveFolder(drive);
        if (drive != 'Z') MakeFolders(root);
        rest = path.substr(2);
    } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
        // A network name: no network here, so it stays a rooted path.
        root = "/";
        rest = path.substr(2);
    } else if (!path.empty() && IsSep(path[0])) {
        // The root of the current directory's drive.
        std::string driveRest;
        char drive = DriveOfUnixPath(CurrentFolder(), &driveRest);
        root = drive != 0 ? VtDriveFolder(drive) : "/";
        rest = path;
    } else {
        bAbsolute = false;
        rest = path;
    }

    std::vector<std::string> parts;
    if (!SplitComponents(rest, &parts, bAbsolute, bValidate)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    bool bTrailingSep = !rest.empty() && IsSep(rest.back());
    if (bAbsolute) {
        *pUnixPath = JoinComponents(root, parts, bTrailingSep);
    } else {
        if (parts.empty()) {
            SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
            return FALSE;
        }
        std::string out;
        for (const std::string& part : parts) {
            if (!out.empty()) out += '/';
            out += part;
        }
        if (bTrailingSep) out += '/';
        *pUnixPath = out;
    }
    return TRUE;
}

}  // namespace

BOOL VtMapWindowsPath(const char* ansiPath, std::string* pUnixPath) { return MapPath(ansiPath, pUnixPath, true); }

std::string VtWindowsPathToUnix(const char* ansiPath) {
    // Names Windows would refuse are mapped all the same; the calls that
    // act on files refuse them.
    std::string out;
    if (ansiPath != nullptr) MapPath(ansiPath, &out, false);
    return out;
}

std::string VtUnixPathToWindows(const char* utf8Path) {
    if (utf8Path == nullptr) return std::string();
    std::string path = utf8Path;
    if (path.empty() || path[0] != '/') path = CurrentFolder() + "/" + path;
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (cur == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!cur.empty() && cur != ".") {
                parts.push_back(cur);
            }
            cur.clear();
        } else {
            cur += path[i];
        }
    }
    std::string norm = "/";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) norm += '/';
        norm += parts[i];
    }

    std::string rest;
    std::string win;
    char drive = DriveOfUnixPath(norm, &rest);
    if (drive != 0) {
        win = std::string(1, drive) + ":" + (rest.empty() ? std::string("/") : rest);
    } else {
        win = "Z:" + norm;
    }
    for (char& c : win)
        if (c == '/') c = '\\';
    return VtUtf8ToAnsi(win.c_str());
}

// --- Modules ----------------------------------------------------------------------

namespace {

std::mutex& ProgramMutex() {
    static std::mutex* p = new std::mutex;
    return *p;
}
std::string& ProgramPathOverride() {
    static std::string* p = new std::string;
    return *p;
}

std::string SelfExe() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        if ((size_t)n < buf.size()) return std::string(buf.data(), (size_t)n);
        buf.resize(buf.size() * 2);
    }
}

// The instance handle of each loaded object, in load order (the program
// first), with its file name ("" for the program).
struct LoadedObject {
    HINSTANCE hInstance;
    std::string strName;
};

int CollectObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* out = static_cast<std::vector<LoadedObject>*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            const void* addr = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            HINSTANCE h = VtInstanceFromAddress(addr);
            if (h != nullptr) out->push_back(LoadedObject{h, info->dlpi_name != nullptr ? info->dlpi_name : ""});
            break;
        }
    }
    return 0;
}

std::vector<LoadedObject> LoadedObjects() {
    std::vector<LoadedObject> out;
    dl_iterate_phdr(CollectObject, &out);
    return out;
}

HINSTANCE ProgramInstance() {
    static HINSTANCE s_hProgram = []() -> HINSTANCE {
        std::vector<LoadedObject> objects = LoadedObjects();
        return objects.empty() ? nullptr : objects.front().hInstance;
    }();
    return s_hProgram;
}

// "VantorTradeView.dll", "libfoo.so.6" -> "vantortradeview", "libfoo".
std::string ModuleStem(const std::string& name) {
    std::string base = name;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    for (char& c : base) c = ToLowerAscii(c);
    size_t so = base.find(".so");
    if (so != std::string::npos && (so + 3 == base.size() || base[so + 3] == '.')) return base.substr(0, so);
    for (const char* ext : {".dll", ".exe"}) {
        size_t len = strlen(ext);
        if (base.size() > len && base.compare(base.size() - len, len, ext) == 0) return base.substr(0, base.size() - len);
    }
    return base;
}

// Win32 rule for module file names: nSize-1 bytes (here never half a
// double-byte character) and the terminator when the buffer is too small.
DWORD CopyTruncated(const std::string& text, LPSTR lpBuffer, DWORD nSize) {
    if (lpBuffer == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() < nSize) {
        memcpy(lpBuffer, text.data(), text.size());
        lpBuffer[text.size()] = 0;
        return (DWORD)text.size();
    }
    size_t n = 0;
    const size_t limit = nSize - 1;
    while (n < limit) {
        unsigned char c = (unsigned char)text[n];
        size_t len = (c >= 0x81 && c <= 0xFE && n + 1 < text.size()) ? 2 : 1;
        if (n + len > limit) break;
        n += len;
    }
    memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

}  // namespace

void VtSetProgramPath(const char* unixPath) {
    std::string path;
    if (unixPath != nullptr && *unixPath != 0) {
        path = unixPath;
        if (path[0] != '/') path = CurrentFolder() + "/" + path;
    }
    std::lock_guard<std::mutex> lock(ProgramMutex());
    ProgramPathOverride() = path;
}

std::string VtGetProgramPath() {
    {
        std::lock_guard<std::mutex> lock(ProgramMutex());
        if (!ProgramPathOverride().empty()) return ProgramPathOverride();
    }
    return SelfExe();
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string unixPath;
    if (hModule == nullptr || hModule == ProgramInstance()) {
        unixPath = VtGetProgramPath();
    } else {
        Dl_info info;
        if (dladdr(reinterpret_cast<const void*>(hModule), &info) == 0 || info.dli_fbase != (void*)hModule ||
            info.dli_fname == nullptr || *info.dli_fname == 0) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            if (lpFilename != nullptr && nSize > 0) lpFilename[0] = 0;
            return 0;
        }
        char resolved[PATH_MAX];
        unixPath = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    }
    return CopyTruncated(VtUnixPathToWindows(unixPath.c_str()), lpFilename, nSize);
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    return GetModuleFileName(hModule, lpFilename, nSize);
}

HMODULE GetModuleHandle(LPCSTR lpModuleName) {
    if (lpModuleName == nullptr) return ProgramInstance();
    std::string wanted = ModuleStem(VtAnsiToUtf8(lpModuleName));
    if (wanted == ModuleStem(VtGetProgramPath())) return ProgramInstance();
    for (const LoadedObject& obj : LoadedObjects()) {
        if (!obj.strName.empty() && ModuleStem(obj.strName) == wanted) return obj.hInstance;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) { return GetModuleHandle(lpModuleName); }

// --- Files and folders ---------------------------------------------------------------

namespace {

// Maps the path or sets the last error.
bool MapOrFail(LPCSTR lpPath, std::string* pUnix) {
    if (lpPath == nullptr || *lpPath == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return VtMapWindowsPath(lpPath, pUnix) != FALSE;
}

bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

}  // namespace

DWORD GetFileAttributes(LPCSTR lpFileName) {
    std::string path;
    if (lpFileName != nullptr && *lpFileName == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!MapOrFail(lpFileName, &path)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(VtPathErrnoToWin32(errno, path.c_str()));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISREG(st.st_mode)) return FILE_ATTRIBUTE_ARCHIVE | (IsReadOnlyMode(st.st_mode) ? FILE_ATTRIBUTE_READONLY : 0);
    return FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) { return GetFileAttributes(lpFileName); }

namespace {

FILETIME ToFileTime(const struct timespec& ts) {
    // 100-nanosecond steps since 1601-01-01.
    const unsigned long long k1601To1970 = 116444736000000000ull;
    unsigned long long v = k1601To1970 + (unsigned long long)ts.tv_sec * 10000000ull + (unsigned long long)ts.tv_nsec / 100;
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)(v & 0xFFFFFFFFu);
    ft.dwHighDateTime = (DWORD)(v >> 32);
    return ft;
}

}  // namespace

BOOL GetFileAttributesEx(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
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
    unsigned long long nSize = S_ISREG(st.st_mode) ? (unsigned long long)st.st_size : 0;
    pData->nFileSizeHigh = (DWORD)(nSize >> 32);
    pData->nFileSizeLow = (DWORD)(nSize & 0xFFFFFFFFu);
    return TRUE;
}

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    return GetFileAttributesEx(lpFileName, fInfoLevelId, lpFileInformation);
}

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    std::string path;
    if (!MapOrFail(lpPathName, &path)) return FALSE;
    if (int err = VtFileFaultCheck(VT_FOP_MKDIR)) {
        SetLastError(VtPathErrnoToWin32(err, path.c_str()));
        return FALSE;
    }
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
        int err = errno;
        if (err == ENOTDIR) {
            SetLastError(IsFolder(ParentOf(path)) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        } else if (err == EEXIST || err == ENOTEMPTY) {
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
    std::string win = VtUnixPathToWindows(tmp != nullptr && *tmp == '/' ? tmp : "/tmp");
    if (win.empty() || win.back() != '\\') win += '\\';
    return CopyOrNeed(win, nBufferLength, lpBuffer);
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) { return GetTempPath(nBufferLength, lpBuffer); }
