// The reference matcher: a tree of items and continuation-passing recursion, nothing more,
// kept small enough to be obviously right.
#include "support/reference_wildcard.h"

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "host/text.h"
#include "model/wildcard_syntax.h"

namespace model {

using wildcard_syntax::CheckLength;
using wildcard_syntax::CodePageChar;
using wildcard_syntax::IsWordAt;
using wildcard_syntax::kMaxRepeatCount;
using wildcard_syntax::ThrowInvalid;

namespace {

constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();
using host::IsDigit;

// The kind decides which fields count: ch for kChar, ranges for the two sets, items for kGroup. An
// item matches exactly once until Repeat changes its bounds.
struct Item {
  enum Kind { kChar, kAny, kSet, kNotSet, kStar, kWordStart, kWordEnd, kGroup };
  explicit Item(Kind k) : kind(k) {}
  Kind kind;
  char16_t ch = 0;
  std::vector<std::pair<char16_t, char16_t>> ranges;
  std::vector<Item> items;
  size_t min = 1, max = 1;
  // A separate flag, because "a{1}" leaves min and max at 1 and a second count, as in "a{1}@",
  // must still be refused.
  bool repeated = false;
};

// True if the whole sequence could match without taking a character: "*<" can, "*a" cannot. A
// repeated group counts as taking one, since Repeat has already refused groups that can be empty.
bool CanBeEmpty(const std::vector<Item>& items) {
  for (const Item& it : items) {
    bool empty_ok = it.kind == Item::kStar || it.kind == Item::kWordStart ||
                    it.kind == Item::kWordEnd ||
                    (it.kind == Item::kGroup && !it.repeated && CanBeEmpty(it.items));
    if (!empty_ok) return false;
  }
  return true;
}

struct Reader {
  std::u16string_view p;
  size_t i = 0;

  bool More() const { return i < p.size(); }
  char16_t Peek() const { return p[i]; }

  char16_t Caret() {  // after the `^`
    if (!More()) ThrowInvalid();
    char16_t c = p[i++];
    if (c == u'^') return u'^';
    if (c == u't') return 9;
    if (c == u'l') return 11;
    if (!IsDigit(c)) ThrowInvalid();
    unsigned code = c - u'0';
    int digits = 1;
    // A code has up to three digits, or four with a leading zero; further digits are plain
    // characters. "^1234" is code 123 followed by a literal 4, while "^0123" is one code.
    while (More() && IsDigit(Peek()) && digits < (c == u'0' ? 4 : 3)) {
      code = code * 10 + (p[i++] - u'0');
      ++digits;
    }
    if (code < 1 || code > 255) ThrowInvalid();
    return CodePageChar(code);
  }

  char16_t SetChar() {
    char16_t c = p[i++];
    if (c == u'\\') {
      if (!More()) ThrowInvalid();
      return p[i++];
    }
    return c == u'^' ? Caret() : c;
  }

  Item Set() {  // after the `[`
    Item it{Item::kSet};
    if (More() && Peek() == u'!') {
      it.kind = Item::kNotSet;
      ++i;
    }
    while (true) {
      if (!More()) ThrowInvalid();
      // Tested before SetChar, so only a bare "]" closes the set; "\]" is a member.
      if (Peek() == u']') {
        ++i;
        break;
      }
      char16_t first = SetChar();
      char16_t last = first;
      // A hyphen just before the "]" is a member, not a range: "[a-]" holds a and -, while "[a-c]"
      // becomes the pair {a, c}. A single character is stored as a pair with itself.
      if (i + 1 < p.size() && p[i] == u'-' && p[i + 1] != u']') {
        ++i;
        last = SetChar();
        if (last < first) ThrowInvalid();
      }
      it.ranges.push_back({first, last});
    }
    if (it.ranges.empty()) ThrowInvalid();
    return it;
  }

  size_t Count() {
    if (!More() || !IsDigit(Peek())) ThrowInvalid();
    size_t n = 0;
    while (More() && IsDigit(Peek())) {
      n = n * 10 + (p[i++] - u'0');
      // Checked after each digit, so a long number is refused before n can overflow.
      if (n > kMaxRepeatCount) ThrowInvalid();
    }
    return n;
  }

  // Works on the last item only, so "ab@" repeats just b. Items that can match nothing are
  // refused, because an unbounded Times would then recurse at the same position without end.
  void Repeat(std::vector<Item>& items, size_t min, size_t max) {
    if (items.empty()) ThrowInvalid();
    Item& last = items.back();
    bool repeatable = last.kind == Item::kChar || last.kind == Item::kAny ||
                      last.kind == Item::kSet || last.kind == Item::kNotSet ||
                      (last.kind == Item::kGroup && !CanBeEmpty(last.items));
    if (!repeatable || last.repeated || min < 1 || max < min) ThrowInvalid();
    last.min = min;
    last.max = max;
    last.repeated = true;
  }

