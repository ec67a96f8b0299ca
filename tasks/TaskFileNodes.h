// TaskFileNodes.h - the TaskRecord elements of a task file.
//
// Both task files keep their records as TaskRecord children of the first
// /Result/Data element. CTaskFileNodes loads a file and selects them, in the
// order of calls the readers make (load, root, "/Result/Data",
// "TaskRecord", the list's length); it tells which step failed, so that
// each reader sends its own trace line, and it releases the node list, the
// Data node and the document when it goes away.
#pragma once

#include "XmlDoc.h"

enum TASKFILE_STEP
{
	TASKFILE_OK,
	TASKFILE_LOAD_FAILED,     // the file is missing or not well-formed
	TASKFILE_NO_ROOT,         // the document has no root element
	TASKFILE_NO_DATA,         // selecting "/Result/Data" failed or found nothing
	TASKFILE_NO_NODES,        // selecting "TaskRecord" failed or gave no list
	TASKFILE_NO_COUNT,        // the list's length could not be read
};

// A reader's trace line for each failed step. Each is formatted with one
// argument: the path for the first two, "/Result/Data" for the third,
// "TaskRecord" for the last two (a line without %s ignores it).
struct TASKFILE_TRACE_LINES
{
	LPCTSTR pszLoadFailed;
	LPCTSTR pszNoRoot;
	LPCTSTR pszNoData;
	LPCTSTR pszNoNodes;
	LPCTSTR pszNoCount;
};

class CTaskFileNodes
{
public:
	CTaskFileNodes();
	~CTaskFileNodes();

	TASKFILE_STEP Open(const CString& strPath);
	// Open, and on failure the reader's trace line for the failed step;
	// TRUE when the records can be read.
	BOOL Open(const CString& strPath, const TASKFILE_TRACE_LINES& lines);

	long GetCount() const { return m_nCount; }
	// The element at the position with one reference for the caller, or
	// null when it cannot be fetched.
	IXMLDOMNode* GetItem(long nIndex);

private:
	CXmlDoc          m_xmlDoc;
	IXMLDOMNode*     m_pDataNode;
	IXMLDOMNodeList* m_pNodeList;
	long             m_nCount;

	CTaskFileNodes(const CTaskFileNodes&) = delete;
	CTaskFileNodes& operator=(const CTaskFileNodes&) = delete;
};
