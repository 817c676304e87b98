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
