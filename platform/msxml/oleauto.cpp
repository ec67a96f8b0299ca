// oleauto.cpp - BSTR allocation, VARIANT handling and VariantChangeType.
//
// Index:
//   BSTR block layout, the per-thread free lists of small blocks, the Sys* functions
//   UTF-8 <-> UTF-16 helpers used by the DOM
//   VariantInit / VariantClear / VariantCopy
//   number parsing from text (the OLE Automation rules) and formatting
//   VariantChangeType: source -> intermediate value -> target
#include <oleauto.h>

#include "vt_com_internal.h"
#include "vt_blockcache.h"
#include "vt_utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>


// ---------------------------------------------------------------------------
// BSTR: [uint32 block size][uint32 byte length][characters][zero character],
// the BSTR pointing at the first character, so that the byte length sits
// just before it as callers expect.
//
// Small blocks are recycled through the platform's block cache
// (vt_blockcache.h): readers allocate and free one short BSTR per attribute
// value, so nearly every allocation is served from a free list.

namespace {

// The byte limit keeps the sums below inside the 32-bit header fields: with 8 header bytes and 3
// terminator bytes the largest request is 0x7FFFFFFB before CachedBlockSize adjusts it.
const size_t kMaxBstrBytes = 0x7FFFFFF0u;
const size_t kHeader = 8;             // block size, byte length

// Gives a BSTR with its length and terminator set but its characters uninitialised, so the caller
// must fill them. Null means the request was too long or no block could be had. For 5 bytes the
// block needs 16: 8 of header, 5 of data and zeros at offsets 13 to 15.
BSTR allocBytes(size_t bytes)
{
    if (bytes > kMaxBstrBytes)
        return nullptr;
    // Room for the header, the bytes, and a two-byte terminator (plus one
    // for an odd byte count so the terminator stays whole).
    size_t blockSize = kHeader + bytes + 3;
    blockSize = vt::CachedBlockSize(blockSize);
    unsigned char* block = static_cast<unsigned char*>(vt::TakeBlock(blockSize));
    if (block == nullptr)
        return nullptr;
    // The adjusted size is stored, not the requested one, because SysFreeString hands exactly this
    // number back to GiveBlock with the block.
    uint32_t size32 = static_cast<uint32_t>(blockSize);
    uint32_t len32 = static_cast<uint32_t>(bytes);
    std::memcpy(block, &size32, 4);
    std::memcpy(block + 4, &len32, 4);
    block[kHeader + bytes] = 0;
    block[kHeader + bytes + 1] = 0;
    block[kHeader + bytes + 2] = 0;
    return reinterpret_cast<BSTR>(block + kHeader);
}

// Valid just for a non-null BSTR that allocBytes made; a pointer into the middle of a string or to
// a literal has no header in front of it.
unsigned char* blockOf(BSTR bstr)
{
    return reinterpret_cast<unsigned char*>(bstr) - kHeader;
}

unsigned char* lengthOf(BSTR bstr)
{
    return reinterpret_cast<unsigned char*>(bstr) - 4;
}

}  // namespace

// Allocates len UTF-16 units, uninitialised apart from the terminator. The limit is tested on
// units before doubling, so len * 2 cannot wrap.
BSTR VtBstrAllocRaw(size_t len)
{
    if (len > kMaxBstrBytes / 2)
        return nullptr;
    return allocBytes(len * 2);
}

// Shortens a string after its real length is known. The bstr must not be null and len must not
// exceed the units allocated. The block size field stays as it was, so the whole block is still
// given back on release.
void VtBstrSetLen(BSTR bstr, size_t len)
{
    uint32_t len32 = static_cast<uint32_t>(len * 2);
    std::memcpy(lengthOf(bstr), &len32, 4);
    bstr[len] = 0;
}

// A null psz gives null, whereas an empty string gives a real BSTR of length 0; callers can tell
// the two apart.
BSTR SysAllocString(const OLECHAR* psz)
{
    if (psz == nullptr)
        return nullptr;
    size_t n = 0;
    while (psz[n])
        ++n;
    return SysAllocStringLen(psz, static_cast<UINT>(n));
}

