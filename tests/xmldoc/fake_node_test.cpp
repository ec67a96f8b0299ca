// The attribute readers against a node whose DOM calls answer what a test
// wants: element requests that fail, values that are not text, VARIANTs
// that cannot be cleared.
#include "stdafx.h"
#include "XmlDoc.h"

#include <gtest/gtest.h>

namespace {

// Lives on a test's stack, so Release only counts down and never deletes. The count starts at 1
// for the test itself; any other value after a call means a reader kept a reference or gave back
// one too many. DOM calls other than getAttribute answer E_NOTIMPL.
class FakeElement : public IXMLDOMElement {
public:
    HRESULT hrQueryElement = S_OK;  // answer to the IID_IXMLDOMElement request
    VARIANT value;                  // what getAttribute gives (copied)
    HRESULT hrGetAttribute = S_OK;
    ULONG refs = 1;

    FakeElement() { VariantInit(&value); }
    ~FakeElement() { VariantClear(&value); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = NULL;
        // Just the element request can be made to fail, and it then leaves *ppv NULL and takes no
        // reference. Every other interface id gets this object.
        if (riid == IID_IXMLDOMElement && hrQueryElement != S_OK)
            return hrQueryElement;
        *ppv = static_cast<IXMLDOMElement*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP get_nodeName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_nodeType(DOMNodeType*) override { return E_NOTIMPL; }
    STDMETHODIMP get_nodeValue(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_text(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_parentNode(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_firstChild(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_lastChild(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_previousSibling(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_nextSibling(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_childNodes(IXMLDOMNodeList**) override { return E_NOTIMPL; }
    STDMETHODIMP hasChildNodes(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument**) override { return E_NOTIMPL; }
    STDMETHODIMP selectNodes(BSTR, IXMLDOMNodeList**) override { return E_NOTIMPL; }
    STDMETHODIMP selectSingleNode(BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_tagName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP getAttribute(BSTR, VARIANT* v) override
    {
        // A failure leaves *v untouched. A success code other than S_OK would still hand out the
        // value and return S_OK.
        if (FAILED(hrGetAttribute))
            return hrGetAttribute;
        *v = value;  // a shallow copy: only for values that own nothing
        return S_OK;
    }
};

}  // namespace

TEST(AttributeReadersOnFakeNodes, ElementRequestFailures)
{
    // E_NOINTERFACE says the node is no element, which the reader reports as a plain false; other
    // failures must come out as a _com_error with the same code.
    struct Case {
        HRESULT hr;
        bool raises;
    } cases[] = {{E_NOINTERFACE, false}, {E_FAIL, true}, {E_OUTOFMEMORY, true}};
    for (const Case& c : cases) {
        FakeElement node;
        node.hrQueryElement = c.hr;
        VARIANT var;
        VariantInit(&var);
        if (c.raises) {
            try {
                GetAttrVariant(&node, "a", &var);
                // Reached when the call above did not throw.
                ADD_FAILURE() << std::hex << c.hr << ": no _com_error";
            } catch (_com_error& e) {
                EXPECT_EQ(e.Error(), c.hr);
            }
        } else {
            EXPECT_FALSE(GetAttrVariant(&node, "a", &var));
        }
        // Holds on both paths, the returned false and the exception.
        EXPECT_EQ(node.refs, 1u) << "references must be given back";
    }
    // Here the element request succeeds, taking refs to 2, and the attribute call then fails. The
    // reader must return false, leave the caller's string as it was and release the element, back
    // to 1.
    FakeElement failing;
    failing.hrGetAttribute = E_FAIL;
    CString str("kept");
    EXPECT_FALSE(GetAttrString(&failing, "a", &str));
    EXPECT_EQ(str, "kept");
    EXPECT_EQ(failing.refs, 1u);
}

TEST(AttributeReadersOnFakeNodes, ValuesOfOtherTypesAreConverted)
{
    FakeElement node;
    // VT_I4 and VT_R8 hold their value inside the VARIANT, so the shallow copy in getAttribute
    // shares no memory.
    node.value.vt = VT_I4;
    node.value.lVal = -17;
    CString str;
    EXPECT_TRUE(GetAttrString(&node, "a", &str));
    EXPECT_EQ(str, "-17");
    int n = 0;
    EXPECT_TRUE(GetAttrInt(&node, "a", &n));
    EXPECT_EQ(n, -17);

    node.value.vt = VT_R8;
    node.value.dblVal = 2.5;
    EXPECT_TRUE(GetAttrInt(&node, "a", &n));
    EXPECT_EQ(n, 2);  // halves go to even
    // 1e12 is beyond the int maximum of 2147483647, so the conversion must raise instead of giving
    // a cut-off number.
    node.value.dblVal = 1e12;
    EXPECT_THROW(GetAttrInt(&node, "a", &n), _com_error);

    // A value of no VARIANT type can be neither converted nor cleared: raised.
    node.value.vt = 0x0FFF;
    try {
        GetAttrInt(&node, "a", &n);
        ADD_FAILURE() << "no _com_error";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_BADVARTYPE);
    }
    // Puts back a valid type before the destructor calls VariantClear on the value. The count
    // checked next covers all the reads above, including the two that threw.
    node.value.vt = VT_EMPTY;
    EXPECT_EQ(node.refs, 1u);
}
