#include "ProgramMemory.h"

// Defines __GLIBC__ where the C library is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ProgramMemory::returnLargeBlocks()
{
#if defined(__GLIBC__)
    // Set, neither moves any more; the trim threshold is set back to its
    // default, in case a block freed before had raised it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

void ProgramMemory::giveBackFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