  // Recursive descent: "(" calls again one level deeper, and the matching ")" returns that group's
  // items to the caller. At depth 0 there is no group to close.
  std::vector<Item> Items(int depth) {
    std::vector<Item> items;
    while (More()) {
      char16_t c = p[i++];
      if (c == u')') {
        if (depth == 0) ThrowInvalid();
        return items;
      }
      if (c == u'(') {
        Item g{Item::kGroup};
        g.items = Items(depth + 1);
        if (g.items.empty()) ThrowInvalid();
        items.push_back(std::move(g));
      } else if (c == u'[') {
        items.push_back(Set());
      } else if (c == u']' || c == u'}') {
        ThrowInvalid();
      } else if (c == u'@') {
        Repeat(items, 1, kUnbounded);
      } else if (c == u'{') {
        size_t min = Count();
        size_t max = min;
        if (More() && Peek() == u',') {
          ++i;
          max = More() && IsDigit(Peek()) ? Count() : kUnbounded;
        }
        if (!More() || p[i++] != u'}') ThrowInvalid();
        Repeat(items, min, max);
      } else if (c == u'?') {
        items.push_back(Item{Item::kAny});
      } else if (c == u'*') {
        items.push_back(Item{Item::kStar});
      } else if (c == u'<') {
        items.push_back(Item{Item::kWordStart});
      } else if (c == u'>') {
        items.push_back(Item{Item::kWordEnd});
      } else {
        Item ch{Item::kChar};
        if (c == u'\\') {
          if (!More()) ThrowInvalid();
          ch.ch = p[i++];
        } else {
          ch.ch = c == u'^' ? Caret() : c;
        }
        items.push_back(std::move(ch));
      }
    }
    if (depth > 0) ThrowInvalid();  // a `(` never closed
    return items;
  }
};

using Next = std::function<bool(size_t)>;

// Each matcher gets the rest of the pattern as next and calls it with the position it reached; a
// false result sends it back to its next choice. The lambdas refer to locals of the calling
// frames, so a Next must not be kept after the call it was passed to.
struct Search {
  std::u16string_view t;
  bool stopAtCr = true;
  bool Stop(char16_t c) const { return stopAtCr && c == 13; }

  bool WordBefore(size_t pos) const { return pos > 0 && IsWordAt(t, pos - 1); }
  bool WordAfter(size_t pos) const { return pos < t.size() && IsWordAt(t, pos); }

  bool One(const Item& it, size_t pos, const Next& next) const {
    // Passing next through keeps the group's inner choices open, so they are retried when what
    // follows the group fails.
    if (it.kind == Item::kGroup) return Items(it.items, 0, pos, next);
    if (pos >= t.size()) return false;
    char16_t c = t[pos];
    bool in_set = false;
    for (auto [lo, hi] : it.ranges) in_set = in_set || (c >= lo && c <= hi);
    bool ok = it.kind == Item::kChar  ? c == it.ch
              : it.kind == Item::kAny ? !Stop(c)
              : it.kind == Item::kSet ? in_set
                                      : !in_set && !Stop(c);
    return ok && next(pos + 1);
  }

  // Greedy: one more time round first, fewer only when the rest fails.
  bool Times(const Item& it, size_t done, size_t pos, const Next& next) const {
    // With "a{2,3}a" on "aaa", three rounds leave nothing for the last a, so the third is given up
    // and the match ends at 3.
    if (done < it.max && One(it, pos, [&](size_t p) { return Times(it, done + 1, p, next); })) {
      return true;
    }
    return done >= it.min && next(pos);
  }

  bool Items(const std::vector<Item>& items, size_t k, size_t pos, const Next& next) const {
    if (k == items.size()) return next(pos);
    Next rest = [&](size_t p) { return Items(items, k + 1, p, next); };
    const Item& it = items[k];
    switch (it.kind) {
      case Item::kStar:  // lazy: the rest first, one more character only when it fails
        // The rest is tried before the stop test, so "*" can end right before a stopping character
        // 13 but cannot cross it.
        for (size_t q = pos;; ++q) {
          if (rest(q)) return true;
          if (q >= t.size() || Stop(t[q])) return false;
        }
      case Item::kWordStart:
        return !WordBefore(pos) && WordAfter(pos) && rest(pos);
      case Item::kWordEnd:
        return WordBefore(pos) && !WordAfter(pos) && rest(pos);
      default:
        return Times(it, 0, pos, rest);
    }
  }
};

}  // namespace

std::optional<WildcardMatch> ReferenceWildcardFind(std::u16string_view pattern,
                                                   std::u16string_view text, size_t from,
                                                   WildcardOptions options) {
  CheckLength(pattern);
  Reader reader{pattern};
  std::vector<Item> items = reader.Items(0);
  Search search{text, !options.marksMatch};
  // The leftmost start with a match wins, and the order of tries decides its end. A from at or
  // past the end of the text finds nothing.
  for (size_t s = from; s < text.size(); ++s) {
    size_t end = 0;
    bool found = search.Items(items, 0, s, [&](size_t e) {
      // Refusing makes the search backtrack instead of ending: "*" on "ab" is refused at 0, takes
      // one character and matches {0, 1}.
      if (e == s) return false;  // an empty match does not count
      end = e;
      return true;
    });
    if (found) return WildcardMatch{s, end};
  }
  return std::nullopt;
}

}  // namespace model
