// A cap on the address space of a test's child process, for tests of what the runtime does when
// the allocator refuses it memory.
#pragma once

#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>

// Caps the address space at what is mapped now plus bytes_more; the child exits with 3 when
// the cap cannot be read or set. The sanitizers' allocator ignores such a cap.
inline void kel_test_address_space_cap(size_t bytes_more) {
    FILE *statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || fscanf(statm, "%lu", &pages) != 1) _exit(3);
    fclose(statm);
    rlim_t bytes = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(bytes_more);
    rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
}
