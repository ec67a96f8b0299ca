// XmlDoc.h - reading the task files through the XML document object model.
//
// CXmlDoc loads one file synchronously into a DOMDocument30 document, with
// XPath as its selection language, and keeps only the document's root
// element: the root holds a reference to its document and so keeps it
// alive; releasing the root (on the next load or on destruction) frees the
// document. COM must have been initialised on the calling thread by the
// host; otherwise no document can be created and LoadXml gives FALSE.
//
// The attribute readers take any DOM node (normally an element from a node
// list) and read one attribute by name, as text or as a 32-bit integer.
// Names and text cross to and from UTF-16 through the ANSI code page.
// They raise _com_error when a present value cannot be converted, when
// memory runs out, or when asking the node for its element interface fails
// with anything but E_NOINTERFACE.
//
// The writers of the task files format their element lines as text and
// escape every text value with GetXmlEscaped.
#pragma once

class CXmlDoc
{
public:
	CXmlDoc();
	virtual ~CXmlDoc();

	// Loads the file (full path, ANSI code page). TRUE when its root element
	// is now held. An empty or null path gives FALSE at once and keeps what
	// an earlier load holds; any other failure leaves nothing held.
	BOOL LoadXml(LPCTSTR lpszFilePath);

	// Reads the records of a file of the task files' shape straight from its
	// bytes, without loading it (IVtXmlRecordDocument::readRecords with
	// "Result", "Data" and "TaskRecord"): S_OK when pSink was given every
	// record; S_FALSE when the file must be loaded instead (pSink may have
	// been given records by then, which the caller drops); E_FAIL when no
	// document can be created (COM not initialised). Keeps what an earlier
	// load holds.
	HRESULT ReadRecords(LPCTSTR lpszFilePath, IVtXmlRecordSink* pSink);

	// A new document (DOMDocument30, synchronous) with one reference, or
	// NULL when none can be created (COM not initialised on this thread).
	static IXMLDOMDocument2* NewDocument();

	// The held root element, without an added reference; NULL when nothing
	// is loaded.
	IXMLDOMElement* GetRootNode() { return m_pRootElement; }

	// TRUE when the last LoadXml read the file and found that its text is
	// not a well-formed document (the parser's error range); FALSE after a
	// load that succeeded, that could not create a document (COM not
	// initialised) or that could not read the file.
	BOOL IsNotWellFormed() const { return (m_nLoadError & 0xFFFFF000) == (long)0xC00CE000; }

protected:
	IXMLDOMElement* m_pRootElement;   // one reference, or NULL
	long            m_nLoadError;     // the document's parse error code of the last load, or 0

private:
	CXmlDoc(const CXmlDoc&) = delete;
	CXmlDoc& operator=(const CXmlDoc&) = delete;
};

// TRUE with the attribute's value in *pVar when pNode is an element that has
// the attribute; FALSE for a null node or name, an empty name, a node that is
// not an element, a failing DOM call or an absent attribute. *pVar must be
// initialised; the caller clears it.
BOOL GetAttrVariant(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, VARIANT* pVar);
// The attribute's text; FALSE (and *pStr untouched) when GetAttrVariant
// gives FALSE.
BOOL GetAttrString(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, CString* pStr);
// The attribute's value as an integer (OLE Automation conversion of its
// text); FALSE (and *pnValue untouched) when GetAttrVariant gives FALSE.
BOOL GetAttrInt(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, int* pnValue);
// As the two above, with the default stored when they give FALSE.
void GetAttrStringDef(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, CString* pStr, LPCTSTR lpszDefault);
void GetAttrIntDef(IXMLDOMNode* pNode, LPCTSTR lpszAttrName, int* pnValue, int nDefault);

// Escapes text for an attribute value or element content, in place: every
// "&" becomes "&amp;", then ">" "&gt;", "<" "&lt;", '"' "&quot;" and "'"
// "&apos;". Each replacement goes over the text once; the ampersands that
// the later ones insert stay as they are.
void EscapeXmlText(CString& strText);
// An escaped copy; the argument is not changed.
CString GetXmlEscaped(const CString& strText);
