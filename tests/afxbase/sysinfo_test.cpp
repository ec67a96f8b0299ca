// GetSystemInfo counts the processors the process may run on, so that worker
// threads are sized to a process confined to some cores.
#include <windows.h>

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

TEST(SystemInfo, ProcessorsFollowTheAffinity) {
    SYSTEM_INFO si = {};
    ::GetSystemInfo(&si);
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
    EXPECT_GT(si.dwPageSize, 0u);

    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(si.dwNumberOfProcessors, (DWORD)CPU_COUNT(&all));

    // A thread confined to one core sees one processor.
    DWORD nConfined = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int i = 0; i < CPU_SETSIZE; i++)
            if (CPU_ISSET(i, &all)) {
                CPU_SET(i, &one);
                break;
            }
        if (::sched_setaffinity(0, sizeof(one), &one) != 0) return;
        SYSTEM_INFO siOne = {};
        ::GetSystemInfo(&siOne);
        nConfined = siOne.dwNumberOfProcessors;
    }).join();
    EXPECT_EQ(nConfined, 1u);
}
