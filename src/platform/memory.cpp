#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

// What this relies on, and what happens where it does not hold:
// - glibc's malloc, on Linux; elsewhere nothing is done. The mallopt settings are glibc's:
//   blocks of up to 32 MB come from the main heap (M_MMAP_THRESHOLD), its top is given back
//   only past 1 GB free (M_TRIM_THRESHOLD), and the main heap grows by sbrk in one piece, so
//   that the reserve M_TOP_PAD makes it take is one range of addresses that can be marked.
//   Other threads keep glibc's heap of their own each: the reading of a long text allocates
//   on every processor at once, and one heap for all would have them wait on its lock.
//   Under an allocator of its own (a sanitizer's) the heap is elsewhere and the range check
//   below leaves the marking out.
// - Transparent huge pages, /sys/kernel/mm/transparent_hugepage/enabled, in "madvise" mode
//   (the distributions' default) for MADV_HUGEPAGE to matter; "always" makes the hint
//   redundant, and with "never" the reserve is taken on 4 KB pages: slower, never wrong.
// - Address space is cheap: the reserve is 512 MB of it, backed only when first written.
//   Memory a conversion freed stays with the process until it ends, which suits a command
//   that converts and exits, and a desktop app whose next document needs as much again.
// VANTREL_NO_TUNE_HEAP=1 leaves all of it out, to compare or to rule it out.
void TuneHeap() {
#if defined(__linux__) && defined(__GLIBC__)
  const char* off = std::getenv("VANTREL_NO_TUNE_HEAP");
  if (off && *off && std::string_view(off) != "0") return;
  constexpr size_t kHuge = size_t{2} << 20;
  // Address space only: memory is taken when first written. Enough for a document of some
  // twenty megabytes; beyond it the heap grows by the step, on small pages.
  constexpr int kReserve = 512 << 20;
  constexpr int kStep = 64 << 20;
  // Large blocks from the heap too, up to the most glibc allows (not a mapping each, faulted
  // in anew every time), and freed memory kept.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // A block bigger than what is left of the start-up heap makes it grow by the reserve now,
  // so the reserve can be marked for large pages.
  mallopt(M_TOP_PAD, kReserve);
  void* block = std::malloc(size_t{1} << 20);
  mallopt(M_TOP_PAD, kStep);
  if (!block) return;
  uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t to = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHuge - 1);
  // Only what the block just grew (under a sanitizer's own allocator it is elsewhere). A
  // hint: where the system has no such pages, all works the same.
  if (to > from && to - from <= size_t{2} * kReserve)
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(block);
#endif
}

}  // namespace platform
