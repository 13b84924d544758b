#include "model/pool.h"

#include <new>

namespace model {

namespace {

#if defined(_WIN32)
// The add-in is a library the word processor loads and unloads: no thread-local destructors
// in it, and there the host's own calls cost far more than an allocation anyway.
constexpr bool kPooling = false;
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooling = false;  // the sanitizers must see every block's life
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

constexpr size_t kStep = 16;     // size classes of 16, 32, ... 256 bytes
constexpr size_t kClasses = 16;
constexpr size_t kKeep = 1024;   // blocks kept per class: what one walk drops at a time

struct Block {
  Block* next;
};

// Each thread its own lists: a document is worked on by one thread at a time, and the lists
// need no lock. The lists are plain data, so reaching them costs no check of whether they
// have been set up; a separate object, touched once per thread, hands the blocks back to
// the general allocator when the thread ends.
struct FreeLists {
  Block* head[kClasses];
  size_t count[kClasses];
};

// Set once the lists are gone (objects freed late in a thread's exit go straight back).
thread_local bool t_gone = false;
thread_local bool t_reaping = false;
#if !defined(_WIN32)
thread_local FreeLists t_lists = {};

struct Reaper {
  ~Reaper() {
    t_gone = true;
    for (size_t c = 0; c < kClasses; ++c)
      while (Block* b = t_lists.head[c]) {
        t_lists.head[c] = b->next;
        ::operator delete(b);
      }
  }
};
thread_local Reaper t_reaper;
#else
FreeLists t_lists = {};  // never used: pooling is off
#endif

// Called before a block first goes on this thread's lists.
void StartReaping() {
  t_reaping = true;
#if !defined(_WIN32)
  (void)&t_reaper;  // its first use in a thread arranges for its destructor to run
#endif
}

size_t ClassOf(size_t bytes) { return bytes == 0 ? kClasses : (bytes - 1) / kStep; }

}  // namespace

void* PoolAllocate(size_t bytes) {
  size_t c = ClassOf(bytes);
  if (!kPooling || c >= kClasses || t_gone) return ::operator new(bytes);
  FreeLists& l = t_lists;
  if (Block* b = l.head[c]) {
    l.head[c] = b->next;
    --l.count[c];
    return b;
  }
  return ::operator new((c + 1) * kStep);
}

void PoolFree(void* p, size_t bytes) noexcept {
  size_t c = ClassOf(bytes);
  if (!kPooling || c >= kClasses || t_gone || t_lists.count[c] >= kKeep) {
    ::operator delete(p);
    return;
  }
  if (!t_reaping) StartReaping();
  FreeLists& l = t_lists;
  Block* b = static_cast<Block*>(p);
  b->next = l.head[c];
  l.head[c] = b;
  ++l.count[c];
}

}  // namespace model
