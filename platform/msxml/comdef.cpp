// comdef.cpp - _com_error, _bstr_t and _variant_t.
#include <comdef.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

// ---------------------------------------------------------------------------
// _com_error

namespace {

// Turns HRESULT failures into C++ exceptions, and wraps BSTR and VARIANT values in objects that
// release what they hold. Narrow text enters through VtAnsiToBstr, which returns null when memory
// runs out; _bstr_t turns that null into a _com_error, while the kept-name table caches the BSTR
// for its owning thread. A _bstr_t points to a counted block that its copies share, so code that
// changes the BSTR first gets a block of its own through Unshare. A _variant_t owns its contents
// directly: values are copied with VariantCopy or moved bit by bit, and a moved-from source is
// reset so that one owner remains.
const char* knownMessage(HRESULT hr)
{
    switch (hr) {
    case S_OK: return "No error";
    case S_FALSE: return "Incorrect function.";
    case E_FAIL: return "Unspecified error";
    case E_NOINTERFACE: return "No such interface supported";
    case E_POINTER: return "Invalid pointer";
    case E_OUTOFMEMORY: return "Not enough storage is available to complete this operation.";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case E_NOTIMPL: return "Not implemented";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_ACCESSDENIED: return "Access is denied.";
    case E_ABORT: return "Operation aborted";
    case DISP_E_TYPEMISMATCH: return "Type mismatch.";
    case DISP_E_OVERFLOW: return "Out of present range.";
    case DISP_E_BADVARTYPE: return "Bad variable type.";
    case CO_E_NOTINITIALIZED: return "CoInitialize has not been called.";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case CLASS_E_NOAGGREGATION: return "Class does not support aggregation (or class object is remote)";
    case RPC_E_CHANGED_MODE: return "Cannot change thread mode after it is set.";
    default: return nullptr;
    }
}

}  // namespace

// Example: 0x80040205 has facility FACILITY_ITF and code 0x205, so the result is 5. A result of 0
// is ambiguous: it also comes from code 0x200 itself.
WORD _com_error::WCode() const noexcept
{
    if (HRESULT_FACILITY(m_hr) == FACILITY_ITF && HRESULT_CODE(m_hr) >= 0x200)
        return static_cast<WORD>(HRESULT_CODE(m_hr) - 0x200);
    return 0;
}

LPCTSTR _com_error::ErrorMessage() const noexcept
{
    // The text is built on the first call and kept in the object's mutable buffer; an empty first
    // character means it has not been built yet. snprintf cuts a text that is too long for the
    // buffer and still terminates it.
    if (m_szMessage[0] == 0) {
        const char* known = knownMessage(m_hr);
        if (known)
            std::snprintf(m_szMessage, sizeof m_szMessage, "%s", known);
        else
            std::snprintf(m_szMessage, sizeof m_szMessage, "Unknown error 0x%08X", static_cast<unsigned>(m_hr));
    }
    return m_szMessage;
}

// Does not return, so callers can use a pointer straight after their null check without an else
// branch.
void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

// ---------------------------------------------------------------------------

BSTR VtAnsiToBstr(LPCSTR psz, int len)
{
    if (psz == nullptr)
        return nullptr;
    // A negative len means a terminated string. With an explicit len the text needs no terminator
    // and may hold zero bytes.
    size_t n = len < 0 ? std::strlen(psz) : static_cast<size_t>(len);
    // Plain ASCII (names, XPath expressions) needs no table.
    size_t i = 0;
    while (i < n && static_cast<unsigned char>(psz[i]) < 0x80)
        ++i;
    // Each byte below 0x80 is its own UTF-16 unit, so widening byte by byte is enough. An empty
    // text also ends here, with i and n both 0, and gives a zero-length BSTR rather than null.
    if (i == n) {
        BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
        if (b)
            for (size_t k = 0; k < n; ++k)
                b[k] = static_cast<OLECHAR>(psz[k]);
        return b;
    }
    // The first call only measures and the second one converts. For "A" followed by one
    // double-byte character, n is 3 and wide is 2.
    int wide = MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(n), nullptr, 0);
    // Text that cannot be converted gives an empty BSTR, not null, because callers take null from
    // a non-null psz to mean that memory ran out.
    if (wide <= 0)
        return SysAllocStringLen(nullptr, 0);
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (b)
        MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(n), b, wide);
    return b;
}

