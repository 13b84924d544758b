// Wildcard search over the document text: running the compiled pattern.
//
// WildcardPattern compiles the pattern into a flat instruction list (wildcard_parse.cpp reads
// it, wildcard_compile.cpp compiles it) and runs it here with an explicit backtracking
// stack, so a match over a megabyte-long paragraph never deepens the C++ call stack. A naive
// backtracker rescans a paragraph from every start position, which is quadratic on a long
// paragraph; three memos keep the searches the conversions run
// (`\*\*(*)\*\*`, `\[(*)\]\((*)\)`, ...) linear:
//  - a `*` or a repeat keeps an interval of positions from which the rest of the pattern
//    is known to fail (inside a repeated group, one per set of counters of the groups
//    around it); later start positions that reach into it give up at once instead of
//    rescanning the paragraph;
//  - a repeat of one character class keeps the run of matching characters it last measured;
//  - a repeated group keeps the (position, counters) states that failed, which also turns
//    nested repeats such as `(a@)@b` from exponential into polynomial work.
// The memos live for one search call: they assume its limit.
//
// The tests compare it against a plain recursive matcher (tests/support/reference_wildcard).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "host/char_scan.h"
#include "model/wildcard.h"
#include "model/wildcard_program.h"
#include "model/wildcard_syntax.h"

namespace model {

namespace wildcard_detail {

// The smallest candidate start in [s, limit), or `limit`.
size_t Program::NextStart(const SplitText& t, size_t s, size_t limit) const {
  if (!has_first || s >= limit) return s;
  if (first_scan) {
    size_t na = t.a.size();
    if (s < na) {
      size_t e = std::min(limit, na);
      size_t i = s + host::ScanAny(t.a.data() + s, e - s, first_chars);
      if (i < e || e == limit) return i;
      s = na;
    }
    return s + host::ScanAny(t.b.data() + (s - na), limit - s, first_chars);
  }
  while (s < limit && !Matches(first, t[s])) ++s;
  return s;
}

// The greatest candidate start in [lo, hi), or kNone.
size_t Program::PrevStart(const SplitText& t, size_t lo, size_t hi) const {
  if (lo >= hi) return kNone;
  if (!has_first) return hi - 1;
  if (first_scan) {
    size_t na = t.a.size();
    if (hi > na) {
      size_t from = std::max(lo, na);
      size_t j = host::ScanAnyBackward(t.b.data() + (from - na), hi - from, first_chars);
      if (j < hi - from) return from + j;
      if (lo >= na) return kNone;
      hi = na;
    }
    size_t i = host::ScanAnyBackward(t.a.data() + lo, hi - lo, first_chars);
    return i < hi - lo ? lo + i : kNone;
  }
  while (hi > lo) {
    if (Matches(first, t[--hi])) return hi;
  }
  return kNone;
}

namespace {

using wildcard_syntax::IsWordAt;
// Past this many remembered failure words (or counter sets) a search stops remembering more (it
// stays correct, only slower) rather than growing without bound on a pathological pattern.
constexpr size_t kMaxFailedWords = size_t{1} << 20;

// Positions [lo, hi] from which the rest of the pattern after one instruction fails.
struct Interval {
  size_t lo = 1, hi = 0;  // empty
  bool Contains(size_t q) const { return lo <= q && q <= hi; }
  void Add(size_t a, size_t b) {
    if (lo <= hi && a <= hi + 1 && lo <= b + 1) {
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    } else {
      lo = a;
      hi = b;
    }
  }
};

struct Run {
  bool valid = false;
  size_t from = 0, end = 0;  // every character in [from, end) matches; text[end] does not
};

// A choice to come back to. One kLoopTest frame per time round a group does three jobs, to
// keep the stack small when a group repeats across a long paragraph: it holds the way out
// of the group still to try, it puts the counter back to the previous time round, and it
// marks the state failed once everything from it has been tried.
struct Frame {
  enum Kind : uint8_t { kStar, kRepeat, kLoopTest, kRestore };
  Kind kind;
  bool exit_pending;  // kLoopTest
  uint32_t pc;
  size_t pos;  // kStar: current end; kRepeat: where the run began; kLoopTest: position
  size_t a;    // kStar: where the star began; kRepeat: current count; kLoopTest: counter;
               // kRestore: loop id
  size_t b;    // kRepeat: the longest count; kRestore: the counter value to put back
};

class Matcher {
 public:
  Matcher(const Program& prog, const SplitText& text, size_t limit)
      : prog_(prog),
        text_(text),
        limit_(limit),
        counters_(prog.loops.size()),
        memo_(prog.memo_slots),
        runs_(prog.run_slots) {}

