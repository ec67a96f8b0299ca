// XmlDoc.cpp - CXmlDoc, the attribute readers and the XML text escaping.
#include "stdafx.h"
#include "XmlDoc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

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

// The attribute names of the task files, converted once: a reader asks for
// the same twenty names for every record, so the BSTR of each name is kept
// instead of being allocated and freed for every read. The names sit in an
// open-addressed table (linear probing from a hash of the name), so names
// whose hashes collide do not push each other out; when the probe finds no
// free slot the name is simply not kept. The table owns its BSTRs and frees
// them when the module is unloaded; callers never free a name they get from
// it.
//
// One table, used by one thread at a time: the first thread that reads a
// task file owns it (the host's user-interface thread, which does all the
// module's reading), and readers on other threads convert their names
// themselves. A table per thread (thread_local) would need a destructor per
// thread, and the run time then keeps the module loaded for good: a host
// that unloads and loads the plug-in again would get the old one back.
class CAttrNameCache
{
public:
	~CAttrNameCache()
	{
		for (Entry& e : m_entries) {
			free(e.pszName);
			SysFreeString(e.bstrName);
		}
	}

	// The kept BSTR of the name, or NULL when it is not kept (too long, or
	// no room left near its slot).
	BSTR Get(LPCTSTR lpszName)
	{
		size_t nLen = strlen(lpszName);
		if (nLen > kMaxName)
			return NULL;  // long names are not kept
		unsigned int nHash = Hash(lpszName, nLen);
		for (size_t nProbe = 0; nProbe < kMaxProbe; ++nProbe) {
			Entry& e = m_entries[(nHash + nProbe) % kSize];
			if (e.pszName == NULL)
				return Insert(e, lpszName, nLen, nHash);
			if (e.nHash == nHash && e.nLen == nLen && memcmp(e.pszName, lpszName, nLen) == 0)
				return e.bstrName;
		}
		return NULL;
	}

private:
	struct Entry {
		char* pszName = NULL;
		BSTR bstrName = NULL;
		unsigned int nHash = 0;
		size_t nLen = 0;
	};

	// A hash of the name from its first and last eight bytes and its length
	// (a few operations, whatever the length).
	static unsigned int Hash(LPCTSTR lpszName, size_t nLen)
	{
		unsigned long long nFirst = 0, nLast = 0;
		if (nLen >= 8) {
			memcpy(&nFirst, lpszName, 8);
			memcpy(&nLast, lpszName + nLen - 8, 8);
		} else {
			memcpy(&nFirst, lpszName, nLen);
		}
		unsigned long long h = (nFirst ^ (nLast * 0x9E3779B97F4A7C15ull) ^ nLen) * 0xFF51AFD7ED558CCDull;
		return static_cast<unsigned int>(h >> 32);
	}

	BSTR Insert(Entry& e, LPCTSTR lpszName, size_t nLen, unsigned int nHash)
	{
		BSTR bstr = VtAnsiToBstr(lpszName, static_cast<int>(nLen));
		char* psz = static_cast<char*>(malloc(nLen + 1));
		if (bstr == NULL || psz == NULL) {
			SysFreeString(bstr);
			free(psz);
			_com_issue_error(E_OUTOFMEMORY);
		}
		memcpy(psz, lpszName, nLen + 1);
		e.pszName = psz;
		e.bstrName = bstr;
		e.nHash = nHash;
		e.nLen = nLen;
		return bstr;
	}

	static const size_t kSize = 256;
	static const size_t kMaxProbe = 8;
	static const size_t kMaxName = 64;
	Entry m_entries[kSize];
};

CAttrNameCache s_attrNames;
std::atomic<std::thread::id> s_attrNamesOwner{};

// The table for the calling thread, or NULL when another thread owns it.
CAttrNameCache* GetAttrNameCache()
{
	std::thread::id idSelf = std::this_thread::get_id();
	std::thread::id idOwner = s_attrNamesOwner.load(std::memory_order_relaxed);
	if (idOwner == std::thread::id() &&
	    s_attrNamesOwner.compare_exchange_strong(idOwner, idSelf, std::memory_order_acquire))
		return &s_attrNames;
	return idOwner == idSelf ? &s_attrNames : NULL;
}

