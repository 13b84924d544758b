// Compiling a parsed wildcard pattern into the matcher's program.
#include <algorithm>
#include <memory>

#include "model/wildcard_program.h"
#include "model/wildcard_syntax.h"

namespace model {

namespace wildcard_detail {

// Lowers the parsed tree into a flat instruction list and adds the shortcuts the search uses.
// Compile parses first, which fills the class table, then passes the paragraph-mark option to the
// program and its classes, calls Emit on the whole tree and ends with Finish. Emit walks the nodes
// in order and calls itself for group bodies, so instructions follow pattern order. Finish has to
// come last because it looks at neighbouring instructions.
void Program::Emit(const std::vector<Node>& seq, int loop) {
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
        // Inside a repeated group the matcher keys its memo by the group counters instead, so
        // `memo` stays -1 there.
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

const Atom* Program::SingleAtom(const std::vector<Node>& seq) {
  // A quantified inner node keeps its loop: `(a{2})@` matches only even runs of `a`, which a
  // single kRepeat cannot express.
  if (seq.size() != 1 || seq[0].quantified) return nullptr;
  if (seq[0].kind == Node::kAtom) return &seq[0].atom;
  return seq[0].kind == Node::kGroup ? SingleAtom(seq[0].body) : nullptr;
}

void Program::EmitRepeat(const Atom& a, size_t min, size_t max, int loop) {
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

// Lays out init, test, body, end. `(ab)@` alone gives kLoopInit at 0, kLoopTest at 1, `a` and `b`
// at 2 and 3, and kLoopEnd at 4 jumping back to 1; the test exits to 5.
void Program::EmitLoop(const Node& n, int parent) {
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
  // The exit is known only once the body is emitted. It is set by index because Emit may have
  // reallocated `code`.
  code[test_pc].target = static_cast<uint32_t>(code.size());
}

void Program::Finish() {
  Inst match;
  match.op = Op::kMatch;
  code.push_back(match);
  // A star followed by a character (or a repeat of one) can jump straight to the next
  // place that character occurs instead of trying the rest of the pattern at every step.
  for (size_t pc = 0; pc + 1 < code.size(); ++pc) {
    const Inst& next = code[pc + 1];
    // A repeat qualifies because the parser refuses a minimum of 0, so its character must come
    // right after the star.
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
    // A star stops the walk with has_first still false, so every position stays a candidate.
    break;
  }
  if (has_first) SetFirstChars();
}

void Program::SetFirstChars() {
  std::vector<char16_t> chars;
  if (first.kind == Atom::kChar) {
    chars.push_back(first.ch);
  } else if (first.kind == Atom::kClass && !classes[first.cls].negated) {
    for (auto [lo, hi] : classes[first.cls].ranges) {
      // The counter is wider than char16_t so a range ending at 0xFFFF cannot wrap. Five
      // characters are enough to give up: `[a-z]` collects a to e and gets no scan.
      for (unsigned c = lo; c <= hi && chars.size() <= 4; ++c)
        chars.push_back(static_cast<char16_t>(c));
    }
  }
  if (chars.empty() || chars.size() > 4) return;
  first_scan = true;
  // Short lists are padded with their last character: `[ab]` becomes a, b, b, b.
  for (size_t k = 0; k < 4; ++k) first_chars[k] = chars[std::min(k, chars.size() - 1)];
}

}  // namespace wildcard_detail

WildcardPattern::WildcardPattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl from wildcard_program.h.
WildcardPattern::~WildcardPattern() = default;
WildcardPattern::WildcardPattern(WildcardPattern&&) noexcept = default;
WildcardPattern& WildcardPattern::operator=(WildcardPattern&&) noexcept = default;

WildcardPattern WildcardPattern::Compile(std::u16string_view pattern, WildcardOptions options) {
  using namespace wildcard_detail;
  wildcard_syntax::CheckLength(pattern);
  auto impl = std::make_unique<Impl>();
  Program& prog = impl->program;
  std::vector<Node> seq = ParsePattern(pattern, &prog.classes);
  prog.stopAtCr = !options.marksMatch;
  // Contains has no access to the program, so each class carries its own copy of the flag; the
  // classes exist only after parsing.
  for (CharClass& c : prog.classes) c.stopAtCr = prog.stopAtCr;
  prog.Emit(seq, -1);
  prog.Finish();
  return WildcardPattern(std::move(impl));
}

}  // namespace model
