// XmlDoc.cpp - CXmlDoc, the attribute readers and the XML text escaping.
#include "stdafx.h"
#include "XmlDoc.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// A BSTR holding 8-bit text converted through the ANSI code page; raises
// _com_error when memory runs out.
BSTR AnsiToBstr(LPCTSTR lpsz)
{
	BSTR bstr = VtAnsiToBstr(lpsz);
	if (bstr == NULL)
		_com_issue_error(E_OUTOFMEMORY);
	return bstr;
}

// Stores a BSTR's text in a CString through the ANSI code page (a null BSTR
// is the empty string).
void BstrToString(BSTR bstr, CString* pStr)
{
	try {
		int nLen = static_cast<int>(SysStringLen(bstr));
		if (nLen == 0) {
			pStr->Empty();
			return;
		}
		// Short values (nearly all of them) go through a buffer on the stack:
		// code page 950 needs at most two bytes per UTF-16 unit.
		char szShort[512];
		if (nLen <= static_cast<int>(sizeof(szShort)) / 2) {
			int nBytes = WideCharToMultiByte(CP_ACP, 0, bstr, nLen, szShort, sizeof(szShort), NULL, NULL);
			*pStr = CString(szShort, nBytes);
		} else {
			*pStr = CString(static_cast<LPCWSTR>(bstr), nLen);
		}
	} catch (CMemoryException* e) {
		e->Delete();
		_com_issue_error(E_OUTOFMEMORY);
	} catch (const std::bad_alloc&) {
		_com_issue_error(E_OUTOFMEMORY);
	}
}

}  // namespace

// ---------------------------------------------------------------------------
// CXmlDoc

CXmlDoc::CXmlDoc()
	: m_pRootElement(NULL)
	, m_nLoadError(0)
{
}

CXmlDoc::~CXmlDoc()
{
	if (m_pRootElement != NULL) {
		m_pRootElement->Release();
		m_pRootElement = NULL;
	}
}

// A new document of the class the task files are read with, or NULL (COM
// not initialised on this thread).
IXMLDOMDocument2* CXmlDoc::NewDocument()
{
	IXMLDOMDocument2* pDoc = NULL;
	HRESULT hr = CoCreateInstance(CLSID_DOMDocument30, NULL,
		CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
		IID_IXMLDOMDocument2, reinterpret_cast<void**>(&pDoc));
	if (FAILED(hr) || pDoc == NULL)
		return NULL;
	if (FAILED(pDoc->put_async(VARIANT_FALSE)))
	{
		pDoc->Release();
		return NULL;
	}
	return pDoc;
}

BOOL CXmlDoc::LoadXml(LPCTSTR lpszFilePath)
{
	if (lpszFilePath == NULL || *lpszFilePath == '\0')
		return FALSE;

	if (m_pRootElement != NULL) {
		m_pRootElement->Release();
		m_pRootElement = NULL;
	}
	m_nLoadError = 0;

	IXMLDOMDocument2* pDoc = NULL;
	IXMLDOMElement* pRoot = NULL;
	try {
		do {
			pDoc = NewDocument();
			if (pDoc == NULL)
				break;

			VARIANT_BOOL bLoaded = VARIANT_FALSE;
			HRESULT hr = pDoc->load(_variant_t(lpszFilePath), &bLoaded);
			if (FAILED(hr) || bLoaded != VARIANT_TRUE) {
				IXMLDOMParseError* pError = NULL;
				if (SUCCEEDED(pDoc->get_parseError(&pError)) && pError != NULL) {
					long nCode = 0;
					if (SUCCEEDED(pError->get_errorCode(&nCode)))
						m_nLoadError = nCode;
					pError->Release();
				}
				break;
			}

			hr = pDoc->setProperty(_bstr_t("SelectionLanguage"), _variant_t("XPath"));
			if (FAILED(hr))
				break;

			hr = pDoc->get_documentElement(&pRoot);
			if (FAILED(hr)) {
				if (pRoot != NULL)
					pRoot->Release();
				pRoot = NULL;
			}
		} while (false);
	} catch (...) {
		// Allocation failures end the load like any failed step.
		if (pRoot != NULL)
			pRoot->Release();
		pRoot = NULL;
	}

	if (pDoc != NULL)
		pDoc->Release();

	if (pRoot == NULL)
		return FALSE;
	m_pRootElement = pRoot;
	return TRUE;
}

