// Small blocks recycled on free lists of their own size. A walk through a long document makes
// and drops host objects (ranges, paragraphs) by the hundred thousand; through the general
// allocator each costs a malloc and a free several times dearer than taking a block off a list.
// With std::make_shared in place of MakePooled, a 2 MB document (bench/gen 2M) took some 4 %
// longer to convert.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace model {

void* PoolAllocate(size_t bytes);
void PoolFree(void* p, size_t bytes) noexcept;

template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) {}  // NOLINT: rebinding, as allocators do
  T* allocate(size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

// std::make_shared, from the pool.
template <typename T, typename... A>
std::shared_ptr<T> MakePooled(A&&... args) {
  return std::allocate_shared<T>(PoolAllocator<T>(), std::forward<A>(args)...);
}

}  // namespace model
