// The character-format id of every character of a story. A document rarely uses more than a
// few thousand distinct formats, so the ids are kept in 16 bits until one does not fit, and
// then all of them move to 32 bits, once. Every edit moves this buffer's gap as it moves the
// text's, so the narrow form halves what an edit far from the last one copies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "model/gap_buffer.h"

namespace model {

class FormatIds {
 public:
  size_t size() const { return wide_ ? wide_ids_.size() : narrow_.size(); }
  uint32_t operator[](size_t i) const { return wide_ ? wide_ids_[i] : narrow_[i]; }
  void Set(size_t i, uint32_t id) {
    Fit(id);
    if (wide_)
      wide_ids_[i] = id;
    else
      narrow_[i] = static_cast<uint16_t>(id);
  }

  // Inserts `items` at `pos`.
  void Insert(size_t pos, std::span<const uint32_t> items) {
    if (!wide_) {
      uint32_t top = 0;
      for (uint32_t v : items) top = std::max(top, v);
      Fit(top);
    }
    if (wide_)
      wide_ids_.InsertConverted(pos, items);
    else
      narrow_.InsertConverted(pos, items);
  }
  // Inserts `count` copies of `id` at `pos`.
  void Insert(size_t pos, size_t count, uint32_t id) {
    Fit(id);
    if (wide_)
      wide_ids_.Insert(pos, count, id);
    else
      narrow_.Insert(pos, count, static_cast<uint16_t>(id));
  }
  void Erase(size_t pos, size_t count) {
    if (wide_)
      wide_ids_.Erase(pos, count);
    else
      narrow_.Erase(pos, count);
  }
  void PushBack(uint32_t id) { Insert(size(), 1, id); }
  void ReserveAtEnd(size_t n) {
    if (wide_)
      wide_ids_.ReserveAtEnd(n);
    else
      narrow_.ReserveAtEnd(n);
  }

  // Calls f with the buffer in use, a GapBuffer<uint16_t> or a GapBuffer<uint32_t>.
  template <typename F>
  decltype(auto) Visit(F&& f) const {
    return wide_ ? f(wide_ids_) : f(narrow_);
  }

 private:
  void Fit(uint32_t id) {
    if (!wide_ && id > UINT16_MAX) Widen();
  }
  void Widen() {
    GapBuffer<uint32_t> w;
    w.ReserveAtEnd(narrow_.size());
    auto a = narrow_.Before();
    auto b = narrow_.After();
    w.InsertConverted(0, a);
    w.InsertConverted(a.size(), b);
    wide_ids_ = std::move(w);
    narrow_ = GapBuffer<uint16_t>();
    wide_ = true;
  }

  bool wide_ = false;
  GapBuffer<uint16_t> narrow_;
  GapBuffer<uint32_t> wide_ids_;
};

}  // namespace model