// Copies exactly ui units, so zero characters inside the text survive. With a null pch the string
// is filled with zeros for the caller to overwrite.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui)
{
    BSTR b = VtBstrAllocRaw(ui);
    if (b == nullptr)
        return nullptr;
    if (pch)
        std::memcpy(b, pch, static_cast<size_t>(ui) * 2);
    else
        std::memset(b, 0, static_cast<size_t>(ui) * 2);
    return b;
}

// Takes a length in bytes and copies them unconverted, so the result may have an odd byte count.
// VariantCopy relies on this to duplicate a BSTR exactly.
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len)
{
    BSTR b = allocBytes(len);
    if (b == nullptr)
        return nullptr;
    if (psz)
        std::memcpy(b, psz, len);
    else
        std::memset(b, 0, len);
    return b;
}

void SysFreeString(BSTR bstr)
{
    if (bstr) {
        unsigned char* block = blockOf(bstr);
        uint32_t size32;
        // Reads back the size allocBytes recorded; the byte length would not do, as it leaves out
        // the header and terminator and VtBstrSetLen may have reduced it.
        std::memcpy(&size32, block, 4);
        vt::GiveBlock(block, size32);
    }
}

UINT SysStringByteLen(BSTR bstr)
{
    if (bstr == nullptr)
        return 0;
    uint32_t len32;
    std::memcpy(&len32, lengthOf(bstr), 4);
    return len32;
}

// Counts whole UTF-16 units: a string of 5 bytes has length 2. Null counts as 0, through
// SysStringByteLen.
UINT SysStringLen(BSTR bstr)
{
    return SysStringByteLen(bstr) / 2;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (pbstr == nullptr)
        return FALSE;
    // The new string is built before the old one is freed, so psz may point into *pbstr, and a
    // failed allocation leaves the caller's string as it was.
    BSTR b = SysAllocStringLen(psz, len);
    if (b == nullptr)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = b;
    return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (pbstr == nullptr)
        return FALSE;
    // A null source frees the old string and leaves null, which counts as success, not as an empty
    // BSTR.
    if (psz == nullptr) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    size_t n = 0;
    while (psz[n])
        ++n;
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(n));
}

// ---------------------------------------------------------------------------
// UTF-8 <-> UTF-16.

BSTR VtBstrFromUtf8(const char* s, size_t len)
{
    // UTF-16 never needs more units than UTF-8 has bytes.
    BSTR b = VtBstrAllocRaw(len);
    if (b == nullptr)
        return nullptr;
    // An ill-formed sequence: one U+FFFD for its first byte, then on from
    // the next byte.
    size_t n = VtUtf8ToUtf16(reinterpret_cast<const unsigned char*>(s), len, b, VT_UTF8_REPLACE_BYTE);
    // The buffer was sized for the worst case, one unit per byte, so the length is cut to what was
    // written: a three-byte euro sign ends as 1 unit.
    VtBstrSetLen(b, n);
    return b;
}

