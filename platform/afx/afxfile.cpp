// afxfile.cpp - CFileException and CFile.
//
// CFile::Open call flow: map the Windows path -> ask the fault injector ->
// refuse what Windows refuses up front (a read-only file opened for writing)
// -> open(2) without truncating -> refuse folders -> register the open in the
// share-mode table (which also takes the advisory lock) -> only then truncate
// for modeCreate, so that a file held open with a conflicting share mode keeps
// its bytes, as on Windows.
#include "afxfile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// --- CFileException ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_nErrno(0), m_strFileName(lpszArchiveName) {}

CFileException::~CFileException() = default;

// Overwrites an existing exception object instead of throwing one; Open reports through it into
// the object its caller passed.
void CFileException::SetCause(int cause, LONG lOsError, LPCTSTR lpszFileName, int nErrno) {
    m_cause = cause;
    m_lOsError = lOsError;
    m_nErrno = nErrno;
    m_strFileName = lpszFileName;
}

// Many codes share one cause: ERROR_FILE_EXISTS and ERROR_ACCESS_DENIED both give accessDenied.
// Callers that need the difference must read m_lOsError, which keeps the original code. A code not
// listed here gives generic.
int PASCAL CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case ERROR_SUCCESS: return CFileException::none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
        return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return CFileException::badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return CFileException::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
        return CFileException::accessDenied;
    case ERROR_INVALID_HANDLE: return CFileException::invalidFile;
    case ERROR_CURRENT_DIRECTORY: return CFileException::removeCurrentDir;
    case ERROR_DIR_NOT_EMPTY: return CFileException::directoryFull;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return CFileException::badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return CFileException::hardIO;
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_LOCK_VIOLATION: return CFileException::lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return CFileException::diskFull;
    case ERROR_HANDLE_EOF: return CFileException::endOfFile;
    default: return CFileException::generic;
    }
}

// Goes through the Win32 code, so an errno value and its Windows counterpart end up with the same
// cause.
int PASCAL CFileException::ErrnoToException(int nErrno) { return OsErrorToException((LONG)VtErrnoToWin32(nErrno)); }

// Does not return. Code 0 would map to none, an exception that says nothing failed, so it is
// thrown as generic instead.
void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
    if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
    AfxThrowFileException(CFileException::generic, lOsError, lpszFileName);
}

// Builds the exception here because AfxThrowFileException has no parameter for errno, which would
// then stay 0. It is thrown by pointer, so handlers must catch CFileException*.
void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
    LONG lOsError = (LONG)VtErrnoToWin32(nErrno);
    CFileException* e = new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
    e->m_nErrno = nErrno;
    throw e;
}

// The help context is cleared even when the call then fails. With a null or zero-sized buffer the
// result is FALSE and no text is written; a text that had to be cut still returns TRUE.
BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    if (lpszError == nullptr || nMaxError == 0) return FALSE;
    const char* what = nullptr;
    switch (m_cause) {
    case none: what = "No error occurred while accessing"; break;
    case fileNotFound: what = "The file was not found:"; break;
    case badPath: what = "All or part of the path is invalid:"; break;
    case tooManyOpenFiles: what = "Too many files are open to open"; break;
    case accessDenied: what = "Access was denied to"; break;
    case invalidFile: what = "An invalid file handle was used with"; break;
    case removeCurrentDir: what = "The current folder cannot be removed:"; break;
    case directoryFull: what = "The folder is full or not empty:"; break;
    case badSeek: what = "A seek failed on"; break;
    case hardIO: what = "A hardware I/O error occurred on"; break;
    case sharingViolation: what = "A sharing violation occurred on"; break;
    case lockViolation: what = "A locking violation occurred on"; break;
    case diskFull: what = "The disk is full while writing"; break;
    case endOfFile: what = "An attempt was made to access beyond the end of"; break;
    default: what = "An unexpected error occurred while accessing"; break;
    }
    std::string text = what;
    text += ' ';
    text += m_strFileName.IsEmpty() ? "an unnamed file" : (LPCTSTR)m_strFileName;
    text += '.';
    // Cut without splitting a double-byte character of the file name.
    size_t n = 0;
    // One byte is kept for the terminator, so nMaxError 1 gives an empty string.
    const size_t limit = nMaxError - 1;
    while (n < text.size()) {
        unsigned char c = (unsigned char)text[n];
        // A lead byte counts together with its trail byte. With limit 10 and n at 9, a two-byte
        // character would need 11, so the text ends after 9 bytes. A lead byte that is the last
        // byte counts as one.
        size_t len = (c >= 0x81 && c <= 0xFE && n + 1 < text.size()) ? 2 : 1;
        if (n + len > limit) break;
        n += len;
    }
    memcpy(lpszError, text.data(), n);
    lpszError[n] = 0;
    return TRUE;
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
    throw new CFileException(cause, lOsError, lpszFileName);
}

