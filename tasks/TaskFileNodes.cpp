// TaskFileNodes.cpp - loading a task file and selecting its records.
#include "stdafx.h"
#include "TaskFileNodes.h"
#include "TraceSink.h"

#include <climits>
#include <mutex>

// ---------------------------------------------------------------------------
// What a file is before it is read

namespace
{

enum TASKFILE_KIND
{
	TASKFILE_KIND_NONE,       // nothing of that name (or it cannot be looked at)
	TASKFILE_KIND_FILE,       // a regular file
	TASKFILE_KIND_OTHER,      // a folder, a FIFO, a device, a socket
};

TASKFILE_KIND GetTaskFileKind(const CString& strPath, TASKFILE_STAMP* pStamp)
{
	WIN32_FILE_ATTRIBUTE_DATA data;
	if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data))
		return TASKFILE_KIND_NONE;
	if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
		return TASKFILE_KIND_OTHER;
	pStamp->nSize = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
	pStamp->ftWrite = data.ftLastWriteTime;
	pStamp->ftChange = data.ftCreationTime;
	return TASKFILE_KIND_FILE;
}

CString FormatStamp(const TASKFILE_STAMP& stamp)
{
	CString strStamp;
	strStamp.Format("%llu:%lu:%lu:%lu:%lu", (unsigned long long)stamp.nSize,
	                (unsigned long)stamp.ftWrite.dwHighDateTime, (unsigned long)stamp.ftWrite.dwLowDateTime,
	                (unsigned long)stamp.ftChange.dwHighDateTime, (unsigned long)stamp.ftChange.dwLowDateTime);
	return strStamp;
}

// The outcome of the last read of each path: "R" (its records could be read)
// or "U" (they could not), followed by the stamp of the file that was read.
// Only an outcome whose stamp still matches the file counts. A host may call
// CheckData on another thread than the views', so the table has a lock.
CMapStringToString s_mapOutcomes;
std::mutex s_mutexOutcomes;

void RememberOutcome(const CString& strPath, const TASKFILE_STAMP& stamp, BOOL bReadable)
{
	CString strOutcome = (bReadable ? "R" : "U") + FormatStamp(stamp);
	std::lock_guard<std::mutex> lock(s_mutexOutcomes);
	s_mapOutcomes.SetAt(strPath, strOutcome);
}

// The outcome remembered for the path: 'R', 'U', or 0 when none is
// remembered for the file as it is now.
char GetOutcome(const CString& strPath, const TASKFILE_STAMP& stamp)
{
	CString strOutcome;
	{
		std::lock_guard<std::mutex> lock(s_mutexOutcomes);
		if (!s_mapOutcomes.Lookup(strPath, strOutcome))
			return 0;
	}
	return strOutcome.Mid(1) == FormatStamp(stamp) ? strOutcome[0] : 0;
}

}  // namespace

BOOL IsUnreadableTaskFile(const CString& strPath)
{
	TASKFILE_STAMP stamp;
	if (GetTaskFileKind(strPath, &stamp) != TASKFILE_KIND_FILE || stamp.nSize == 0)
		return FALSE;
	if (stamp.nSize > TASKFILE_MAX_SIZE)
		return TRUE;
	char chOutcome = GetOutcome(strPath, stamp);
	if (chOutcome != 0)
		return chOutcome == 'U';
	// Records that are read are not kept.
	class CNoSink : public CTaskFileSink
	{
	public:
		void OnRecord(const VT_XML_ATTRIBUTE*, UINT) override {}
		void Drop() override {}
	};
	CNoSink sink;
	CTaskFileNodes nodes;
	nodes.Open(strPath, &sink);
	return nodes.m_bUnreadable;
}

void RememberReadableTaskFile(const CString& strPath)
{
	TASKFILE_STAMP stamp;
	if (GetTaskFileKind(strPath, &stamp) == TASKFILE_KIND_FILE && stamp.nSize <= TASKFILE_MAX_SIZE)
		RememberOutcome(strPath, stamp, TRUE);
}

void RememberWrittenTaskFile(const CString& strPath, ULONGLONG nTextSize)
{
	TASKFILE_STAMP stamp;
	if (GetTaskFileKind(strPath, &stamp) == TASKFILE_KIND_FILE && stamp.nSize == nTextSize &&
	    stamp.nSize <= TASKFILE_MAX_SIZE)
		RememberOutcome(strPath, stamp, TRUE);
}

// ---------------------------------------------------------------------------
// CTaskFileNodes

