// TaskFileNodes.h - the TaskRecord elements of a task file.
//
// Both task files keep their records as TaskRecord children of the first
// /Result/Data element. CTaskFileNodes loads a file and selects them, in the
// order of calls the readers make (load, root, "/Result/Data",
// "TaskRecord", the list's length); it tells which step failed, so that
// each reader sends its own trace line, and it releases the node list, the
// Data node and the document when it goes away.
//
// A file in the shape the task files are written in is not loaded at all:
// its records go straight from its bytes to a sink (CTaskFileSink), which
// gets each record's attributes already in the ANSI code page; any other
// file (and any file the platform's record reader is not sure of) is loaded
// and selected as described above, with the same outcome and trace lines.
//
// Before anything is read the file is looked at: only a regular file is
// opened (a FIFO or a device would hang or be acted on; it fails like a
// file that cannot be loaded), and a file larger than TASKFILE_MAX_SIZE is
// refused unread, so that a stray huge file costs neither time nor memory.
//
// Saving over a file that cannot be read would lose whatever the file still
// holds: IsUnreadableTaskFile tells the saver (CTaskFileWriter) to set
// such a file aside first. The outcome of every read is remembered with the
// file's size and times, so that a save right after a read of the same,
// unchanged file does not read it again.
#pragma once

#include "XmlDoc.h"

#include <cstring>

// The largest task file or day file that is read: 256 MB, more than four
// times a day file of 100,000 records (about 57 MB). A file in the task
// files' shape is read a block (1 MB) at a time and costs little more than
// its records; any other file is loaded whole, which costs about three
// times its size while it is read.
#define TASKFILE_MAX_SIZE ((ULONGLONG)256 * 1024 * 1024)

enum TASKFILE_STEP
{
	TASKFILE_OK,
	TASKFILE_LOAD_FAILED,     // the file is missing, not a regular file or not well-formed
	TASKFILE_TOO_LARGE,       // larger than TASKFILE_MAX_SIZE: not read at all
	TASKFILE_NO_ROOT,         // the document has no root element
	TASKFILE_NO_DATA,         // selecting "/Result/Data" failed or found nothing
	TASKFILE_NO_NODES,        // selecting "TaskRecord" failed or gave no list
	TASKFILE_NO_COUNT,        // the list's length could not be read
};

// A reader's trace line for each failed step. Each is formatted with one
// argument: the path for the first two and the last, "/Result/Data" for the
// third, "TaskRecord" for the fourth and fifth (a line without %s ignores it).
struct TASKFILE_TRACE_LINES
{
	LPCTSTR pszLoadFailed;
	LPCTSTR pszNoRoot;
	LPCTSTR pszNoData;
	LPCTSTR pszNoNodes;
	LPCTSTR pszNoCount;
	LPCTSTR pszTooLarge;
};

// TRUE when the path names a regular file that holds something and whose
// records cannot be read (any step of CTaskFileNodes::Open fails, or it is
// too large to be read). FALSE for a missing or empty file, for anything
// that is not a regular file, and for a file that reads.
BOOL IsUnreadableTaskFile(const CString& strPath);

// The file at the path, as it is now, is known to read: its reader has just
// proven it unchanged since a read or a write of its own whose records read.
void RememberReadableTaskFile(const CString& strPath);

// The file at the path has just been saved with nTextSize bytes, a document
// of the task files' template built by CTaskFileText, which puts every value
// in as bytes the reader takes: such a file reads, so a save over it need not
// read it while it stays as it is (that size, and the times it has now).
void RememberWrittenTaskFile(const CString& strPath, ULONGLONG nTextSize);

// Receives the records of a file read straight from its bytes, one call of
// OnRecord (IVtXmlRecordSink) per record, in the file's order.
class CTaskFileSink : public IVtXmlRecordSink
{
public:
	// The records given so far are not to be used: the file is loaded
	// instead, and its records come from its nodes.
	virtual void Drop() = 0;

protected:
	~CTaskFileSink() = default;
};

// The attributes of one record given to a CTaskFileSink, asked for by name
// with the results of the attribute readers of XmlDoc.h over the element.
class CTaskFileAttrs
{
public:
	CTaskFileAttrs(const VT_XML_ATTRIBUTE* pAttrs, UINT nCount) : m_pAttrs(pAttrs), m_nCount(nCount), m_nNext(0) {}