// --- CFile ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

bool IsLead950(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Byte offset just after the last separator of a code page 950 path, not
// fooled by trail bytes 0x5C.
int AfterLastSeparator(const char* p) {
    int after = 0;
    for (int i = 0; p[i] != 0;) {
        unsigned char c = (unsigned char)p[i];
        // The test for a following byte keeps the step of two from jumping over the terminator
        // when a string ends in a lone lead byte.
        if (IsLead950(c) && p[i + 1] != 0) {
            i += 2;
            continue;
        }
        // A colon separates only as the second character, after a drive letter: "C:a.txt" gives 2
        // and "C:\dir\a.txt" gives 7. Without a separator the result stays 0 and the whole string
        // is the name.
        if (c == '\\' || c == '/' || (c == ':' && i == 1)) after = i + 1;
        ++i;
    }
    return after;
}

// The full Windows form of a path given to Open: absolute paths keep their
// text (with backslashes), others are put below the current directory.
CString FullWindowsPath(LPCTSTR lpszFileName) {
    std::string path = lpszFileName != nullptr ? lpszFileName : "";
    // Absolute means a drive with a separator ("C:\a") or two leading separators
    // ("\\server\share"). "C:a" and "\a" are not, and are completed below.
    bool bAbsolute = (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
                     (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'));
    if (!bAbsolute) {
        char cwd[MAX_PATH * 4];
        if (path.size() >= 2 && path[1] == ':') {
            // "C:a.txt" becomes "C:\a.txt".
            path = path.substr(0, 2) + "\\" + path.substr(2);
        } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
            DWORD n = GetCurrentDirectory(sizeof cwd, cwd);
            // A path from the root takes only the drive of the current directory: "\a.txt" with
            // "D:\work" current gives "D:\a.txt". A result not below the buffer size means that
            // the directory did not fit, and then Z: is used, as on failure.
            path = (n > 0 && n < sizeof cwd ? std::string(cwd, 2) : std::string("Z:")) + path;
        } else {
            DWORD n = GetCurrentDirectory(sizeof cwd, cwd);
            std::string dir = n > 0 && n < sizeof cwd ? std::string(cwd, n) : std::string("Z:\\");
            // A drive root such as "C:\" already ends in a backslash, while "C:\work" does not;
            // this avoids a doubled separator.
            if (dir.back() != '\\') dir += '\\';
            path = dir + path;
        }
    }
    // Forward slashes become backslashes; a 0x2F byte is never a trail byte.
    for (char& c : path)
        if (c == '/') c = '\\';
    return CString(path.c_str());
}

// Sets the thread's last error as well, so a caller of Open that passes no exception object can
// still find the reason.
void FillError(CFileException* pError, DWORD dwOsError, LPCTSTR lpszFileName, int nErrno) {
    SetLastError(dwOsError);
    if (pError != nullptr)
        pError->SetCause(CFileException::OsErrorToException((LONG)dwOsError), (LONG)dwOsError, lpszFileName, nErrno);
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE), m_nShareEntry(0) {}

// Wraps a descriptor opened elsewhere. The destructor leaves it open, because m_bCloseOnDelete is
// FALSE, but an explicit Close or Abort does close it. It has no share-mode entry and no file
// name.
CFile::CFile(int hFile) : m_hFile((UINT)hFile), m_bCloseOnDelete(FALSE), m_nShareEntry(0) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE), m_nShareEntry(0) {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) {
        // The local exception dies with this constructor, so a heap copy is thrown. Errno is
        // copied separately since the constructor used here sets it to 0.
        CFileException* p = new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
        p->m_nErrno = e.m_nErrno;
        throw p;
    }
}

