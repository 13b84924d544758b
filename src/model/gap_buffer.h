// A gap buffer: a vector with a movable hole, so that edits near the last edit cost the
// size of the edit, and edits that walk through the document cost its length in all.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <span>
#include <vector>

namespace model {

template <typename T>
class GapBuffer {
 public:
  size_t size() const { return buf_.size() - (gapEnd_ - gapStart_); }
  bool empty() const { return size() == 0; }

  const T& operator[](size_t i) const { return i < gapStart_ ? buf_[i] : buf_[i + gapEnd_ - gapStart_]; }
  T& operator[](size_t i) { return i < gapStart_ ? buf_[i] : buf_[i + gapEnd_ - gapStart_]; }

  // The two contiguous pieces: [0, gap) and [gap, size).
  std::span<const T> Before() const { return {buf_.data(), gapStart_}; }
  std::span<const T> After() const { return {buf_.data() + gapEnd_, buf_.size() - gapEnd_}; }
  size_t GapPosition() const { return gapStart_; }

  void MoveGap(size_t pos) {
    assert(pos <= size());
    if (pos < gapStart_) {
      size_t n = gapStart_ - pos;
      std::move_backward(buf_.begin() + pos, buf_.begin() + gapStart_, buf_.begin() + gapEnd_);
      gapStart_ -= n;
      gapEnd_ -= n;
    } else if (pos > gapStart_) {
      size_t n = pos - gapStart_;
      std::move(buf_.begin() + gapEnd_, buf_.begin() + gapEnd_ + n, buf_.begin() + gapStart_);
      gapStart_ += n;
      gapEnd_ += n;
    }
  }

  // Replaces `count` elements at `pos` with `items`.
  void Replace(size_t pos, size_t count, std::span<const T> items) {
    MoveGap(pos);
    gapEnd_ += count;  // the removed elements join the gap
    Reserve(items.size());
    std::copy(items.begin(), items.end(), buf_.begin() + gapStart_);
    gapStart_ += items.size();
  }
  void Insert(size_t pos, size_t count, const T& value) {
    MoveGap(pos);
    Reserve(count);
    std::fill(buf_.begin() + gapStart_, buf_.begin() + gapStart_ + count, value);
    gapStart_ += count;
  }
  void Erase(size_t pos, size_t count) {
    MoveGap(pos);
    gapEnd_ += count;
  }
  void PushBack(const T& v) { Insert(size(), 1, v); }

  void Assign(std::vector<T> items) {
    buf_ = std::move(items);
    gapStart_ = gapEnd_ = buf_.size();
  }

 private:
  // Makes the gap hold at least n elements.
  void Reserve(size_t n) {
    size_t gap = gapEnd_ - gapStart_;
    if (gap >= n) return;
    size_t grow = std::max(n - gap, std::max<size_t>(64, buf_.size() / 2));
    size_t tail = buf_.size() - gapEnd_;
    buf_.resize(buf_.size() + grow);
    std::move_backward(buf_.begin() + gapEnd_, buf_.begin() + gapEnd_ + tail, buf_.end());
    gapEnd_ += grow;
  }

  std::vector<T> buf_;
  size_t gapStart_ = 0;
  size_t gapEnd_ = 0;
};

}  // namespace model