  // The end of the match that begins at `start`, or kNone.
  size_t MatchAt(size_t start) {
    start_ = start;
    stack_.clear();
    uint32_t pc = 0;
    size_t pos = start;
    for (;;) {
      const Inst& in = prog_.code[pc];
      bool ok = false;
      switch (in.op) {
        case Op::kOne:
          if (pos < limit_ && prog_.Matches(in.atom, text_[pos])) {
            ++pos;
            ++pc;
            ok = true;
          }
          break;
        case Op::kWordStart:
          ok =
              pos < text_.size() && IsWordAt(text_, pos) && (pos == 0 || !IsWordAt(text_, pos - 1));
          ++pc;
          break;
        case Op::kWordEnd:
          ok =
              pos > 0 && IsWordAt(text_, pos - 1) && (pos == text_.size() || !IsWordAt(text_, pos));
          ++pc;
          break;
        case Op::kStar: {
          size_t q = StarScan(pc, pos, pos);
          if (q != kNone) {
            stack_.push_back(Frame{Frame::kStar, false, pc, q, pos, 0});
            pos = q;
            ++pc;
            ok = true;
          }
          break;
        }
        case Op::kRepeat: {
          size_t longest = std::min(in.max, RunEnd(in, pos) - pos);
          if (longest < in.min) break;
          size_t k = RepeatPick(pc, pos, longest, longest);
          if (k == kNone) break;
          stack_.push_back(Frame{Frame::kRepeat, false, pc, pos, k, longest});
          pos += k;
          ++pc;
          ok = true;
          break;
        }
        case Op::kLoopInit:
          stack_.push_back(Frame{Frame::kRestore, false, pc, 0, in.loop, counters_[in.loop]});
          counters_[in.loop] = 0;
          ++pc;
          ok = true;
          break;
        case Op::kLoopTest: {
          // Whether a state fails does not depend on the start position, so one search
          // shares the memo across starts: every match through a state ends past its start,
          // as the group has either gone round already (never emptily) or still has to.
          size_t k = counters_[in.loop];
          const uint64_t* failed = FailedWord(pc, pos);
          if (failed != nullptr && ((*failed >> (pos & 63)) & 1) != 0) {
            if (k > 0) counters_[in.loop] = k - 1;  // undo the kLoopEnd that led here
            break;
          }
          bool exit_pending = k < in.max && k >= in.min;
          stack_.push_back(Frame{Frame::kLoopTest, exit_pending, pc, pos, k, 0});
          pc = k < in.max ? pc + 1 : in.target;
          ok = true;
          break;
        }
        case Op::kLoopEnd:
          ++counters_[in.loop];  // the kLoopTest frame pushed next puts it back
          pc = in.target;
          ok = true;
          break;
        case Op::kMatch:
          if (pos > start_) return pos;
          break;
      }
      if (!ok && !Backtrack(&pc, &pos)) return kNone;
    }
  }

