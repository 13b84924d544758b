/*
 * Allocates raw memory or throws; on Linux, blocks from 4 MiB up try huge-page alignment first,
 * then malloc.
 */
#include "model/gap_buffer.h"

#include <cstdlib>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace model {

void* AllocateLarge(size_t bytes) {
#if defined(__linux__)
  constexpr size_t kHuge = size_t{2} << 20;
  if (bytes >= 2 * kHuge) {
    // Rounds up to a multiple of the alignment: 5 MiB becomes 6.
    size_t rounded = (bytes + kHuge - 1) & ~(kHuge - 1);
    if (void* p = std::aligned_alloc(kHuge, rounded)) {
      ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages all still works
      return p;
    }
  }
#endif
  // malloc(0) may return null, which would pass for failure here.
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

void FreeLarge(void* p) { std::free(p); }

}  // namespace model