	// The attribute of that name, or NULL. Records are asked in the order
	// their attributes were written: the search starts after the last found.
	const VT_XML_ATTRIBUTE* Find(LPCTSTR lpszName);
	const VT_XML_ATTRIBUTE* Find(const char* lpszName, size_t nLen);
	// The same for a name known when compiled: the attribute after the last
	// found is compared in place (a record's attributes are almost always in
	// the order they were written), the others searched as above.
	template <size_t N> const VT_XML_ATTRIBUTE* FindName(const char (&szName)[N])
	{
		if (m_nNext < m_nCount)
		{
			const VT_XML_ATTRIBUTE& a = m_pAttrs[m_nNext];
			if (a.cchName == N - 1 && memcmp(a.pszName, szName, N - 1) == 0)
			{
				m_nNext++;
				return &a;
			}
		}
		return Find(szName, N - 1);
	}
	BOOL GetString(LPCTSTR lpszName, CString* pStr);
	void GetStringDef(LPCTSTR lpszName, CString* pStr, LPCTSTR lpszDefault);
	// As GetAttrInt: _com_error for a value that is not a number.
	BOOL GetInt(LPCTSTR lpszName, int* pnValue);
	// The same for an attribute already found.
	static BOOL GetInt(const VT_XML_ATTRIBUTE& attr, int* pnValue);
	void GetIntDef(LPCTSTR lpszName, int* pnValue, int nDefault);

private:
	const VT_XML_ATTRIBUTE* m_pAttrs;
	UINT m_nCount;
	UINT m_nNext;
};

// The state of a regular file as a read of it saw it: its size and times.
struct TASKFILE_STAMP
{
	ULONGLONG nSize;
	FILETIME  ftWrite;
	FILETIME  ftChange;
};

// A read of a task file's records straight from its bytes (as
// CTaskFileNodes::Open makes it with a sink) on a worker thread, taken later
// by the reader on the calling thread as its own read of the file.
//
// Thread use: construct and destroy on the calling thread (the document is
// made there, so that the host's COM state counts as it does for Open); Read
// on any one thread at a time; Adopt on the calling thread once Read has
// returned (and the caller has synchronised with it). Read touches nothing
// shared: no trace line, no table of outcomes.
class CTaskFileReadAhead
{
public:
	CTaskFileReadAhead();
	~CTaskFileReadAhead();

	// TRUE when the sink was given every record of a regular file of the
	// task files' shape, no larger than TASKFILE_MAX_SIZE, which stayed as
	// it was while it was read. FALSE when the calling thread must read the
	// file itself (Open); the sink has then been told to drop what it got.
	BOOL Read(const CString& strPath, CTaskFileSink* pSink);
	// TRUE when Read gave the records and the file is still as it was read:
	// the read counts as Open's read of the file now (its outcome is
	// remembered as Open remembers it). FALSE: the records must not be used.
	BOOL Adopt(const CString& strPath);

private:
	IVtXmlRecordDocument* m_pReader;  // one reference, or NULL
	TASKFILE_STAMP        m_stamp;    // the file as Read saw it
	BOOL                  m_bRead;

	CTaskFileReadAhead(const CTaskFileReadAhead&) = delete;
	CTaskFileReadAhead& operator=(const CTaskFileReadAhead&) = delete;
};

class CTaskFileNodes
{
public:
	CTaskFileNodes();
	~CTaskFileNodes();

	// With a sink, a file of the task files' shape gives its records to the
	// sink (IsGiven) and GetCount is 0; otherwise the sink is told to drop
	// what it got and the records are the nodes.
	TASKFILE_STEP Open(const CString& strPath, CTaskFileSink* pSink = NULL);
	// Open, and on failure the reader's trace line for the failed step;
	// TRUE when the records can be read.
	BOOL Open(const CString& strPath, const TASKFILE_TRACE_LINES& lines, CTaskFileSink* pSink = NULL);
	// The records went to the sink.
	BOOL IsGiven() const { return m_bGiven; }

	long GetCount() const { return m_nCount; }
	// The element at the position with one reference for the caller, or
	// null when it cannot be fetched.
	IXMLDOMNode* GetItem(long nIndex);

private:
	// The steps after the file has been looked at: load, root, Data, nodes.
	TASKFILE_STEP OpenNodes(const CString& strPath);

	CXmlDoc          m_xmlDoc;
	IXMLDOMNode*     m_pDataNode;
	IXMLDOMNodeList* m_pNodeList;
	long             m_nCount;
	BOOL             m_bUnreadable;   // see IsUnreadableTaskFile
	BOOL             m_bGiven;        // the records went to the sink

	friend BOOL IsUnreadableTaskFile(const CString& strPath);

	CTaskFileNodes(const CTaskFileNodes&) = delete;
	CTaskFileNodes& operator=(const CTaskFileNodes&) = delete;
};
