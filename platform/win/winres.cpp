// winres.cpp - the registry of modules' resource tables and the Win32
// resource calls over it.
//
// A module registers its VT_RESOURCES table for its instance handle (see
// VT_REGISTER_RESOURCES). FindResource gives a handle that points at the
// table entry itself (a VT_STRINGRES, VT_DLGRES or VT_BITMAPRES); LoadResource
// tells the kind from which of the module's arrays the entry lies in, so no
// bookkeeping is allocated per lookup.
#include "winres.h"

#include "winfile.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <map>
#include <mutex>

namespace {

// Maps each instance handle to its module's table and stores only pointers, so the tables belong
// to the modules. Each access to the map takes the mutex, since modules may register and look up
// on different threads.
struct Registry {
    std::mutex mutex;
    std::map<HINSTANCE, const VT_RESOURCES*> modules;
};

Registry& Reg() {
    static Registry* p = new Registry;  // never destroyed: modules unregister during exit
    return *p;
}

// The lock covers only the map search. Callers read the returned table after it is released, which
// works because the tables are constant and must outlive their registration.
const VT_RESOURCES* Lookup(HINSTANCE hInstance) {
    // A null handle stands for the program, so it is replaced by the program's own handle before
    // the search; null itself is never a key in the map.
    if (hInstance == nullptr) hInstance = GetModuleHandle(nullptr);
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.modules.find(hInstance);
    return it == reg.modules.end() ? nullptr : it->second;
}

// Tests the half-open range from base to base + count. A pointer anywhere inside an entry also
// passes, so callers must hand in an entry's start, as FindResource returns it.
template <class T>
bool InArray(const void* p, const T* base, int count) {
    if (base == nullptr || count <= 0) return false;
    // std::less orders pointers into unrelated arrays consistently, which the built-in < does not
    // promise; p often belongs to another array here.
    std::less<const void*> lt;
    return !lt(p, base) && lt(p, base + count);
}

enum Kind { KIND_NONE, KIND_STRING, KIND_DIALOG, KIND_BITMAP };

// Recovers an entry's type from its address alone. This relies on the handle pointing into the
// registered arrays, so a copy of an entry would give KIND_NONE.
Kind KindOf(const VT_RESOURCES* res, const void* p) {
    if (res == nullptr || p == nullptr) return KIND_NONE;
    if (InArray(p, res->pStrings, res->cStrings)) return KIND_STRING;
    if (InArray(p, res->pDialogs, res->cDialogs)) return KIND_DIALOG;
    if (InArray(p, res->pBitmaps, res->cBitmaps)) return KIND_BITMAP;
    return KIND_NONE;
}

// The module's table that holds the entry: the given module's, or with a
// null handle any registered one.
const VT_RESOURCES* OwnerOf(HMODULE hModule, const void* p, Kind* pKind) {
    if (hModule != nullptr) {
        const VT_RESOURCES* res = Lookup(hModule);
        *pKind = KindOf(res, p);
        return *pKind == KIND_NONE ? nullptr : res;
    }
    // This branch searches every module under one lock and must not call Lookup, which would lock
    // the same non-recursive mutex again.
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    for (const auto& [h, res] : reg.modules) {
        *pKind = KindOf(res, p);
        if (*pKind != KIND_NONE) return res;
    }
    *pKind = KIND_NONE;
    return nullptr;
}

// An integer resource name: MAKEINTRESOURCE(n) or "#n"; false otherwise.
bool IntName(LPCSTR name, UINT* pID) {
    if (name == nullptr) return false;
    // This test must come before name[0] is read, because an integer name is a small number in
    // pointer form and not a readable address.
    if (IS_INTRESOURCE(name)) {
        *pID = (UINT)(ULONG_PTR)name;
        return true;
    }
    // Requiring a digit after '#' keeps out the blanks and signs that strtoul would accept, such
    // as "# 5" or "#-1".
    if (name[0] != '#' || name[1] < '0' || name[1] > '9') return false;
    char* end = nullptr;
    unsigned long v = strtoul(name + 1, &end, 10);
    // The whole rest must be digits and fit 16 bits: "#123" gives 123, while "#12a" and "#65536"
    // are refused. A number too large for strtoul comes back as its maximum and fails here too.
    if (*end != 0 || v > 0xFFFF) return false;
    *pID = (UINT)v;
    return true;
}

}  // namespace

// A later table for the same instance replaces the earlier one, and a null table removes the
// entry. A null handle is ignored, which covers VtInstanceFromAddress failing to find the module.
void VtRegisterResources(HINSTANCE hInstance, const VT_RESOURCES* pResources) {
    if (hInstance == nullptr) return;
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (pResources == nullptr)
        reg.modules.erase(hInstance);
    else
        reg.modules[hInstance] = pResources;
}

void VtUnregisterResources(HINSTANCE hInstance) {
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.modules.erase(hInstance);
}

const VT_RESOURCES* VtGetResources(HINSTANCE hInstance) { return Lookup(hInstance); }

