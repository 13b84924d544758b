// Wildcard search over the document text.
//
// WildcardPattern compiles the pattern into a flat instruction list and runs it with an
// explicit backtracking stack, so a match over a megabyte-long paragraph never deepens the
// C++ call stack. A naive backtracker rescans a paragraph from every start position, which
// is quadratic on a long paragraph; three memos keep the searches the conversions run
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
#include "model/wildcard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/host.h"
#include "model/char_scan.h"
#include "model/wildcard_syntax.h"

namespace model {

namespace wildcard_syntax {

void ThrowInvalid() {
  throw host::Error("The Find What text contains a Pattern Match expression which is not valid");
}

void CheckLength(std::u16string_view pattern) {
  if (pattern.size() > kMaxPatternLength) throw host::Error("String parameter too long");
  if (pattern.empty()) ThrowInvalid();
}

// `^nnn` names a Windows-1252 code, the code page the host's dialogs use; it differs from
// Unicode only in 0x80-0x9F (the five unassigned slots keep their own value).
char16_t CodePageChar(unsigned code) {
  static constexpr char16_t k80To9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (code >= 0x80 && code <= 0x9F) return k80To9F[code - 0x80];
  return static_cast<char16_t>(code);
}

// Letters (CJK included) and digits are word characters; punctuation, symbols, spaces and
// `_` are not. Without a Unicode database this goes by blocks: everything outside the
// punctuation and symbol blocks below counts as a letter.
bool IsWordUnit(char16_t c) {
  if (c < 0x80) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  }
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;  // ª µ º among Latin-1 signs
  if (c == 0xD7 || c == 0xF7) return false;                  // × ÷
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, dingbats
  if (c >= 0x2E00 && c <= 0x2E7F) return false;  // supplemental punctuation
  if (c >= 0x3000 && c <= 0x303F) return c >= 0x3005 && c <= 0x3007;  // CJK punctuation
  // A supplementary character is judged by its high surrogate: the historic scripts of
  // plane 1 and the CJK ideographs of planes 2 and 3 are letters; emoji and symbols are not.
  if (c >= 0xD800 && c <= 0xDBFF) return c <= 0xD82F || (c >= 0xD840 && c <= 0xD8BF);
  if (c >= 0xDC00 && c <= 0xF8FF) return false;  // lone low surrogate, private use
  if (c >= 0xFE10 && c <= 0xFE1F) return false;  // vertical punctuation
  if (c >= 0xFE30 && c <= 0xFE6F) return false;  // CJK compatibility and small forms
  if (c >= 0xFF00 && c <= 0xFFEF) {              // full-width and half-width forms
    return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
           (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF66 && c <= 0xFFDC);
  }
  return c < 0xFFF0;  // U+FFF0 on, the object character among them, is not
}

// Whether the character at i is part of a word; the low half of a surrogate pair goes with
// its high half, so no word boundary ever falls inside a pair.
}  // namespace wildcard_syntax

namespace {

constexpr char16_t kCr = 13;
using wildcard_syntax::kMaxRepeatCount;
constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();
constexpr size_t kNone = std::numeric_limits<size_t>::max();
// Past this many remembered failure words (or counter sets) a search stops remembering more (it
// stays correct, only slower) rather than growing without bound on a pathological pattern.
constexpr size_t kMaxFailedWords = size_t{1} << 20;

using wildcard_syntax::CheckLength;
using wildcard_syntax::CodePageChar;
using wildcard_syntax::IsWordAt;
using wildcard_syntax::ThrowInvalid;


// ---------------------------------------------------------------------------------------
// Parsing (the optimised matcher's own).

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

bool Nullable(const std::vector<Node>& seq) {
  return std::all_of(seq.begin(), seq.end(), [](const Node& n) {
    switch (n.kind) {
      case Node::kAtom:
        return false;
      case Node::kGroup:
        // A quantified group was checked to consume something when it got its quantifier.
        return !n.quantified && Nullable(n.body);
      default:
        return true;
    }
  });
}

class Parser {
 public:
  Parser(std::u16string_view pattern, std::vector<CharClass>* classes)
      : p_(pattern), classes_(classes) {}

  std::vector<Node> Parse() {
    std::vector<Node> seq = Sequence(false);
    if (i_ != p_.size()) ThrowInvalid();  // a `)` that closes nothing
    return seq;
  }

