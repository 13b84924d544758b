// Reading a wildcard pattern into its tree.
#include "model/wildcard_parse.h"

#include "host/host.h"
#include "model/wildcard_syntax.h"

namespace model::wildcard_detail {

namespace {

using wildcard_syntax::CodePageChar;
using wildcard_syntax::kMaxRepeatCount;
using wildcard_syntax::ThrowInvalid;

// Recursive descent over the pattern text, with one cursor that moves forward only. Sequence reads
// nodes until the end or a closing parenthesis and calls itself for groups; sets, counts and caret
// codes have their own readers, each leaving the cursor just past what it read. A quantifier makes
// no node but marks the one before it, after Nullable has confirmed that a group must consume a
// character. Malformed input leaves through ThrowInvalid at the point where it is noticed.
bool Nullable(const std::vector<Node>& seq) {
  return std::all_of(seq.begin(), seq.end(), [](const Node& n) {
    switch (n.kind) {
      case Node::kAtom:
        return false;
      case Node::kGroup:
        // A quantified group was checked to consume something when it got its quantifier.
        return !n.quantified && Nullable(n.body);
      default:
        // Stars and word marks may consume nothing, so `(*)@` and `(<)@` are refused, while
        // `(a*)@` passes because of its `a`.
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
          // Sequence also returns at the end of the pattern, which here means the group was never
          // closed. `()` is refused too.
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
          // Braces and the other readers start on their opening character and step over it
          // themselves, unlike the cases that advance `i_` here.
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
    // Each character is its own node, so `ab@` repeats only `b`. The `quantified` test refuses
    // `a@@`, but `(a@)@` is accepted because the outer group is a fresh node.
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
      // Checked after every digit, so a long row of digits is refused before `v` can grow far past
      // the limit.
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
      // With no digit after the comma the count is open: `{2,}` gives 2 and kUnbounded. `{2,x}`
      // takes this path as well and fails at the brace check below.
      hi = (i_ < p_.size() && p_[i_] >= u'0' && p_[i_] <= u'9') ? Number() : kUnbounded;
    }
    if (i_ >= p_.size() || p_[i_] != u'}') ThrowInvalid();
    ++i_;
    // Finish relies on minimums of at least 1 when it takes a repeat's character as required.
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
    // A leading zero allows one more digit: `^065` and `^0065` both give 65. In `^1234` the code
    // is 123 and the `4` is read next as an ordinary character.
    size_t max_digits = c == u'0' ? 4 : 3;
    unsigned v = 0;
    for (size_t n = 0; n < max_digits && i_ < p_.size() && p_[i_] >= u'0' && p_[i_] <= u'9'; ++n) {
      v = v * 10 + (p_[i_++] - u'0');
    }
    if (v == 0 || v > 255) ThrowInvalid();
    return CodePageChar(v);
  }

  // The caller must make sure that a character is left. Pattern signs such as `*` and `?` stand
  // for themselves here, and `\]` puts a bracket in the set.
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
    // Only a `!` right after the bracket negates; in `[a!]` it is a member.
    if (i_ < p_.size() && p_[i_] == u'!') {
      cls.negated = true;
      ++i_;
    }
    for (;;) {
      if (i_ >= p_.size()) ThrowInvalid();
      if (p_[i_] == u']') break;
      char16_t lo = ClassMember(), hi = lo;
      // In `[a-]` the hyphen is followed by the bracket, so it is left for the next round as a
      // member. `[a-c-e]` gives the range a to c, then `-` and `e` singly.
      if (i_ + 1 < p_.size() && p_[i_] == u'-' && p_[i_ + 1] != u']') {
        ++i_;
        hi = ClassMember();
        if (hi < lo) ThrowInvalid();
      }
      cls.ranges.emplace_back(lo, hi);
    }
    ++i_;
    if (cls.ranges.empty()) ThrowInvalid();
    // Contains looks only at the bits for characters below 128, so without this call the set would
    // hold none of them.
    cls.Finish();
    classes_->push_back(std::move(cls));
    // An index stays valid when later sets make the vector reallocate; a pointer would not.
    return Atom{Atom::kClass, 0, static_cast<uint32_t>(classes_->size() - 1)};
  }

  std::u16string_view p_;
  size_t i_ = 0;
  std::vector<CharClass>* classes_;
};

}  // namespace

// Sets read before an error stay in `classes`, so after a throw the caller should discard the
// vector, as Compile does along with its Impl.
std::vector<Node> ParsePattern(std::u16string_view pattern, std::vector<CharClass>* classes) {
  return Parser(pattern, classes).Parse();
}

}  // namespace model::wildcard_detail