// The load base that dladdr reports serves as the handle. The program's own table is therefore
// found through a null handle only if GetModuleHandle(nullptr) yields this same base.
HINSTANCE VtInstanceFromAddress(const void* pAddress) {
    Dl_info info;
    if (pAddress == nullptr || dladdr(pAddress, &info) == 0) return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

// Linear search; when an id occurs twice the first entry wins, as it does in FindResource. No last
// error is set here, so LoadString sets its own.
const char* VtFindString(HINSTANCE hInstance, UINT nID) {
    const VT_RESOURCES* res = Lookup(hInstance);
    if (res == nullptr) return nullptr;
    for (int i = 0; i < res->cStrings; ++i)
        if (res->pStrings[i].nID == nID) return res->pStrings[i].pszText;
    return nullptr;
}

const VT_DLGTEMPLATE* VtFindDialogTemplate(HINSTANCE hInstance, UINT nID) {
    const VT_RESOURCES* res = Lookup(hInstance);
    if (res == nullptr) return nullptr;
    for (int i = 0; i < res->cDialogs; ++i)
        if (res->pDialogs[i].nID == nID) return res->pDialogs[i].pTemplate;
    return nullptr;
}

const VT_BITMAPRES* VtFindBitmap(HINSTANCE hInstance, UINT nID) {
    const VT_RESOURCES* res = Lookup(hInstance);
    if (res == nullptr) return nullptr;
    for (int i = 0; i < res->cBitmaps; ++i)
        if (res->pBitmaps[i].nID == nID) return &res->pBitmaps[i];
    return nullptr;
}

// The checks run in a fixed order that decides the error code: a type that is not an integer name,
// an unregistered module, a bad name, and last an integer type other than the three supported.
HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    UINT nType = 0, nID = 0;
    if (!IntName(lpType, &nType)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const VT_RESOURCES* res = Lookup(hModule);
    if (res == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (!IntName(lpName, &nID)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const void* entry = nullptr;
    if (nType == (UINT)(ULONG_PTR)RT_STRING) {
        for (int i = 0; i < res->cStrings && entry == nullptr; ++i)
            if (res->pStrings[i].nID == nID) entry = &res->pStrings[i];
    } else if (nType == (UINT)(ULONG_PTR)RT_DIALOG) {
        for (int i = 0; i < res->cDialogs && entry == nullptr; ++i)
            if (res->pDialogs[i].nID == nID) entry = &res->pDialogs[i];
    } else if (nType == (UINT)(ULONG_PTR)RT_BITMAP) {
        for (int i = 0; i < res->cBitmaps && entry == nullptr; ++i)
            if (res->pBitmaps[i].nID == nID) entry = &res->pBitmaps[i];
    } else {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle is the address of the table entry, not of its data. LoadResource and
    // SizeofResource depend on that to work out the kind.
    return reinterpret_cast<HRSRC>(const_cast<void*>(entry));
}

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) { return FindResource(hModule, lpName, lpType); }

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    Kind kind = KIND_NONE;
    const void* p = hResInfo;
    // A handle that lies in none of the searched tables is refused here, before any cast reads
    // through it.
    if (OwnerOf(hModule, p, &kind) == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Each cast matches the array in which OwnerOf found the entry. The const is dropped only to
    // fit the handle type; the data must not be written.
    switch (kind) {
    case KIND_STRING: return const_cast<char*>(static_cast<const VT_STRINGRES*>(p)->pszText);
    case KIND_DIALOG: return const_cast<VT_DLGTEMPLATE*>(static_cast<const VT_DLGRES*>(p)->pTemplate);
    case KIND_BITMAP: return const_cast<unsigned char*>(static_cast<const VT_BITMAPRES*>(p)->pData);
    default: return nullptr;
    }
}

// LoadResource already returns the data's address, so locking only changes the type.
LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    Kind kind = KIND_NONE;
    const void* p = hResInfo;
    if (OwnerOf(hModule, p, &kind) == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    switch (kind) {
    case KIND_STRING: {
        const char* text = static_cast<const VT_STRINGRES*>(p)->pszText;
        // The terminator is not counted, so a copy that needs it must allow one byte more.
        return text != nullptr ? (DWORD)strlen(text) : 0;
    }
    case KIND_DIALOG: return (DWORD)sizeof(VT_DLGTEMPLATE);
    case KIND_BITMAP: return (DWORD) static_cast<const VT_BITMAPRES*>(p)->cbData;
    default: return 0;
    }
}

// Win32 reports success from this call as zero, so FALSE is not a failure here.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax) {
    if (lpBuffer == nullptr || nBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = VtFindString(hInstance, uID);
    if (text == nullptr) {
        // Leaves a valid empty string, so a caller that ignores the result does not read stale
        // bytes.
        lpBuffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One byte is kept for the terminator. With nBufferMax 1 the limit is 0, so the result is an
    // empty string and 0, with no error set.
    const size_t limit = (size_t)nBufferMax - 1;
    size_t n = 0;
    while (text[n] != 0) {
        unsigned char c = (unsigned char)text[n];
        // A lead byte takes its trail byte with it, unless the text ends right after it; stepping
        // by two there would jump over the terminator.
        size_t len = (c >= 0x81 && c <= 0xFE && text[n + 1] != 0) ? 2 : 1;
        // Stops before a character that does not fit whole. With nBufferMax 3 the limit is 2: an
        // ASCII letter followed by a double-byte character copies only the letter, since 1 + 2
        // exceeds 2.
        if (n + len > limit) break;
        n += len;
    }
    memcpy(lpBuffer, text, n);
    lpBuffer[n] = 0;
    return (int)n;
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax) {
    return LoadString(hInstance, uID, lpBuffer, nBufferMax);
}