// ---------------------------------------------------------------------------
// Kept names

namespace {

// The names sit in an open-addressed table (linear probing from a hash of
// the name), so names whose hashes collide do not push each other out; when
// the probe finds no free slot the name is simply not kept. The table owns
// its BSTRs and frees them when the platform is unloaded.
//
// One table, used by one thread: the first thread that asks owns it (the
// host's user-interface thread, which does all the module's reading).
// A table per thread (thread_local) would need a destructor per thread, and
// the run time then keeps the library loaded for good: a host that unloads
// and loads the plug-in again would get the old one back.
class KeptNames {
public:
    ~KeptNames()
    {
        for (Entry& e : m_entries) {
            std::free(e.name);
            SysFreeString(e.bstr);
        }
    }

    // Returns the kept BSTR, adding the name when it is new. Entries are never removed, so a free
    // slot ends the search: had the name been kept, it would have been found before that slot. The
    // result is null when the name is too long or the slots it may use are taken by other names.
    BSTR get(const char* name)
    {
        size_t len = std::strlen(name);
        if (len > kMaxName)
            return nullptr;
        unsigned int h = hash(name, len);
        for (size_t probe = 0; probe < kMaxProbe; ++probe) {
            // The probe wraps round the end of the table: a hash that lands on slot 253 tries 253,
            // 254, 255 and then 0 to 4.
            Entry& e = m_entries[(h + probe) % kSize];
            if (e.name == nullptr)
                return insert(e, name, len, h);
            // The hash and length are compared first because they are cheap. The bytes still have
            // to be compared, as the hash does not cover the middle of a long name.
            if (e.hash == h && e.len == len && std::memcmp(e.name, name, len) == 0)
                return e.bstr;
        }
        return nullptr;
    }

private:
    // A slot is free while name is null. An empty name still gets an allocated one-byte copy, so
    // its slot counts as taken.
    struct Entry {
        char* name = nullptr;
        BSTR bstr = nullptr;
        unsigned int hash = 0;
        size_t len = 0;
    };

    // From the name's first and last eight bytes and its length (a few
    // operations, whatever the length).
    static unsigned int hash(const char* name, size_t len)
    {
        unsigned long long first = 0, last = 0;
        // From 8 to 15 bytes the two halves overlap, which does no harm. Beyond 16 bytes the
        // middle is left out, so names of equal length that differ only there start at the same
        // slot and compete for the same few places.
        if (len >= 8) {
            std::memcpy(&first, name, 8);
            std::memcpy(&last, name + len - 8, 8);
        } else {
            // Bytes that a short name does not fill stay zero, and last stays 0.
            std::memcpy(&first, name, len);
        }
        unsigned long long h = (first ^ (last * 0x9E3779B97F4A7C15ull) ^ len) * 0xFF51AFD7ED558CCDull;
        // The upper half is kept because the low bits of a product depend only on the low bits of
        // its factors, while the upper ones mix in more of the name.
        return static_cast<unsigned int>(h >> 32);
    }

    // Fills a free slot. Both allocations are made before the entry is touched, so when one fails
    // the slot stays free and the exception leaves the table as it was.
    BSTR insert(Entry& e, const char* name, size_t len, unsigned int h)
    {
        BSTR bstr = VtAnsiToBstr(name, static_cast<int>(len));
        char* copy = static_cast<char*>(std::malloc(len + 1));
        if (bstr == nullptr || copy == nullptr) {
            // Either pointer may be null here; both release functions accept that.
            SysFreeString(bstr);
            std::free(copy);
            _com_issue_error(E_OUTOFMEMORY);
        }
        std::memcpy(copy, name, len + 1);
        e.name = copy;
        e.bstr = bstr;
        e.hash = h;
        e.len = len;
        return bstr;
    }