// Replaces the contents of out with the UTF-8 form of len units. A surrogate without its partner
// becomes U+FFFD instead of failing, so the result is true for every input.
bool VtUtf16ToUtf8(const char16_t* s, size_t len, std::string& out)
{
    out.clear();
    // A starting guess only; text whose characters take three bytes each makes the string grow
    // further.
    out.reserve(len + len / 2);
    for (size_t i = 0; i < len; ++i) {
        uint32_t c = s[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end is taken as unpaired.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, written below as F0 9F 98 80. The second unit is consumed here, beside the
            // loop's own step.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// VARIANT basics.

namespace {

// The gate for VariantClear, VariantCopy and changeType. It expects a bare type, so flags such as
// VT_BYREF must be masked off or handled first. A type listed here can be cleared and copied, yet
// changeType still refuses VT_CY, VT_DATE and VT_DECIMAL.
bool isKnownType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8:
    case VT_CY: case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR:
    case VT_BOOL: case VT_UNKNOWN: case VT_DECIMAL: case VT_I1: case VT_UI1:
    case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Overwrites without releasing, so it is meant for a VARIANT that owns nothing: a fresh one, or
// one VariantClear has just emptied.
void VariantInit(VARIANTARG* pvarg)
{
    if (pvarg == nullptr)
        return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
    pvarg->llVal = 0;
}

// Frees what the VARIANT owns by its type, then resets it to VT_EMPTY. An unsupported type returns
// an error before anything is released or changed, so the VARIANT keeps its old contents.
HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (pvarg == nullptr)
        return E_INVALIDARG;
    VARTYPE vt = pvarg->vt;
    if (vt & VT_BYREF) {
        // A reference owns nothing.
        if (!isKnownType(vt & VT_TYPEMASK) && (vt & VT_TYPEMASK) != VT_VARIANT)
            return DISP_E_BADVARTYPE;
    } else if (vt & VT_ARRAY) {
        return DISP_E_BADVARTYPE;  // no SAFEARRAY support
    } else if (!isKnownType(vt)) {
        return DISP_E_BADVARTYPE;
    } else if (vt == VT_BSTR) {
        SysFreeString(pvarg->bstrVal);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (pvarg->punkVal)
            pvarg->punkVal->Release();
    }
    VariantInit(pvarg);
    return S_OK;
}

// Gives pvargDest its own BSTR or its own interface reference; a VT_BYREF value is copied as the
// plain pointer and still refers to the source's storage.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (pvargDest == nullptr || pvargSrc == nullptr)
        return E_INVALIDARG;
    // Copying onto itself has to stop here, since clearing the destination would also clear the
    // source.
    if (pvargDest == pvargSrc)
        return S_OK;
    VARTYPE vt = pvargSrc->vt;
    if ((vt & VT_ARRAY) || (!(vt & VT_BYREF) && !isKnownType(vt)))
        return DISP_E_BADVARTYPE;
    VARIANT tmp = *pvargSrc;
    if (vt == VT_BSTR && pvargSrc->bstrVal) {
        // The duplicate is made before the destination is cleared, so running out of memory leaves
        // the destination intact. The byte length is used so that odd-sized or zero-containing
        // strings stay whole.
        tmp.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                            SysStringByteLen(pvargSrc->bstrVal));
        if (tmp.bstrVal == nullptr)
            return E_OUTOFMEMORY;
    }
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination refused to be cleared, so the duplicate has no owner and is freed here.
        // No interface reference has been added yet, so there is none to undo.
        if (vt == VT_BSTR)
            SysFreeString(tmp.bstrVal);
        return hr;
    }
    if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && tmp.punkVal)
        tmp.punkVal->AddRef();
    *pvargDest = tmp;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Numbers from text.

