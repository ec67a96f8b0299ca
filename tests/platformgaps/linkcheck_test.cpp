// Every function that the public platform headers declare is defined in the
// platform library. linkcheck_decls.cpp (generated from the headers by
// gen_linkcheck.py) refers to them all weakly: a missing one is a null entry
// here. Each must also resolve into the platform library itself, not into
// some other library that happens to carry the same name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <string>

extern void (*const kPlatformDeclaredFunctions[])();
extern const char* const kPlatformDeclaredFunctionNames[];
extern const std::size_t kPlatformDeclaredFunctionCount;

namespace {

TEST(PlatformDeclarations, EveryDeclaredFunctionIsDefinedInThePlatformLibrary) {
    ASSERT_GT(kPlatformDeclaredFunctionCount, 0u);
    std::string missing, elsewhere;
    for (std::size_t i = 0; i < kPlatformDeclaredFunctionCount; i++) {
        Dl_info info{};
        void* p = reinterpret_cast<void*>(kPlatformDeclaredFunctions[i]);
        if (!p) {
            missing += "  ";
            missing += kPlatformDeclaredFunctionNames[i];
            missing += "\n";
        } else if (!dladdr(p, &info) || !info.dli_fname || !std::strstr(info.dli_fname, "libvtplatform")) {
            elsewhere += "  ";
            elsewhere += info.dli_sname ? info.dli_sname : "?";
            elsewhere += " in ";
            elsewhere += info.dli_fname ? info.dli_fname : "?";
            elsewhere += "\n";
        }
    }
    EXPECT_TRUE(missing.empty()) << "declared but not defined by the platform library (if a declaration was "
                                    "removed, run tests/platformgaps/gen_linkcheck.py again):\n"
                                 << missing;
    EXPECT_TRUE(elsewhere.empty()) << "resolved outside the platform library:\n" << elsewhere;
}

}  // namespace
