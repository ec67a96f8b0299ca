// Helpers shared by the file tests: a scratch folder per test, reading a
// file's bytes, listing a folder.
#pragma once

#include <windows.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

// A fresh scratch folder below the system's temporary folder, removed
// afterwards; faults and the program path are reset around each test.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vt-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_unix = tmpl;
        m_win = VtUnixPathToWindows(m_unix.c_str());
        VtClearFileFaults();
    }
    void TearDown() override {
        VtClearFileFaults();
        VtSetProgramPath(nullptr);
        std::string cmd = "chmod -R u+rwx '" + m_unix + "' 2>/dev/null; rm -rf '" + m_unix + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << m_unix;
    }
    // Windows path (code page 950) and Linux path of a name in the folder.
    std::string Win(const std::string& name) const { return m_win + "\\" + name; }
    std::string Unix(const std::string& name) const { return m_unix + "/" + name; }

    std::string m_unix;
    std::string m_win;
};

inline std::string ReadBytes(const std::string& unixPath) {
    std::ifstream in(unixPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& unixPath, const std::string& bytes) {
    std::ofstream out(unixPath, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::set<std::string> ListFolder(const std::string& unixPath) {
    std::set<std::string> names;
    if (DIR* d = opendir(unixPath.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

// UTF-8 text of a u8 literal as plain chars.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
