// How the process takes memory from the system.
#pragma once

namespace platform {

// Sets the heap up for documents of many megabytes: the heap grows in large steps that the
// system may back with 2 MB pages, and memory freed is kept for reuse rather than returned
// and faulted in again. On this kind of virtual machine a page fault costs several
// microseconds, which made first touches of fresh memory a fifth of a conversion's time.
// Call once, first thing in main, before any thread starts. A no-op where it does not apply,
// and when the environment sets VANTREL_NO_TUNE_HEAP (to anything but "" or "0"): the heap
// is then glibc's as it comes. What it assumes of the system is written in memory.cpp.
void TuneHeap();

}  // namespace platform