HRESULT CXmlDoc::ReadRecords(LPCTSTR lpszFilePath, IVtXmlRecordSink* pSink)
{
	if (lpszFilePath == NULL || *lpszFilePath == '\0' || pSink == NULL)
		return E_INVALIDARG;
	IXMLDOMDocument2* pDoc = NewDocument();
	if (pDoc == NULL)
		return E_FAIL;
	HRESULT hr = E_FAIL;
	IVtXmlRecordDocument* pReader = NULL;
	try {
		if (SUCCEEDED(pDoc->QueryInterface(IID_IVtXmlRecordDocument, reinterpret_cast<void**>(&pReader))) &&
		    pReader != NULL)
			hr = pReader->readRecords(_variant_t(lpszFilePath), "Result", "Data", "TaskRecord", pSink);
	} catch (...) {
		hr = E_OUTOFMEMORY;
	}
	if (pReader != NULL)
		pReader->Release();
	pDoc->Release();
	if (hr == S_OK)
		m_nLoadError = 0;
	return hr;
}

// ---------------------------------------------------------------------------
// Attribute readers

BOOL GetAttrVariant(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, VARIANT* pVar)
{
	if (pNode == NULL || lpszAttrName == NULL || *lpszAttrName == '\0')
		return FALSE;

	IXMLDOMElement* pElement = NULL;
	HRESULT hr = pNode->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&pElement));
	if (hr == E_NOINTERFACE)
		return FALSE;
	if (FAILED(hr))
		_com_issue_error(hr);
	if (pElement == NULL)
		return FALSE;

	// A reader asks for the same names for every record: the platform keeps
	// their BSTRs (never freed here); a name it does not keep is converted.
	BSTR bstrName = NULL;
	bool bOwnName = false;
	try {
		bstrName = VtKeptNameBstr(lpszAttrName);
		if (bstrName == NULL) {
			bstrName = AnsiToBstr(lpszAttrName);
			bOwnName = true;
		}
	} catch (...) {
		pElement->Release();
		throw;
	}
	hr = pElement->getAttribute(bstrName, pVar);
	if (bOwnName)
		SysFreeString(bstrName);
	pElement->Release();

	return SUCCEEDED(hr) && pVar != NULL && V_VT(pVar) != VT_NULL;
}

BOOL GetAttrString(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, CString* pStr)
{
	_variant_t varValue;
	if (!GetAttrVariant(pNode, lpszAttrName, &varValue))
		return FALSE;
	if (V_VT(&varValue) != VT_BSTR)
		varValue.ChangeType(VT_BSTR);
	if (pStr != NULL)
		BstrToString(V_BSTR(&varValue), pStr);
	return pStr != NULL;
}

BOOL GetAttrInt(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, int* pnValue)
{
	_variant_t varValue;
	if (!GetAttrVariant(pNode, lpszAttrName, &varValue))
		return FALSE;
	if (V_VT(&varValue) != VT_I4)
		varValue.ChangeType(VT_I4);
	if (pnValue != NULL)
		*pnValue = V_I4(&varValue);
	return pnValue != NULL;
}

void GetAttrStringDef(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, CString* pStr, LPCTSTR lpszDefault)
{
	if (!GetAttrString(pNode, lpszAttrName, pStr) && pStr != NULL)
		*pStr = (lpszDefault != NULL) ? lpszDefault : "";
}

void GetAttrIntDef(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, int* pnValue, int nDefault)
{
	if (!GetAttrInt(pNode, lpszAttrName, pnValue) && pnValue != NULL)
		*pnValue = nDefault;
}

// ---------------------------------------------------------------------------
// Escaping. The five characters are ASCII below 0x40, so they can never be
// the trail byte of a double-byte character: a byte-wise replacement is safe
// for code page 950 text.

namespace {

// Replaces every occurrence of one character by a text, in one pass.
void ReplaceChar(CString& strText, TCHAR ch, LPCTSTR lpszWith)
{
	LPCTSTR psz = strText;
	if (strchr(psz, ch) == NULL)
		return;
	std::string strOut;
	strOut.reserve(static_cast<size_t>(strText.GetLength()) + 16);
	for (; *psz != '\0'; ++psz) {
		if (*psz == ch)
			strOut += lpszWith;
		else
			strOut += *psz;
	}
	strText = strOut.c_str();
}

}  // namespace

void EscapeXmlText(CString& strText)
{
	ReplaceChar(strText, '&', "&amp;");
	ReplaceChar(strText, '>', "&gt;");
	ReplaceChar(strText, '<', "&lt;");
	ReplaceChar(strText, '"', "&quot;");
	ReplaceChar(strText, '\'', "&apos;");
}

CString GetXmlEscaped(const CString& strText)
{
	CString strEscaped(strText);
	EscapeXmlText(strEscaped);
	return strEscaped;
}
