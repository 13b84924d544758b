#include "host_uno/para_index.h"

#include <algorithm>
#include <map>

namespace host_uno {

void ParaIndex::Reset(std::vector<Text> texts) {
  texts_ = std::move(texts);
  total_ = 0;
  for (const Text& t : texts_) total_ += static_cast<long>(t.size()) + 1;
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
  if (texts.size() == last - first + 1) {  // the common edit: no paragraph comes or goes
    bool same = true;
    for (size_t i = 0; i < texts.size(); ++i) {
      same = same && texts[i].size() == texts_[first + i].size();
      total_ += static_cast<long>(texts[i].size()) - static_cast<long>(texts_[first + i].size());
      texts_[first + i] = std::move(texts[i]);
    }
    if (!same) valid_ = std::min(valid_, first + 1);
    return;
  }
  for (size_t p = first; p <= last && p < texts_.size(); ++p) total_ -= LengthOf(p);
  for (const Text& t : texts) total_ += static_cast<long>(t.size()) + 1;
  auto b = texts_.begin() + static_cast<long>(first);
  texts_.erase(b, texts_.begin() + static_cast<long>(last) + 1);
  texts_.insert(texts_.begin() + static_cast<long>(first), std::make_move_iterator(texts.begin()),
                std::make_move_iterator(texts.end()));
  starts_.resize(texts_.size());
  // The starts up to `first` hold; those after it move.
  valid_ = texts_.empty() ? 0 : std::min(valid_, first + 1);
}

void ParaIndex::EditInParagraph(size_t p, long from, long to, const Text& v) {
  Text& t = texts_[p];
  to = std::min(to, static_cast<long>(t.size()));
  t.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), v);
  long delta = static_cast<long>(v.size()) - (to - from);
  total_ += delta;
  if (delta != 0) valid_ = std::min(valid_, p + 1);
}

std::vector<Text> ParaIndex::Rewritten(long s, long e, const Text& v, size_t& p0, size_t& p1) {
  p0 = Find(s);
  p1 = Find(e);
  long o0 = s - StartOf(p0), o1 = e - StartOf(p1);
  Text joined = texts_[p0].substr(0, static_cast<size_t>(o0)) + v +
                texts_[p1].substr(
                    static_cast<size_t>(std::min<long>(o1, static_cast<long>(texts_[p1].size()))));
  std::vector<Text> out;
  size_t from = 0;
  for (size_t at = joined.find(u'\r'); at != Text::npos; at = joined.find(u'\r', from)) {
    out.push_back(joined.substr(from, at - from));
    from = at + 1;
  }
  out.push_back(joined.substr(from));
  return out;
}

Text ParaIndex::All(char16_t mark) const {
  Text out;
  for (const Text& t : texts_) {
    out += t;
    out += mark;
  }
  return out;
}

long Mapped(long p, long s, long removed, long inserted, bool isEnd) {
  if (p < s) return p;
  if (p == s) return isEnd || removed > 0 ? p : p + inserted;
  if (p >= s + removed) return p + inserted - removed;
  // Inside the text written over: the new text takes what its first character had, which
  // an end inside had (its span began before) and a start inside had not.
  return s + inserted;
}

void SpanList::Settle(size_t a, size_t b) {
  for (size_t k = std::max(a, from_); k < b && k < spans_.size(); ++k) {
    spans_[k].start += delta_;
    spans_[k].end += delta_;
  }
  if (a <= from_ && b > from_) from_ = b;
}

size_t SpanList::FirstEndingAfter(long p) const {
  size_t lo = 0, hi = spans_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (At(mid).end > p)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void SpanList::Add(long start, long end) {
  if (end <= start) return;
  if (spans_.empty() || At(spans_.size() - 1).start < start) {
    // After the others (spans are marked in document order): stored as the pending ones are.
    spans_.push_back({start - delta_, end - delta_});
    return;
  }
  // Anywhere else: everything settles first, and the span is stored as it stands.
  Settle(0, spans_.size());
  from_ = 0;
  delta_ = 0;
  size_t k = 0;
  while (k < spans_.size() && spans_[k].start < start) ++k;
  if (k == spans_.size() || spans_[k].start != start || spans_[k].end != end)
    spans_.insert(spans_.begin() + static_cast<long>(k), {start, end});
}

void SpanList::Edited(long s, long removed, long inserted, bool paragraphStart) {
  if (spans_.empty() || (removed == 0 && inserted == 0)) return;
  const long delta = inserted - removed;
  // The new text takes the mark of the character it is written over first; text put
  // between two characters takes the one before's, or at a paragraph's start the one after's.
  const bool takesBefore = removed == 0 && !paragraphStart;
  // [j, m): the spans the edit touches; from m on, spans only move.
  size_t j = FirstEndingAfter(takesBefore ? s - 1 : s), m = j;
  while (m < spans_.size() && (At(m).start < s + removed || (!takesBefore && At(m).start == s)))
    ++m;
  if (m < from_) {
    // Before the pending ones (edits made from the back): the spans up to them move now,
    // the pending ones take this shift too.
    for (size_t k = m; k < from_; ++k) spans_[k].start += delta, spans_[k].end += delta;
  } else {
    Settle(from_, m);
  }
  size_t keep = j;
  for (size_t k = j; k < m; ++k) {
    Span sp = spans_[k];
    sp.start = sp.start == s && !takesBefore ? s : Mapped(sp.start, s, removed, inserted, false);
    sp.end = sp.end == s && takesBefore ? s + inserted : Mapped(sp.end, s, removed, inserted, true);
    if (sp.end > sp.start) spans_[keep++] = sp;
  }
  size_t gone = m - keep;
  if (gone > 0)
    spans_.erase(spans_.begin() + static_cast<long>(keep), spans_.begin() + static_cast<long>(m));
  if (m < from_)
    from_ -= gone;
  else
    from_ = keep;
  delta_ += delta;
}

std::vector<std::pair<long, long>> SpanList::Overlapping(long start, long end) {
  std::vector<std::pair<long, long>> out;
  for (size_t k = FirstEndingAfter(start); k < spans_.size(); ++k) {
    Span sp = At(k);
    if (end > start ? sp.start >= end : sp.start > start) break;
    long a = std::max(start, sp.start), b = std::max(a, std::min(end, sp.end));
    // Marked characters are marked alike: spans that touch read as one.
    if (!out.empty() && out.back().second == a && b > a)
      out.back().second = b;
    else
      out.emplace_back(a, b);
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
