#pragma once

// How the program's memory allocator hands memory back to the system.
namespace ProgramMemory {

// From here on every block of 256 KB or more is taken from the system on
// its own and given back as soon as it is freed. glibc otherwise raises
// that size to the largest block freed so far (up to 32 MB) and keeps twice
// as much free memory on each thread's heap: after a large reply was read
// on a worker and freed, the trainer stayed tens of megabytes larger for
// as long as it ran. A block taken on its own costs a system call, which
// the few large blocks of a program that shows windows never notice.
// Call it first thing in main(), before any thread starts; tests call it
// where they stand for the trainer.
void returnLargeBlocks();

} // namespace ProgramMemory
