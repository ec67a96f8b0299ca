// vt_com_internal.h - helpers shared by the COM layer's own sources (BSTR
// construction without extra copies). Not part of the API the module uses.
#pragma once

#include <oleauto.h>

#include <cstddef>
#include <string>

// A BSTR with room for len characters, uninitialised apart from the
// terminator after the last one; null when the memory cannot be had.
BSTR VtBstrAllocRaw(size_t len);
// Shortens a BSTR from VtBstrAllocRaw to len characters (len <= its length).
void VtBstrSetLen(BSTR bstr, size_t len);
// A BSTR holding UTF-8 text converted to UTF-16 (invalid sequences become
// U+FFFD); null when the memory cannot be had.
BSTR VtBstrFromUtf8(const char* s, size_t len);
// UTF-16 text as UTF-8 (unpaired surrogates become U+FFFD).
bool VtUtf16ToUtf8(const char16_t* s, size_t len, std::string& out);
