// A gap buffer: a vector with a movable hole, so that edits near the last edit cost the
// size of the edit, and edits that walk through the document cost its length in all.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

namespace model {

template <typename T>
class GapBuffer {
 public:
  GapBuffer() = default;
  GapBuffer(const GapBuffer& o) { *this = o; }
  GapBuffer& operator=(const GapBuffer& o) {
    if (this == &o) return *this;
    Allocate(o.cap_);
    std::copy(o.data_.get(), o.data_.get() + o.gapStart_, data_.get());
    std::copy(o.data_.get() + o.gapEnd_, o.data_.get() + o.cap_, data_.get() + o.gapEnd_);
    gapStart_ = o.gapStart_;
    gapEnd_ = o.gapEnd_;
    return *this;
  }
  GapBuffer(GapBuffer&& o) noexcept { *this = std::move(o); }
  GapBuffer& operator=(GapBuffer&& o) noexcept {
    data_ = std::move(o.data_);
    cap_ = std::exchange(o.cap_, 0);
    gapStart_ = std::exchange(o.gapStart_, 0);
    gapEnd_ = std::exchange(o.gapEnd_, 0);
    return *this;
  }

  size_t size() const { return cap_ - (gapEnd_ - gapStart_); }
  bool empty() const { return size() == 0; }

  const T& operator[](size_t i) const { return i < gapStart_ ? data_[i] : data_[i + gapEnd_ - gapStart_]; }
  T& operator[](size_t i) { return i < gapStart_ ? data_[i] : data_[i + gapEnd_ - gapStart_]; }

  // The two contiguous pieces: [0, gap) and [gap, size).
  std::span<const T> Before() const { return {data_.get(), gapStart_}; }
  std::span<const T> After() const { return {data_.get() + gapEnd_, cap_ - gapEnd_}; }
  size_t GapPosition() const { return gapStart_; }

  void MoveGap(size_t pos) {
    assert(pos <= size());
    T* d = data_.get();
    if (pos < gapStart_) {
      size_t n = gapStart_ - pos;
      std::move_backward(d + pos, d + gapStart_, d + gapEnd_);
      gapStart_ -= n;
      gapEnd_ -= n;
    } else if (pos > gapStart_) {
      size_t n = pos - gapStart_;
      std::move(d + gapEnd_, d + gapEnd_ + n, d + gapStart_);
      gapStart_ += n;
      gapEnd_ += n;
    }
  }

  // Replaces `count` elements at `pos` with `items`.
  void Replace(size_t pos, size_t count, std::span<const T> items) {
    MoveGap(pos);
    gapEnd_ += count;  // the removed elements join the gap
    Reserve(items.size());
    std::copy(items.begin(), items.end(), data_.get() + gapStart_);
    gapStart_ += items.size();
  }
  // Inserts `items` at `pos`, each converted to T.
  template <typename U>
  void InsertConverted(size_t pos, std::span<const U> items) {
    MoveGap(pos);
    Reserve(items.size());
    T* d = data_.get() + gapStart_;
    for (size_t i = 0; i < items.size(); ++i) d[i] = static_cast<T>(items[i]);
    gapStart_ += items.size();
  }
  void Insert(size_t pos, size_t count, const T& value) {
    MoveGap(pos);
    Reserve(count);
    std::fill(data_.get() + gapStart_, data_.get() + gapStart_ + count, value);
    gapStart_ += count;
  }
  void Erase(size_t pos, size_t count) {
    MoveGap(pos);
    gapEnd_ += count;
  }
  void PushBack(const T& v) { Insert(size(), 1, v); }
  // Room for n more elements at the end, so that appending them never copies what is there.
  void ReserveAtEnd(size_t n) {
    MoveGap(size());
    Reserve(n);
  }

 private:
  void Allocate(size_t n) {
    // Elements of plain types are left unset: the gap is never read, and whatever is kept
    // is copied in right away.
    data_.reset(n == 0 ? nullptr : new T[n]);
    cap_ = n;
  }

  // Makes the gap hold at least n elements.
  void Reserve(size_t n) {
    size_t gap = gapEnd_ - gapStart_;
    if (gap >= n) return;
    size_t grow = std::max(n - gap, std::max<size_t>(64, cap_ / 2));
    size_t tail = cap_ - gapEnd_;
    std::unique_ptr<T[]> old = std::move(data_);
    size_t oldCap = cap_;
    Allocate(oldCap + grow);
    std::move(old.get(), old.get() + gapStart_, data_.get());
    std::move(old.get() + gapEnd_, old.get() + oldCap, data_.get() + cap_ - tail);
    gapEnd_ = cap_ - tail;
  }

  std::unique_ptr<T[]> data_;
  size_t cap_ = 0;
  size_t gapStart_ = 0;
  size_t gapEnd_ = 0;
};

}  // namespace model