CTaskFileNodes::CTaskFileNodes()
	: m_pDataNode(NULL)
	, m_pNodeList(NULL)
	, m_nCount(0)
	, m_bUnreadable(FALSE)
	, m_bGiven(FALSE)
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

TASKFILE_STEP CTaskFileNodes::Open(const CString& strPath, CTaskFileSink* pSink)
{
	TASKFILE_STAMP stamp;
	TASKFILE_KIND eKind = GetTaskFileKind(strPath, &stamp);
	if (eKind == TASKFILE_KIND_OTHER)
		return TASKFILE_LOAD_FAILED;
	if (eKind == TASKFILE_KIND_FILE && stamp.nSize > TASKFILE_MAX_SIZE)
		return TASKFILE_TOO_LARGE;

	TASKFILE_STEP eStep = TASKFILE_OK;
	m_bGiven = FALSE;
	if (pSink != NULL && eKind == TASKFILE_KIND_FILE)
	{
		m_bGiven = m_xmlDoc.ReadRecords(strPath, pSink) == S_OK;
		if (!m_bGiven)
			pSink->Drop();
	}
	if (!m_bGiven)
		eStep = OpenNodes(strPath);
	// A file that could not be loaded is unreadable only when its text was
	// read and is not a document: a file that cannot be opened, or a
	// document that cannot be created, says nothing about the file.
	BOOL bJudged = eStep != TASKFILE_LOAD_FAILED || m_xmlDoc.IsNotWellFormed();
	m_bUnreadable = eKind == TASKFILE_KIND_FILE && stamp.nSize > 0 && eStep != TASKFILE_OK && bJudged;
	// The outcome counts for the file only if it did not change meanwhile.
	TASKFILE_STAMP after;
	if (eKind == TASKFILE_KIND_FILE && bJudged && GetTaskFileKind(strPath, &after) == TASKFILE_KIND_FILE &&
	    FormatStamp(after) == FormatStamp(stamp))
		RememberOutcome(strPath, stamp, !m_bUnreadable);
	return eStep;
}

TASKFILE_STEP CTaskFileNodes::OpenNodes(const CString& strPath)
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