 private:
  static Node AtomNode(Atom a) {
    Node n;
    n.atom = a;
    return n;
  }
  static Node CharNode(char16_t c) { return AtomNode(Atom{Atom::kChar, c, 0}); }
  static Node Marker(Node::Kind kind) {
    Node n;
    n.kind = kind;
    return n;
  }

  // Stops before the `)` that ends a group, or at the end of the pattern.
  std::vector<Node> Sequence(bool in_group) {
    std::vector<Node> seq;
    while (i_ < p_.size()) {
      char16_t c = p_[i_];
      switch (c) {
        case u')':
          if (!in_group) ThrowInvalid();
          return seq;
        case u'(': {
          ++i_;
          Node group = Marker(Node::kGroup);
          group.body = Sequence(true);
          if (i_ >= p_.size() || group.body.empty()) ThrowInvalid();
          ++i_;
          seq.push_back(std::move(group));
          break;
        }
        case u'[':
          seq.push_back(AtomNode(Class()));
          break;
        case u']':
        case u'}':
          ThrowInvalid();
        case u'@':
          ++i_;
          Quantify(&seq, 1, kUnbounded);
          break;
        case u'{': {
          auto [lo, hi] = Braces();
          Quantify(&seq, lo, hi);
          break;
        }
        case u'?':
          ++i_;
          seq.push_back(AtomNode(Atom{Atom::kAny, 0, 0}));
          break;
        case u'*':
          ++i_;
          seq.push_back(Marker(Node::kStar));
          break;
        case u'<':
          ++i_;
          seq.push_back(Marker(Node::kWordStart));
          break;
        case u'>':
          ++i_;
          seq.push_back(Marker(Node::kWordEnd));
          break;
        case u'\\':
          if (i_ + 1 >= p_.size()) ThrowInvalid();
          seq.push_back(CharNode(p_[i_ + 1]));
          i_ += 2;
          break;
        case u'^':
          seq.push_back(CharNode(Code()));
          break;
        default:
          seq.push_back(CharNode(c));
          ++i_;
          break;
      }
    }
    return seq;
  }

  // A quantifier applies once, to the character, `?`, set or group right before it.
  static void Quantify(std::vector<Node>* seq, size_t lo, size_t hi) {
    if (seq->empty()) ThrowInvalid();
    Node& n = seq->back();
    if ((n.kind != Node::kAtom && n.kind != Node::kGroup) || n.quantified) ThrowInvalid();
    // Repeating something that can match nothing would loop without moving.
    if (n.kind == Node::kGroup && Nullable(n.body)) ThrowInvalid();
    n.min = lo;
    n.max = hi;
    n.quantified = true;
  }

  size_t Number() {
    if (i_ >= p_.size() || p_[i_] < u'0' || p_[i_] > u'9') ThrowInvalid();
    size_t v = 0;
    while (i_ < p_.size() && p_[i_] >= u'0' && p_[i_] <= u'9') {
      v = v * 10 + (p_[i_++] - u'0');
      if (v > kMaxRepeatCount) ThrowInvalid();
    }
    return v;
  }

  // `{n}`, `{n,}` or `{n,m}`, with 1 <= n <= m.
  std::pair<size_t, size_t> Braces() {
    ++i_;
    size_t lo = Number(), hi = lo;
    if (i_ < p_.size() && p_[i_] == u',') {
      ++i_;
      hi = (i_ < p_.size() && p_[i_] >= u'0' && p_[i_] <= u'9') ? Number() : kUnbounded;
    }
    if (i_ >= p_.size() || p_[i_] != u'}') ThrowInvalid();
    ++i_;
    if (lo == 0 || hi < lo) ThrowInvalid();
    return {lo, hi};
  }

  // `^^`, `^t`, `^l` or `^nnn`, starting at the caret.
  char16_t Code() {
    ++i_;
    if (i_ >= p_.size()) ThrowInvalid();
    char16_t c = p_[i_];
    if (c == u'^' || c == u't' || c == u'l') {
      ++i_;
      return c == u'^' ? u'^' : c == u't' ? host::kTab : host::kLineBreak;
    }
    if (c < u'0' || c > u'9') ThrowInvalid();
    size_t max_digits = c == u'0' ? 4 : 3;
    unsigned v = 0;
    for (size_t n = 0; n < max_digits && i_ < p_.size() && p_[i_] >= u'0' && p_[i_] <= u'9'; ++n) {
      v = v * 10 + (p_[i_++] - u'0');
    }
    if (v == 0 || v > 255) ThrowInvalid();
    return CodePageChar(v);
  }