    static const size_t kSize = 256;
    static const size_t kMaxProbe = 8;
    static const size_t kMaxName = 64;
    Entry m_entries[kSize];
};

KeptNames s_keptNames;
// A default-constructed id stands for no thread, so it marks the table as unclaimed. Once set, the
// owner is not reset, even when that thread ends.
std::atomic<std::thread::id> s_keptNamesOwner{};

}  // namespace

BSTR VtKeptNameBstr(LPCSTR pszName)
{
    if (pszName == nullptr)
        return nullptr;
    std::thread::id self = std::this_thread::get_id();
    std::thread::id owner = s_keptNamesOwner.load(std::memory_order_relaxed);
    // When two threads race for the claim, the loser's failed exchange writes the winner's id into
    // owner, so the comparison below sends it away with null. Relaxed loading is enough because
    // the table is touched only by the thread that finds its own id here.
    if (owner == std::thread::id() &&
        s_keptNamesOwner.compare_exchange_strong(owner, self, std::memory_order_acquire))
        owner = self;
    return owner == self ? s_keptNames.get(pszName) : nullptr;
}


// ---------------------------------------------------------------------------
// _bstr_t: one shared, reference-counted block per distinct text.

struct _bstr_t::Data {
    // Starts at 1 for the _bstr_t that creates the block, so a creator stores the pointer without
    // counting again.
    std::atomic<long> refs{1};
    BSTR wstr = nullptr;
    char* str = nullptr;  // the narrow form, made on demand

    ~Data()
    {
        SysFreeString(wstr);
        delete[] str;
    }
};

namespace {

BSTR bstrFromAnsi(const char* s)
{
    BSTR b = VtAnsiToBstr(s);
    if (b == nullptr)
        _com_issue_error(E_OUTOFMEMORY);
    return b;
}

}  // namespace

_bstr_t::_bstr_t(const _bstr_t& s) noexcept : m_data(s.m_data)
{
    if (m_data)
        ++m_data->refs;
}

// A null s gives an empty text, not an empty object: the BSTR exists with length 0, so operator!
// returns false for it.
_bstr_t::_bstr_t(const char* s) : m_data(nullptr)
{
    BSTR b = bstrFromAnsi(s ? s : "");
    m_data = new (std::nothrow) Data;
    if (m_data == nullptr) {
        SysFreeString(b);
        _com_issue_error(E_OUTOFMEMORY);
    }
    m_data->wstr = b;
}

_bstr_t::_bstr_t(const OLECHAR* s) : m_data(nullptr)
{
    BSTR b = SysAllocString(s ? s : u"");
    if (b == nullptr)
        _com_issue_error(E_OUTOFMEMORY);
    m_data = new (std::nothrow) Data;
    if (m_data == nullptr) {
        SysFreeString(b);
        _com_issue_error(E_OUTOFMEMORY);
    }
    m_data->wstr = b;
}

// With fCopy false, bstr belongs to this object from the call on, even when the constructor
// throws.
_bstr_t::_bstr_t(BSTR bstr, bool fCopy) : m_data(nullptr)
{
    BSTR b = bstr;
    if (fCopy && bstr) {
        // Copying by byte length keeps embedded zero characters, at which SysAllocString would
        // stop.
        b = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(bstr), SysStringByteLen(bstr));
        if (b == nullptr)
            _com_issue_error(E_OUTOFMEMORY);
    }
    m_data = new (std::nothrow) Data;
    if (m_data == nullptr) {
        // Frees what this constructor owns: its own copy, or the BSTR taken over. A caller's bstr
        // that was only to be copied is left alone.
        if (b != bstr || !fCopy)
            SysFreeString(b);
        _com_issue_error(E_OUTOFMEMORY);
    }
    m_data->wstr = b;
}

