// TaskFileNodes.cpp - loading a task file and selecting its records.
#include "stdafx.h"
#include "TaskFileNodes.h"
#include "VantorTradeView.h"

CTaskFileNodes::CTaskFileNodes()
	: m_pDataNode(NULL)
	, m_pNodeList(NULL)
	, m_nCount(0)
{
}

CTaskFileNodes::~CTaskFileNodes()
{
	if (m_pNodeList != NULL)
		m_pNodeList->Release();
	if (m_pDataNode != NULL)
		m_pDataNode->Release();
	// m_xmlDoc releases the root, which frees the document.
}

TASKFILE_STEP CTaskFileNodes::Open(const CString& strPath)
{
	if (!m_xmlDoc.LoadXml(strPath))
		return TASKFILE_LOAD_FAILED;
	IXMLDOMElement* pRoot = m_xmlDoc.GetRootNode();
	if (pRoot == NULL)
		return TASKFILE_NO_ROOT;

	HRESULT hr = pRoot->selectSingleNode(_bstr_t("/Result/Data"), &m_pDataNode);
	if (FAILED(hr) || m_pDataNode == NULL)
		return TASKFILE_NO_DATA;

	hr = m_pDataNode->selectNodes(_bstr_t("TaskRecord"), &m_pNodeList);
	if (FAILED(hr) || m_pNodeList == NULL)
		return TASKFILE_NO_NODES;

	long nLength = 0;
	if (FAILED(m_pNodeList->get_length(&nLength)))
		return TASKFILE_NO_COUNT;
	m_nCount = nLength;
	return TASKFILE_OK;
}

BOOL CTaskFileNodes::Open(const CString& strPath, const TASKFILE_TRACE_LINES& lines)
{
	LPCTSTR pszLine = NULL;
	LPCTSTR pszArg = NULL;
	switch (Open(strPath))
	{
	case TASKFILE_OK:
		return TRUE;
	case TASKFILE_LOAD_FAILED: pszLine = lines.pszLoadFailed; pszArg = strPath; break;
	case TASKFILE_NO_ROOT:     pszLine = lines.pszNoRoot;     pszArg = strPath; break;
	case TASKFILE_NO_DATA:     pszLine = lines.pszNoData;     pszArg = "/Result/Data"; break;
	case TASKFILE_NO_NODES:    pszLine = lines.pszNoNodes;    pszArg = "TaskRecord"; break;
	case TASKFILE_NO_COUNT:    pszLine = lines.pszNoCount;    pszArg = "TaskRecord"; break;
	}
	CString strTrace;
	strTrace.Format(pszLine, pszArg);
	theApp.Trace(strTrace, 0);
	return FALSE;
}

IXMLDOMNode* CTaskFileNodes::GetItem(long nIndex)
{
	if (m_pNodeList == NULL)
		return NULL;
	IXMLDOMNode* pNode = NULL;
	if (FAILED(m_pNodeList->get_item(nIndex, &pNode)))
		return NULL;
	return pNode;
}
