#include "convert/reading/edit_trail.h"

#include <algorithm>
#include <iterator>

namespace convert {

EditTrail::EditTrail(long length) : length_(length) {
  // Each edit adds a run or two; room for an edit every 16 characters up front, so the map
  // is not moved to fresh memory again and again as the steps go (what is not used costs
  // address space only).
  const size_t room = static_cast<size_t>(std::max(0L, length)) / 16 + 16;
  runs_.reserve(room);
  spare_.reserve(room);
  if (length > 0) runs_.push_back({0, 0, length});
}

// The batch's changes keep, beside each, a base such that the growth of the changes before it
// is its base less the first's: a change added at either end, or next to the end nearer to
// it, moves only the bases on that side.
long EditTrail::ShiftBefore(size_t j) const { return base_[j] - base_.front(); }

void EditTrail::Edited(long c, long removed, long inserted) {
  if (removed == 0 && inserted == 0) return;
  length_ += inserted - removed;
  const long growth = inserted - removed;
  auto growthOf = [](const Change& ch) { return ch.inserted - (ch.end - ch.start); };
  if (batch_.empty()) {
    batch_.push_back({c, c + removed, inserted});
    base_.assign(1, 0);
    batchGrowth_ = growth;
    return;
  }
  auto nowStart = [&](size_t j) { return batch_[j].start + ShiftBefore(j); };
  auto nowEnd = [&](size_t j) { return nowStart(j) + batch_[j].inserted; };
  const size_t k = batch_.size();
  if (c > nowEnd(k - 1)) {  // further on: a walk forwards
    batch_.push_back({c - batchGrowth_, c + removed - batchGrowth_, inserted});
    base_.push_back(base_.back() + growthOf(batch_[k - 1]));
    batchGrowth_ += growth;
    return;
  }
  if (c + removed < batch_.front().start) {  // further back: a walk backwards
    batch_.push_front({c, c + removed, inserted});
    base_.push_front(base_.front() - growth);
    batchGrowth_ += growth;
    return;
  }
  // Among the changes, or over some of them: the ones it touches, in the places of the text
  // now, become one.
  size_t lo = 0, hi = k;
  while (lo < hi) {  // the first change ending at or after c
    size_t mid = (lo + hi) / 2;
    if (nowEnd(mid) < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (std::min(lo, k - lo) > 32) {
    // Far from both ends, as when a new walk starts over the places of an earlier one: fold
    // the batch into the map, one pass, and start another with this edit.
    Fold();
    batch_.push_back({c, c + removed, inserted});
    base_.assign(1, 0);
    batchGrowth_ = growth;
    return;
  }
  const size_t j0 = lo;
  size_t j1 = j0;
  while (j1 < k && nowStart(j1) <= c + removed) ++j1;
  if (j0 == j1) {
    const long before = j0 < k ? ShiftBefore(j0) : batchGrowth_;
    const long base = j0 < k ? base_[j0] : base_.back() + growthOf(batch_.back());
    batch_.insert(batch_.begin() + static_cast<long>(j0),
                  {c - before, c + removed - before, inserted});
    base_.insert(base_.begin() + static_cast<long>(j0), base);
  } else {
    const long from = std::min(c, nowStart(j0)), to = std::max(c + removed, nowEnd(j1 - 1));
    Change merged{batch_[j0].start - (nowStart(j0) - from),
                  batch_[j1 - 1].end + (to - nowEnd(j1 - 1)), (to - from) - removed + inserted};
    batch_[j0] = merged;
    batch_.erase(batch_.begin() + static_cast<long>(j0) + 1,
                 batch_.begin() + static_cast<long>(j1));
    base_.erase(base_.begin() + static_cast<long>(j0) + 1, base_.begin() + static_cast<long>(j1));
  }
  // The changes after j0 now stand `growth` further: move their bases, or those of the
  // changes up to j0 the other way, whichever are fewer.
  if (batch_.size() - j0 - 1 <= j0 + 1) {
    for (size_t j = j0 + 1; j < base_.size(); ++j) base_[j] += growth;
  } else {
    for (size_t j = 0; j <= j0; ++j) base_[j] -= growth;
  }
  batchGrowth_ += growth;
}

void EditTrail::Fold() {
  if (batch_.empty()) return;
  // The runs ending before the batch's first change stay as they are; the rest are folded
  // from a copy kept between folds, so a fold neither copies nor allocates the whole map.
  auto firstMoved = std::upper_bound(runs_.begin(), runs_.end(), batch_.front().start,
                                     [](long v, const Run& r) { return v < r.to + r.length; });
  spare_.assign(firstMoved, runs_.end());
  runs_.erase(firstMoved, runs_.end());
  std::vector<Run>& out = runs_;
  size_t j = 0;
  long growth = 0;
  auto emit = [&](long from, long to, long n) {
    if (!out.empty() && out.back().from + out.back().length == from &&
        out.back().to + out.back().length == to)
      out.back().length += n;
    else
      out.push_back({from, to, n});
  };
  for (const Run& run : spare_) {
    long a = run.to;
    const long e = run.to + run.length;
    while (a < e) {
      // Changes wholly before a, insertions at a among them, move it by their growth.
      while (j < batch_.size() && batch_[j].end <= a && batch_[j].start <= a) {
        growth += batch_[j].inserted - (batch_[j].end - batch_[j].start);
        ++j;
      }
      if (j < batch_.size() && batch_[j].start <= a) {  // removed by this change
        a = std::min(e, batch_[j].end);
        continue;
      }
      long pieceEnd = j < batch_.size() ? std::min(e, batch_[j].start) : e;
      emit(run.from + (a - run.to), a + growth, pieceEnd - a);
      a = pieceEnd;
    }
  }
  batch_.clear();
  base_.clear();
  batchGrowth_ = 0;
}

const EditTrail::Change* EditTrail::ChangeHolding(long m, long* shift) const {
  // The last change starting at or before m; changes before it (and it, when it ends at or
  // before m) move m by their growth.
  const size_t after = ChangesUpTo(m);
  if (after == 0) {
    *shift = 0;
    return nullptr;
  }
  const size_t i = after - 1;
  const Change& ch = batch_[i];
  if (m < ch.end) return &ch;
  *shift = ShiftBefore(i) + ch.inserted - (ch.end - ch.start);
  return nullptr;
}

// Lookups come mostly in rising order, each near the one before: the index found last, or
// the next, is tried before a binary search.
size_t EditTrail::ChangesUpTo(long m) const {
  const size_t n = batch_.size();
  auto fits = [&](size_t k) {  // k changes start at or before m
    return k <= n && (k == 0 || batch_[k - 1].start <= m) && (k == n || batch_[k].start > m);
  };
  if (fits(changeHint_)) return changeHint_;
  if (fits(changeHint_ + 1)) return ++changeHint_;
  changeHint_ =
      static_cast<size_t>(std::upper_bound(batch_.begin(), batch_.end(), m,
                                           [](long v, const Change& ch) { return v < ch.start; }) -
                          batch_.begin());
  return changeHint_;
}

size_t EditTrail::RunEndingAfter(long p) const {
  const size_t n = runs_.size();
  auto endOf = [&](size_t k) { return runs_[k].from + runs_[k].length; };
  auto fits = [&](size_t k) {
    return k <= n && (k == 0 || endOf(k - 1) <= p) && (k == n || endOf(k) > p);
  };
  if (fits(runHint_)) return runHint_;
  if (fits(runHint_ + 1)) return ++runHint_;
  runHint_ = static_cast<size_t>(
      std::upper_bound(runs_.begin(), runs_.end(), p,
                       [](long v, const Run& r) { return v < r.from + r.length; }) -
      runs_.begin());
  return runHint_;
}

size_t EditTrail::RunsBefore(long p) const {
  const size_t n = runs_.size();
  auto fits = [&](size_t k) {
    return k <= n && (k == 0 || runs_[k - 1].from < p) && (k == n || runs_[k].from >= p);
  };
  if (fits(startHint_)) return startHint_;
  if (fits(startHint_ + 1)) return ++startHint_;
  startHint_ =
      static_cast<size_t>(std::lower_bound(runs_.begin(), runs_.end(), p,
                                           [](const Run& r, long v) { return r.from < v; }) -
                          runs_.begin());
  return startHint_;
}

long EditTrail::Start(long p) const {
  auto k = runs_.begin() + static_cast<long>(RunEndingAfter(p));
  if (k == runs_.end()) return length_;
  long mid = k->to + std::max(0L, p - k->from);
  for (;;) {
    long shift = 0;
    const Change* ch = ChangeHolding(mid, &shift);
    if (!ch) return mid + shift;
    const long after = ch->end;  // the first character past the change, if it was read
    k = std::upper_bound(k, runs_.end(), after,
                         [](long v, const Run& r) { return v < r.to + r.length; });
    if (k == runs_.end()) return length_;
    mid = std::max(after, k->to);
  }
}

long EditTrail::End(long p) const {
  auto k = runs_.begin() + static_cast<long>(RunsBefore(p));
  if (k == runs_.begin()) return 0;
  --k;
  long mid = k->to + std::min(p, k->from + k->length) - k->from - 1;
  for (;;) {
    long shift = 0;
    const Change* ch = ChangeHolding(mid, &shift);
    if (!ch) return mid + shift + 1;
    const long before = ch->start - 1;  // the last character before the change
    auto it = std::upper_bound(runs_.begin(), k + 1, before,
                               [](long v, const Run& r) { return v < r.to; });
    if (it == runs_.begin()) return 0;
    k = it - 1;
    mid = std::min(before, k->to + k->length - 1);
  }
}

bool EditTrail::Intact(long start, long end) const {
  if (start >= end) return true;
  // All of it in one run of the map: still there, side by side, as the batch found it ...
  auto k = runs_.begin() + static_cast<long>(RunEndingAfter(start));
  if (k == runs_.end() || k->from > start || end > k->from + k->length) return false;
  const long m = k->to + (start - k->from), n = m + (end - start);
  // ... and no change of the batch removes any of it or puts anything between.
  auto it = batch_.begin() + static_cast<long>(ChangesUpTo(m));
  if (it != batch_.begin() && std::prev(it)->end > m) return false;
  // (What was put in and taken out again leaves a change of nothing.)
  for (; it != batch_.end() && it->start < n; ++it)
    if (it->end > it->start || it->inserted > 0) return false;
  return true;
}

}  // namespace convert
