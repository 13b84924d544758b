// Where the literal marks of the open documents stand, kept on this side of the process
// boundary and brought up to date by the edits made through this host.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host_com/dispatch.h"

namespace host_com {

// The places of one document's literal marks (live ranges of the host's), kept here so that
// a question costs no call across the process boundary, and brought up to date as each edit
// is made through this host: where the edited range says where it was and where its text
// ends now, the marks before it stay, those after it move by the difference (one addition
// to a Fenwick tree of shifts) and only the marks it touched are asked again. Any other
// edit has every mark asked again at the next question. A walk that edits paragraph after
// paragraph so costs the marks a few calls per edit, not two calls per mark.
class MarkPlaces {
 public:
  // `length` reads the length of the document's text from the host.
  explicit MarkPlaces(std::function<long()> length);
  ~MarkPlaces();
  MarkPlaces(const MarkPlaces&) = delete;
  MarkPlaces& operator=(const MarkPlaces&) = delete;

  void Add(std::shared_ptr<host::Range> r) {
    ranges_.push_back(std::move(r));
    stale_ = true;
  }
  void Clear() {
    ranges_.clear();
    start_.clear();
    end_.clear();
    shift_.clear();
    stale_ = false;
  }
  size_t Count() const { return ranges_.size(); }
  long Length() const { return length_(); }
  void Unknown() {
    stale_ = true;
    for (host::EditListener* l : listeners_) l->Lost();
  }
  // Listeners of the document's edits (host::Document::AddEditListener): while there are
  // any, every edit is measured.
  void Listen(host::EditListener* l) { listeners_.push_back(l); }
  void StopListening(host::EditListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
  }
  bool Listened() const { return !listeners_.empty(); }
  // An edit of what was [start, oldEnd), whose text now ends at newEnd.
  void Edited(long start, long oldEnd, long newEnd) {
    for (host::EditListener* l : listeners_) l->Edited(start, oldEnd - start, newEnd - start);
    if (stale_ || ranges_.empty()) return;
    size_t k = FirstEndingAfter(start - 1), j = k;
    for (; j < ranges_.size() && Start(j) <= oldEnd; ++j) {
    }
    if (newEnd != oldEnd) Shift(j, newEnd - oldEnd);
    for (; k < j; ++k) {  // touched: where the host says, less the shift the tree adds
      long base = Shifted(k);
      start_[k] = ranges_[k]->Start() - base;
      end_[k] = ranges_[k]->End() - base;
    }
  }
  bool Any(long start, long end) {
    Fresh();
    size_t k = FirstEndingAfter(start);
    return k < ranges_.size() && Start(k) < end;
  }
  std::vector<std::pair<long, long>> Spans(long start, long end) {
    Fresh();
    std::vector<std::pair<long, long>> out;
    for (size_t k = FirstEndingAfter(start); k < ranges_.size() && Start(k) < end; ++k) {
      long s = std::max(start, Start(k)), e = std::min(end, End(k));
      if (s < e) out.emplace_back(s, e);
    }
    return out;
  }

 private:
  void Fresh() {
    if (!stale_) return;
    std::vector<std::pair<std::pair<long, long>, size_t>> order;
    for (size_t k = 0; k < ranges_.size(); ++k)
      order.push_back({{ranges_[k]->Start(), ranges_[k]->End()}, k});
    std::sort(order.begin(), order.end());
    std::vector<std::shared_ptr<host::Range>> ranges;
    start_.clear();
    end_.clear();
    for (auto& [place, k] : order) {
      ranges.push_back(ranges_[k]);
      start_.push_back(place.first);
      end_.push_back(place.second);
    }
    ranges_ = std::move(ranges);
    shift_.assign(ranges_.size() + 1, 0);
    stale_ = false;
  }
  long Shifted(size_t k) const {
    long sum = 0;
    for (size_t i = k + 1; i > 0; i -= i & (~i + 1)) sum += shift_[i];
    return sum;
  }
  void Shift(size_t from, long delta) {  // every mark from `from` on
    for (size_t i = from + 1; i < shift_.size(); i += i & (~i + 1)) shift_[i] += delta;
  }
  long Start(size_t k) const { return start_[k] + Shifted(k); }
  long End(size_t k) const { return end_[k] + Shifted(k); }
  // The first mark ending after p (marks do not overlap, so their ends rise too).
  size_t FirstEndingAfter(long p) const {
    size_t lo = 0, hi = ranges_.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (End(mid) > p)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }

  std::function<long()> length_;
  std::vector<std::shared_ptr<host::Range>> ranges_;  // in document order once fresh
  std::vector<long> start_, end_;                     // places less the tree's shift
  std::vector<long> shift_;                           // Fenwick tree, from 1
  std::vector<host::EditListener*> listeners_;
  bool stale_ = false;
};

// The mark places of the documents alive, told of every edit made through this host.
std::vector<MarkPlaces*>& LivePlaces();
// An edit whose place is not known: every mark is asked again at the next question.
void UnknownEdit();
// The mark places that measure an edit (the ones with the most marks), or null when no
// document has enough marks for measuring to pay.
MarkPlaces* Measurer();

// Runs `edit`, which changes the text of `range` only, telling the mark places where it
// did: the range covers the new text afterwards (a deleted one is collapsed). Measuring
// costs three calls; below a few marks, asking them all again costs less.
template <typename F>
void MeasuredEdit(const Disp& range, F&& edit) {
  if (!Measurer()) {
    UnknownEdit();
    edit();
    return;
  }
  long start = range.GetLong(L"Start"), oldEnd = range.GetLong(L"End");
  long newEnd;
  try {
    edit();
    newEnd = range.GetLong(L"End");
  } catch (...) {
    UnknownEdit();  // what changed, if anything, is not known
    throw;
  }
  for (MarkPlaces* p : LivePlaces()) p->Edited(start, oldEnd, newEnd);
}
// The same for an edit confined to `range` whose new length only the document's length tells
// (a picture, a hyperlink's field or an equation put in its place).
template <typename F>
void MeasuredInPlaceEdit(const Disp& range, F&& edit) {
  MeasuredBlockEdit(range, std::forward<F>(edit), [] { return 0L; });
}
// The same for an edit that may reach past the range to the end of its last paragraph (a
// table made or a row deleted): how much the text grew comes from the document's length,
// and `endAfter` says where the edited stretch ends afterwards.
template <typename F, typename G>
void MeasuredBlockEdit(const Disp& range, F&& edit, G&& endAfter) {
  MarkPlaces* measurer = Measurer();
  if (!measurer) {
    UnknownEdit();
    edit();
    return;
  }
  long start = range.GetLong(L"Start"), oldEnd = range.GetLong(L"End");
  long before = measurer->Length();
  long delta, newEnd;
  try {
    edit();
    delta = measurer->Length() - before;
    newEnd = std::max(endAfter(), oldEnd + delta);
  } catch (...) {
    UnknownEdit();
    throw;
  }
  for (MarkPlaces* p : LivePlaces()) p->Edited(start, newEnd - delta, newEnd);
}

}  // namespace host_com
