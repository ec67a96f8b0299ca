// vt_blockcache.h - recycling of small heap blocks inside the platform.
//
// Strings and BSTRs are allocated and freed at a high rate (one per attribute
// value read, one per temporary string). A freed block of up to
// kMaxCachedBlock bytes goes onto a per-thread free list of its size class
// (block sizes rounded up to a multiple of kClassStep), and the next block of
// that class is taken from there instead of from malloc. Each list keeps at
// most kMaxPerClass blocks; a thread's lists go back to malloc when the
// thread ends. A block freed on another thread joins that thread's list.
// Under AddressSanitizer a block on a list is poisoned, so a use after free
// is still reported. Blocks come from malloc, so any block of a class can
// serve any user of the cache.
#pragma once

#include <cstddef>

namespace vt {

constexpr size_t kBlockClassStep = 32;
constexpr size_t kMaxCachedBlock = 512;

// The size to allocate for a block of nBytes: rounded up to its size class
// when it is small enough to be cached, unchanged otherwise.
inline size_t CachedBlockSize(size_t nBytes)
{
    return nBytes <= kMaxCachedBlock ? (nBytes + kBlockClassStep - 1) / kBlockClassStep * kBlockClassStep : nBytes;
}

// A block of exactly nBlockSize bytes (a size from CachedBlockSize), or null
// when malloc fails.
__attribute__((visibility("hidden"))) void* TakeBlock(size_t nBlockSize);
// Gives back a block taken with the same size.
__attribute__((visibility("hidden"))) void GiveBlock(void* pBlock, size_t nBlockSize);

}  // namespace vt