_bstr_t::~_bstr_t() noexcept
{
    if (m_data && --m_data->refs == 0)
        delete m_data;
}

// The temporary takes a reference to the new block, and after the swap its destructor drops the
// one to the old block.
_bstr_t& _bstr_t::operator=(const _bstr_t& s) noexcept
{
    if (m_data != s.m_data) {
        _bstr_t tmp(s);
        std::swap(m_data, tmp.m_data);
    }
    return *this;
}

// The source receives this object's former block and keeps it until it is assigned to or
// destroyed.
_bstr_t& _bstr_t::operator=(_bstr_t&& s) noexcept
{
    std::swap(m_data, s.m_data);
    return *this;
}

// The new text is complete before the old block is let go. A failed conversion therefore leaves
// the object unchanged, and s may point into this object's own narrow form.
_bstr_t& _bstr_t::operator=(const char* s)
{
    _bstr_t tmp(s);
    std::swap(m_data, tmp.m_data);
    return *this;
}

_bstr_t& _bstr_t::operator=(const OLECHAR* s)
{
    _bstr_t tmp(s);
    std::swap(m_data, tmp.m_data);
    return *this;
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& s)
{
    *this = *this + s;
    return *this;
}

// Lengths are in characters and memcpy needs bytes, hence the factor 2. The zero checks also keep
// an object without a block from being dereferenced, since its length is 0.
_bstr_t _bstr_t::operator+(const _bstr_t& s) const
{
    UINT a = length(), b = s.length();
    BSTR r = SysAllocStringLen(nullptr, a + b);
    if (r == nullptr)
        _com_issue_error(E_OUTOFMEMORY);
    if (a)
        std::memcpy(r, m_data->wstr, a * 2);
    if (b)
        std::memcpy(r + a, s.m_data->wstr, b * 2);
    // Hands r over without copying; if the block cannot be allocated, the constructor frees r.
    return _bstr_t(r, false);
}

_bstr_t::operator const OLECHAR*() const noexcept
{
    return m_data ? m_data->wstr : nullptr;
}

_bstr_t::operator OLECHAR*() const noexcept
{
    return m_data ? m_data->wstr : nullptr;
}

_bstr_t::operator const char*() const
{
    return static_cast<char*>(*this);
}

// The pointer belongs to the shared block: it lasts until the block is freed or Unshare drops the
// narrow form, and the caller must not delete it.
_bstr_t::operator char*() const
{
    if (m_data == nullptr)
        return nullptr;
    if (m_data->str == nullptr) {
        try {
            // The BSTR's own length is passed, so the conversion is not told to stop at an
            // embedded zero character.
            std::string s = VtUtf16ToAnsi(m_data->wstr ? m_data->wstr : u"",
                                          static_cast<int>(SysStringLen(m_data->wstr)));
            char* p = new char[s.size() + 1];
            std::memcpy(p, s.c_str(), s.size() + 1);
            m_data->str = p;
        } catch (const std::bad_alloc&) {
            // Keeps the class's rule that running out of memory reaches callers as _com_error and
            // not as std::bad_alloc.
            _com_issue_error(E_OUTOFMEMORY);
        }
    }
    return m_data->str;
}

// True both without a block and with a block whose BSTR is null, as GetAddress leaves it.
bool _bstr_t::operator!() const noexcept
{
    return m_data == nullptr || m_data->wstr == nullptr;
}

// Compares UTF-16 units by value, without locale or case rules. An object that holds nothing
// equals one holding an empty text, as both have length 0.
bool _bstr_t::operator==(const _bstr_t& s) const noexcept
{
    UINT a = length(), b = s.length();
    if (a != b)
        return false;
    return a == 0 || std::memcmp(m_data->wstr, s.m_data->wstr, a * 2) == 0;
}

