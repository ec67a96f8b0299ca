// winfile_module.cpp - modules: the program's path and the instance handles
// of the loaded objects.
//   VtSetProgramPath, VtGetProgramPath, GetModuleFileName, GetModuleHandle
#include "winfile.h"
#include "winfile_internal.h"

#include "winnls.h"
#include "winres.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

using vt::file::CurrentFolder;
using vt::file::ToLowerAscii;

namespace {

// Allocated once and never destroyed, so calls made while static objects are torn down at exit
// still find a live mutex.
std::mutex& ProgramMutex() {
    static std::mutex* p = new std::mutex;
    return *p;
}
// Empty means that no path has been set. Read and written only with ProgramMutex held.
std::string& ProgramPathOverride() {
    static std::string* p = new std::string;
    return *p;
}

std::string SelfExe() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        // readlink adds no terminator and cuts a long path silently. A result that fills the
        // buffer may therefore be cut, and is read again with twice the room.
        if ((size_t)n < buf.size()) return std::string(buf.data(), (size_t)n);
        buf.resize(buf.size() * 2);
    }
}

// The instance handle of each loaded object, in load order (the program
// first), with its file name ("" for the program).
struct LoadedObject {
    HINSTANCE hInstance;
    std::string strName;
};

// Called by dl_iterate_phdr once per object. The first PT_LOAD segment supplies an address inside
// the object, the load bias plus the segment's own address, which is then turned into a handle.
int CollectObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* out = static_cast<std::vector<LoadedObject>*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            const void* addr = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            HINSTANCE h = VtInstanceFromAddress(addr);
            if (h != nullptr) out->push_back(LoadedObject{h, info->dlpi_name != nullptr ? info->dlpi_name : ""});
            break;
        }
    }
    // A nonzero value would end the iteration before the remaining objects were seen.
    return 0;
}

std::vector<LoadedObject> LoadedObjects() {
    std::vector<LoadedObject> out;
    dl_iterate_phdr(CollectObject, &out);
    return out;
}

// Relies on the program being the first object reported. The result is worked out on the first
// call and kept, even if it is null.
HINSTANCE ProgramInstance() {
    static HINSTANCE s_hProgram = []() -> HINSTANCE {
        std::vector<LoadedObject> objects = LoadedObjects();
        return objects.empty() ? nullptr : objects.front().hInstance;
    }();
    return s_hProgram;
}

// "VantorTradeView.dll", "libfoo.so.6" -> "vantortradeview", "libfoo".
std::string ModuleStem(const std::string& name) {
    std::string base = name;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    for (char& c : base) c = ToLowerAscii(c);
    size_t so = base.find(".so");
    // ".so" counts only at the end or before another dot, so "my.sound.dll" is not cut here and
    // becomes "my.sound" below.
    if (so != std::string::npos && (so + 3 == base.size() || base[so + 3] == '.')) return base.substr(0, so);
    for (const char* ext : {".dll", ".exe"}) {
        size_t len = strlen(ext);
        if (base.size() > len && base.compare(base.size() - len, len, ext) == 0) return base.substr(0, base.size() - len);
    }
    return base;
}

// Win32 rule for module file names: nSize-1 bytes (here never half a
// double-byte character) and the terminator when the buffer is too small.
DWORD CopyTruncated(const std::string& text, LPSTR lpBuffer, DWORD nSize) {
    if (lpBuffer == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Strictly less, because the terminator needs a byte too: five characters do not fit in nSize
    // 5.
    if (text.size() < nSize) {
        memcpy(lpBuffer, text.data(), text.size());
        lpBuffer[text.size()] = 0;
        return (DWORD)text.size();
    }
    size_t n = 0;
    const size_t limit = nSize - 1;
    while (n < limit) {
        unsigned char c = (unsigned char)text[n];
        // Steps by whole characters, taking 0x81 to 0xFE as a lead byte. With "abc" plus one
        // double-byte character and nSize 5, the limit is 4; the pair would end at 5, so only
        // "abc" is copied and 5 is returned.
        size_t len = (c >= 0x81 && c <= 0xFE && n + 1 < text.size()) ? 2 : 1;
        if (n + len > limit) break;
        n += len;
    }
    memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

}  // namespace

void VtSetProgramPath(const char* unixPath) {
    std::string path;
    if (unixPath != nullptr && *unixPath != 0) {
        path = unixPath;
        // Made absolute now, so a later change of the current directory does not alter which file
        // is meant. A null or empty argument leaves path empty, which removes the override.
        if (path[0] != '/') path = CurrentFolder() + "/" + path;
    }
    std::lock_guard<std::mutex> lock(ProgramMutex());
    ProgramPathOverride() = path;
}

std::string VtGetProgramPath() {
    {
        // The inner block ends the lock before SelfExe runs; the override is copied out while it
        // is still held.
        std::lock_guard<std::mutex> lock(ProgramMutex());
        if (!ProgramPathOverride().empty()) return ProgramPathOverride();
    }
    return SelfExe();
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string unixPath;
    if (hModule == nullptr || hModule == ProgramInstance()) {
        unixPath = VtGetProgramPath();
    } else {
        Dl_info info;
        // The handle must equal the object's load address. dladdr also accepts addresses in the
        // middle of an object, and those are refused here.
        if (dladdr(reinterpret_cast<const void*>(hModule), &info) == 0 || info.dli_fbase != (void*)hModule ||
            info.dli_fname == nullptr || *info.dli_fname == 0) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            if (lpFilename != nullptr && nSize > 0) lpFilename[0] = 0;
            return 0;
        }
        char resolved[PATH_MAX];
        // Resolves links and relative names; if that fails, the name the loader recorded is used
        // as it is.
        unixPath = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    }
    return CopyTruncated(VtUnixPathToWindows(unixPath.c_str()), lpFilename, nSize);
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    return GetModuleFileName(hModule, lpFilename, nSize);
}

HMODULE GetModuleHandle(LPCSTR lpModuleName) {
    if (lpModuleName == nullptr) return ProgramInstance();
    // Converted to UTF-8 first, since ModuleStem splits at backslashes and a double-byte trail
    // byte may be 0x5C.
    std::string wanted = ModuleStem(VtAnsiToUtf8(lpModuleName));
    // The program is matched through its path, because its entry in LoadedObjects has an empty
    // name and the loop skips it. A path set with VtSetProgramPath therefore also decides which
    // name finds the program.
    if (wanted == ModuleStem(VtGetProgramPath())) return ProgramInstance();
    for (const LoadedObject& obj : LoadedObjects()) {
        // When two objects share a stem, the one loaded first is returned.
        if (!obj.strName.empty() && ModuleStem(obj.strName) == wanted) return obj.hInstance;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) { return GetModuleHandle(lpModuleName); }