namespace {

// A value on its way between two types. Integers of every source type fit
// in the 128-bit form; text beyond it is marked as huge.
struct Num {
    // For Real, i holds the value rounded to an integer, halves to even, beside d. When huge is
    // set, i is meaningless and must not be read. loadScalar fills only i for integer sources and
    // leaves d at 0, so code after it must choose by kind.
    enum Kind { Integer, Real } kind = Integer;
    __int128 i = 0;
    bool huge = false;  // integer text beyond +-1e38: too large for every integer type
    double d = 0;
};

// Besides the ASCII blanks, the ideographic space (0x3000) and the no-break space (0xA0) may
// surround a number or a Boolean word.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000 || c == 0xA0;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Parses text by the rules in oleauto.h. Integer results stay exact; text
// with a fraction or an exponent is also kept as a decimal (digits and a
// power of ten) so that rounding to an integer is exact.
HRESULT parseNumber(const char16_t* s, size_t n, Num& out)
{
    size_t i = 0;
    while (i < n && isBlank(s[i]))
        ++i;
    bool paren = false, neg = false;
    // Parentheses mean a negative amount, so "(12)" gives -12. The closing one is checked after
    // the digits are read.
    if (i < n && s[i] == u'(') {
        paren = true;
        ++i;
    }
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        neg = s[i] == u'-';
        ++i;
    }
    // The common case first: plain decimal digits.
    {
        size_t j = i;
        long long v = 0;
        // Eighteen digits are below 10^18 and so fit a long long without an overflow test. A
        // longer run leaves j short of n, and the general path below starts again from i, which
        // has not moved.
        while (j < n && j - i < 18 && isDigit(s[j]))
            v = v * 10 + (s[j++] - u'0');
        size_t k = j;
        while (k < n && isBlank(s[k]))
            ++k;
        // Accepted only if nothing but blanks follows the digits; a comma, point, exponent or
        // parenthesis goes on to the full parser.
        if (j > i && k == n && !paren) {
            out.kind = Num::Integer;
            out.i = neg ? -v : v;
            out.d = static_cast<double>(out.i);
            return S_OK;
        }
    }
    if (i + 1 < n && s[i] == u'&' && (s[i + 1] == u'h' || s[i + 1] == u'H' || s[i + 1] == u'o' || s[i + 1] == u'O')) {
        // "&H1F" gives 1 * 16 + 15 = 31 and "&O17" gives 15. The digits are read as a plain
        // magnitude, so "&HFFFF" is 65535, not -1.
        int base = (s[i + 1] == u'h' || s[i + 1] == u'H') ? 16 : 8;
        i += 2;
        size_t start = i;
        unsigned __int128 v = 0;
        bool huge = false;
        while (i < n) {
            int d = hexValue(s[i]);
            if (d < 0 || d >= base)
                break;
            v = v * base + d;
            // The flag is raised while v still has spare bits and is never lowered, so later
            // digits may wrap the unsigned value without the result passing for a small number.
            if (v >> 100)
                huge = true;
            ++i;
        }
        // The prefix alone, with no digit after it, is not a number.
        if (i == start)
            return DISP_E_TYPEMISMATCH;
        out.kind = Num::Integer;
        out.huge = huge;
        out.i = static_cast<__int128>(v);
    } else {
        std::string digits;  // significant digits, integer part then fraction
        long exp10 = 0;      // value = digits * 10^exp10
        // Needed because leading zeros are not stored: "0" leaves digits empty just as text
        // without any digit does, and only the latter is an error.
        bool any = false;
        bool lastDigit = false;
        // Once a digit has been seen, commas are skipped with no check on grouping, so "1,234" and
        // "12,34" both read as 1234, while a leading comma is refused.
        while (i < n && (isDigit(s[i]) || (s[i] == u',' && lastDigit))) {
            if (s[i] != u',') {
                any = true;
                if (!(digits.empty() && s[i] == u'0'))
                    digits.push_back(static_cast<char>(s[i]));
                lastDigit = true;
            }
            ++i;
        }
        if (i < n && s[i] == u'.') {
            ++i;
            while (i < n && isDigit(s[i])) {
                any = true;
                if (!(digits.empty() && s[i] == u'0'))
                    digits.push_back(static_cast<char>(s[i]));
                // Every fraction digit moves the exponent, even a zero that is not stored: "0.05"
                // ends as digits "5" with exponent -2.
                --exp10;
                ++i;
            }
        }
        if (!any)
            return DISP_E_TYPEMISMATCH;
        // D works as an exponent letter like E. A letter or sign with no digit after it fails the
        // whole text.
        if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
            size_t j = i + 1;
            bool eneg = false;
            if (j < n && (s[j] == u'+' || s[j] == u'-')) {
                eneg = s[j] == u'-';
                ++j;
            }
            if (j >= n || !isDigit(s[j]))
                return DISP_E_TYPEMISMATCH;
            long e = 0;
            while (j < n && isDigit(s[j])) {
                // Stops adding digits once e reaches 100000, so a very long exponent cannot
                // overflow the long; such a value is far outside the range of a double anyway.
                if (e < 100000)
                    e = e * 10 + (s[j] - u'0');
                ++j;
            }
            exp10 += eneg ? -e : e;
            i = j;
        }
        // Drop trailing zeros of the digits into the exponent.
        while (!digits.empty() && digits.back() == '0') {
            // "2.0" arrives as "20" with exponent -1 and becomes "2" with exponent 0, so it counts
            // as an exact integer. It also ensures that with a negative exponent the last digit is
            // a nonzero one.
            digits.pop_back();
            ++exp10;
        }
        if (digits.empty()) {
            out.kind = Num::Integer;
            out.i = 0;
        } else if (exp10 >= 0) {
            out.kind = Num::Integer;
            // A number of 38 digits still fits a signed 128-bit integer. Testing the total before
            // the loops also keeps a text like "1e99999" from multiplying thousands of times.
            if (static_cast<long>(digits.size()) + exp10 > 38) {
                out.huge = true;
            } else {
                __int128 v = 0;
                for (char c : digits)
                    v = v * 10 + (c - '0');
                for (long k = 0; k < exp10; ++k)
                    v *= 10;
                out.i = v;
            }
        } else {
            out.kind = Num::Real;
            // Exact rounding to an integer is done from the digits.
            long intLen = static_cast<long>(digits.size()) + exp10;
            // intLen is the number of digits before the point, and is negative when zeros follow
            // the point directly: -1 for "0.05".
            if (intLen > 38) {
                out.huge = true;
            } else {
                __int128 ip = 0;
                for (long k = 0; k < intLen; ++k)
                    ip = ip * 10 + (digits[k] - '0');
                // Round half to even on the first dropped digit.
                int first = intLen >= 0 ? digits[intLen] - '0' : 0;
                // Tells an exact half from more than a half. "2.5" has ip 2, first 5 and rest
                // false, so it stays at the even 2; "3.5" goes to 4, and "2.51" to 3 because rest
                // is true.
                bool rest = false;
                size_t from = intLen >= 0 ? static_cast<size_t>(intLen) + 1 : 0;
                for (size_t k = from; k < digits.size(); ++k)
                    if (digits[k] != '0')
                        rest = true;
                // The first dropped digit is one of the zeros after the point, so the value is
                // under a tenth and rounds to 0.
                if (intLen < 0) {
                    first = 0;
                    rest = true;
                }
                if (first > 5 || (first == 5 && (rest || (ip & 1))))
                    ++ip;
                out.i = ip;  // the rounded integer
            }
            // The number is written back as digits and exponent, "2.5" as 25e-1, so from_chars
            // converts the full decimal in one rounding.
            std::string text = digits + "e" + std::to_string(exp10);
            double d = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), d);
            if (r.ec == std::errc::result_out_of_range && std::abs(d) > 1)
                d = std::numeric_limits<double>::infinity();
            out.d = d;
        }
        if (out.kind == Num::Integer) {
            // The double comes from the digits, not from i, so that "1e50", too large for i, can
            // still become a VT_R8. Beyond the range of a double it turns into infinity, which
            // changeType reports as an overflow.
            std::string text = digits.empty() ? std::string("0") : digits + "e" + std::to_string(exp10);
            double d = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), d);
            if (r.ec == std::errc::result_out_of_range)
                d = std::numeric_limits<double>::infinity();
            out.d = d;
        }
    }
    while (i < n && isBlank(s[i]))
        ++i;
    if (paren) {
        // A minus inside the parentheses would negate twice and is refused, as is a missing
        // closing parenthesis.
        if (neg || i >= n || s[i] != u')')
            return DISP_E_TYPEMISMATCH;
        neg = true;
        ++i;
        while (i < n && isBlank(s[i]))
            ++i;
    }
    // Anything left over, such as a unit after the number or an 8 in octal text, makes the whole
    // text invalid; no leading part is accepted.
    if (i != n)
        return DISP_E_TYPEMISMATCH;
    // The sign is applied last. Rounding was done on the magnitude, and halves to even gives the
    // same result on both sides of zero: "-2.5" becomes -2.
    if (neg) {
        out.i = -out.i;
        out.d = -out.d;
    }
    return S_OK;
}