unsigned int _bstr_t::length() const noexcept
{
    return m_data ? SysStringLen(m_data->wstr) : 0;
}

BSTR _bstr_t::copy(bool fCopy) const
{
    if (m_data == nullptr)
        return nullptr;
    // The caller only borrows this BSTR and must not free it.
    if (!fCopy)
        return m_data->wstr;
    if (m_data->wstr == nullptr)
        return nullptr;
    BSTR b = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_data->wstr), SysStringByteLen(m_data->wstr));
    if (b == nullptr)
        _com_issue_error(E_OUTOFMEMORY);
    return b;
}

BSTR _bstr_t::GetBSTR()
{
    return m_data ? m_data->wstr : nullptr;
}

// Gives this object a block that no other shares. The text is not carried over to a new block,
// whose BSTR is null, so this is only for callers that replace the BSTR next. A block already
// unshared keeps its BSTR but loses the narrow form, which would no longer match the new text.
void _bstr_t::Unshare()
{
    if (m_data && m_data->refs == 1) {
        delete[] m_data->str;
        m_data->str = nullptr;
        return;
    }
    // Allocated before the old reference is dropped, so a failure leaves the object as it was.
    Data* d = new (std::nothrow) Data;
    if (d == nullptr)
        _com_issue_error(E_OUTOFMEMORY);
    if (m_data && --m_data->refs == 0)
        delete m_data;
    m_data = d;
}

// Attach guarantees a block, so the dereference is valid even for an object that held nothing. The
// address points into that block and must not be used after the block is released.
BSTR* _bstr_t::GetAddress()
{
    Attach(nullptr);
    return &m_data->wstr;
}

void _bstr_t::Assign(BSTR s)
{
    BSTR b = nullptr;
    if (s) {
        // Copied before Attach frees the held BSTR, so s may be that very BSTR.
        b = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s));
        if (b == nullptr)
            _com_issue_error(E_OUTOFMEMORY);
    }
    try {
        Attach(b);
    } catch (...) {
        // Attach can throw only from Unshare, before it has taken b, so b is still ours to free.
        SysFreeString(b);
        throw;
    }
}

// If this throws, s still belongs to the caller.
void _bstr_t::Attach(BSTR s)
{
    Unshare();
    SysFreeString(m_data->wstr);
    m_data->wstr = s;
}

BSTR _bstr_t::Detach() noexcept
{
    if (m_data == nullptr)
        return nullptr;
    BSTR b;
    if (m_data->refs == 1) {
        b = m_data->wstr;
        // Cleared so that deleting the block below does not free the BSTR being handed out.
        m_data->wstr = nullptr;
    } else {
        // Shared: hand out a copy, as the other holders keep theirs.
        b = m_data->wstr ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_data->wstr),
                                                 SysStringByteLen(m_data->wstr))
                         : nullptr;
    }
    if (--m_data->refs == 0)
        delete m_data;
    m_data = nullptr;
    return b;
}

// ---------------------------------------------------------------------------
// _variant_t

