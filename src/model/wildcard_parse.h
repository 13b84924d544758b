// Wildcard patterns read into a tree: the characters, sets, groups and repeats a pattern
// names, before they are compiled into a program (wildcard_program.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace model::wildcard_detail {

constexpr char16_t kCr = 13;
constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

// One character of the text: a given character, any but CR, or one of a class.
struct Atom {
  enum Kind : uint8_t { kChar, kAny, kClass };
  Kind kind = kChar;
  char16_t ch = 0;
  uint32_t cls = 0;
};

struct CharClass {
  bool negated = false;
  bool stopAtCr = true;  // a negated set leaves paragraph marks out (WildcardOptions)
  std::vector<std::pair<char16_t, char16_t>> ranges;
  uint64_t ascii[2] = {0, 0};  // the ranges again, as bits, for the common characters

  void Finish() {
    for (auto [lo, hi] : ranges) {
      for (unsigned c = lo; c <= hi && c < 128; ++c) ascii[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  bool Contains(char16_t c) const {
    bool in = c < 128 ? ((ascii[c >> 6] >> (c & 63)) & 1) != 0
                      : std::any_of(ranges.begin(), ranges.end(),
                                    [c](const auto& r) { return c >= r.first && c <= r.second; });
    return negated ? !in && !(stopAtCr && c == kCr) : in;
  }
};

struct Node {
  enum Kind : uint8_t { kAtom, kStar, kWordStart, kWordEnd, kGroup };
  Kind kind = kAtom;
  Atom atom;
  std::vector<Node> body;  // kGroup
  size_t min = 1, max = 1;
  bool quantified = false;
};

// The tree of `pattern`; the sets it names go into `classes`, which atoms refer to by index.
// Raises host::Error for a malformed pattern (wildcard_syntax::ThrowInvalid).
std::vector<Node> ParsePattern(std::u16string_view pattern, std::vector<CharClass>* classes);

}  // namespace model::wildcard_detail
