// vt_fixme.cpp - the FIXME channel (see vt_fixme.h).
#include "vt_fixme.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>

namespace {

// The mutex guards the other three fields, and the hook and its context have to change together.
struct Channel {
    std::mutex mutex;
    std::unordered_set<std::string> written;  // texts already on stderr
    VT_FIXME_HOOK pfnHook = nullptr;
    void* pContext = nullptr;
};

Channel& TheChannel() {
    static Channel* p = new Channel;  // never destroyed: reports may come during exit
    return *p;
}

}  // namespace

void VtFixme(const char* pszFormat, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, pszFormat);
    // Cuts the text at 511 characters, so two reports that differ only after that count as one in
    // the written set.
    std::vsnprintf(buf, sizeof buf, pszFormat, ap);
    va_end(ap);

    Channel& c = TheChannel();
    VT_FIXME_HOOK pfnHook;
    void* pContext;
    {
        // Copies hook and context as a pair under the lock; calling after release lets a hook
        // report or replace itself without deadlock.
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.written.insert(buf).second) std::fprintf(stderr, "vtplatform: FIXME %s\n", buf);
        pfnHook = c.pfnHook;
        pContext = c.pContext;
    }
    if (pfnHook != nullptr) pfnHook(buf, pContext);
}

// The old context is not returned, so a caller that restores the old hook must know its context.
VT_FIXME_HOOK VtSetFixmeHook(VT_FIXME_HOOK pfnHook, void* pContext) {
    Channel& c = TheChannel();
    std::lock_guard<std::mutex> lock(c.mutex);
    VT_FIXME_HOOK pfnOld = c.pfnHook;
    c.pfnHook = pfnHook;
    c.pContext = pContext;
    return pfnOld;
}