CFile::~CFile() {
    // Abort rather than Close, because Close can throw and an exception must not leave a
    // destructor.
    if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // An object that is still open drops its old file first, and errors from closing that file are
    // not reported. This happens even if the new open then fails.
    if (m_hFile != hFileNull) Abort();
    // Stored before the checks, so after a failed Open the object still names the file that was
    // tried. The name serves for reporting; the file itself is found from lpszFileName below.
    m_strFileName = FullWindowsPath(lpszFileName);
    LPCTSTR name = m_strFileName;

    DWORD dwAccess = 0;
    // O_CLOEXEC keeps the descriptor from passing to programs started with exec.
    int oflags = O_CLOEXEC;
    switch (nOpenFlags & 3) {
    case modeRead: dwAccess = GENERIC_READ; oflags |= O_RDONLY; break;
    case modeWrite: dwAccess = GENERIC_WRITE; oflags |= O_WRONLY; break;
    case modeReadWrite: dwAccess = GENERIC_READ | GENERIC_WRITE; oflags |= O_RDWR; break;
    default: FillError(pError, ERROR_INVALID_PARAMETER, name, EINVAL); return FALSE;
    }
    DWORD dwShare = 0;
    // The flags say what others are denied, while dwShare says what they are still allowed, so
    // shareDenyWrite becomes FILE_SHARE_READ. shareCompat is treated like shareExclusive and
    // allows nothing.
    switch (nOpenFlags & 0x70) {
    case shareCompat:
    case shareExclusive: dwShare = 0; break;
    case shareDenyWrite: dwShare = FILE_SHARE_READ; break;
    case shareDenyRead: dwShare = FILE_SHARE_WRITE; break;
    case shareDenyNone: dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: FillError(pError, ERROR_INVALID_PARAMETER, name, EINVAL); return FALSE;
    }
    const bool bCreate = (nOpenFlags & modeCreate) != 0;
    // modeNoTruncate matters only together with modeCreate: the pair opens an existing file with
    // its contents kept, or creates a missing one.
    const bool bTruncate = bCreate && !(nOpenFlags & modeNoTruncate);
    if (bCreate) oflags |= O_CREAT;

    std::string path;
    if (!VtMapWindowsPath(lpszFileName, &path) || (lpszFileName != nullptr && *lpszFileName == 0)) {
        // A null or empty name gets a fixed code, because the last error need not have been set
        // for it; otherwise the mapping's own error is passed on.
        FillError(pError, lpszFileName != nullptr && *lpszFileName ? GetLastError() : ERROR_PATH_NOT_FOUND, name, 0);
        return FALSE;
    }
    // Asked before the disk is touched, so an injected failure does not leave a newly created file
    // behind.
    if (int err = VtFileFaultCheck(VT_FOP_OPEN)) {
        FillError(pError, VtPathErrnoToWin32(err, path.c_str()), name, err);
        return FALSE;
    }
    // A read-only file cannot be opened for writing, even by a privileged
    // user (the attribute, not the user's rights, decides on Windows).
    struct stat st;
    // Refused only if all three write bits are off: mode 0444 is, 0644 is not. When stat fails,
    // for example because the file does not exist yet, open decides.
    if ((dwAccess & GENERIC_WRITE) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        FillError(pError, ERROR_ACCESS_DENIED, name, EACCES);
        return FALSE;
    }
    int fd = open(path.c_str(), oflags, 0666);
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        int err = errno;
        FillError(pError, VtPathErrnoToWin32(err, path.c_str()), name, err);
        return FALSE;
    }
    // open(2) accepts a folder for reading, so that case has to be caught here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        FillError(pError, ERROR_ACCESS_DENIED, name, EISDIR);
        return FALSE;
    }
    unsigned long entry = VtShareAcquire(fd, dwAccess, dwShare);
    if (entry == 0) {
        // Read before close, so that the cleanup cannot replace the reason for the refusal.
        DWORD dwErr = GetLastError();
        close(fd);
        FillError(pError, dwErr, name, 0);
        return FALSE;
    }
    if (bTruncate && ftruncate(fd, 0) != 0) {
        int err = errno;
        VtShareRelease(entry);
        close(fd);
        FillError(pError, VtErrnoToWin32(err), name, err);
        return FALSE;
    }
    // The members are set only after every step has succeeded, so a failed Open leaves the object
    // closed with nothing to release.
    m_hFile = (UINT)fd;
    m_nShareEntry = entry;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Repeats short reads until nCount bytes have arrived or the file ends. With 10 bytes left and