// Only A to Z in s are folded, so word must be given in lower case. Both must end together, so a
// prefix such as "tru" does not match.
bool equalsNoCase(const char16_t* s, size_t n, const char* word)
{
    size_t k = 0;
    for (; k < n && word[k]; ++k) {
        char16_t c = s[k];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(word[k]))
            return false;
    }
    return k == n && word[k] == 0;
}

// Widens each byte to one unit without decoding, which is right for the ASCII text formatInt and
// formatReal produce.
BSTR bstrFromAscii(const std::string& s)
{
    BSTR b = VtBstrAllocRaw(s.size());
    if (b == nullptr)
        return nullptr;
    for (size_t k = 0; k < s.size(); ++k)
        b[k] = static_cast<char16_t>(static_cast<unsigned char>(s[k]));
    return b;
}

std::string formatInt(__int128 v)
{
    bool neg = v < 0;
    // Adding 1 before negating keeps the most negative value from overflowing: for -128 it
    // computes 127, then 127 + 1 = 128 as unsigned.
    unsigned __int128 u = neg ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
    std::string s;
    // The loop runs once even for zero, so 0 gives "0" rather than an empty text.
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    } while (u);
    if (neg)
        s.insert(s.begin(), '-');
    return s;
}

// The G format drops trailing zeros and switches to an exponent for large or tiny values: with 15
// digits 0.5 gives "0.5" and 1e20 gives "1E+20".
std::string formatReal(double d, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    return buf;
}

