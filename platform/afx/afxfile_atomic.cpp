// afxfile_atomic.cpp - CAtomicFile, the atomic and durable whole-file replace.
//
// Call flow:
//   Open    map the path -> fault check (open) -> check the target the way an
//           exclusive read/write open would (folder, read-only, rights, share
//           modes: the target is then held as open exclusively) -> create
//           ".<name>.~<random>.tmp" in the same folder with O_EXCL -> give it
//           the target's permission bits
//   Write   fault check (write) -> write(2) until everything is written
//   Commit  fsync the temporary file -> close it -> hard-link the old target
//           to a backup name -> rename the temporary file over the target ->
//           fsync the folder -> drop the backup link
// Any failure removes the temporary file. A failure after the rename (the
// folder sync) renames the backup link back over the target, so the old
// bytes are in place again; where no backup link could be made (a file
// system without hard links) that last step cannot be undone and only the
// exception reports it.
#include "afxfile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

struct CAtomicFile::Impl {
    std::string strTarget;   // Linux path of the file being replaced
    std::string strFolder;   // its folder
    std::string strTemp;     // the temporary file (empty once renamed or removed)
    int fd = -1;             // the temporary file
    int fdTarget = -1;       // the old target, held for the share rule (-1: none)
    unsigned long nShareEntry = 0;
    bool bTargetExisted = false;
};

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name in the target's folder that nothing else uses yet: ".<base>.~<hex><suffix>".
std::string SiblingName(const std::string& folder, const std::string& base, const char* suffix) {
    static thread_local std::mt19937_64 rng(std::random_device{}() ^ ((uint64_t)getpid() << 32));
    static const char hex[] = "0123456789abcdef";
    std::string tag;
    uint64_t r = rng();
    for (int i = 0; i < 12; ++i, r >>= 4) tag += hex[r & 15];
    // Leave room in the 255-byte name limit for the decoration.
    std::string shortBase = base.size() > 200 ? base.substr(0, 200) : base;
    return (folder == "/" ? std::string() : folder) + "/." + shortBase + ".~" + tag + suffix;
}

void Fill(CFileException* pError, DWORD dwOsError, LPCTSTR lpszFileName, int nErrno) {
    SetLastError(dwOsError);
    if (pError != nullptr)
        pError->SetCause(CFileException::OsErrorToException((LONG)dwOsError), (LONG)dwOsError, lpszFileName, nErrno);
}

// Releases everything the replace holds; removes the temporary file.
void Release(CAtomicFile::Impl* p) {
    if (p->fd >= 0) close(p->fd);
    p->fd = -1;
    if (!p->strTemp.empty()) unlink(p->strTemp.c_str());
    p->strTemp.clear();
    VtShareRelease(p->nShareEntry);
    p->nShareEntry = 0;
    if (p->fdTarget >= 0) close(p->fdTarget);
    p->fdTarget = -1;
}

int SyncFolder(const std::string& folder) {
    int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return errno;
    int err = 0;
    // A file system that cannot sync folders says EINVAL: nothing to wait for.
    if (fsync(dfd) != 0 && errno != EINVAL) err = errno;
    close(dfd);
    return err;
}

}  // namespace

CAtomicFile::CAtomicFile() : m_pImpl(nullptr) {}

CAtomicFile::~CAtomicFile() { Abort(); }

