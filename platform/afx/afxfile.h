// afxfile.h - CFile, CFileException and CAtomicFile.
//
// CFile is a binary file over a Linux file descriptor, opened with the class
// library's mode flags. Paths are Windows paths (see winfile.h for the
// mapping). Share modes are kept the Windows way: the platform holds a table
// of every file this process has open through CFile (by device and inode),
// and opening a file whose open instances deny the access asked for, or that
// is open with an access the new share mode denies, fails with a sharing
// violation. Between processes an advisory lock (flock) stands in: an
// exclusive open takes an exclusive lock, any other a shared one.
//
// CAtomicFile replaces a whole file atomically and durably: the text goes to
// a temporary file in the target's folder, which Commit syncs, closes and
// renames over the target before syncing the folder. Until Commit has
// succeeded the target is untouched; on any failure the temporary file is
// removed and the target keeps its old bytes, so the next replace can simply
// start again.
//
// Errors are thrown as CFileException* (catch as CException* and call
// Delete()); Open returns FALSE and fills the optional exception object
// instead. m_lOsError holds the Win32 error code, m_nErrno the errno behind
// it (0 when there was none).
#pragma once

#include <windows.h>

#include "afxobj.h"
#include "afxstr.h"

class VT_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = CFileException::none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr);
    ~CFileException() override;

    // Sets every field back to the given values.
    void SetCause(int cause, LONG lOsError, LPCTSTR lpszFileName, int nErrno = 0);

    // The cause for a Win32 error code / for an errno value.
    static int PASCAL OsErrorToException(LONG lOsError);
    static int PASCAL ErrnoToException(int nErrno);
    // Throw a new CFileException* for a Win32 error code / an errno value.
    [[noreturn]] static void PASCAL ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
    [[noreturn]] static void PASCAL ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);

    // "<what happened> <file name>." in at most nMaxError bytes.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

    int m_cause;
    LONG m_lOsError;
    int m_nErrno;
    CString m_strFileName;
};

[[noreturn]] VT_API void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);

class VT_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,  // accepted; files are always binary
        typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    // The value of m_hFile while no file is open.
    static constexpr UINT hFileNull = (UINT)-1;

    CFile();
    // Wraps an open file descriptor; it is not closed by the destructor.
    explicit CFile(int hFile);
    // Opens the file or throws CFileException*.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    // Closes the file if it is open (errors are ignored here: call Close to
    // see them).
    ~CFile() override;

    // Opens a file. nOpenFlags: one access (modeRead, modeWrite,
    // modeReadWrite), one share mode, and modeCreate (create, or truncate an
    // existing file) with modeNoTruncate (keep an existing file's bytes).
    // FALSE on failure, with pError filled when given.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // The bytes read; fewer than nCount only at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes or throws (diskFull when the disk or the
    // process's file-size limit is reached).
    virtual void Write(const void* lpBuf, UINT nCount);
    // The new position; a position before the start throws badSeek.
    virtual LONG Seek(LONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, CFile::begin); }
    DWORD SeekToEnd() { return (DWORD)Seek(0, CFile::end); }
    virtual DWORD GetLength() const;
    virtual void SetLength(DWORD dwNewLen);
    virtual DWORD GetPosition() const;
    // Writes the file's data to the disk (fsync).
    virtual void Flush();
    // Closes the file; throws when the system reports an error on close
    // (the file is closed all the same).
    virtual void Close();
    // Closes the file if it is open, ignoring errors.
    virtual void Abort();

    // The full Windows path given to Open (made absolute), its last part,
    // and the last part without the extension.
    virtual CString GetFilePath() const;
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCTSTR lpszNewName);

    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void PASCAL Remove(LPCTSTR lpszFileName);

    // The file descriptor, or hFileNull.
    UINT m_hFile;

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
    // Entry of this file in the process's share-mode table (0: none).
    unsigned long m_nShareEntry;
};

class VT_API CAtomicFile {
public:
    CAtomicFile();
    // Removes the temporary file if Commit has not succeeded.
    ~CAtomicFile();

    // Starts replacing the file: creates the temporary file in the target's
    // folder. Fails the way opening the target with modeCreate |
    // modeReadWrite | shareExclusive would: badPath for a missing folder,
    // accessDenied without rights or when the target is a folder or
    // read-only, sharingViolation when the target is open elsewhere. While it
    // is open the target counts as open exclusively.
    BOOL Open(LPCTSTR lpszFileName, CFileException* pError = nullptr);
    BOOL IsOpen() const { return m_pImpl != nullptr; }
    // Appends bytes to the new content; throws CFileException* (and then
    // removes the temporary file).
    void Write(const void* lpBuf, UINT nCount);
    // Syncs and closes the temporary file, renames it over the target (which
    // keeps its permission bits) and syncs the folder. Throws
    // CFileException* on any failure, after putting the old target back.
    void Commit();
    // Gives up: removes the temporary file; the target is untouched.
    void Abort();
    // The target's Windows path as given to Open.
    CString GetFilePath() const;

    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    struct Impl;  // the open replace: paths and descriptors (afxfile_atomic.cpp)

private:
    Impl* m_pImpl;
    CString m_strFileName;
};
