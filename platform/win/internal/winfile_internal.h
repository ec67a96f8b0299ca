// winfile_internal.h - what the sources of the file and module calls
// (winfile*.cpp) share: folder tests, the current folder and ASCII case.
#pragma once

#include <string>

namespace vt::file {

// The folder that holds path ("." for a bare name, "/" for the root's
// entries).
__attribute__((visibility("hidden"))) std::string ParentOf(const std::string& path);
// Whether path is a folder (following links).
__attribute__((visibility("hidden"))) bool IsFolder(const std::string& path);
// The process's current directory as a Linux path ("/" when it cannot be had).
__attribute__((visibility("hidden"))) std::string CurrentFolder();

inline char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

}  // namespace vt::file
