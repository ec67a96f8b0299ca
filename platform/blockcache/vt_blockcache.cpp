// vt_blockcache.cpp - the per-thread free lists of small blocks.
#include "vt_blockcache.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VT_BLOCK_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_BLOCK_POISON 1
#endif
#endif
#ifdef VT_BLOCK_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace vt {
namespace {

constexpr size_t kClasses = kMaxCachedBlock / kBlockClassStep;
constexpr unsigned kMaxPerClass = 32;

// One thread's free lists, allocated when the thread first gives a block
// back. The thread-local part is only a pointer and a flag, in the initial
// thread-local block (one load to reach, where a general thread-local
// variable of a shared library costs a call per access).
struct FreeLists {
    void* blocks[kClasses][kMaxPerClass];
    unsigned count[kClasses];
};
__attribute__((tls_model("initial-exec"))) thread_local FreeLists* t_lists = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool t_closed = false;  // the thread is ending

// Gives a thread's lists back to malloc when the thread ends.
struct ListReaper {
    ~ListReaper() {
        FreeLists* l = t_lists;
        t_lists = nullptr;
        t_closed = true;
        if (l == nullptr) return;
        for (size_t c = 0; c < kClasses; ++c) {
            for (unsigned k = 0; k < l->count[c]; ++k) {
#ifdef VT_BLOCK_POISON
                ASAN_UNPOISON_MEMORY_REGION(l->blocks[c][k], (c + 1) * kBlockClassStep);
#endif
                std::free(l->blocks[c][k]);
            }
        }
        std::free(l);
    }
    void touch() {}
};
thread_local ListReaper t_reaper;

}  // namespace

void* TakeBlock(size_t nBlockSize) {
    FreeLists* l = t_lists;
    if (l != nullptr && nBlockSize <= kMaxCachedBlock) {
        size_t c = nBlockSize / kBlockClassStep - 1;
        if (l->count[c] != 0) {
            void* block = l->blocks[c][--l->count[c]];
#ifdef VT_BLOCK_POISON
            ASAN_UNPOISON_MEMORY_REGION(block, nBlockSize);
#endif
            return block;
        }
    }
    return std::malloc(nBlockSize);
}

void GiveBlock(void* pBlock, size_t nBlockSize) {
    if (nBlockSize <= kMaxCachedBlock) {
        FreeLists* l = t_lists;
        if (l == nullptr && !t_closed) {
            l = static_cast<FreeLists*>(std::calloc(1, sizeof(FreeLists)));
            if (l != nullptr) {
                t_reaper.touch();  // constructs the reaper, which registers its destructor
                t_lists = l;
            }
        }
        size_t c = nBlockSize / kBlockClassStep - 1;
        if (l != nullptr && l->count[c] < kMaxPerClass) {
#ifdef VT_BLOCK_POISON
            ASAN_POISON_MEMORY_REGION(pBlock, nBlockSize);
#endif
            l->blocks[c][l->count[c]++] = pBlock;
            return;
        }
    }
    std::free(pBlock);
}

}  // namespace vt
