// xmldom.cpp - the DOM objects over pugixml: documents, nodes, node lists and
// the parse error object, and the registration of the document classes.
//
// Objects and what they hold (see msxml2.h for the rules):
//   XmlDocument   the document; holds the current VtXmlTree (one reference)
//   XmlNode       any node but the document; holds one reference to its
//                 XmlDocument (the COM object) and one to the tree it lives in
//   XmlNodeList   a selection result; holds the same two references
//   XmlParseError a copy of the last load's error; holds nothing
// A tree is freed when the document has moved on to another tree (or is
// freed) and the last node or list of that tree is released.
#include <msxml2.h>
#include <windows.h>

#include "vt_com_internal.h"
#include "vt_xmlparse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

class XmlDocument;

// ---------------------------------------------------------------------------
// Helpers.

HRESULT newBstr(const char* utf8, BSTR* out)
{
    *out = VtBstrFromUtf8(utf8, std::strlen(utf8));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT newBstrAscii(const char* s, BSTR* out)
{
    return newBstr(s, out);
}

bool toUtf8(BSTR s, std::string& out)
{
    try {
        return VtUtf16ToUtf8(s ? s : u"", SysStringLen(s), out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Whether UTF-8 text equals UTF-16 text (n units).
bool sameName(const char* a, const char16_t* w, size_t n)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    size_t k = 0;
    while (*p) {
        if (k >= n)
            return false;
        unsigned c = *p;
        if (c < 0x80) {
            if (w[k] != c)
                return false;
            ++p;
            ++k;
            continue;
        }
        uint32_t cp;
        int more;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            more = 2;
        } else {
            cp = c & 0x07;
            more = 3;
        }
        ++p;
        for (int m = 0; m < more; ++m) {
            if ((*p & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        if (cp >= 0x10000) {
            if (k + 1 >= n)
                return false;
            cp -= 0x10000;
            if (w[k] != 0xD800 + (cp >> 10) || w[k + 1] != 0xDC00 + (cp & 0x3FF))
                return false;
            k += 2;
        } else {
            if (w[k] != cp)
                return false;
            ++k;
        }
    }
    return k == n;
}

// Copies UTF-16 text of n units that is all ASCII (and holds no zero) into
// out as a zero-terminated string; false, with out unspecified, when the
// text is not such ASCII or does not fit (n + 1 > cap).
bool narrowAscii(const char16_t* w, size_t n, char* out, size_t cap)
{
    if (n + 1 > cap)
        return false;
    size_t k = 0;
#ifdef __SSE2__
    // Eight units at a time: all of them must lie in 1..0x7F.
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; k + 8 <= n; k += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
        __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, high), zero);
        __m128i nul = _mm_cmpeq_epi16(v, zero);
        if (_mm_movemask_epi8(_mm_andnot_si128(nul, ascii)) != 0xFFFF)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(v, v));
    }
#endif
    for (; k < n; ++k) {
        if (w[k] == 0 || w[k] >= 0x80)
            return false;
        out[k] = static_cast<char>(w[k]);
    }
    out[n] = 0;
    return true;
}

// The text of a node and everything below it, in document order.
void appendText(pugi::xml_node top, std::string& out)
{
    pugi::xml_node n = top.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out += n.value();
        pugi::xml_node next = n.first_child();
        if (!next) {
            while (n && n != top && !n.next_sibling())
                n = n.parent();
            if (!n || n == top)
                return;
            next = n.next_sibling();
        }
        n = next;
    }
}

DOMNodeType typeOf(pugi::xml_node n, pugi::xml_attribute a)
{
    if (a)
        return NODE_ATTRIBUTE;
    switch (n.type()) {
    case pugi::node_document: return NODE_DOCUMENT;
    case pugi::node_element: return NODE_ELEMENT;
    case pugi::node_pcdata: return NODE_TEXT;
    case pugi::node_cdata: return NODE_CDATA_SECTION;
    case pugi::node_comment: return NODE_COMMENT;
    case pugi::node_pi:
    case pugi::node_declaration: return NODE_PROCESSING_INSTRUCTION;
    case pugi::node_doctype: return NODE_DOCUMENT_TYPE;
    default: return NODE_INVALID;
    }
}