// The integer target types with their ranges.
bool integerRange(VARTYPE vt, __int128& lo, __int128& hi)
{
    switch (vt) {
    case VT_I1: lo = INT8_MIN; hi = INT8_MAX; return true;
    case VT_UI1: lo = 0; hi = UINT8_MAX; return true;
    case VT_I2: lo = INT16_MIN; hi = INT16_MAX; return true;
    case VT_UI2: lo = 0; hi = UINT16_MAX; return true;
    case VT_I4: case VT_INT: lo = INT32_MIN; hi = INT32_MAX; return true;
    case VT_UI4: case VT_UINT: lo = 0; hi = UINT32_MAX; return true;
    case VT_I8: lo = INT64_MIN; hi = INT64_MAX; return true;
    case VT_UI8: lo = 0; hi = UINT64_MAX; return true;
    default: return false;
    }
}

// Writes only the union member for vt; the caller sets the type and must have checked the range
// with integerRange, as these casts would silently cut off high bits.
void storeInteger(VARIANT& v, VARTYPE vt, __int128 x)
{
    switch (vt) {
    case VT_I1: v.cVal = static_cast<CHAR>(x); break;
    case VT_UI1: v.bVal = static_cast<BYTE>(x); break;
    case VT_I2: v.iVal = static_cast<SHORT>(x); break;
    case VT_UI2: v.uiVal = static_cast<USHORT>(x); break;
    case VT_I4: v.lVal = static_cast<LONG>(x); break;
    case VT_INT: v.intVal = static_cast<INT>(x); break;
    case VT_UI4: v.ulVal = static_cast<ULONG>(x); break;
    case VT_UINT: v.uintVal = static_cast<UINT>(x); break;
    case VT_I8: v.llVal = static_cast<LONGLONG>(x); break;
    case VT_UI8: v.ullVal = static_cast<ULONGLONG>(x); break;
    default: break;
    }
}

