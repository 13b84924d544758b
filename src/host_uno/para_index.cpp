#include "host_uno/para_index.h"

#include <algorithm>
#include <map>

namespace host_uno {

void ParaIndex::Reset(std::vector<Text> texts) {
  texts_ = std::move(texts);
  starts_.assign(texts_.size(), 0);
  valid_ = 0;
}

void ParaIndex::Extend(size_t p) {
  if (valid_ == 0 && !texts_.empty()) {
    starts_[0] = 0;
    valid_ = 1;
  }
  while (valid_ <= p && valid_ < texts_.size()) {
    starts_[valid_] = starts_[valid_ - 1] + LengthOf(valid_ - 1);
    ++valid_;
  }
}

long ParaIndex::StartOf(size_t p) {
  Extend(p);
  return starts_[p];
}

long ParaIndex::Total() {
  if (texts_.empty()) return 0;
  size_t last = texts_.size() - 1;
  return StartOf(last) + LengthOf(last);
}

size_t ParaIndex::Find(long x) {
  if (texts_.empty()) return 0;
  // Grow the valid part until it holds x, then search it.
  while (valid_ < texts_.size() && (valid_ == 0 || starts_[valid_ - 1] + LengthOf(valid_ - 1) <= x))
    Extend(valid_);
  auto end = starts_.begin() + static_cast<long>(valid_);
  auto it = std::upper_bound(starts_.begin(), end, x);
  return it == starts_.begin() ? 0 : static_cast<size_t>(it - starts_.begin()) - 1;
}

void ParaIndex::Replace(size_t first, size_t last, std::vector<Text> texts) {
  auto b = texts_.begin() + static_cast<long>(first);
  texts_.erase(b, texts_.begin() + static_cast<long>(last) + 1);
  texts_.insert(texts_.begin() + static_cast<long>(first), std::make_move_iterator(texts.begin()),
                std::make_move_iterator(texts.end()));
  starts_.resize(texts_.size());
  // The starts up to `first` hold; those after it move.
  valid_ = texts_.empty() ? 0 : std::min(valid_, first + 1);
}

Text ParaIndex::All(char16_t mark) const {
  Text out;
  for (const Text& t : texts_) {
    out += t;
    out += mark;
  }
  return out;
}

long CodePoints(const Text& t, long units) {
  long n = 0;
  for (long i = 0; i < units && i < static_cast<long>(t.size()); ++i, ++n)
    if (t[i] >= 0xD800 && t[i] < 0xDC00 && i + 1 < static_cast<long>(t.size()) &&
        t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000 && i + 1 < units)
      ++i;
  return n + std::max(0L, units - static_cast<long>(t.size()));
}

long Units(const Text& t, long codePoints) {
  long i = 0;
  for (long n = 0; n < codePoints && i < static_cast<long>(t.size()); ++n, ++i)
    if (t[i] >= 0xD800 && t[i] < 0xDC00 && i + 1 < static_cast<long>(t.size()) &&
        t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000)
      ++i;
  return i;
}

Text WriterStyleName(const Text& name) {
  static const std::map<Text, Text> names = {
      {u"正文", u"Standard"},    {u"标题 1", u"Heading 1"}, {u"标题 2", u"Heading 2"},
      {u"标题 3", u"Heading 3"}, {u"标题 4", u"Heading 4"}, {u"标题 5", u"Heading 5"},
      {u"标题 6", u"Heading 6"}, {u"标题 7", u"Heading 7"}, {u"标题 8", u"Heading 8"},
      {u"标题 9", u"Heading 9"}, {u"引用", u"Quotations"},
  };
  auto it = names.find(name);
  return it == names.end() ? name : it->second;
}

}  // namespace host_uno
