// A compiled wildcard pattern: a flat instruction list the matcher runs with a backtracking
// stack of its own (wildcard_compile.cpp makes it, wildcard_match.cpp runs it).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "model/wildcard.h"
#include "model/wildcard_parse.h"

namespace model::wildcard_detail {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

enum class Op : uint8_t {
  kOne,        // one character of `atom`
  kStar,       // lazy run of non-CR characters
  kWordStart,  // zero-width
  kWordEnd,    // zero-width
  kRepeat,     // greedy run of `atom`, min..max long
  kLoopInit,   // zeroes the counter of a repeated group
  kLoopTest,   // goes round the group again, or leaves it for `target`
  kLoopEnd,    // counts one more time round and jumps back to the test at `target`
  kMatch,
};

struct Inst {
  Op op = Op::kMatch;
  Atom atom;                // kOne, kRepeat
  bool has_filter = false;  // kStar: the next instruction needs a character of `filter`
  Atom filter;
  size_t min = 1, max = 1;  // kRepeat, kLoopTest
  uint32_t loop = 0;        // loop instructions
  uint32_t target = 0;      // kLoopTest: exit; kLoopEnd: the test
  int enclosing = -1;       // kStar, kRepeat: the innermost repeated group around it, or -1
  int memo = -1;            // kStar, kRepeat outside repeated groups: interval memo slot
  int run = -1;             // kRepeat: run cache slot
};

struct Loop {
  size_t min, max;
  int parent;  // the enclosing repeated group, or -1
};

struct Program {
  bool stopAtCr = true;  // `?`, `*` and negated sets leave paragraph marks out
  std::vector<CharClass> classes;
  std::vector<Inst> code;
  std::vector<Loop> loops;
  int memo_slots = 0;
  int run_slots = 0;
  bool has_first = false;  // every match begins with a character of `first`
  Atom first;
  // When `first` is one of at most four characters: those, so candidates are found by a scan.
  bool first_scan = false;
  std::array<char16_t, 4> first_chars{};

  bool Matches(const Atom& a, char16_t c) const {
    switch (a.kind) {
      case Atom::kChar:
        return c == a.ch;
      case Atom::kAny:
        return !(stopAtCr && c == kCr);
      case Atom::kClass:
        return classes[a.cls].Contains(c);
    }
    return false;
  }

  // Compiling (wildcard_compile.cpp): Emit appends the instructions for `seq`, inside
  // repeated group `loop` (-1 outside any); Finish ends the program with kMatch and sets
  // the shortcuts the search takes (a star's filter, the character a match begins with).
  void Emit(const std::vector<Node>& seq, int loop);
  void Finish();

  // Where a match may begin (wildcard_match.cpp).
  // The smallest candidate start in [s, limit), or `limit`.
  size_t NextStart(const SplitText& t, size_t s, size_t limit) const;
  // The greatest candidate start in [lo, hi), or kNone.
  size_t PrevStart(const SplitText& t, size_t lo, size_t hi) const;

 private:
  static const Atom* SingleAtom(const std::vector<Node>& seq);
  void EmitRepeat(const Atom& a, size_t min, size_t max, int loop);
  void EmitLoop(const Node& n, int parent);
  void SetFirstChars();
};

}  // namespace model::wildcard_detail

namespace model {

struct WildcardPattern::Impl {
  wildcard_detail::Program program;
};

}  // namespace model
