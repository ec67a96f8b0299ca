// winsys.cpp - GetSystemInfo over sysconf and the process's CPU affinity.
#include "winsys.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
    if (lpSystemInfo == nullptr) return;
    long nPage = ::sysconf(_SC_PAGESIZE);
    lpSystemInfo->dwPageSize = nPage > 0 ? static_cast<DWORD>(nPage) : 4096;
    lpSystemInfo->dwAllocationGranularity = 65536;
    // May be 0 when the count is unknown; the affinity count then stands alone.
    unsigned nProcessors = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    // The smaller count wins: 8 hardware threads with an affinity of 2 give 2. If the call fails,
    // the hardware count stays.
    if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        nProcessors = nProcessors == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                       : std::min(nProcessors, static_cast<unsigned>(CPU_COUNT(&set)));
    lpSystemInfo->dwNumberOfProcessors = nProcessors > 0 ? nProcessors : 1;
}