// Reads a scalar source into a Num. S_FALSE for VT_BOOL sources (so that
// the BSTR formatting can tell them apart).
HRESULT loadScalar(const VARIANT& s, Num& n)
{
    n = Num();
    switch (s.vt) {
    case VT_EMPTY: n.i = 0; return S_OK;
    case VT_I1: n.i = s.cVal; return S_OK;
    case VT_UI1: n.i = s.bVal; return S_OK;
    case VT_I2: n.i = s.iVal; return S_OK;
    case VT_UI2: n.i = s.uiVal; return S_OK;
    case VT_I4: n.i = s.lVal; return S_OK;
    case VT_INT: n.i = s.intVal; return S_OK;
    case VT_UI4: n.i = s.ulVal; return S_OK;
    case VT_UINT: n.i = s.uintVal; return S_OK;
    case VT_I8: n.i = s.llVal; return S_OK;
    case VT_UI8: n.i = s.ullVal; return S_OK;
    // Any nonzero boolVal becomes -1, the value of VARIANT_TRUE. S_FALSE is a success code, so a
    // FAILED test lets it pass.
    case VT_BOOL: n.i = s.boolVal ? -1 : 0; return S_FALSE;
    case VT_R4:
    case VT_R8: {
        double d = s.vt == VT_R4 ? s.fltVal : s.dblVal;
        n.kind = Num::Real;
        n.d = d;
        // Casting a NaN, an infinity or a double too large to __int128 is undefined, so these are
        // marked huge, which makes every integer target report an overflow.
        if (!std::isfinite(d) || std::fabs(d) >= 1e38) {
            n.huge = true;
        } else {
            n.i = static_cast<__int128>(std::nearbyint(d));  // to nearest, halves to even
        }
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Text of decimal digits (with a sign and blanks around it) to VT_I4, the
// conversion the file readers make for every integer attribute; false for
// anything else, which then takes the general way (with the same result for
// these texts).
bool decimalTextToI4(const VARIANT& src, VARIANT& out)
{
    const char16_t* s = src.bstrVal;
    if (s == nullptr)
        return false;
    size_t n = SysStringLen(src.bstrVal);
    size_t i = 0;
    while (i < n && isBlank(s[i]))
        ++i;
    bool neg = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        neg = s[i] == u'-';
        ++i;
    }
    size_t first = i;
    long long v = 0;
    // With more than 18 digits the loop stops early, the end test below fails, and the general
    // parser decides.
    while (i < n && i - first < 18 && isDigit(s[i]))
        v = v * 10 + (s[i++] - u'0');
    if (i == first)
        return false;
    while (i < n && isBlank(s[i]))
        ++i;
    if (i != n)
        return false;
    if (neg)
        v = -v;
    // Returning false sends an out-of-range number to the general path, which produces
    // DISP_E_OVERFLOW. The output is written only after this test.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    out.vt = VT_I4;
    out.lVal = static_cast<LONG>(v);
    return true;
}

// Builds the converted value in out, which must own nothing, as it is initialised without being
// cleared. On failure out stays VT_EMPTY, and src is never changed.
HRESULT changeType(VARIANT& out, const VARIANT& src, USHORT flags, VARTYPE vt)
{
    VariantInit(&out);
    VARTYPE st = src.vt;
    if (st == VT_BSTR && vt == VT_I4 && decimalTextToI4(src, out))
        return S_OK;
    if ((st & (VT_BYREF | VT_ARRAY)) || (vt & (VT_BYREF | VT_ARRAY)))
        return DISP_E_BADVARTYPE;
    if (!isKnownType(st) || !isKnownType(vt))
        return DISP_E_BADVARTYPE;
    if (st == VT_CY || st == VT_DATE || st == VT_DECIMAL || vt == VT_CY || vt == VT_DATE || vt == VT_DECIMAL)
        return DISP_E_BADVARTYPE;  // currency, dates and decimals are not supported
    // Standing before the VT_NULL and VT_ERROR tests, this lets those types convert to themselves,
    // though to no other type but VT_EMPTY.
    if (st == vt)
        return VariantCopy(&out, &src);
    if (vt == VT_EMPTY)
        return S_OK;
    if (st == VT_NULL || vt == VT_NULL)
        return DISP_E_TYPEMISMATCH;
    if (st == VT_ERROR || vt == VT_ERROR)
        return DISP_E_TYPEMISMATCH;

    if (st == VT_UNKNOWN || st == VT_DISPATCH) {
        if (vt != VT_UNKNOWN && vt != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        // A null interface pointer has no object to ask and simply changes its type.
        if (src.punkVal == nullptr) {
            out.vt = vt;
            out.punkVal = nullptr;
            return S_OK;
        }
        void* p = nullptr;
        // QueryInterface returns a reference of its own, which passes to out; adding another here
        // would leak the object.
        HRESULT hr = src.punkVal->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &p);
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
        out.vt = vt;
        out.punkVal = static_cast<IUnknown*>(p);
        return S_OK;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;

    // Text source.
    if (st == VT_BSTR) {
        // A null BSTR is treated as empty text: it matches neither Boolean word and holds no
        // digit, so the conversion ends in DISP_E_TYPEMISMATCH.
        const char16_t* s = src.bstrVal ? src.bstrVal : u"";
        size_t n = SysStringLen(src.bstrVal);
        if (vt == VT_BOOL) {
            size_t a = 0, b = n;
            while (a < b && isBlank(s[a]))
                ++a;
            while (b > a && isBlank(s[b - 1]))
                --b;
            if (equalsNoCase(s + a, b - a, "true")) {
                out.vt = VT_BOOL;
                out.boolVal = VARIANT_TRUE;
                return S_OK;
            }
            if (equalsNoCase(s + a, b - a, "false")) {
                out.vt = VT_BOOL;
                out.boolVal = VARIANT_FALSE;
                return S_OK;
            }
        }
        Num num;
        HRESULT hr = parseNumber(s, n, num);
        if (FAILED(hr))
            return hr;
        if (vt == VT_BOOL) {
            out.vt = VT_BOOL;
            // Both forms are tested because "0.3" rounds to an i of 0 while its d is not zero, and
            // so counts as true.
            out.boolVal = (num.huge || num.i != 0 || num.d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        if (vt == VT_R8 || vt == VT_R4) {
            // An infinity here stands for text beyond the range of a double. The VT_R4 limit is
            // tested before the cast to float.
            if (!std::isfinite(num.d) || (vt == VT_R4 && std::fabs(num.d) > std::numeric_limits<float>::max()))
                return DISP_E_OVERFLOW;
            out.vt = vt;
            if (vt == VT_R8)
                out.dblVal = num.d;
            else
                out.fltVal = static_cast<float>(num.d);
            return S_OK;
        }
        __int128 lo, hi;
        if (!integerRange(vt, lo, hi))
            return DISP_E_TYPEMISMATCH;
        // The range applies to the rounded value: "127.6" rounds to 128 and overflows VT_I1, while
        // "127.4" is stored as 127.
        if (num.huge || num.i < lo || num.i > hi)
            return DISP_E_OVERFLOW;
        out.vt = vt;
        storeInteger(out, vt, num.i);
        return S_OK;
    }

    // Scalar source.
    Num num;
    HRESULT hr = loadScalar(src, num);
    if (FAILED(hr))
        return hr;
    // Kept because after loadScalar a VARIANT_TRUE looks like the integer -1; only the text form
    // needs the difference, for "True" and "False" under VARIANT_ALPHABOOL.
    bool fromBool = hr == S_FALSE;
    if (vt == VT_BSTR) {
        std::string text;
        // VT_EMPTY gives a zero-length BSTR, not "0", although it converts to 0 for numeric
        // targets. A VT_R4 gets 7 digits so that 0.1f prints as "0.1" without the noise of its
        // double form.
        if (st == VT_EMPTY)
            text.clear();
        else if (fromBool)
            text = (flags & VARIANT_ALPHABOOL) ? (num.i ? "True" : "False") : (num.i ? "-1" : "0");
        else if (num.kind == Num::Real)
            text = formatReal(num.d, st == VT_R4 ? 7 : 15);
        else
            text = formatInt(num.i);
        BSTR b = bstrFromAscii(text);
        if (b == nullptr)
            return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        out.bstrVal = b;
        return S_OK;
    }
    if (vt == VT_BOOL) {
        out.vt = VT_BOOL;
        // A real source is judged by d, since 0.4 has an i of 0 but is true.
        out.boolVal = (num.kind == Num::Real ? num.d != 0 : num.i != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    if (vt == VT_R8 || vt == VT_R4) {
        double d = num.kind == Num::Real ? num.d : static_cast<double>(num.i);
        // Infinities and NaN are let through to VT_R4, which can hold them; only a finite value
        // too large for a float is an overflow.
        if (vt == VT_R4 && std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        out.vt = vt;
        if (vt == VT_R8)
            out.dblVal = d;
        else
            out.fltVal = static_cast<float>(d);
        return S_OK;
    }
    __int128 lo, hi;
    if (!integerRange(vt, lo, hi))
        return DISP_E_TYPEMISMATCH;
    if (num.huge || num.i < lo || num.i > hi)
        return DISP_E_OVERFLOW;
    out.vt = vt;
    storeInteger(out, vt, num.i);
    return S_OK;
}

}  // namespace

// Converts into a local VARIANT and moves it to the destination last, so a failed conversion
// leaves the destination as it was.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    if (pvargDest == nullptr || pvarSrc == nullptr)
        return E_INVALIDARG;
    VARIANT result;
    HRESULT hr = changeType(result, *pvarSrc, wFlags, vt);
    if (FAILED(hr))
        return hr;
    // The source may be the destination: clear it only now.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination holds a type that cannot be cleared, so the finished result, perhaps a
        // BSTR or a reference, is released here instead of being handed over.
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    return S_OK;
}

// The locale is ignored: number and Boolean texts follow the same rules whatever LCID is passed.
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID, USHORT wFlags, VARTYPE vt)
{
    return VariantChangeType(pvargDest, pvarSrc, wFlags, vt);
}