  char16_t ClassMember() {
    if (p_[i_] == u'\\') {
      if (i_ + 1 >= p_.size()) ThrowInvalid();
      i_ += 2;
      return p_[i_ - 1];
    }
    if (p_[i_] == u'^') return Code();
    return p_[i_++];
  }

  // `[...]` or `[!...]`: members and ascending ranges; `-` first or last is a member.
  Atom Class() {
    ++i_;
    CharClass cls;
    if (i_ < p_.size() && p_[i_] == u'!') {
      cls.negated = true;
      ++i_;
    }
    for (;;) {
      if (i_ >= p_.size()) ThrowInvalid();
      if (p_[i_] == u']') break;
      char16_t lo = ClassMember(), hi = lo;
      if (i_ + 1 < p_.size() && p_[i_] == u'-' && p_[i_ + 1] != u']') {
        ++i_;
        hi = ClassMember();
        if (hi < lo) ThrowInvalid();
      }
      cls.ranges.emplace_back(lo, hi);
    }
    ++i_;
    if (cls.ranges.empty()) ThrowInvalid();
    cls.Finish();
    classes_->push_back(std::move(cls));
    return Atom{Atom::kClass, 0, static_cast<uint32_t>(classes_->size() - 1)};
  }

  std::u16string_view p_;
  size_t i_ = 0;
  std::vector<CharClass>* classes_;
};

// ---------------------------------------------------------------------------------------
// The compiled program.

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

  void Emit(const std::vector<Node>& seq, int loop) {
    for (const Node& n : seq) {
      switch (n.kind) {
        case Node::kAtom:
          if (n.quantified) {
            EmitRepeat(n.atom, n.min, n.max, loop);
          } else {
            Inst in;
            in.op = Op::kOne;
            in.atom = n.atom;
            code.push_back(in);
          }
          break;
        case Node::kStar: {
          // `**` finds what `*` finds, after trying every way to split the run in two.
          if (!code.empty() && code.back().op == Op::kStar) break;
          Inst in;
          in.op = Op::kStar;
          in.enclosing = loop;
          if (loop < 0) in.memo = memo_slots++;
          code.push_back(in);
          break;
        }
        case Node::kWordStart:
        case Node::kWordEnd: {
          Inst in;
          in.op = n.kind == Node::kWordStart ? Op::kWordStart : Op::kWordEnd;
          code.push_back(in);
          break;
        }
        case Node::kGroup:
          if (!n.quantified) {
            Emit(n.body, loop);
          } else if (const Atom* a = SingleAtom(n.body)) {
            EmitRepeat(*a, n.min, n.max, loop);  // `(a)@` is `a@`, without the loop
          } else {
            EmitLoop(n, loop);
          }
          break;
      }
    }
  }

  static const Atom* SingleAtom(const std::vector<Node>& seq) {
    if (seq.size() != 1 || seq[0].quantified) return nullptr;
    if (seq[0].kind == Node::kAtom) return &seq[0].atom;
    return seq[0].kind == Node::kGroup ? SingleAtom(seq[0].body) : nullptr;
  }

  void EmitRepeat(const Atom& a, size_t min, size_t max, int loop) {
    Inst in;
    in.op = Op::kRepeat;
    in.atom = a;
    in.min = min;
    in.max = max;
    in.run = run_slots++;
    in.enclosing = loop;
    if (loop < 0) in.memo = memo_slots++;
    code.push_back(in);
  }

  void EmitLoop(const Node& n, int parent) {
    auto id = static_cast<uint32_t>(loops.size());
    loops.push_back(Loop{n.min, n.max, parent});
    Inst init;
    init.op = Op::kLoopInit;
    init.loop = id;
    code.push_back(init);
    size_t test_pc = code.size();
    Inst test;
    test.op = Op::kLoopTest;
    test.loop = id;
    test.min = n.min;
    test.max = n.max;
    code.push_back(test);
    Emit(n.body, static_cast<int>(id));
    Inst end;
    end.op = Op::kLoopEnd;
    end.loop = id;
    end.target = static_cast<uint32_t>(test_pc);
    code.push_back(end);
    code[test_pc].target = static_cast<uint32_t>(code.size());
  }