// nCount 16 it returns 10; a result below nCount means end of file, which is not an error here.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    UINT done = 0;
    char* p = static_cast<char*>(lpBuf);
    while (done < nCount) {
        ssize_t n = read((int)m_hFile, p + done, nCount - done);
        if (n < 0) {
            // A signal interrupted the call before any data was transferred, so it is simply
            // repeated.
            if (errno == EINTR) continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        if (n == 0) break;
        done += (UINT)n;
    }
    return done;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    // Writing nothing succeeds even on a closed file, as this comes before the handle check.
    if (nCount == 0) return;
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Asked once per call, before the first byte. A real error later in the loop can leave part of
    // the data written.
    if (int err = VtFileFaultCheck(VT_FOP_WRITE)) CFileException::ThrowErrno(err, m_strFileName);
    UINT done = 0;
    const char* p = static_cast<const char*>(lpBuf);
    while (done < nCount) {
        ssize_t n = write((int)m_hFile, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        // No progress without an error would make the loop endless, so it is reported as a full
        // disk.
        if (n == 0) CFileException::ThrowErrno(ENOSPC, m_strFileName);
        done += (UINT)n;
    }
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    int whence = nFrom == CFile::current ? SEEK_CUR : nFrom == CFile::end ? SEEK_END : SEEK_SET;
    if (nFrom > CFile::end) CFileException::ThrowOsError(ERROR_INVALID_PARAMETER, m_strFileName);
    off_t base = 0;
    if (whence == SEEK_CUR) base = lseek((int)m_hFile, 0, SEEK_CUR);
    if (whence == SEEK_END) {
        struct stat st;
        base = fstat((int)m_hFile, &st) == 0 ? st.st_size : 0;
    }
    // The target is checked before moving, so the caller gets badSeek and the position is
    // unchanged. In a 100-byte file, -120 from the end gives -20 and throws, while -20 gives 80. A
    // target past the end is allowed and does not grow the file.
    if (base + lOff < 0) CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
    off_t pos = lseek((int)m_hFile, lOff, whence);
    if (pos < 0) CFileException::ThrowErrno(errno, m_strFileName);
    return (LONG)pos;
}

DWORD CFile::GetLength() const {
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    struct stat st;
    if (fstat((int)m_hFile, &st) != 0) CFileException::ThrowErrno(errno, m_strFileName);
    return (DWORD)st.st_size;
}

void CFile::SetLength(DWORD dwNewLen) {
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Growing fills with zero bytes. The file position does not move, so after shrinking it can
    // lie past the new end.
    if (ftruncate((int)m_hFile, (off_t)dwNewLen) != 0) CFileException::ThrowErrno(errno, m_strFileName);
}

DWORD CFile::GetPosition() const {
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    off_t pos = lseek((int)m_hFile, 0, SEEK_CUR);
    if (pos < 0) CFileException::ThrowErrno(errno, m_strFileName);
    return (DWORD)pos;
}

void CFile::Flush() {
    // Unlike reading or seeking, flushing a closed file is not an error.
    if (m_hFile == hFileNull) return;
    int err = VtFileFaultCheck(VT_FOP_FSYNC);
    // Read and Write use the descriptor directly, so there is no buffer of this class to empty;
    // fsync pushes the system's cached data to the device. An injected error skips it.
    if (err == 0 && fsync((int)m_hFile) != 0) err = errno;
    if (err != 0) CFileException::ThrowErrno(err, m_strFileName);
}

void CFile::Close() {
    if (m_hFile == hFileNull) return;
    int fd = (int)m_hFile;
    // Cleared before anything can throw. If Close fails, the object already counts as closed, and
    // the destructor cannot close a descriptor number that may by then belong to another file.
    m_hFile = hFileNull;
    VtShareRelease(m_nShareEntry);
    m_nShareEntry = 0;
    // The descriptor is gone whatever close reports, as with close(2).
    int err = VtFileFaultCheck(VT_FOP_CLOSE);
    // close comes first in the condition so that it runs even when a fault was injected; the
    // injected error is then the one reported.
    if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    m_bCloseOnDelete = FALSE;
    if (err != 0) CFileException::ThrowErrno(err, m_strFileName);
}

// Closes without reporting errors, which suits the destructor and a repeated Open. It does not
// look at m_bCloseOnDelete, so a wrapped descriptor is closed too.
void CFile::Abort() {
    if (m_hFile == hFileNull) return;
    VtShareRelease(m_nShareEntry);
    m_nShareEntry = 0;
    close((int)m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

CString CFile::GetFilePath() const { return m_strFileName; }

CString CFile::GetFileName() const {
    LPCTSTR p = m_strFileName;
    return CString(p + AfterLastSeparator(p));
}

// Cuts at the last dot of the file name, so dots in folder names do not count: "report.tar.gz"
// gives "report.tar", and ".ini" gives an empty title.
CString CFile::GetFileTitle() const {
    CString name = GetFileName();
    LPCTSTR p = name;
    int dot = -1;
    for (int i = 0; p[i] != 0;) {
        if (IsLead950((unsigned char)p[i]) && p[i + 1] != 0) {
            i += 2;
            continue;
        }
        if (p[i] == '.') dot = i;
        ++i;
    }
    return dot < 0 ? name : CString(p, dot);
}

// Changes only the stored name; an open file stays open and nothing is renamed on disk.
void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = FullWindowsPath(lpszNewName); }

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
    // The exception names the old path, even when the new one caused the failure. A CFile open on
    // the old path keeps its stored name.
    if (!MoveFile(lpszOldName, lpszNewName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszOldName);
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName) {
    if (!DeleteFile(lpszFileName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
}