BOOL CTaskFileNodes::Open(const CString& strPath, const TASKFILE_TRACE_LINES& lines, CTaskFileSink* pSink)
{
	LPCTSTR pszLine = NULL;
	LPCTSTR pszArg = NULL;
	switch (Open(strPath, pSink))
	{
	case TASKFILE_OK:
		return TRUE;
	case TASKFILE_LOAD_FAILED: pszLine = lines.pszLoadFailed; pszArg = strPath; break;
	case TASKFILE_TOO_LARGE:   pszLine = lines.pszTooLarge;   pszArg = strPath; break;
	case TASKFILE_NO_ROOT:     pszLine = lines.pszNoRoot;     pszArg = strPath; break;
	case TASKFILE_NO_DATA:     pszLine = lines.pszNoData;     pszArg = "/Result/Data"; break;
	case TASKFILE_NO_NODES:    pszLine = lines.pszNoNodes;    pszArg = "TaskRecord"; break;
	case TASKFILE_NO_COUNT:    pszLine = lines.pszNoCount;    pszArg = "TaskRecord"; break;
	}
	CString strTrace;
	strTrace.Format(pszLine, pszArg);
	TraceLine(strTrace, 0);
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

// ---------------------------------------------------------------------------
// CTaskFileReadAhead

CTaskFileReadAhead::CTaskFileReadAhead() : m_pReader(NULL), m_stamp(), m_bRead(FALSE)
{
	IXMLDOMDocument2* pDoc = CXmlDoc::NewDocument();
	if (pDoc == NULL)
		return;
	if (FAILED(pDoc->QueryInterface(IID_IVtXmlRecordDocument, reinterpret_cast<void**>(&m_pReader))))
		m_pReader = NULL;
	pDoc->Release();
}

CTaskFileReadAhead::~CTaskFileReadAhead()
{
	if (m_pReader != NULL)
		m_pReader->Release();
}

BOOL CTaskFileReadAhead::Read(const CString& strPath, CTaskFileSink* pSink)
{
	m_bRead = FALSE;
	if (m_pReader == NULL || pSink == NULL)
		return FALSE;
	TASKFILE_STAMP stamp;
	if (GetTaskFileKind(strPath, &stamp) != TASKFILE_KIND_FILE || stamp.nSize > TASKFILE_MAX_SIZE)
		return FALSE;
	HRESULT hr = E_FAIL;
	try
	{
		hr = m_pReader->readRecords(_variant_t((LPCTSTR)strPath), "Result", "Data", "TaskRecord", pSink);
	}
	catch (...)
	{
		hr = E_OUTOFMEMORY;
	}
	TASKFILE_STAMP after;
	if (hr != S_OK || GetTaskFileKind(strPath, &after) != TASKFILE_KIND_FILE || FormatStamp(after) != FormatStamp(stamp))
	{
		pSink->Drop();
		return FALSE;
	}
	m_stamp = stamp;
	m_bRead = TRUE;
	return TRUE;
}

BOOL CTaskFileReadAhead::Adopt(const CString& strPath)
{
	TASKFILE_STAMP now;
	if (!m_bRead || GetTaskFileKind(strPath, &now) != TASKFILE_KIND_FILE || FormatStamp(now) != FormatStamp(m_stamp))
		return FALSE;
	RememberOutcome(strPath, m_stamp, TRUE);
	return TRUE;
}

// ---------------------------------------------------------------------------
// CTaskFileAttrs

const VT_XML_ATTRIBUTE* CTaskFileAttrs::Find(LPCTSTR lpszName)
{
	return Find(lpszName, strlen(lpszName));
}

const VT_XML_ATTRIBUTE* CTaskFileAttrs::Find(const char* lpszName, size_t nLen)
{
	UINT i = m_nNext < m_nCount ? m_nNext : 0;
	for (UINT k = 0; k < m_nCount; k++, i = i + 1 < m_nCount ? i + 1 : 0)
	{
		const VT_XML_ATTRIBUTE& a = m_pAttrs[i];
		if (a.cchName == nLen && memcmp(a.pszName, lpszName, nLen) == 0)
		{
			m_nNext = i + 1;
			return &a;
		}
	}
	return NULL;
}

BOOL CTaskFileAttrs::GetString(LPCTSTR lpszName, CString* pStr)
{
	const VT_XML_ATTRIBUTE* pAttr = Find(lpszName);
	if (pAttr == NULL)
		return FALSE;
	if (pStr == NULL)
		return FALSE;
	try
	{
		*pStr = CString(pAttr->pszValue, (int)pAttr->cbValue);
	}
	catch (CMemoryException* e)
	{
		e->Delete();
		_com_issue_error(E_OUTOFMEMORY);
	}
	return TRUE;
}

void CTaskFileAttrs::GetStringDef(LPCTSTR lpszName, CString* pStr, LPCTSTR lpszDefault)
{
	if (!GetString(lpszName, pStr) && pStr != NULL)
		*pStr = (lpszDefault != NULL) ? lpszDefault : "";
}

BOOL CTaskFileAttrs::GetInt(LPCTSTR lpszName, int* pnValue)
{
	const VT_XML_ATTRIBUTE* pAttr = Find(lpszName);
	if (pAttr == NULL)
		return FALSE;
	return GetInt(*pAttr, pnValue);
}

BOOL CTaskFileAttrs::GetInt(const VT_XML_ATTRIBUTE& attr, int* pnValue)
{
	const VT_XML_ATTRIBUTE* pAttr = &attr;
	// Plain decimal digits (what the writers write) are read here; any
	// other text goes through the OLE Automation conversion, as the text of
	// the element's value would.
	const char* p = pAttr->pszValue;
	UINT n = pAttr->cbValue;
	// Up to ten digits (a time in seconds has ten) are summed without
	// overflow; a sum outside the range of an int takes the conversion too,
	// which refuses it as it refuses the element's value.
	UINT i = (n > 0 && p[0] == '-') ? 1 : 0;
	if (n > i && n - i <= 10)
	{
		long long nValue = 0;
		UINT k = i;
		for (; k < n && p[k] >= '0' && p[k] <= '9'; k++)
			nValue = nValue * 10 + (p[k] - '0');
		if (i == 1)
			nValue = -nValue;
		if (k == n && nValue >= INT_MIN && nValue <= INT_MAX)
		{
			if (pnValue != NULL)
				*pnValue = (int)nValue;
			return pnValue != NULL;
		}
	}
	BSTR bstr = VtAnsiToBstr(p, (int)n);
	if (bstr == NULL)
		_com_issue_error(E_OUTOFMEMORY);
	_variant_t varValue;
	V_VT(&varValue) = VT_BSTR;
	V_BSTR(&varValue) = bstr;
	varValue.ChangeType(VT_I4);
	if (pnValue != NULL)
		*pnValue = V_I4(&varValue);
	return pnValue != NULL;
}

void CTaskFileAttrs::GetIntDef(LPCTSTR lpszName, int* pnValue, int nDefault)
{
	if (!GetInt(lpszName, pnValue) && pnValue != NULL)
		*pnValue = nDefault;
}
