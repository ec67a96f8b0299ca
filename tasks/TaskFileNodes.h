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

class CTaskFileNodes
{
public:
	CTaskFileNodes();
	~CTaskFileNodes();

	TASKFILE_STEP Open(const CString& strPath);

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
