// msxml2.h - the XML document object model as the module uses it:
// DOMDocument30 documents (IXMLDOMDocument / IXMLDOMDocument2), nodes,
// elements, node lists and XPath selection.
//
// Loading. load() takes a VARIANT holding a BSTR path. The path is a
// Windows path in the ANSI code page (Z:\..., backslashes), mapped onto the
// file system by VtWindowsPathToUnix; only that one file is read, and
// loading is always synchronous. loadXML() parses a string. The document's
// declared encoding decides how the file's bytes are decoded:
//   - a byte-order mark wins (UTF-8, UTF-16 LE or BE); UTF-16 without a
//     mark is recognised by its first character "<";
//   - otherwise the encoding of the XML declaration: big5 and cp950 (any
//     letter case) through the code page 950 tables, UTF-8 (also when there
//     is no declaration), any other name through iconv;
//   - bytes that do not decode fail the load.
// A document that is not well-formed fails the load: mismatched or unclosed
// tags, no root element, a second root element, text outside the root, a
// duplicate attribute, an undefined entity, a bad character reference, "<"
// in an attribute value, or characters XML does not allow. No DTD is
// processed: a DOCTYPE is accepted but none of its declarations are used, so
// only the five predefined entities and character references are expanded
// and any other entity reference is undefined. A failed load gives S_FALSE
// with *isSuccessful VARIANT_FALSE and leaves the document empty.
//
// Selection. selectSingleNode / selectNodes evaluate XPath 1.0 with the node
// as the context node (for "XSLPattern" documents too: the simple paths the
// module uses mean the same in both). selectSingleNode gives S_FALSE and
// null when nothing matches; selectNodes gives a list, empty when nothing
// matches. An expression that is not valid XPath, or that does not give a
// node set, fails with E_FAIL.
//
// Ownership (COM reference counting):
//   - every node object (element, attribute, text ...) and every node list
//     holds a reference to its document, so the root element keeps its
//     document alive after the caller has released the document itself;
//   - the document's tree and text are freed when the last reference to the
//     document or to anything taken from it is released;
//   - a new load() on a document gives it a new tree; nodes taken from the
//     old tree keep that tree alive and stay valid.
// Every call returns a new reference in its out parameter (the caller
// releases it); an out pointer is set to null whenever no object is given.
// Strings returned in BSTR out parameters belong to the caller.
#pragma once

#include <objbase.h>

// ---------------------------------------------------------------------------
// Classes and interfaces.

DEFINE_GUID(CLSID_DOMDocument, 0x2933BF90, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(CLSID_DOMDocument30, 0xF5078F32, 0xC551, 0x11D3, 0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21);

DEFINE_GUID(IID_IXMLDOMNode, 0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMDocument, 0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNodeList, 0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMAttribute, 0x2933BF85, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMElement, 0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMDocument2, 0x2933BF95, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMParseError, 0x3EFAA426, 0x272F, 0x11D2, 0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82);

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12
} DOMNodeType;

struct IXMLDOMDocument;
struct IXMLDOMNodeList;
struct IXMLDOMParseError;

// Any node of a document: the document itself, elements, attributes, text,
// CDATA sections, comments and processing instructions.
struct IXMLDOMNode : public IDispatch {
    // "#document", "#text", "#cdata-section", "#comment", or the element's,
    // attribute's or processing instruction's name.
    STDMETHOD(get_nodeName)(BSTR* name) PURE;
    STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
    // The text of an attribute, text, CDATA, comment or processing
    // instruction node; VT_NULL for a document or element.
    STDMETHOD(get_nodeValue)(VARIANT* value) PURE;
    // The text of the node and everything below it, concatenated in document
    // order.
    STDMETHOD(get_text)(BSTR* text) PURE;
    // S_FALSE and null for the document and for attributes.
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
    // S_FALSE and null when there is none.
    STDMETHOD(get_firstChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_lastChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_previousSibling)(IXMLDOMNode** sibling) PURE;
    STDMETHOD(get_nextSibling)(IXMLDOMNode** sibling) PURE;
    STDMETHOD(get_childNodes)(IXMLDOMNodeList** children) PURE;
    STDMETHOD(hasChildNodes)(VARIANT_BOOL* has) PURE;
    // The document this node belongs to (S_FALSE and null for the document).
    STDMETHOD(get_ownerDocument)(IXMLDOMDocument** doc) PURE;
    STDMETHOD(selectNodes)(BSTR queryString, IXMLDOMNodeList** resultList) PURE;
    STDMETHOD(selectSingleNode)(BSTR queryString, IXMLDOMNode** resultNode) PURE;
};