  void Finish() {
    Inst match;
    match.op = Op::kMatch;
    code.push_back(match);
    // A star followed by a character (or a repeat of one) can jump straight to the next
    // place that character occurs instead of trying the rest of the pattern at every step.
    for (size_t pc = 0; pc + 1 < code.size(); ++pc) {
      const Inst& next = code[pc + 1];
      if (code[pc].op == Op::kStar && (next.op == Op::kOne || next.op == Op::kRepeat)) {
        code[pc].has_filter = true;
        code[pc].filter = next.atom;
      }
    }
    // The first character a match must begin with lets the search skip to candidates.
    for (size_t pc = 0;; ++pc) {
      const Inst& in = code[pc];
      if (in.op == Op::kWordStart || in.op == Op::kWordEnd || in.op == Op::kLoopInit ||
          in.op == Op::kLoopTest) {
        continue;  // zero-width, or a group entered at least once
      }
      if (in.op == Op::kOne || in.op == Op::kRepeat) {
        has_first = true;
        first = in.atom;
      }
      break;
    }
    if (has_first) SetFirstChars();
  }

  void SetFirstChars() {
    std::vector<char16_t> chars;
    if (first.kind == Atom::kChar) {
      chars.push_back(first.ch);
    } else if (first.kind == Atom::kClass && !classes[first.cls].negated) {
      for (auto [lo, hi] : classes[first.cls].ranges) {
        for (unsigned c = lo; c <= hi && chars.size() <= 4; ++c)
          chars.push_back(static_cast<char16_t>(c));
      }
    }
    if (chars.empty() || chars.size() > 4) return;
    first_scan = true;
    for (size_t k = 0; k < 4; ++k) first_chars[k] = chars[std::min(k, chars.size() - 1)];
  }

  // The smallest candidate start in [s, limit), or `limit`.
  size_t NextStart(const SplitText& t, size_t s, size_t limit) const {
    if (!has_first || s >= limit) return s;
    if (first_scan) {
      size_t na = t.a.size();
      if (s < na) {
        size_t e = std::min(limit, na);
        size_t i = s + ScanAny(t.a.data() + s, e - s, first_chars);
        if (i < e || e == limit) return i;
        s = na;
      }
      return s + ScanAny(t.b.data() + (s - na), limit - s, first_chars);
    }
    while (s < limit && !Matches(first, t[s])) ++s;
    return s;
  }

  // The greatest candidate start in [lo, hi), or kNone.
  size_t PrevStart(const SplitText& t, size_t lo, size_t hi) const {
    if (lo >= hi) return kNone;
    if (!has_first) return hi - 1;
    if (first_scan) {
      size_t na = t.a.size();
      if (hi > na) {
        size_t from = std::max(lo, na);
        size_t j = ScanAnyBackward(t.b.data() + (from - na), hi - from, first_chars);
        if (j < hi - from) return from + j;
        if (lo >= na) return kNone;
        hi = na;
      }
      size_t i = ScanAnyBackward(t.a.data() + lo, hi - lo, first_chars);
      return i < hi - lo ? lo + i : kNone;
    }
    while (hi > lo) {
      if (Matches(first, t[--hi])) return hi;
    }
    return kNone;
  }
};

// ---------------------------------------------------------------------------------------
// Running the program.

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

struct WildcardPattern::Impl {
  Program program;
};

WildcardPattern::WildcardPattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WildcardPattern::~WildcardPattern() = default;
WildcardPattern::WildcardPattern(WildcardPattern&&) noexcept = default;
WildcardPattern& WildcardPattern::operator=(WildcardPattern&&) noexcept = default;

WildcardPattern WildcardPattern::Compile(std::u16string_view pattern, WildcardOptions options) {
  CheckLength(pattern);
  auto impl = std::make_unique<Impl>();
  Program& prog = impl->program;
  std::vector<Node> seq = Parser(pattern, &prog.classes).Parse();
  prog.stopAtCr = !options.marksMatch;
  for (CharClass& c : prog.classes) c.stopAtCr = prog.stopAtCr;
  prog.Emit(seq, -1);
  prog.Finish();
  return WildcardPattern(std::move(impl));
}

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
