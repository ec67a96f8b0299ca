// afxcoll.cpp - run-time classes of the collections and their error report.
#include "afxcoll.h"

#include <cstdio>

// Formats the failed call's name, index and size into one message for VtAssertFailed: index 5
// passed to GetAt on three elements gives "collection GetAt: index 5 out of range (size 3)".
void VtCollIndexError(const char* where, INT_PTR nIndex, INT_PTR nSize) {
    char text[128];
    std::snprintf(text, sizeof text, "collection %s: index %ld out of range (size %ld)", where, long(nIndex),
                  long(nSize));
    VtAssertFailed(__FILE__, __LINE__, text);
}

// Each collection class whose header declaration has a destructor needs one line below, otherwise
// that destructor stays undefined at link time.
#define VT_IMPLEMENT_COLL(class_name) \
    IMPLEMENT_DYNAMIC(class_name, CObject) \
    class_name::~class_name() = default;

VT_IMPLEMENT_COLL(CStringArray)
VT_IMPLEMENT_COLL(CPtrArray)
VT_IMPLEMENT_COLL(CObArray)
VT_IMPLEMENT_COLL(CDWordArray)
VT_IMPLEMENT_COLL(CUIntArray)
VT_IMPLEMENT_COLL(CByteArray)
VT_IMPLEMENT_COLL(CWordArray)
VT_IMPLEMENT_COLL(CPtrList)
VT_IMPLEMENT_COLL(CObList)
VT_IMPLEMENT_COLL(CStringList)
VT_IMPLEMENT_COLL(CMapPtrToPtr)
VT_IMPLEMENT_COLL(CMapWordToPtr)
VT_IMPLEMENT_COLL(CMapStringToPtr)
VT_IMPLEMENT_COLL(CMapStringToString)
VT_IMPLEMENT_COLL(CMapStringToOb)
