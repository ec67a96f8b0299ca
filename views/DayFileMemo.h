// DayFileMemo.h - what the history view last read from or wrote to each day
// file, with the proof that the file has not changed since.
//
// The history view reads its whole range again at every query, every
// account reload and every arriving batch, although most day files have not
// changed since the view itself read or wrote them. For each file it read
// or wrote, the memo keeps the records as a read of that file gives them (in
// the file's order) and the file's identity at that moment (device, inode,
// size, modification and status-change times). A later read of a file whose
// identity is the same takes its records from the memo; any difference, a
// missing file, or anything the memo cannot vouch for, and the file is read.
//
// A change within the same tick of the file system's clock as the change
// the recorded times show would leave the identity as it is; such an entry
// ("racy") is trusted only after the file's bytes have been compared with a
// hash of the bytes the view wrote, at a later tick.
//
// Ownership: the records of an entry are either the memo's own (after a
// write, or once the task list has given them back) or lent to the task
// list, which then owns them (after a read, or a lookup that handed them
// over): the memo keeps no second copy of what the list holds. The view
// keeps the lending sound: when the list gives its records back
// (ClearTaskRecs) it calls TakeBack first, and before a record of the list is
// freed, replaced or changed in any other way it calls ForgetLent.
#pragma once

#include "TaskRecord.h"

#include <afxcoll.h>
#include <afxstr.h>

#include <map>
#include <string>
#include <vector>

class CDayFileMemo
{
public:
	CDayFileMemo() = default;
	~CDayFileMemo();

	// The records a read of the file gives, in the file's order, and the
	// largest line count among them; FALSE when the file must be read. With
	// bLend the records go to the task list, which keeps them (the memo
	// lends its own; a copy of records that are lent already); without, the
	// caller gets copies of its own.
	BOOL Lookup(const CString& strPath, BOOL bLend, std::vector<CTaskRecord*>* pAryRecords, int* pnLines);

	// Before a read that is to be remembered: a file changed within the
	// current tick of the file system's clock could not be proven unchanged
	// after its read. For a file large enough that its read takes many
	// ticks, that tick is waited out first (a few milliseconds at most) and
	// *pId taken again, so that the read can be remembered.
	static void SettleBeforeRead(const CString& strPath, VT_FILE_IDENTITY* pId);

	// The file has just been read and gave these records, which the task
	// list now holds (they are lent); the identities taken before and after
	// the read must be the same.
	void RememberRead(const CString& strPath, const VT_FILE_IDENTITY& idBefore,
	                  const std::vector<CTaskRecord*>& aryRecords, int nLines);

	// What a read gives for records about to be written, in the file's
	// order, as new records the caller owns, and their largest line count;
	// FALSE (and no records) when a text value is one whose read is not
	// known for sure (ReadBack).
	static BOOL ReadBackRecords(const CPtrArray& aryWritten, std::vector<CTaskRecord*>* pAryRecords, int* pnLines);
	// The same when every record written reads back as it is (no text that
	// a read changes, no filter products), asked a record at a time in the
	// file's order: a writer asks it of each record right after writing the
	// record's line, while its texts are still in the cache.
	class CReadsBackCheck
	{
	public:
		explicit CReadsBackCheck(size_t nRecords);
		// FALSE from the first record on that does not read back as it is.
		// bTextsReadBack: the writer knows that every text of the record
		// reads back as it is (CTaskFileText::AppendAttr tells).
		BOOL Add(CTaskRecord* p, BOOL bTextsReadBack = FALSE);
		// TRUE with the records added themselves (not copies) and their
		// largest line count when every one reads back as it is; FALSE
		// (and no records) otherwise.
		BOOL TakeRecords(std::vector<CTaskRecord*>* pAryRecords, int* pnLines);

