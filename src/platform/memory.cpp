#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

void TuneHeap() {
#if defined(__linux__) && defined(__GLIBC__)
  constexpr size_t kHuge = size_t{2} << 20;
  // Address space only: memory is taken when first written. Enough for a document of some
  // twenty megabytes; beyond it the heap grows by the step, on small pages.
  constexpr int kReserve = 512 << 20;
  constexpr int kStep = 64 << 20;
  // Large blocks from the heap too, up to the most glibc allows (not a mapping each, faulted
  // in anew every time), freed memory kept, one heap for all threads.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_ARENA_MAX, 1);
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
