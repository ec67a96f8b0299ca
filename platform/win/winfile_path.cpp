// winfile_path.cpp - the mapping between Windows paths and Linux paths (the
// rules are in winfile.h).
//   VtDriveFolder, VtMapWindowsPath, VtWindowsPathToUnix, VtUnixPathToWindows
#include "winfile.h"
#include "winfile_internal.h"

#include "winnls.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using vt::file::CurrentFolder;
using vt::file::IsFolder;
using vt::file::ToLowerAscii;

namespace vt::file {

std::string CurrentFolder() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
}

}  // namespace vt::file

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

std::string StripTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The folder below which drives A: to Y: live (a relative VT_DRIVES is taken
// from the current directory).
std::string DrivesBase() {
    const char* env = getenv("VT_DRIVES");
    if (env != nullptr && *env == '/') return StripTrailingSlashes(env);
    if (env != nullptr && *env != 0) return StripTrailingSlashes(CurrentFolder() + "/" + env);
    const char* home = getenv("HOME");
    if (home != nullptr && *home != 0) return StripTrailingSlashes(std::string(home) + "/.vtdrives");
    return "/tmp/vtdrives-" + std::to_string((unsigned long)getuid());
}

// Creates the folder and its parents; errors are left to the caller's own
// operation to report.
void MakeFolders(const std::string& path) {
    if (IsFolder(path)) return;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return;
        }
    }
}

// The root followed by the components, separated by single slashes.
std::string JoinComponents(const std::string& root, const std::vector<std::string>& parts, bool bTrailingSep) {
    std::string out = root;
    for (const std::string& part : parts) {
        if (out.empty() || out.back() != '/') out += '/';
        out += part;
    }
    if (bTrailingSep && !parts.empty()) out += '/';
    if (out.empty()) out = "/";
    return out;
}

// A name character that Windows refuses in a file name.
bool IsInvalidNameChar(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

// Splits rest (UTF-8) at separators, applying "." and ".." by name. FALSE
// when a component holds a character that Windows refuses.
bool SplitComponents(const std::string& rest, std::vector<std::string>* pParts, bool bResolveDots, bool bValidate) {
    std::string cur;
    auto flush = [&]() -> bool {
        if (cur.empty()) return true;
        if (bValidate)
            for (unsigned char c : cur)
                if (IsInvalidNameChar(c)) return false;
        if (bResolveDots && cur == ".") {
        } else if (bResolveDots && cur == "..") {
            if (!pParts->empty()) pParts->pop_back();
        } else {
            pParts->push_back(cur);
        }
        cur.clear();
        return true;
    };
    for (char c : rest) {
        if (IsSep(c)) {
            if (!flush()) return false;
        } else {
            cur += c;
        }
    }
    return flush();
}

// The drive letter whose folder holds the Linux path, or 0.
char DriveOfUnixPath(const std::string& absPath, std::string* pRest) {
    const std::string base = DrivesBase();
    if (absPath.size() < base.size() + 2 || absPath.compare(0, base.size(), base) != 0) return 0;
    if (absPath[base.size()] != '/') return 0;
    char letter = absPath[base.size() + 1];
    if (letter < 'a' || letter > 'y') return 0;
    size_t after = base.size() + 2;
    if (after < absPath.size() && absPath[after] != '/') return 0;
    if (pRest != nullptr) *pRest = absPath.substr(after);
    return ToUpperAscii(letter);
}

}  // namespace

std::string VtDriveFolder(char chDrive) {
    chDrive = ToUpperAscii(chDrive);
    if (chDrive == 'Z' || !IsAsciiAlpha(chDrive)) return "/";
    return DrivesBase() + "/" + ToLowerAscii(chDrive);
}

namespace {

// The mapping; with bValidate, names Windows refuses fail it.
BOOL MapPath(const char* ansiPath, std::string* pUnixPath, bool bValidate) {
    pUnixPath->clear();
    if (ansiPath == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Converted first: in UTF-8 a byte 0x5C is always a backslash.
    std::string path = VtAnsiToUtf8(ansiPath);
    if (path.compare(0, 4, "\\\\?\\") == 0 || path.compare(0, 4, "//?/") == 0) path.erase(0, 4);

    std::string root;
    std::string rest;
    bool bAbsolute = true;
    if (path.size() >= 2 && IsAsciiAlpha(path[0]) && path[1] == ':') {
        // "X:" and "X:\..." are on drive X; "X:name" is taken from its root
        // as well (there is no per-drive current directory).
        char drive = ToUpperAscii(path[0]);
        root = VtDriveFolder(drive);
        if (drive != 'Z') MakeFolders(root);
        rest = path.substr(2);
    } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
        // A network name: no network here, so it stays a rooted path.
        root = "/";
        rest = path.substr(2);
    } else if (!path.empty() && IsSep(path[0])) {
        // The root of the current directory's drive.
        std::string driveRest;
        char drive = DriveOfUnixPath(CurrentFolder(), &driveRest);
        root = drive != 0 ? VtDriveFolder(drive) : "/";
        rest = path;
    } else {
        bAbsolute = false;
        rest = path;
    }

    std::vector<std::string> parts;
    if (!SplitComponents(rest, &parts, bAbsolute, bValidate)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    bool bTrailingSep = !rest.empty() && IsSep(rest.back());
    if (bAbsolute) {
        *pUnixPath = JoinComponents(root, parts, bTrailingSep);
    } else {
        if (parts.empty()) {
            SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
            return FALSE;
        }
        std::string out;
        for (const std::string& part : parts) {
            if (!out.empty()) out += '/';
            out += part;
        }
        if (bTrailingSep) out += '/';
        *pUnixPath = out;
    }
    return TRUE;
}

}  // namespace

BOOL VtMapWindowsPath(const char* ansiPath, std::string* pUnixPath) { return MapPath(ansiPath, pUnixPath, true); }

std::string VtWindowsPathToUnix(const char* ansiPath) {
    // Names Windows would refuse are mapped all the same; the calls that
    // act on files refuse them.
    std::string out;
    if (ansiPath != nullptr) MapPath(ansiPath, &out, false);
    return out;
}

std::string VtUnixPathToWindows(const char* utf8Path) {
    if (utf8Path == nullptr) return std::string();
    std::string path = utf8Path;
    if (path.empty() || path[0] != '/') path = CurrentFolder() + "/" + path;
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (cur == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!cur.empty() && cur != ".") {
                parts.push_back(cur);
            }
            cur.clear();
        } else {
            cur += path[i];
        }
    }
    std::string norm = "/";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) norm += '/';
        norm += parts[i];
    }

    std::string rest;
    std::string win;
    char drive = DriveOfUnixPath(norm, &rest);
    if (drive != 0) {
        win = std::string(1, drive) + ":" + (rest.empty() ? std::string("/") : rest);
    } else {
        win = "Z:" + norm;
    }
    for (char& c : win)
        if (c == '/') c = '\\';
    return VtUtf8ToAnsi(win.c_str());
}
