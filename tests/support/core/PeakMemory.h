#pragma once

#include <QtGlobal>

// The growth of this process's peak resident memory from the moment the
// object is made: the kernel's high-water mark (VmHWM) is reset to the
// present size at construction, so that earlier tests do not count.
class PeakMemory
{
public:
    PeakMemory();

    // Whether the high-water mark could be reset (Linux only).
    bool isValid() const;
    // Peak resident size now less the resident size at construction.
    qint64 grownBytes() const;

private:
    qint64 m_start = -1;
    bool m_reset = false;
};

// The part of the resident set the process allocated itself (heap, stacks),
// without the pages of program and library files it has read in; -1 where
// it cannot be read.
qint64 anonymousResidentBytes();

// The bytes the process's allocator has handed out and not had back: what
// the program holds, whatever the allocator keeps of what was freed (glibc,
// the main thread's heap and every block mapped on its own).
qint64 allocatedBytes();

// Whether this process runs under AddressSanitizer, whose allocator takes the
// place of glibc's heap: what glibc gives back to the system says nothing of
// it, and it keeps freed blocks for its own checks.
bool runsUnderAddressSanitizer();

// Whether this process runs under ThreadSanitizer, which keeps a shadow of
// every byte the program touches, resident beside it and larger than it,
// and whose allocator takes the place of glibc's: no bound of this
// process's memory says anything of the program's there.
bool runsUnderThreadSanitizer();

// The first line of a test that bounds memory: such a test skips where no
// bound holds.
#define SKIP_WHERE_MEMORY_IS_NOT_BOUNDED()                                                                          \
    do {                                                                                                            \
        if (runsUnderThreadSanitizer())                                                                             \
            QSKIP("ThreadSanitizer's shadow of every byte touched is resident beside it: no bound of memory holds."); \
    } while (false)
