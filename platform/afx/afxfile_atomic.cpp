// afxfile_atomic.cpp - CAtomicFile, the atomic and durable whole-file replace.
//
// Call flow:
//   Open    map the path -> fault check (open) -> follow a link to the file
//           it names -> refuse a target that is not a regular file (FIFO,
//           device, socket, folder) without opening it -> check the target
//           the way an exclusive read/write open would (read-only, rights,
//           share modes: the target is then held as open exclusively) ->
//           remove stale temporaries of earlier saves of the same target ->
//           create ".<name>.~<random>.tmp" in the same folder with O_EXCL and
//           lock it -> give it the target's permission bits
//   Write   fault check (write) -> write(2) until everything is written, with
//           SIGXFSZ held back on this thread (a file size limit fails the
//           write instead of ending the process) -> once a megabyte or more
//           waits, start the disk writing it (a text written in pieces is on
//           its way to the disk while the next piece is built, and Commit's
//           fsync waits for less)
//   Commit  fsync the temporary file -> close it -> hard-link the old target
//           to a backup name -> rename the temporary file over the target ->
//           fsync the folder -> drop the backup link
// Any failure removes the temporary file.
//
// Stale temporaries: a save that is killed leaves its ".tmp" (and, killed
// between the two steps of the replace, its ".old" link) behind. Every save
// holds an exclusive flock on its temporary file from its creation on, and
// on the old target while it replaces it, so a leftover whose lock can be
// taken belongs to no running save. The next save of the same target
// removes such leftovers of its own naming pattern: a ".tmp" once it has not
// been written for kStaleSeconds (which covers the instants between creating
// and locking it, and between closing and renaming it), a ".old" at once.
// Names of other targets and any other name are never touched. A failure after the rename (the
// folder sync) renames the backup link back over the target, so the old
// bytes are in place again; where no backup link could be made (a file
// system without hard links) that last step cannot be undone and only the
// exception reports it.
#include "afxfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>

struct CAtomicFile::Impl {
    std::string strTarget;   // Linux path of the file being replaced
    std::string strFolder;   // its folder
    std::string strTemp;     // the temporary file (empty once renamed or removed)
    int fd = -1;             // the temporary file
    int fdTarget = -1;       // the old target, held for the share rule (-1: none)
    off_t nWritten = 0;      // bytes written to the temporary file so far
    off_t nStarted = 0;      // of those, the bytes the disk has been asked to write
    unsigned long nShareEntry = 0;
    bool bTargetExisted = false;
};

namespace {

// A temporary file that has not been written for this long and whose lock is
// free belongs to a save that no longer runs.
const time_t kStaleSeconds = 60;
// Written bytes are handed to the disk once this many are waiting.
const off_t kWritebackStep = 1 << 20;
// The random part of a sibling name: twelve lower-case hex digits.
const size_t kTagLength = 12;
// Longer names are cut in sibling names (see SiblingName), so their siblings
// could be another target's.
const size_t kMaxSiblingBase = 200;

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
    for (size_t i = 0; i < kTagLength; ++i, r >>= 4) tag += hex[r & 15];
    // Leave room in the 255-byte name limit for the decoration.
    std::string shortBase = base.size() > kMaxSiblingBase ? base.substr(0, kMaxSiblingBase) : base;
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

// Removes what killed saves of the target left in its folder: names
// ".<base>.~<tag>.tmp" and ".<base>.~<tag>.old" that no running save holds
// (see the top of the file). pTarget is the target as it is now, or null.
void RemoveStaleSiblings(const std::string& folder, const std::string& base, const struct stat* pTarget) {
    if (base.size() > kMaxSiblingBase) return;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = "." + base + ".~";
    const time_t now = time(nullptr);
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kTagLength + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
        bool bHex = true;
        for (size_t i = prefix.size(); i < prefix.size() + kTagLength; ++i)
            bHex = bHex && ((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'));
        const std::string suffix = name.substr(prefix.size() + kTagLength);
        const bool bTemp = suffix == ".tmp";
        if (!bHex || (!bTemp && suffix != ".old")) continue;

        int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        bool bStale = false;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (!bTemp && pTarget != nullptr && st.st_dev == pTarget->st_dev && st.st_ino == pTarget->st_ino)
                bStale = true;  // a second name of the file in place
            else if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                bStale = !bTemp || now - st.st_mtime >= kStaleSeconds;
        }
        if (bStale) unlinkat(dirfd(dir), name.c_str(), 0);
        close(fd);
    }
    closedir(dir);
}

// Holds SIGXFSZ back on the calling thread for its lifetime. A write beyond
// the file size limit then fails with EFBIG instead of ending the process;
// the signal it raised is taken off the thread again unless one was already
// waiting before. The thread's signal mask is restored as it was; no other
// thread and no handler is touched.
class CFileSizeSignalGuard {
public:
    CFileSizeSignalGuard() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGXFSZ);
        m_bBlocked = pthread_sigmask(SIG_BLOCK, &m_set, &m_old) == 0;
        sigset_t pending;
        m_bWasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
    }
    ~CFileSizeSignalGuard() {
        if (!m_bBlocked) return;
        sigset_t pending;
        if (!m_bWasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
            struct timespec zero = {0, 0};
            while (sigtimedwait(&m_set, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    CFileSizeSignalGuard(const CFileSizeSignalGuard&) = delete;
    CFileSizeSignalGuard& operator=(const CFileSizeSignalGuard&) = delete;

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_bBlocked = false;
    bool m_bWasPending = false;
};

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
        // Only a regular file is replaced: a FIFO, a device or a socket would
        // be turned into a file (and opening it could wait or act on it).
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) {
            delete p;
            Fill(pError, ERROR_ACCESS_DENIED, name, S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EACCES : EINVAL);
            return FALSE;
        }
        if (access(target.c_str(), R_OK | W_OK) != 0) {
            int err = errno;
            delete p;
            Fill(pError, VtErrnoToWin32(err), name, err);
            return FALSE;
        }
        p->fdTarget = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (p->fdTarget < 0) {
            int err = errno;
            delete p;
            Fill(pError, VtPathErrnoToWin32(err, target.c_str()), name, err);
            return FALSE;
        }
        struct stat opened;
        if (fstat(p->fdTarget, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino ||
            opened.st_dev != st.st_dev) {
            // Replaced by something else since it was looked at.
            Release(p);
            delete p;
            Fill(pError, ERROR_ACCESS_DENIED, name, EINVAL);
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
    RemoveStaleSiblings(p->strFolder, base, p->bTargetExisted ? &st : nullptr);
    for (int attempt = 0; attempt < 100 && p->fd < 0; ++attempt) {
        std::string temp = SiblingName(p->strFolder, base, ".tmp");
        p->fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (p->fd >= 0) {
            p->strTemp = temp;
            // Held until the file is closed: a running save's temporary file
            // is never taken for a stale one. (Where flock is not available
            // the age rule still protects it.)
            flock(p->fd, LOCK_EX | LOCK_NB);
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
    CFileSizeSignalGuard sizeSignal;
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
    // Only a start, a megabyte or more at a time: the bytes are durable once
    // Commit's fsync has returned, and a file system that cannot do this
    // leaves it all to that fsync.
    m_pImpl->nWritten += (off_t)done;
    if (m_pImpl->nWritten - m_pImpl->nStarted >= kWritebackStep) {
        sync_file_range(m_pImpl->fd, m_pImpl->nStarted, m_pImpl->nWritten - m_pImpl->nStarted, SYNC_FILE_RANGE_WRITE);
        m_pImpl->nStarted = m_pImpl->nWritten;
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