BOOL CAtomicFile::Open(LPCTSTR lpszFileName, CFileException* pError) {
    Abort();
    m_strFileName = lpszFileName;
    LPCTSTR name = m_strFileName;

    std::string target;
    if (lpszFileName == nullptr || *lpszFileName == 0 || !VtMapWindowsPath(lpszFileName, &target)) {
        Fill(pError, lpszFileName != nullptr && *lpszFileName ? GetLastError() : ERROR_PATH_NOT_FOUND, name, 0);
        return FALSE;
    }
    if (int err = VtFileFaultCheck(VT_FOP_OPEN)) {
        Fill(pError, VtPathErrnoToWin32(err, target.c_str()), name, err);
        return FALSE;
    }
    // A link is replaced at the file it names, not turned into a file.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved) != nullptr) target = resolved;
    }

    Impl* p = new Impl;
    p->strTarget = target;
    p->strFolder = FolderOf(target);
    if (stat(target.c_str(), &st) == 0) {
        p->bTargetExisted = true;
        if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) {
            delete p;
            Fill(pError, ERROR_ACCESS_DENIED, name, S_ISDIR(st.st_mode) ? EISDIR : EACCES);
            return FALSE;
        }
        if (access(target.c_str(), R_OK | W_OK) != 0) {
            int err = errno;
            delete p;
            Fill(pError, VtErrnoToWin32(err), name, err);
            return FALSE;
        }
        p->fdTarget = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (p->fdTarget < 0) {
            int err = errno;
            delete p;
            Fill(pError, VtPathErrnoToWin32(err, target.c_str()), name, err);
            return FALSE;
        }
        p->nShareEntry = VtShareAcquire(p->fdTarget, GENERIC_READ | GENERIC_WRITE, 0);
        if (p->nShareEntry == 0) {
            DWORD dwErr = GetLastError();
            Release(p);
            delete p;
            Fill(pError, dwErr, name, 0);
            return FALSE;
        }
    } else {
        int err = errno;
        if (err != ENOENT || !IsFolder(p->strFolder)) {
            delete p;
            Fill(pError, VtPathErrnoToWin32(err, target.c_str()), name, err);
            return FALSE;
        }
    }

    const std::string base = BaseOf(target);
    for (int attempt = 0; attempt < 100 && p->fd < 0; ++attempt) {
        std::string temp = SiblingName(p->strFolder, base, ".tmp");
        p->fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (p->fd >= 0) {
            p->strTemp = temp;
        } else if (errno != EEXIST) {
            int err = errno;
            Release(p);
            delete p;
            Fill(pError, VtPathErrnoToWin32(err, temp.c_str()), name, err);
            return FALSE;
        }
    }
    if (p->fd < 0) {
        Release(p);
        delete p;
        Fill(pError, ERROR_CANNOT_MAKE, name, EEXIST);
        return FALSE;
    }
    if (p->bTargetExisted) {
        // The new file keeps the old one's permission bits and, where the
        // process may, its owner.
        fchmod(p->fd, st.st_mode & 07777);
        if (st.st_uid != geteuid() || st.st_gid != getegid()) {
            if (fchown(p->fd, st.st_uid, st.st_gid) != 0) {
                // Not permitted: the file belongs to this user from now on.
            }
        }
    }
    m_pImpl = p;
    return TRUE;
}

void CAtomicFile::Write(const void* lpBuf, UINT nCount) {
    if (m_pImpl == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (nCount == 0) return;
    int err = VtFileFaultCheck(VT_FOP_WRITE);
    const char* bytes = static_cast<const char*>(lpBuf);
    UINT done = 0;
    while (err == 0 && done < nCount) {
        ssize_t n = write(m_pImpl->fd, bytes + done, nCount - done);
        if (n < 0) {
            if (errno != EINTR) err = errno;
        } else if (n == 0) {
            err = ENOSPC;
        } else {
            done += (UINT)n;
        }
    }
    if (err != 0) {
        Abort();
        CFileException::ThrowErrno(err, m_strFileName);
    }
}

void CAtomicFile::Commit() {
    if (m_pImpl == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    Impl* p = m_pImpl;
    auto fail = [&](int err) {
        Abort();
        CFileException::ThrowErrno(err, m_strFileName);
    };

    int err = VtFileFaultCheck(VT_FOP_FSYNC);
    if (err == 0 && fsync(p->fd) != 0) err = errno;
    if (err != 0) fail(err);

    err = VtFileFaultCheck(VT_FOP_CLOSE);
    int fd = p->fd;
    p->fd = -1;
    if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) fail(err);

    std::string backup;
    if (p->bTargetExisted) {
        backup = SiblingName(p->strFolder, BaseOf(p->strTarget), ".old");
        if (link(p->strTarget.c_str(), backup.c_str()) != 0) backup.clear();
    }

    err = VtFileFaultCheck(VT_FOP_RENAME);
    if (err == 0 && rename(p->strTemp.c_str(), p->strTarget.c_str()) != 0) err = errno;
    if (err != 0) {
        if (!backup.empty()) unlink(backup.c_str());
        fail(err);
    }
    p->strTemp.clear();  // it is the target now

    err = VtFileFaultCheck(VT_FOP_FSYNC);
    if (err == 0) err = SyncFolder(p->strFolder);
    if (err != 0) {
        // Not durable: put the old file back so that the caller's view (the
        // replace failed) is what the disk holds.
        if (!backup.empty())
            rename(backup.c_str(), p->strTarget.c_str());
        else if (!p->bTargetExisted)
            unlink(p->strTarget.c_str());
        SyncFolder(p->strFolder);
        fail(err);
    }
    if (!backup.empty()) unlink(backup.c_str());

    Release(p);
    delete p;
    m_pImpl = nullptr;
}

void CAtomicFile::Abort() {
    if (m_pImpl == nullptr) return;
    Release(m_pImpl);
    delete m_pImpl;
    m_pImpl = nullptr;
}

CString CAtomicFile::GetFilePath() const { return m_strFileName; }