	private:
		BOOL Fail();
		LPCTSTR m_apszSame[15];  // per field, the last text buffer known to read back the same
		std::vector<CTaskRecord*> m_aryRecords;
		int m_nLines;
		BOOL m_bSame;
	};
	// The view has just written the file: nBytes bytes whose CBytesHash is
	// nBytesHash, from records that read back as given; the memo takes the
	// records over, or, with bLent, records the task list holds (as
	// CReadsBackCheck gives them).
	void RememberWrite(const CString& strPath, ULONGLONG nBytes, unsigned long long nBytesHash,
	                   std::vector<CTaskRecord*>&& aryRecords, int nLines, BOOL bLent = FALSE);

	// TRUE when the file's records are lent to the task list and the file
	// is still as they were read from it (or written to it).
	// *pnRecords: how many.
	BOOL IsLentUnchanged(const CString& strPath, size_t* pnRecords);
	// The number of records lent to the task list, over every file.
	size_t CountLent() const;

	// TRUE when the memo has an entry for the path, unchanged or not (a
	// Lookup may answer TRUE only then); nothing is looked at or removed.
	BOOL Holds(const CString& strPath) const;

	void Forget(const CString& strPath);
	// Keeps only the files whose paths are listed.
	void KeepOnly(const std::vector<CString>& aryPaths);
	void Clear();

	// The task list is about to free its records: those lent by the memo
	// become its own again and their places in the array are set to NULL;
	// the caller frees what is left.
	void TakeBack(CPtrArray& aryList);
	// Every entry of a file whose identity has changed goes (its records,
	// when lent, stay the list's). The memo's own records of those entries
	// are freed, or with pAryFreed handed to the caller there.
	void ForgetChanged(std::vector<CTaskRecord*>* pAryFreed = NULL);
	// The task list is about to free its records, and every one of them is
	// lent (there are CountLent of them): they all become the memo's own
	// again, and the list frees none of them.
	void TakeBackAll();
	// A record of the task list is about to be freed, replaced or changed:
	// the memo forgets every entry whose records are lent (the list owns
	// them).
	void ForgetLent();

	// The text a read of the file gives back for a value the writer stored
	// (GetXmlAttrText, then the parser and the ANSI code page); FALSE when
	// that is not known for sure (bytes the decoder may change or refuse).
	static BOOL ReadBack(const CString& strValue, CString* pStrRead);

	// The hash by which a racy entry's bytes are compared, of bytes given in
	// pieces of any size.
	class CBytesHash
	{
	public:
		CBytesHash();
		void Add(const char* p, size_t n);
		// Of all the bytes added so far.
		unsigned long long Get() const;

	private:
		unsigned long long m_a[8];
		unsigned long long m_nSize;
		char m_aTail[64];  // the bytes after the last whole block
		size_t m_nTail;
	};
	// CBytesHash of bytes given at once.
	static unsigned long long Hash(const char* p, size_t n);

private:
	struct ENTRY
	{
		VT_FILE_IDENTITY id;
		bool bRacy;                        // trusted only after the bytes are compared
		unsigned long long nHash;          // of the bytes written, for a racy entry
		std::vector<CTaskRecord*> aryRecords;
		bool bLent;                        // the task list owns the records
		int nLines;
	};
	typedef std::map<std::string, ENTRY> ENTRIES;
	static bool SameFile(const VT_FILE_IDENTITY& a, const VT_FILE_IDENTITY& b);
	static bool IsRacy(const VT_FILE_IDENTITY& id);
	static bool FileHash(const CString& strPath, unsigned long long* pnHash);
	// The file's entry when the file is unchanged since; else the entry is
	// removed (if there was one) and NULL.
	ENTRY* FindUnchanged(const CString& strPath);
	// Removes the entry, freeing its records unless they are lent (with
	// pAryFreed, the records to be freed go there).
	ENTRIES::iterator Erase(ENTRIES::iterator it, std::vector<CTaskRecord*>* pAryFreed = NULL);
	ENTRIES m_mapFiles;

	CDayFileMemo(const CDayFileMemo&) = delete;
	CDayFileMemo& operator=(const CDayFileMemo&) = delete;
};
