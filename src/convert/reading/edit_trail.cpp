#include "convert/reading/edit_trail.h"

#include <algorithm>

namespace convert {

EditTrail::EditTrail(long length) : length_(length) {
  if (length > 0) runs_.push_back({0, 0, length});
}

void EditTrail::Edited(long c, long removed, long inserted) {
  if (removed == 0 && inserted == 0) return;
  length_ += inserted - removed;
  const long growth = inserted - removed;
  auto growthOf = [](const Change& ch) { return ch.inserted - (ch.end - ch.start); };
  if (batch_.empty()) {
    batch_.push_back({c, c + removed, inserted});
    batchGrowth_ = growth;
    shiftBefore_.assign(1, 0);
    shiftsStale_ = false;
    return;
  }
  Change& back = batch_.back();
  const long backNow = back.start + batchGrowth_ - growthOf(back);
  const long backNowEnd = backNow + back.inserted;
  if (c > backNowEnd) {  // further on: a walk forwards
    batch_.push_back({c - batchGrowth_, c + removed - batchGrowth_, inserted});
    if (!shiftsStale_) shiftBefore_.push_back(batchGrowth_);
    batchGrowth_ += growth;
    return;
  }
  if (c >= backNow) {  // over what the last edit wrote, or just after it
    long covered = std::min(c + removed, backNowEnd) - c;
    back.end += std::max(0L, c + removed - backNowEnd);
    back.inserted += inserted - covered;
    batchGrowth_ += growth;
    return;
  }
  Change& front = batch_.front();
  const long frontNowEnd = front.start + front.inserted;
  if (c + removed <= front.start) {
    batch_.push_front({c, c + removed, inserted});  // further back: a walk backwards
    batchGrowth_ += growth;
    shiftsStale_ = true;
    return;
  }
  if (c <= front.start && c + removed <= frontNowEnd) {  // over the first edit's text
    front.inserted += inserted - (c + removed - front.start);
    front.start = c;
    batchGrowth_ += growth;
    shiftsStale_ = true;
    return;
  }
  Fold();
  batch_.push_back({c, c + removed, inserted});
  batchGrowth_ = growth;
  shiftBefore_.assign(1, 0);
  shiftsStale_ = false;
}

void EditTrail::Fold() {
  if (batch_.empty()) return;
  std::vector<Run> out;
  out.reserve(runs_.size() + batch_.size() + 1);
  size_t j = 0;
  long growth = 0;
  auto emit = [&](long from, long to, long n) {
    if (!out.empty() && out.back().from + out.back().length == from &&
        out.back().to + out.back().length == to)
      out.back().length += n;
    else
      out.push_back({from, to, n});
  };
  for (const Run& run : runs_) {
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
  runs_ = std::move(out);
  batch_.clear();
  shiftBefore_.clear();
  batchGrowth_ = 0;
  shiftsStale_ = false;
}

void EditTrail::SumShifts() const {
  if (!shiftsStale_) return;
  shiftBefore_.resize(batch_.size());
  long sum = 0;
  for (size_t i = 0; i < batch_.size(); ++i) {
    shiftBefore_[i] = sum;
    sum += batch_[i].inserted - (batch_[i].end - batch_[i].start);
  }
  shiftsStale_ = false;
}

const EditTrail::Change* EditTrail::ChangeHolding(long m, long* shift) const {
  SumShifts();
  // The last change starting at or before m; changes before it (and it, when it ends at or
  // before m) move m by their growth.
  auto it = std::upper_bound(batch_.begin(), batch_.end(), m,
                             [](long v, const Change& ch) { return v < ch.start; });
  if (it == batch_.begin()) {
    *shift = 0;
    return nullptr;
  }
  --it;
  size_t i = static_cast<size_t>(it - batch_.begin());
  if (m < it->end) return &*it;
  *shift = shiftBefore_[i] + it->inserted - (it->end - it->start);
  return nullptr;
}

long EditTrail::NowOfMid(long m) const {
  long shift = 0;
  return ChangeHolding(m, &shift) ? -1 : m + shift;
}

long EditTrail::Start(long p) const {
  auto k = std::upper_bound(runs_.begin(), runs_.end(), p,
                            [](long v, const Run& r) { return v < r.from + r.length; });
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
  auto k = std::lower_bound(runs_.begin(), runs_.end(), p,
                            [](const Run& r, long v) { return r.from < v; });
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

bool EditTrail::BatchClear(long m0, long m1) const {
  auto it = std::lower_bound(batch_.begin(), batch_.end(), m1,
                             [](const Change& ch, long v) { return ch.start < v; });
  if (it == batch_.begin()) return true;
  --it;
  if (it->end > m0) return false;
  // An insertion between them parts them; one whose text was taken out again does not.
  return !(it->start == it->end && it->start > m0 && it->inserted > 0);
}

bool EditTrail::Intact(long start, long end) const {
  auto k = std::upper_bound(runs_.begin(), runs_.end(), start,
                            [](long v, const Run& r) { return v < r.from + r.length; });
  long expected = -1;  // where the next piece must stand now to follow the one before
  for (long p = start; p < end; ++k) {
    if (k == runs_.end() || k->from > p) return false;  // p was taken out
    const long pieceEnd = std::min(end, k->from + k->length);
    const long m0 = k->to + (p - k->from), m1 = m0 + (pieceEnd - p);
    if (!BatchClear(m0, m1)) return false;
    const long now = NowOfMid(m0);
    if (expected >= 0 && now != expected) return false;
    expected = now + (pieceEnd - p);
    p = pieceEnd;
  }
  return true;
}

}  // namespace convert
