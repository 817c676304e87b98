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

// Hands every whole free page of every heap back to the system. Blocks
// under 256 KB come from the heaps, and glibc gives back only the free
// memory at a heap's top: after a window that held 100,000 rows of small
// texts (or the tree of a large reply read on a worker) was gone, its
// freed pages stayed with the trainer for as long as it ran, tens of
// megabytes at a time. Costs a walk over the free blocks (a few
// milliseconds for a heap of some hundred megabytes): called when such a
// window or box has closed, not in a loop.
void giveBackFreed();

} // namespace ProgramMemory
