// winsys.h - what the process may run on: GetSystemInfo.
//
// dwNumberOfProcessors counts the processors this process may run on (its
// CPU affinity), not every processor of the machine: a process confined to
// two cores (taskset, a container's cpuset) gets two, which is what code that
// sizes its worker threads needs. At least 1.
#pragma once

#include "windef.h"

typedef struct _SYSTEM_INFO {
    DWORD dwPageSize;
    DWORD dwNumberOfProcessors;
    DWORD dwAllocationGranularity;
} SYSTEM_INFO, *LPSYSTEM_INFO;

VT_API void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