// Compiles and runs an XPath expression; false for an invalid expression or
// one that does not give nodes.
bool runXPath(pugi::xml_node context, BSTR query, pugi::xpath_node_set& result)
{
    std::string q;
    if (!toUtf8(query, q) || q.empty())
        return false;
    try {
        pugi::xpath_query compiled(q.c_str());
        if (!compiled || compiled.return_type() != pugi::xpath_type_node_set)
            return false;
        result = compiled.evaluate_node_set(context);
        result.sort();
        return true;
    } catch (...) {
        return false;
    }
}

HRESULT makeNode(XmlDocument* owner, VtXmlTree* tree, const pugi::xpath_node& xn, IXMLDOMNode** out);

// ---------------------------------------------------------------------------
// Reference counting and interface lookup, shared by every DOM object.
// Interface is the object's most derived interface (the one its pointers
// are given as); it answers IUnknown, IDispatch and what Derived::answers
// accepts. The object deletes itself when the last reference goes.

template <class Interface>
class ComObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (answers(riid) || riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG r = --m_refs;
        if (r == 0)
            delete this;
        return r;
    }

protected:
    virtual ~ComObject() = default;
    // The interfaces beyond IUnknown and IDispatch the object has.
    virtual bool answers(REFIID riid) const = 0;

private:
    std::atomic<ULONG> m_refs{1};
};

// ---------------------------------------------------------------------------

class XmlParseError final : public ComObject<IXMLDOMParseError> {
public:
    explicit XmlParseError(const VtXmlError& e) : m_error(e) {}

    STDMETHODIMP get_errorCode(long* code) override
    {
        if (code == nullptr)
            return E_INVALIDARG;
        *code = m_error.Code();
        return S_OK;
    }
    STDMETHODIMP get_reason(BSTR* reason) override
    {
        if (reason == nullptr)
            return E_INVALIDARG;
        return newBstr(m_error.reason.c_str(), reason);
    }
    STDMETHODIMP get_filepos(long* pos) override
    {
        if (pos == nullptr)
            return E_INVALIDARG;
        *pos = m_error.pos;
        return S_OK;
    }

private:
    bool answers(REFIID riid) const override { return riid == IID_IXMLDOMParseError; }

    VtXmlError m_error;
};

// ---------------------------------------------------------------------------

class XmlDocument final : public ComObject<IVtXmlRecordDocument> {
public:
    XmlDocument() : m_tree(new VtXmlTree) {}

    VtXmlTree* tree() { return m_tree; }