// The nodes a selection or get_childNodes gave, in document order.
struct IXMLDOMNodeList : public IDispatch {
    // S_FALSE and null for an index outside 0 .. length - 1.
    STDMETHOD(get_item)(long index, IXMLDOMNode** listItem) PURE;
    STDMETHOD(get_length)(long* listLength) PURE;
    // The node after the one nextNode gave last (the first after reset);
    // S_FALSE and null past the end.
    STDMETHOD(nextNode)(IXMLDOMNode** nextItem) PURE;
    STDMETHOD(reset)() PURE;
};

struct IXMLDOMElement : public IXMLDOMNode {
    STDMETHOD(get_tagName)(BSTR* tagName) PURE;
    // S_OK and VT_BSTR with the attribute's value; S_FALSE and VT_NULL when
    // the element has no attribute of that name. The VARIANT is overwritten,
    // not cleared first.
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE;
};

// Why the last load failed (errorCode 0 and an empty reason after a
// successful load).
struct IXMLDOMParseError : public IDispatch {
    STDMETHOD(get_errorCode)(long* errorCode) PURE;
    STDMETHOD(get_reason)(BSTR* reason) PURE;
    // Position of the error in the decoded text, in bytes (-1 if unknown).
    STDMETHOD(get_filepos)(long* filePosition) PURE;
};

struct IXMLDOMDocument : public IXMLDOMNode {
    // S_FALSE and null while nothing is loaded.
    STDMETHOD(get_documentElement)(IXMLDOMElement** root) PURE;
    // Loading is always synchronous; the flag is kept and reported only.
    STDMETHOD(put_async)(VARIANT_BOOL isAsync) PURE;
    STDMETHOD(get_async)(VARIANT_BOOL* isAsync) PURE;
    // S_OK and VARIANT_TRUE when loaded; S_FALSE and VARIANT_FALSE for a
    // file that cannot be read or is not well-formed, or whose tree would
    // take more than its load may (twice the file, at least 64 MB: a parse
    // error of its own); E_INVALIDARG when xmlSource holds no BSTR.
    STDMETHOD(load)(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) PURE;
    STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) PURE;
    STDMETHOD(get_parseError)(IXMLDOMParseError** errorObj) PURE;
};

struct IXMLDOMDocument2 : public IXMLDOMDocument {
    // "SelectionLanguage": "XPath" or "XSLPattern" (E_FAIL for other
    // values). Any other property name gives E_FAIL.
    STDMETHOD(setProperty)(BSTR name, VARIANT value) PURE;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) PURE;
};

// ---------------------------------------------------------------------------
// The platform's own extension: the records of a task file without a node
// object, a BSTR or a VARIANT per record.

// One attribute of a record: its name as in the document, and its value as
// getAttribute gives it, converted to the ANSI code page as
// WideCharToMultiByte(CP_ACP) converts that BSTR. Neither is zero-terminated.
struct VT_XML_ATTRIBUTE {
    const char* pszName;
    UINT cchName;
    const char* pszValue;
    UINT cbValue;
};

// Receives the records one by one, each with its attributes in document
// order; what it is given is valid only during the call.
struct IVtXmlRecordSink {
    virtual void OnRecord(const VT_XML_ATTRIBUTE* pAttributes, UINT nCount) = 0;

protected:
    ~IVtXmlRecordSink() = default;
};

DEFINE_GUID(IID_IVtXmlRecordDocument, 0x5A1C7E20, 0x3B4D, 0x4E8F, 0x9A, 0x61, 0x2C, 0x0D, 0x7B, 0x45, 0x91, 0xE3);

// Asked of a document (QueryInterface).
struct IVtXmlRecordDocument : public IXMLDOMDocument2 {
    // Reads the file that load() would read for xmlSource and, when it is
    // sure that load() accepts it, gives the sink the attributes of every
    // element that
    //   load(), then selectSingleNode("/root/container") and selectNodes("item") on that node
    // would give, in the same order, with the values getAttribute would
    // give, and returns S_OK. It holds only a block of the file, the tag in
    // hand and the names of the open elements. It reads big5 (cp950), UTF-8
    // and UTF-16 files of any layout: white space, comments, processing
    // instructions, text and CDATA anywhere the DOM takes them, records
    // with content, elements that are no records (at any depth), attributes
    // in any order, spacing and quotes, tab, line feed and carriage return
    // in values (each a space, as the DOM normalises them). It leaves to the
    // load (S_FALSE) a file with a DOCTYPE or another encoding, a name that
    // is not plain ASCII or holds ":", a record value with a character the
    // ANSI code page does not have that its conversion does not make "?"
    // or that a number conversion takes for a blank (so that a caller's
    // conversions of a value give what they give for the BSTR), a file
    // without /root/container, and
    // any doubt and any failure (a file that cannot be read, is not
    // well-formed): the sink may have been given records by then, which the
    // caller drops before it loads the document. Either way the document is
    // left as it is.
    STDMETHOD(readRecords)(VARIANT xmlSource, const char* root, const char* container, const char* item,
                           IVtXmlRecordSink* sink) PURE;
};
