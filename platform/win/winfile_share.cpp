// winfile_share.cpp - share modes of the files this process has open.
//
// Windows decides at open time whether a file may be opened again: every open
// instance names the access it has and the access it lets others have (its
// share mode), and a new open must fit both ways. Linux has nothing like it,
// so the platform keeps the rule itself for its own opens, in one table keyed
// by device and inode, and takes an advisory flock for other processes (an
// open that shares nothing takes an exclusive lock, any other a shared one).
#include "winfile.h"

#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

namespace {

struct ShareEntry {
    dev_t dev;
    ino_t ino;
    DWORD dwAccess;  // GENERIC_READ | GENERIC_WRITE
    DWORD dwShare;   // FILE_SHARE_READ | FILE_SHARE_WRITE
    int fd;          // the descriptor that holds the advisory lock
};

struct ShareTable {
    std::mutex mutex;
    std::map<unsigned long, ShareEntry> entries;
    unsigned long nNext = 1;
};

ShareTable& Table() {
    static ShareTable* p = new ShareTable;  // never destroyed: files may close during exit
    return *p;
}

// Whether a new open (access, share) fits an existing instance.
bool Compatible(const ShareEntry& e, DWORD dwAccess, DWORD dwShare) {
    if ((dwAccess & GENERIC_READ) && !(e.dwShare & FILE_SHARE_READ)) return false;
    if ((dwAccess & GENERIC_WRITE) && !(e.dwShare & FILE_SHARE_WRITE)) return false;
    if ((e.dwAccess & GENERIC_READ) && !(dwShare & FILE_SHARE_READ)) return false;
    if ((e.dwAccess & GENERIC_WRITE) && !(dwShare & FILE_SHARE_WRITE)) return false;
    return true;
}

}  // namespace

unsigned long VtShareAcquire(int fd, DWORD dwDesiredAccess, DWORD dwShareMode) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        SetLastError(VtErrnoToWin32(errno));
        return 0;
    }
    ShareTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& [id, e] : table.entries) {
        if (e.dev == st.st_dev && e.ino == st.st_ino && !Compatible(e, dwDesiredAccess, dwShareMode)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return 0;
        }
    }
    bool bShareNothing = (dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE)) == 0;
    if (flock(fd, (bShareNothing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        int err = errno;
        SetLastError(err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : VtErrnoToWin32(err));
        // File systems without flock still get the in-process rule.
        if (err == EWOULDBLOCK) return 0;
    }
    unsigned long id = table.nNext++;
    table.entries[id] = ShareEntry{st.st_dev, st.st_ino, dwDesiredAccess, dwShareMode, fd};
    return id;
}

void VtShareRelease(unsigned long nEntry) {
    if (nEntry == 0) return;
    ShareTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.entries.find(nEntry);
    if (it == table.entries.end()) return;
    flock(it->second.fd, LOCK_UN);
    table.entries.erase(it);
}

BOOL VtShareInUse(const char* unixPath) {
    struct stat st;
    if (unixPath == nullptr || stat(unixPath, &st) != 0) return FALSE;
    ShareTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& [id, e] : table.entries)
        if (e.dev == st.st_dev && e.ino == st.st_ino) return TRUE;
    return FALSE;
}
