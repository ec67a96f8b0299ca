// TaskFileNodes.cpp - loading a task file and selecting its records.
#include "stdafx.h"
#include "TaskFileNodes.h"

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

IXMLDOMNode* CTaskFileNodes::GetItem(long nIndex)
{
	if (m_pNodeList == NULL)
		return NULL;
	IXMLDOMNode* pNode = NULL;
	if (FAILED(m_pNodeList->get_item(nIndex, &pNode)))
		return NULL;
	return pNode;
}