 private:
  // Resumes at the most recent choice that still has an alternative.
  bool Backtrack(uint32_t* pc, size_t* pos) {
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      switch (f.kind) {
        case Frame::kRestore:
          counters_[f.a] = f.b;
          break;
        case Frame::kLoopTest: {
          const Inst& in = prog_.code[f.pc];
          if (f.exit_pending) {
            f.exit_pending = false;
            *pc = in.target;
            *pos = f.pos;
            return true;
          }
          // Everything tried from this state has failed; the counters are as they were then.
          if (uint64_t* failed = FailedWord(f.pc, f.pos)) *failed |= uint64_t{1} << (f.pos & 63);
          if (f.a > 0) counters_[in.loop] = f.a - 1;  // back to before the kLoopEnd
          break;
        }
        case Frame::kStar: {
          size_t q = StarNext(f.pc, f.a, f.pos);
          if (q != kNone) {
            f.pos = q;
            *pc = f.pc + 1;
            *pos = q;
            return true;
          }
          break;
        }
        case Frame::kRepeat: {
          size_t k = RepeatPick(f.pc, f.pos, f.b, f.a - 1);
          if (k != kNone) {
            f.a = k;
            *pc = f.pc + 1;
            *pos = f.pos + k;
            return true;
          }
          break;
        }
      }
      stack_.pop_back();
    }
    return false;
  }

  // The first end >= x worth trying for a star that began at p, or kNone once the rest of
  // the pattern has failed at every end the star can reach.
  size_t StarScan(uint32_t pc, size_t p, size_t x) {
    const Inst& in = prog_.code[pc];
    Interval* m = IntervalFor(pc);
    for (;;) {
      if (m != nullptr && m->Contains(x)) {
        // The star could only go on to ends the memo already rules out: it stops at the
        // same paragraph end as the scan that filled the memo.
        RecordStar(m, p, m->hi);
        return kNone;
      }
      bool can_extend = x < limit_ && !(prog_.stopAtCr && text_[x] == kCr);
      if (!in.has_filter || (x < limit_ && prog_.Matches(in.filter, text_[x]))) return x;
      if (!can_extend) {
        if (m != nullptr) RecordStar(m, p, x);
        return kNone;
      }
      ++x;
    }
  }

  size_t StarNext(uint32_t pc, size_t p, size_t q) {
    if (q >= limit_ || (prog_.stopAtCr && text_[q] == kCr)) {
      if (Interval* m = IntervalFor(pc)) RecordStar(m, p, q);
      return kNone;
    }
    return StarScan(pc, p, q + 1);
  }

  // The rest failed at every end in [p, stop]. The end equal to the start position is left
  // out, as it may have failed only because an empty match is refused.
  void RecordStar(Interval* m, size_t p, size_t stop) {
    size_t lo = p == start_ ? p + 1 : p;
    if (lo <= stop) m->Add(lo, stop);
  }

  // The largest count <= k (and >= min) whose end the memo does not rule out, or kNone after
  // recording that every count from min to `longest` failed.
  size_t RepeatPick(uint32_t pc, size_t p, size_t longest, size_t k) {
    const Inst& in = prog_.code[pc];
    Interval* m = IntervalFor(pc);
    if (m != nullptr && k >= in.min && m->Contains(p + k)) {
      k = m->lo > p + in.min ? m->lo - 1 - p : in.min - 1;
    }
    if (k < in.min) {
      if (m != nullptr) m->Add(p + in.min, p + longest);
      return kNone;
    }
    return k;
  }

  // Where the run of characters matching the repeat's atom that covers p ends.
  size_t RunEnd(const Inst& in, size_t p) {
    Run& r = runs_[in.run];
    if (r.valid && r.from <= p && p <= r.end) return r.end;
    bool joins = r.valid && p < r.from;
    size_t stop = joins ? r.from : limit_;
    size_t e = p;
    while (e < stop && prog_.Matches(in.atom, text_[e])) ++e;
    if (joins && e == stop) e = r.end;
    r = Run{true, p, e};
    return e;
  }

  // The interval memo of the star or repeat at pc. Inside repeated groups what follows it
  // depends on their counters too, so there is one per set of counters. Null once full.
  Interval* IntervalFor(uint32_t pc) {
    const Inst& in = prog_.code[pc];
    if (in.enclosing < 0) return &memo_[in.memo];
    uint32_t id = SignatureId(pc, in.enclosing);
    if (id == kNoSignature) return nullptr;
    if (id >= nested_memo_.size()) nested_memo_.resize(id + 1);
    return &nested_memo_[id];
  }