    // IXMLDOMNode
    STDMETHODIMP get_nodeName(BSTR* name) override
    {
        if (name == nullptr)
            return E_INVALIDARG;
        return newBstrAscii("#document", name);
    }
    STDMETHODIMP get_nodeType(DOMNodeType* type) override
    {
        if (type == nullptr)
            return E_INVALIDARG;
        *type = NODE_DOCUMENT;
        return S_OK;
    }
    STDMETHODIMP get_nodeValue(VARIANT* value) override
    {
        if (value == nullptr)
            return E_INVALIDARG;
        VariantInit(value);
        value->vt = VT_NULL;
        return S_FALSE;
    }
    STDMETHODIMP get_text(BSTR* text) override
    {
        if (text == nullptr)
            return E_INVALIDARG;
        try {
            std::string s;
            appendText(m_tree->doc, s);
            return newBstr(s.c_str(), text);
        } catch (const std::bad_alloc&) {
            *text = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override
    {
        if (parent == nullptr)
            return E_INVALIDARG;
        *parent = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP get_firstChild(IXMLDOMNode** child) override
    {
        return relative(m_tree->doc.first_child(), child);
    }
    STDMETHODIMP get_lastChild(IXMLDOMNode** child) override
    {
        return relative(m_tree->doc.last_child(), child);
    }
    STDMETHODIMP get_previousSibling(IXMLDOMNode** sibling) override
    {
        return get_parentNode(sibling);
    }
    STDMETHODIMP get_nextSibling(IXMLDOMNode** sibling) override
    {
        return get_parentNode(sibling);
    }
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** children) override;
    STDMETHODIMP hasChildNodes(VARIANT_BOOL* has) override
    {
        if (has == nullptr)
            return E_INVALIDARG;
        *has = m_tree->doc.first_child() ? VARIANT_TRUE : VARIANT_FALSE;
        return *has ? S_OK : S_FALSE;
    }
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument** doc) override
    {
        if (doc == nullptr)
            return E_INVALIDARG;
        *doc = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP selectNodes(BSTR query, IXMLDOMNodeList** list) override;
    STDMETHODIMP selectSingleNode(BSTR query, IXMLDOMNode** node) override;

    // IXMLDOMDocument
    STDMETHODIMP get_documentElement(IXMLDOMElement** root) override
    {
        if (root == nullptr)
            return E_INVALIDARG;
        *root = nullptr;
        pugi::xml_node e = m_tree->doc.document_element();
        if (!e)
            return S_FALSE;
        IXMLDOMNode* node = nullptr;
        HRESULT hr = makeNode(this, m_tree, pugi::xpath_node(e), &node);
        if (FAILED(hr))
            return hr;
        // An element node is its own IXMLDOMElement.
        *root = static_cast<IXMLDOMElement*>(node);
        return S_OK;
    }
    STDMETHODIMP put_async(VARIANT_BOOL isAsync) override
    {
        m_async = isAsync;
        return S_OK;
    }
    STDMETHODIMP get_async(VARIANT_BOOL* isAsync) override
    {
        if (isAsync == nullptr)
            return E_INVALIDARG;
        *isAsync = m_async;
        return S_OK;
    }
    STDMETHODIMP load(VARIANT source, VARIANT_BOOL* ok) override;
    STDMETHODIMP loadXML(BSTR xml, VARIANT_BOOL* ok) override;
    STDMETHODIMP get_parseError(IXMLDOMParseError** error) override
    {
        if (error == nullptr)
            return E_INVALIDARG;
        *error = new (std::nothrow) XmlParseError(m_lastError);
        return *error ? S_OK : E_OUTOFMEMORY;
    }

    // IXMLDOMDocument2
    STDMETHODIMP setProperty(BSTR name, VARIANT value) override
    {
        if (name && sameName("SelectionLanguage", name, SysStringLen(name))) {
            if (value.vt != VT_BSTR || value.bstrVal == nullptr)
                return E_FAIL;
            size_t n = SysStringLen(value.bstrVal);
            if (sameName("XPath", value.bstrVal, n))
                m_xslPattern = false;
            else if (sameName("XSLPattern", value.bstrVal, n))
                m_xslPattern = true;
            else
                return E_FAIL;
            return S_OK;
        }
        return E_FAIL;
    }
    STDMETHODIMP getProperty(BSTR name, VARIANT* value) override
    {
        if (value == nullptr)
            return E_INVALIDARG;
        VariantInit(value);
        if (name && sameName("SelectionLanguage", name, SysStringLen(name))) {
            BSTR b = nullptr;
            HRESULT hr = newBstrAscii(m_xslPattern ? "XSLPattern" : "XPath", &b);
            if (FAILED(hr))
                return hr;
            value->vt = VT_BSTR;
            value->bstrVal = b;
            return S_OK;
        }
        return E_FAIL;
    }

    // IVtXmlRecordDocument
    STDMETHODIMP readRecords(VARIANT source, const char* root, const char* container, const char* item,
                             IVtXmlRecordSink* sink) override;

private:
    ~XmlDocument() override { m_tree->Release(); }
    bool answers(REFIID riid) const override
    {
        return riid == IID_IXMLDOMNode || riid == IID_IXMLDOMDocument || riid == IID_IXMLDOMDocument2 ||
               riid == IID_IVtXmlRecordDocument;
    }

    HRESULT relative(pugi::xml_node n, IXMLDOMNode** out)
    {
        if (out == nullptr)
            return E_INVALIDARG;
        *out = nullptr;
        if (!n)
            return S_FALSE;
        return makeNode(this, m_tree, pugi::xpath_node(n), out);
    }
    // Replaces the tree by a parse of the bytes (an empty tree on failure).
    HRESULT parse(std::string&& bytes, bool fromString, VARIANT_BOOL* ok, size_t room = 0);

    VtXmlTree* m_tree;
    VtXmlError m_lastError;
    VARIANT_BOOL m_async = VARIANT_TRUE;
    bool m_xslPattern = true;  // the selection language of a new document
};

// ---------------------------------------------------------------------------

class XmlNode final : public ComObject<IXMLDOMElement> {
public:
    XmlNode(XmlDocument* owner, VtXmlTree* tree, const pugi::xpath_node& xn)
        : m_owner(owner), m_tree(tree), m_node(xn.node()), m_attr(xn.attribute()),
          m_isElement(!m_attr && m_node.type() == pugi::node_element)
    {
        m_owner->AddRef();
        m_tree->AddRef();
    }

    bool isElement() const { return m_isElement; }

    // IXMLDOMNode
    STDMETHODIMP get_nodeName(BSTR* name) override
    {
        if (name == nullptr)
            return E_INVALIDARG;
        if (m_attr)
            return newBstr(m_attr.name(), name);
        switch (m_node.type()) {
        case pugi::node_pcdata: return newBstrAscii("#text", name);
        case pugi::node_cdata: return newBstrAscii("#cdata-section", name);
        case pugi::node_comment: return newBstrAscii("#comment", name);
        case pugi::node_doctype: return newBstr(m_node.name(), name);
        default: return newBstr(m_node.name(), name);
        }
    }
    STDMETHODIMP get_nodeType(DOMNodeType* type) override
    {
        if (type == nullptr)
            return E_INVALIDARG;
        *type = typeOf(m_node, m_attr);
        return S_OK;
    }
    STDMETHODIMP get_nodeValue(VARIANT* value) override
    {
        if (value == nullptr)
            return E_INVALIDARG;
        VariantInit(value);
        if (!m_attr && (m_node.type() == pugi::node_element || m_node.type() == pugi::node_doctype)) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        BSTR b = nullptr;
        HRESULT hr = newBstr(m_attr ? m_attr.value() : m_node.value(), &b);
        if (FAILED(hr))
            return hr;
        value->vt = VT_BSTR;
        value->bstrVal = b;
        return S_OK;
    }
    STDMETHODIMP get_text(BSTR* text) override
    {
        if (text == nullptr)
            return E_INVALIDARG;
        if (m_attr)
            return newBstr(m_attr.value(), text);
        if (m_node.type() != pugi::node_element)
            return newBstr(m_node.value(), text);
        try {
            std::string s;
            appendText(m_node, s);
            return newBstr(s.c_str(), text);
        } catch (const std::bad_alloc&) {
            *text = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override
    {
        if (parent == nullptr)
            return E_INVALIDARG;
        *parent = nullptr;
        if (m_attr)
            return S_FALSE;
        pugi::xml_node p = m_node.parent();
        if (!p)
            return S_FALSE;
        if (p.type() == pugi::node_document) {
            if (m_owner->tree() != m_tree)
                return S_FALSE;  // the document has been loaded again since
            m_owner->AddRef();
            *parent = static_cast<IXMLDOMDocument2*>(m_owner);
            return S_OK;
        }
        return makeNode(m_owner, m_tree, pugi::xpath_node(p), parent);
    }
    STDMETHODIMP get_firstChild(IXMLDOMNode** child) override
    {
        return relative(m_attr ? pugi::xml_node() : m_node.first_child(), child);
    }
    STDMETHODIMP get_lastChild(IXMLDOMNode** child) override
    {
        return relative(m_attr ? pugi::xml_node() : m_node.last_child(), child);
    }
    STDMETHODIMP get_previousSibling(IXMLDOMNode** sibling) override
    {
        return relative(m_attr ? pugi::xml_node() : m_node.previous_sibling(), sibling);
    }
    STDMETHODIMP get_nextSibling(IXMLDOMNode** sibling) override
    {
        return relative(m_attr ? pugi::xml_node() : m_node.next_sibling(), sibling);
    }
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** children) override;
    STDMETHODIMP hasChildNodes(VARIANT_BOOL* has) override
    {
        if (has == nullptr)
            return E_INVALIDARG;
        *has = (!m_attr && m_node.first_child()) ? VARIANT_TRUE : VARIANT_FALSE;
        return *has ? S_OK : S_FALSE;
    }
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument** doc) override
    {
        if (doc == nullptr)
            return E_INVALIDARG;
        m_owner->AddRef();
        *doc = m_owner;
        return S_OK;
    }
    STDMETHODIMP selectNodes(BSTR query, IXMLDOMNodeList** list) override;
    STDMETHODIMP selectSingleNode(BSTR query, IXMLDOMNode** node) override;

    // IXMLDOMElement
    STDMETHODIMP get_tagName(BSTR* tagName) override
    {
        if (tagName == nullptr)
            return E_INVALIDARG;
        return newBstr(m_node.name(), tagName);
    }
    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override
    {
        if (value == nullptr)
            return E_INVALIDARG;
        value->vt = VT_NULL;
        value->llVal = 0;
        if (!isElement())
            return S_FALSE;
        // The name as UTF-8, in a buffer on the stack when it is short ASCII
        // (every name the readers use).
        const char16_t* w = name ? name : u"";
        size_t n = SysStringLen(name);
        char small[64];
        std::string big;
        const char* name8 = small;
        if (!narrowAscii(w, n, small, sizeof small)) {
            if (!toUtf8(name, big))
                return E_OUTOFMEMORY;
            if (big.find('\0') != std::string::npos)
                return S_FALSE;  // no attribute name holds a zero character
            name8 = big.c_str();
        }
        // Readers ask for the attributes of a record in the order they were
        // written: the search starts after the attribute found last (and
        // the hint moves past the one found). Names are unique within an
        // element (the load refuses duplicates), so where the search starts
        // does not change what it finds.
        pugi::xml_attribute a = m_node.attribute(name8, m_hint);
        if (!a)
            return S_FALSE;
        const char* v = a.value();
        BSTR b = VtBstrFromUtf8(v, std::strlen(v));
        if (b == nullptr)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        value->bstrVal = b;
        return S_OK;
    }

private:
    ~XmlNode() override
    {
        m_tree->Release();
        m_owner->Release();
    }
    // The element interface first: the attribute readers ask for it on
    // every read.
    bool answers(REFIID riid) const override
    {
        return (riid == IID_IXMLDOMElement && isElement()) || riid == IID_IXMLDOMNode;
    }

    HRESULT relative(pugi::xml_node n, IXMLDOMNode** out)
    {
        if (out == nullptr)
            return E_INVALIDARG;
        *out = nullptr;
        if (!n)
            return S_FALSE;
        return makeNode(m_owner, m_tree, pugi::xpath_node(n), out);
    }

    XmlDocument* m_owner;
    VtXmlTree* m_tree;
    pugi::xml_node m_node;
    pugi::xml_attribute m_attr;
    pugi::xml_attribute m_hint;  // where getAttribute's next search starts
    bool m_isElement;            // the tree is never changed, so neither is the node's type
};

// ---------------------------------------------------------------------------

class XmlNodeList final : public ComObject<IXMLDOMNodeList> {
public:
    XmlNodeList(XmlDocument* owner, VtXmlTree* tree) : m_owner(owner), m_tree(tree)
    {
        m_owner->AddRef();
        m_tree->AddRef();
    }

    std::vector<pugi::xpath_node>& items() { return m_items; }


    STDMETHODIMP get_item(long index, IXMLDOMNode** item) override
    {
        if (item == nullptr)
            return E_INVALIDARG;
        *item = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_items.size())
            return S_FALSE;
        return makeNode(m_owner, m_tree, m_items[static_cast<size_t>(index)], item);
    }
    STDMETHODIMP get_length(long* length) override
    {
        if (length == nullptr)
            return E_INVALIDARG;
        *length = static_cast<long>(m_items.size());
        return S_OK;
    }
    STDMETHODIMP nextNode(IXMLDOMNode** item) override
    {
        if (item == nullptr)
            return E_INVALIDARG;
        *item = nullptr;
        if (m_next >= m_items.size())
            return S_FALSE;
        return makeNode(m_owner, m_tree, m_items[m_next++], item);
    }
    STDMETHODIMP reset() override
    {
        m_next = 0;
        return S_OK;
    }

private:
    ~XmlNodeList() override
    {
        m_tree->Release();
        m_owner->Release();
    }
    bool answers(REFIID riid) const override { return riid == IID_IXMLDOMNodeList; }

    XmlDocument* m_owner;
    VtXmlTree* m_tree;
    std::vector<pugi::xpath_node> m_items;
    size_t m_next = 0;
};

// ---------------------------------------------------------------------------
// Shared implementations.

HRESULT makeNode(XmlDocument* owner, VtXmlTree* tree, const pugi::xpath_node& xn, IXMLDOMNode** out)
{
    *out = nullptr;
    if (!xn.attribute() && xn.node().type() == pugi::node_document) {
        // The document node of a selection ("/") is the document itself.
        if (owner->tree() != tree)
            return S_FALSE;
        owner->AddRef();
        *out = static_cast<IXMLDOMDocument2*>(owner);
        return S_OK;
    }
    XmlNode* n = new (std::nothrow) XmlNode(owner, tree, xn);
    if (n == nullptr)
        return E_OUTOFMEMORY;
    *out = static_cast<IXMLDOMElement*>(n);
    return S_OK;
}

HRESULT selectList(XmlDocument* owner, VtXmlTree* tree, pugi::xml_node context, BSTR query, IXMLDOMNodeList** list)
{
    if (list == nullptr)
        return E_INVALIDARG;
    *list = nullptr;
    try {
        pugi::xpath_node_set set;
        if (!runXPath(context, query, set))
            return E_FAIL;
        XmlNodeList* l = new XmlNodeList(owner, tree);
        try {
            l->items().assign(set.begin(), set.end());
        } catch (...) {
            l->Release();
            throw;
        }
        *list = l;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT selectOne(XmlDocument* owner, VtXmlTree* tree, pugi::xml_node context, BSTR query, IXMLDOMNode** node)
{
    if (node == nullptr)
        return E_INVALIDARG;
    *node = nullptr;
    try {
        pugi::xpath_node_set set;
        if (!runXPath(context, query, set))
            return E_FAIL;
        if (set.empty())
            return S_FALSE;
        return makeNode(owner, tree, set.first(), node);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT childList(XmlDocument* owner, VtXmlTree* tree, pugi::xml_node parent, IXMLDOMNodeList** list)
{
    if (list == nullptr)
        return E_INVALIDARG;
    *list = nullptr;
    XmlNodeList* l = new (std::nothrow) XmlNodeList(owner, tree);
    if (l == nullptr)
        return E_OUTOFMEMORY;
    try {
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
            l->items().push_back(pugi::xpath_node(c));
    } catch (const std::bad_alloc&) {
        l->Release();
        return E_OUTOFMEMORY;
    }
    *list = l;
    return S_OK;
}

HRESULT XmlDocument::get_childNodes(IXMLDOMNodeList** children)
{
    return childList(this, m_tree, m_tree->doc, children);
}

HRESULT XmlDocument::selectNodes(BSTR query, IXMLDOMNodeList** list)
{
    return selectList(this, m_tree, m_tree->doc, query, list);
}

HRESULT XmlDocument::selectSingleNode(BSTR query, IXMLDOMNode** node)
{
    return selectOne(this, m_tree, m_tree->doc, query, node);
}

HRESULT XmlNode::get_childNodes(IXMLDOMNodeList** children)
{
    return childList(m_owner, m_tree, m_attr ? pugi::xml_node() : m_node, children);
}

HRESULT XmlNode::selectNodes(BSTR query, IXMLDOMNodeList** list)
{
    if (m_attr) {
        if (list)
            *list = nullptr;
        return E_FAIL;  // attributes are not a context for selections here
    }
    return selectList(m_owner, m_tree, m_node, query, list);
}

HRESULT XmlNode::selectSingleNode(BSTR query, IXMLDOMNode** node)
{
    if (m_attr) {
        if (node)
            *node = nullptr;
        return E_FAIL;
    }
    return selectOne(m_owner, m_tree, m_node, query, node);
}

// Reads a whole regular file. A file that the parser decodes in place (see
// VtXmlDecodesInPlace) is read `room` bytes into the buffer, with room for
// its decoded text in front of it; room is 0 otherwise.
bool readFile(int fd, std::string& out, size_t& room)
{
    room = 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    try {
        size_t size = static_cast<size_t>(st.st_size);
        char head[4096];
        ssize_t h;
        do
            h = ::pread(fd, head, sizeof head, 0);
        while (h < 0 && errno == EINTR);
        if (h > 0 && VtXmlDecodesInPlace(head, static_cast<size_t>(h)))
            room = size / 2 + 16;
        out.clear();
        // Room for the read that finds the end (the loop below asks for 64 KB
        // more once the file's size is read) and for the terminator the
        // parser appends: neither may make the string move and, for a
        // moment, double.
        out.reserve(room + size + 65536 + 1);
        out.resize(room + size);
        size_t done = room;
        for (;;) {
            if (done == out.size())
                out.resize(out.size() + 65536);  // the file grew meanwhile
            ssize_t r = ::read(fd, &out[done], out.size() - done);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {
                ok = false;
                break;
            }
            if (r == 0)
                break;
            done += static_cast<size_t>(r);
        }
        out.resize(done);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    return ok;
}

// From this size on, a file is first read through without holding it, so
// that a big5 file with a byte that does not decode (one written raw by an
// older writer) is refused without its text, and one whose text ends inside
// an element (a half-copied file) without the tree of everything before it:
// that tree and the text take three times the file and more. Either is
// refused with the error the parse would give.
const off_t kCheckUnreadFrom = 1 << 20;

bool refusedUnread(int fd, VtXmlError& err)
{
    if (VtXmlFindsUndecodable(fd, err))
        return true;
    long pos = -1;
    if (!VtXmlFindsUnclosed(fd, &pos))
        return false;
    err.kind = VTXML_MISMATCHED_TAG;
    err.reason = "End tag does not match the start tag, or a tag is not closed";
    err.pos = pos;
    return true;
}

HRESULT XmlDocument::parse(std::string&& bytes, bool fromString, VARIANT_BOOL* ok, size_t room)
{
    VtXmlTree* fresh = new (std::nothrow) VtXmlTree;
    if (fresh == nullptr)
        return E_OUTOFMEMORY;
    bool parsed = VtXmlParse(std::move(bytes), room, fromString, *fresh, m_lastError);
    if (!parsed) {
        // A failed load leaves the document empty.
        fresh->doc.reset();
        fresh->text.clear();
        fresh->text.shrink_to_fit();
    }
    m_tree->Release();
    m_tree = fresh;
    *ok = parsed ? VARIANT_TRUE : VARIANT_FALSE;
    return parsed ? S_OK : S_FALSE;
}

// The file a load() source names, as a path of this system: empty when the
// name is empty or holds a zero character (which would cut it short and name
// another file). E_INVALIDARG when the source holds no BSTR.
HRESULT sourcePath(const VARIANT& source, std::string& unixPath)
{
    unixPath.clear();
    BSTR path = nullptr;
    if (source.vt == VT_BSTR)
        path = source.bstrVal;
    else if (source.vt == (VT_BSTR | VT_BYREF) && source.byref)
        path = *static_cast<BSTR*>(source.byref);
    else
        return E_INVALIDARG;
    try {
        std::string ansi = VtUtf16ToAnsi(path ? path : u"", static_cast<int>(SysStringLen(path)));
        if (!ansi.empty() && ansi.find('\0') == std::string::npos)
            unixPath = VtWindowsPathToUnix(ansi.c_str());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT XmlDocument::readRecords(VARIANT source, const char* root, const char* container, const char* item,
                                 IVtXmlRecordSink* sink)
{
    if (root == nullptr || container == nullptr || item == nullptr || sink == nullptr)
        return E_INVALIDARG;
    std::string unixPath;
    HRESULT hr = sourcePath(source, unixPath);
    if (FAILED(hr))
        return hr;
    int fd = unixPath.empty() ? -1 : VtXmlOpenFile(unixPath);
    if (fd < 0)
        return S_FALSE;
    bool read = VtXmlReadRecords(fd, root, container, item, sink);
    ::close(fd);
    return read ? S_OK : S_FALSE;
}

HRESULT XmlDocument::load(VARIANT source, VARIANT_BOOL* ok)
{
    if (ok == nullptr)
        return E_INVALIDARG;
    *ok = VARIANT_FALSE;
    std::string unixPath;
    HRESULT hr = sourcePath(source, unixPath);
    if (FAILED(hr))
        return hr;

    std::string bytes;
    size_t room = 0;
    bool readOk = false;
    int fd = unixPath.empty() ? -1 : VtXmlOpenFile(unixPath);
    if (fd >= 0) {
        struct stat st;
        VtXmlError refusal;
        if (::fstat(fd, &st) == 0 && st.st_size >= kCheckUnreadFrom && refusedUnread(fd, refusal)) {
            ::close(fd);
            VARIANT_BOOL dummy;
            parse(std::string(), true, &dummy);  // empties the document
            m_lastError = refusal;
            return S_FALSE;
        }
        try {
            readOk = ::lseek(fd, 0, SEEK_SET) == 0 && readFile(fd, bytes, room);
        } catch (const std::bad_alloc&) {
            ::close(fd);
            return E_OUTOFMEMORY;
        }
        ::close(fd);
    }
    if (!readOk) {
        VARIANT_BOOL dummy;
        parse(std::string(), true, &dummy);  // empties the document
        m_lastError.kind = VTXML_CANNOT_READ;
        m_lastError.reason = "The system cannot open or read the file.";
        m_lastError.pos = -1;
        return S_FALSE;
    }
    return parse(std::move(bytes), false, ok, room);
}

HRESULT XmlDocument::loadXML(BSTR xml, VARIANT_BOOL* ok)
{
    if (ok == nullptr)
        return E_INVALIDARG;
    *ok = VARIANT_FALSE;
    std::string utf8;
    if (!toUtf8(xml, utf8))
        return E_OUTOFMEMORY;
    return parse(std::move(utf8), true, ok);
}

}  // namespace

int VtXmlOpenFile(const std::string& path)
{
    // A FIFO or a device is refused before it is opened (opening a FIFO
    // waits for a writer, opening a device may act on it); the open does not
    // wait either, should the name have been replaced by one meanwhile.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != named.st_dev || st.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

HRESULT createDocument(REFIID riid, void** ppv)
{
    XmlDocument* doc = new (std::nothrow) XmlDocument;
    if (doc == nullptr)
        return E_OUTOFMEMORY;
    HRESULT hr = doc->QueryInterface(riid, ppv);
    doc->Release();
    return hr;
}

}  // namespace

void VtRegisterDomClasses()
{
    VtRegisterComClass(CLSID_DOMDocument30, createDocument);
    VtRegisterComClass(CLSID_DOMDocument, createDocument);
}