// Clears a VARIANT; a failure is raised as _com_error.
void ClearVariant(VARIANT* pVar)
{
	HRESULT hr = VariantClear(pVar);
	if (FAILED(hr))
		_com_issue_error(hr);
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
			HRESULT hr = CoCreateInstance(CLSID_DOMDocument30, NULL,
				CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
				IID_IXMLDOMDocument2, reinterpret_cast<void**>(&pDoc));
			if (FAILED(hr) || pDoc == NULL)
				break;

			if (FAILED(pDoc->put_async(VARIANT_FALSE)))
				break;

			VARIANT varPath;
			VariantInit(&varPath);
			V_VT(&varPath) = VT_BSTR;
			V_BSTR(&varPath) = AnsiToBstr(lpszFilePath);
			VARIANT_BOOL bLoaded = VARIANT_FALSE;
			hr = pDoc->load(varPath, &bLoaded);
			VariantClear(&varPath);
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

			VARIANT varLanguage;
			VariantInit(&varLanguage);
			V_VT(&varLanguage) = VT_BSTR;
			V_BSTR(&varLanguage) = AnsiToBstr("XPath");
			BSTR bstrProperty = NULL;
			try {
				bstrProperty = AnsiToBstr("SelectionLanguage");
			} catch (...) {
				VariantClear(&varLanguage);
				throw;
			}
			hr = pDoc->setProperty(bstrProperty, varLanguage);
			SysFreeString(bstrProperty);
			VariantClear(&varLanguage);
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

	BSTR bstrName = NULL;   // held by the name table unless bOwnName
	bool bOwnName = false;
	try {
		CAttrNameCache* pNames = GetAttrNameCache();
		bstrName = pNames != NULL ? pNames->Get(lpszAttrName) : NULL;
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
	VARIANT varValue;
	VariantInit(&varValue);
	if (!GetAttrVariant(pNode, lpszAttrName, &varValue)) {
		ClearVariant(&varValue);
		return FALSE;
	}

	if (V_VT(&varValue) == VT_BSTR) {
		try {
			if (pStr != NULL)
				BstrToString(V_BSTR(&varValue), pStr);
		} catch (...) {
			VariantClear(&varValue);
			throw;
		}
		ClearVariant(&varValue);
		return pStr != NULL;
	}

	VARIANT varText;
	VariantInit(&varText);
	HRESULT hr = VariantChangeType(&varText, &varValue, 0, VT_BSTR);
	if (FAILED(hr)) {
		VariantClear(&varText);
		VariantClear(&varValue);
		_com_issue_error(hr);
	}
	try {
		if (pStr != NULL)
			BstrToString(V_BSTR(&varText), pStr);
	} catch (...) {
		VariantClear(&varText);
		VariantClear(&varValue);
		throw;
	}
	ClearVariant(&varText);
	ClearVariant(&varValue);
	return pStr != NULL;
}

BOOL GetAttrInt(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, int* pnValue)
{
	VARIANT varValue;
	VariantInit(&varValue);
	if (!GetAttrVariant(pNode, lpszAttrName, &varValue)) {
		ClearVariant(&varValue);
		return FALSE;
	}

	if (V_VT(&varValue) == VT_I4) {
		if (pnValue != NULL)
			*pnValue = V_I4(&varValue);
		ClearVariant(&varValue);
		return pnValue != NULL;
	}

	VARIANT varInt;
	VariantInit(&varInt);
	HRESULT hr = VariantChangeType(&varInt, &varValue, 0, VT_I4);
	if (FAILED(hr)) {
		VariantClear(&varInt);
		VariantClear(&varValue);
		_com_issue_error(hr);
	}
	if (pnValue != NULL)
		*pnValue = V_I4(&varInt);
	ClearVariant(&varInt);
	ClearVariant(&varValue);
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