  // The failure bits of the 64 positions around `pos` for the state at a group's test.
  // Null once the memo is full.
  uint64_t* FailedWord(uint32_t pc, size_t pos) {
    uint32_t id = SignatureId(pc, static_cast<int>(prog_.code[pc].loop));
    if (id == kNoSignature) return nullptr;
    uint64_t key = (uint64_t{id} << 42) | (static_cast<uint64_t>(pos) >> 6);
    if (last_word_ != nullptr && key == last_key_) return last_word_;
    auto it = failed_.find(key);
    if (it == failed_.end()) {
      if (failed_.size() >= kMaxFailedWords) return nullptr;
      it = failed_.emplace(key, 0).first;
    }
    last_key_ = key;
    last_word_ = &it->second;  // elements of an unordered_map stay put when it grows
    return last_word_;
  }

  // A number for an instruction together with the counters of the repeated groups from
  // `loop` outwards; a count past the minimum of an open-ended group behaves like the
  // minimum itself, so it is stored as that.
  static constexpr uint32_t kNoSignature = std::numeric_limits<uint32_t>::max();
  uint32_t SignatureId(uint32_t pc, int loop) {
    signature_.clear();
    signature_.push_back(pc);
    for (int l = loop; l >= 0; l = prog_.loops[l].parent) {
      const Loop& group = prog_.loops[l];
      signature_.push_back(static_cast<uint32_t>(
          group.max == kUnbounded ? std::min(counters_[l], group.min) : counters_[l]));
    }
    // Consecutive look-ups nearly always ask for the same one: skip the hashing.
    if (last_id_ != kNoSignature && signature_ == last_signature_) return last_id_;
    auto it = signatures_.find(signature_);
    if (it == signatures_.end()) {
      if (signatures_.size() >= kMaxFailedWords) return kNoSignature;
      it = signatures_.emplace(signature_, static_cast<uint32_t>(signatures_.size())).first;
    }
    last_signature_ = signature_;
    last_id_ = it->second;
    return last_id_;
  }

  struct SignatureHash {
    size_t operator()(const std::vector<uint32_t>& v) const {
      uint64_t h = 14695981039346656037u;
      for (uint32_t x : v) h = (h ^ x) * 1099511628211u;
      return static_cast<size_t>(h);
    }
  };

  const Program& prog_;
  const SplitText& text_;
  size_t limit_;
  size_t start_ = 0;
  std::vector<Frame> stack_;
  std::vector<size_t> counters_;
  std::vector<Interval> memo_;
  std::vector<Run> runs_;
  std::unordered_map<std::vector<uint32_t>, uint32_t, SignatureHash> signatures_;
  std::vector<uint32_t> signature_, last_signature_;
  uint32_t last_id_ = kNoSignature;
  std::vector<Interval> nested_memo_;  // by signature id
  // Failed states of repeated groups, a bit per position: signature id << 42 | pos / 64.
  std::unordered_map<uint64_t, uint64_t> failed_;
  uint64_t last_key_ = 0;
  uint64_t* last_word_ = nullptr;
};

}  // namespace

}  // namespace wildcard_detail

using wildcard_detail::kNone;
using wildcard_detail::Matcher;
using wildcard_detail::Program;

std::optional<WildcardMatch> WildcardPattern::FindForward(const SplitText& text, size_t from,
                                                          size_t limit) const {
  const Program& prog = impl_->program;
  limit = std::min(limit, text.size());
  Matcher matcher(prog, text, limit);
  for (size_t s = from; s < limit; ++s) {
    s = prog.NextStart(text, s, limit);
    if (s >= limit) break;
    size_t end = matcher.MatchAt(s);
    if (end != kNone) return WildcardMatch{s, end};
  }
  return std::nullopt;
}

std::optional<WildcardMatch> WildcardPattern::FindBackward(const SplitText& text, size_t floor,
                                                           size_t before) const {
  const Program& prog = impl_->program;
  before = std::min(before, text.size());
  Matcher matcher(prog, text, before);
  for (size_t hi = before;;) {
    size_t s = prog.PrevStart(text, floor, hi);
    if (s == kNone) return std::nullopt;
    size_t end = matcher.MatchAt(s);
    if (end != kNone) return WildcardMatch{s, end};
    hi = s;
  }
}

}  // namespace model