namespace {

void check(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

}  // namespace

_variant_t::_variant_t(const VARIANT& var)
{
    // VariantCopy clears its destination first, so the type must be valid before the call;
    // uninitialised memory could be taken for something to free.
    VariantInit(this);
    check(VariantCopy(this, &var));
}

_variant_t::_variant_t(const VARIANT* pvar)
{
    VariantInit(this);
    if (pvar == nullptr)
        _com_issue_error(E_POINTER);
    check(VariantCopy(this, pvar));
}

_variant_t::_variant_t(const _variant_t& var) : tagVARIANT()
{
    VariantInit(this);
    check(VariantCopy(this, &var));
}

_variant_t::_variant_t(VARIANT& var, bool fCopy)
{
    VariantInit(this);
    if (fCopy) {
        check(VariantCopy(this, &var));
    } else {
        *static_cast<VARIANT*>(this) = var;
        // The bits now live in both variants; resetting the source stops its contents from being
        // freed twice.
        VariantInit(&var);
    }
}

// The parameter vt hides the member of the same name, hence this->vt. For VT_BOOL a nonzero s,
// such as 5, is stored as VARIANT_TRUE. Types not listed throw E_INVALIDARG.
_variant_t::_variant_t(short s, VARTYPE vt)
{
    VariantInit(this);
    if (vt == VT_BOOL) {
        this->vt = VT_BOOL;
        boolVal = s ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vt == VT_I2) {
        this->vt = VT_I2;
        iVal = s;
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(long l, VARTYPE vt)
{
    VariantInit(this);
    if (vt == VT_BOOL) {
        this->vt = VT_BOOL;
        boolVal = l ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vt == VT_ERROR) {
        this->vt = VT_ERROR;
        scode = static_cast<SCODE>(l);
    } else if (vt == VT_I4) {
        this->vt = VT_I4;
        lVal = static_cast<LONG>(l);
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(int i, VARTYPE vt)
{
    VariantInit(this);
    if (vt == VT_INT) {
        this->vt = VT_INT;
        intVal = i;
    } else if (vt == VT_I4) {
        this->vt = VT_I4;
        lVal = i;
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(unsigned long ul)
{
    VariantInit(this);
    vt = VT_UI4;
    ulVal = static_cast<ULONG>(ul);
}

_variant_t::_variant_t(unsigned int ui)
{
    VariantInit(this);
    vt = VT_UINT;
    uintVal = ui;
}

_variant_t::_variant_t(float f)
{
    VariantInit(this);
    vt = VT_R4;
    fltVal = f;
}

_variant_t::_variant_t(double d, VARTYPE vt)
{
    VariantInit(this);
    if (vt == VT_R8) {
        this->vt = VT_R8;
        dblVal = d;
    } else if (vt == VT_DATE) {
        this->vt = VT_DATE;
        date = d;
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(bool b)
{
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(const _bstr_t& s)
{
    VariantInit(this);
    vt = VT_BSTR;
    // An s that holds nothing gives a null bstrVal under VT_BSTR.
    bstrVal = s.copy();
}

_variant_t::_variant_t(const char* s)
{
    VariantInit(this);
    // The _bstr_t does the conversion and the null handling; the variant then gets its own copy,
    // because b frees its text on return.
    _bstr_t b(s);
    vt = VT_BSTR;
    bstrVal = b.copy();
}

_variant_t::_variant_t(const OLECHAR* s)
{
    VariantInit(this);
    BSTR b = SysAllocString(s ? s : u"");
    if (b == nullptr)
        _com_issue_error(E_OUTOFMEMORY);
    vt = VT_BSTR;
    bstrVal = b;
}

// With fAddRef false the caller's reference passes to this object, whose destructor releases it
// through VariantClear.
_variant_t::_variant_t(IUnknown* p, bool fAddRef)
{
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = p;
    if (p && fAddRef)
        p->AddRef();
}

_variant_t::_variant_t(IDispatch* p, bool fAddRef)
{
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = p;
    if (p && fAddRef)
        p->AddRef();
}

// The result is ignored, since a destructor must not throw; Clear is the call that reports it.
_variant_t::~_variant_t() noexcept
{
    VariantClear(this);
}

_variant_t& _variant_t::operator=(const VARIANT& var)
{
    check(VariantCopy(this, &var));
    return *this;
}

_variant_t& _variant_t::operator=(const _variant_t& var)
{
    check(VariantCopy(this, &var));
    return *this;
}

// The value is built in tmp first and then moved over. Attach leaves tmp as VT_EMPTY, so its
// destructor frees nothing.
_variant_t& _variant_t::operator=(long l)
{
    _variant_t tmp(l);
    Clear();
    Attach(tmp);
    return *this;
}

_variant_t& _variant_t::operator=(int i)
{
    _variant_t tmp(i);
    Clear();
    Attach(tmp);
    return *this;
}

_variant_t& _variant_t::operator=(double d)
{
    _variant_t tmp(d);
    Clear();
    Attach(tmp);
    return *this;
}

_variant_t& _variant_t::operator=(bool b)
{
    _variant_t tmp(b);
    Clear();
    Attach(tmp);
    return *this;
}

_variant_t& _variant_t::operator=(const _bstr_t& s)
{
    _variant_t tmp(s);
    Clear();
    Attach(tmp);
    return *this;
}

_variant_t& _variant_t::operator=(const char* s)
{
    _variant_t tmp(s);
    Clear();
    Attach(tmp);
    return *this;
}

// Because tmp copies the text before Clear runs, s may point into the BSTR this variant already
// holds.
_variant_t& _variant_t::operator=(const OLECHAR* s)
{
    _variant_t tmp(s);
    Clear();
    Attach(tmp);
    return *this;
}

namespace {

// The result is a plain VARIANT with no destructor, so whoever asks for a type that owns memory
// must free it. The numeric extractors need not.
VARIANT converted(const VARIANT& v, VARTYPE vt)
{
    VARIANT out;
    VariantInit(&out);
    check(VariantChangeType(&out, &v, 0, vt));
    return out;
}

}  // namespace

_variant_t::operator short() const
{
    return vt == VT_I2 ? iVal : converted(*this, VT_I2).iVal;
}

_variant_t::operator long() const
{
    return vt == VT_I4 ? lVal : converted(*this, VT_I4).lVal;
}

_variant_t::operator int() const
{
    // VT_INT and VT_I4 are both read directly; other types go through VT_I4.
    if (vt == VT_INT)
        return intVal;
    return vt == VT_I4 ? lVal : converted(*this, VT_I4).lVal;
}

_variant_t::operator unsigned long() const
{
    return vt == VT_UI4 ? ulVal : converted(*this, VT_UI4).ulVal;
}

_variant_t::operator double() const
{
    return vt == VT_R8 ? dblVal : converted(*this, VT_R8).dblVal;
}

_variant_t::operator bool() const
{
    // Comparing with VARIANT_FALSE turns the stored -1 of VARIANT_TRUE into a plain true.
    return (vt == VT_BOOL ? boolVal : converted(*this, VT_BOOL).boolVal) != VARIANT_FALSE;
}

_variant_t::operator _bstr_t() const
{
    if (vt == VT_BSTR)
        return _bstr_t(bstrVal, true);
    VARIANT v = converted(*this, VT_BSTR);
    // The converted BSTR is new and has no other owner, so it is taken over rather than copied.
    return _bstr_t(v.bstrVal, false);
}

void _variant_t::Clear()
{
    check(VariantClear(this));
}

void _variant_t::Attach(VARIANT& varSrc)
{
    // Frees the old contents before they are overwritten. If this throws, varSrc has not been
    // touched and still owns its value.
    Clear();
    *static_cast<VARIANT*>(this) = varSrc;
    VariantInit(&varSrc);
}

// The caller now owns the contents and must clear them; this object is left VT_EMPTY, so its
// destructor has nothing to free.
VARIANT _variant_t::Detach() noexcept
{
    VARIANT v = *static_cast<VARIANT*>(this);
    VariantInit(this);
    return v;
}

void _variant_t::ChangeType(VARTYPE vartype, const _variant_t* pSrc)
{
    // Without pSrc, source and destination are the same variant, which VariantChangeType allows.
    const VARIANT* src = pSrc ? static_cast<const VARIANT*>(pSrc) : static_cast<const VARIANT*>(this);
    check(VariantChangeType(this, src, 0, vartype));
}
