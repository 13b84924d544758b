// A recursive-descent reader of LaTeX math. Each row is read as a flat list of atoms with
// their scripts; then matching brackets in the row become delimiters and large operators and
// function names take the operand after them, which is the shape Office Math gives them.
#include "convert/math/parse.h"

#include <string>
#include <utility>
#include <vector>

#include "convert/math/parser.h"

namespace convert::math {

namespace {

// The infix commands of plain TeX: the group's left and right become a fraction, one without
// a bar, or a binomial in its brackets.
bool IsInfix(const std::string& cmd) {
  return cmd == "over" || cmd == "atop" || cmd == "choose" || cmd == "brack" || cmd == "brace";
}

Node Infix(const std::string& cmd, Node left, Node right) {
  Node f = Make(Kind::Frac, {std::move(left), std::move(right)});
  if (cmd == "over") return f;
  f.under_over = true;  // no bar
  if (cmd == "choose") return MakeDelim(u"(", u")", {std::move(f)});
  if (cmd == "brack") return MakeDelim(u"[", u"]", {std::move(f)});
  if (cmd == "brace") return MakeDelim(u"{", u"}", {std::move(f)});
  return f;
}

bool Blank(const Node& row) {
  for (const Node& kid : row.kids)
    if (kid.kind != Kind::Row || !Blank(kid)) return false;
  return true;
}

}  // namespace

Node Parser::Formula() {
  std::vector<Node> rows = Rows(display_ ? Stop::Line : Stop::End);
  if (Blank(MakeRow(rows))) throw Fail{};
  if (rows.size() > 1) return MakeRow({EquationArray(std::move(rows))});
  // Alignment points with no second row: not an equation array anybody meant.
  if (rows[0].kids.size() != 1) throw Fail{};
  return std::move(rows[0].kids[0]);
}

Node Parser::Row(Stop stop) {
  Deeper deeper(depth_);
  const Font outer = font_;  // a switch such as \rm holds to the end of its group
  std::vector<Node> items;
  std::string infix;
  std::vector<Node> left;
  for (;;) {
    SkipSpace();
    if (AtEnd()) {
      if (stop == Stop::End || stop == Stop::Line) break;
      throw Fail{};
    }
    char16_t c = s_[p_];
    if (c == u'}') {
      if (stop == Stop::StackLine) break;
      if (stop != Stop::Brace) throw Fail{};
      ++p_;
      break;
    }
    if (c == u']' && stop == Stop::Bracket) {
      ++p_;
      break;
    }
    if (c == u'&') {
      if (stop != Stop::Cell && stop != Stop::Line) throw Fail{};
      break;
    }
    if (c == u'\\') {
      std::string cmd = PeekCommand();
      if (cmd == "\\") {
        if (stop != Stop::Cell && stop != Stop::Line && stop != Stop::StackLine) throw Fail{};
        break;
      }
      if (cmd == "end") {
        if (stop != Stop::Cell) throw Fail{};
        break;
      }
      if (cmd == "right" || cmd == "middle") {
        if (stop != Stop::Right) throw Fail{};
        break;
      }
      if (IsInfix(cmd)) {
        if (!infix.empty()) throw Fail{};  // ambiguous in TeX as well
        p_ += 1 + cmd.size();
        infix = cmd;
        Bind(items);
        left = std::move(items);
        items.clear();
        continue;
      }
      if (cmd == "limits" || cmd == "nolimits") {
        p_ += 1 + cmd.size();
        if (items.empty()) throw Fail{};
        Node& last = items.back();
        Node& op = last.kind == Kind::Scripts ? last.kids[0] : last;
        if (op.kind != Kind::Run || (op.role != Role::LargeOp && op.role != Role::LimitFunction &&
                                     op.role != Role::Function))
          throw Fail{};
        op.limits = cmd == "limits";
        continue;
      }
    }
    if (c == u'^' || c == u'_') {
      ++p_;
      AttachScript(items, c == u'^');
      continue;
    }
    if (c == u'\'') {
      int n = 0;
      while (!AtEnd() && s_[p_] == u'\'') ++p_, ++n;
      static const char16_t* const kPrimes[] = {u"\u2032", u"\u2033", u"\u2034", u"\u2057"};
      std::u16string text;
      for (; n > 4; n -= 4) text += kPrimes[3];
      text += kPrimes[n - 1];
      items.push_back(MakeRun(text, Role::Ord, Sty::Plain));
      continue;
    }
    Atom(items, false);
  }
  font_ = outer;
  Bind(items);
  if (infix.empty()) return MakeRow(std::move(items));
  return MakeRow({Infix(infix, MakeRow(std::move(left)), MakeRow(std::move(items)))});
}

// Rows of cells, split at & and \\, up to the end that `stop` names: an environment's \end
// (left for the caller), the formula's end, or the closing brace of \substack.
std::vector<Node> Parser::Rows(Stop stop) {
  std::vector<Node> rows;
  std::vector<Node> cells;
  for (;;) {
    cells.push_back(Row(stop));
    if (!AtEnd() && s_[p_] == u'&') {
      ++p_;
      continue;
    }
    rows.push_back(MakeRow(std::move(cells)));
    cells.clear();
    if (AtEnd()) break;
    if (s_[p_] == u'}') {
      ++p_;
      break;
    }
    if (PeekCommand() == "end") break;
    p_ += 2;  // the \\ the row stopped at
    SkipRowSpacing();
  }
  // A trailing \\ leaves an empty last row that LaTeX does not show.
  if (rows.size() > 1 && rows.back().kids.size() == 1 && Blank(rows.back())) rows.pop_back();
  return rows;
}

// The space asked for after \\, as in "\\[4pt]": no more than a length in brackets, so that
// a row opening with a bracket ("\\ [a, b]") keeps it.
void Parser::SkipRowSpacing() {
  size_t q = p_;
  while (q < s_.size() && IsSpace(s_[q])) ++q;
  if (q >= s_.size() || s_[q] != u'[') return;
  size_t k = q + 1;
  while (k < s_.size() && (IsDigit(s_[k]) || s_[k] == u'.' || s_[k] == u'-' || IsSpace(s_[k]))) ++k;
  size_t unit = k;
  while (k < s_.size() && IsLetter(s_[k])) ++k;
  if (k > unit && k < s_.size() && s_[k] == u']') p_ = k + 1;
}

// A script, a fraction's part, an accent's base: a group or one token.
Node Parser::Arg() {
  SkipSpace();
  if (AtEnd()) throw Fail{};
  if (s_[p_] == u'{') {
    ++p_;
    return Row(Stop::Brace);
  }
  if (s_[p_] == u'^' || s_[p_] == u'_' || s_[p_] == u'}' || s_[p_] == u'&') throw Fail{};
  std::vector<Node> one;
  Atom(one, true);
  if (one.size() != 1) throw Fail{};
  return std::move(one[0]);
}

void Parser::AttachScript(std::vector<Node>& items, bool sup) {
  Node arg = Arg();
  if (items.empty()) items.push_back(MakeRow());
  Node& last = items.back();
  if (last.kind == Kind::GroupChr && last.top == sup) {
    last = Make(last.top ? Kind::LimUpp : Kind::LimLow, {std::move(last), std::move(arg)});
    return;
  }
  if (last.kind != Kind::Scripts)
    last = Make(Kind::Scripts, {std::move(last), MakeRow(), MakeRow()});
  bool& has = sup ? last.has_sup : last.has_sub;
  if (has) throw Fail{};  // x^a^b is an error in LaTeX too
  has = true;
  last.kids[sup ? 2 : 1] = std::move(arg);
}

// Reads one atom (or a command that stands for several runs, or none) into `items`.
// `single`: a script or argument without braces, where "x^23" takes only the 2.
void Parser::Atom(std::vector<Node>& items, bool single) {
  Deeper deeper(depth_);
  char16_t c = s_[p_];
  if (c == u'{') {
    ++p_;
    items.push_back(Row(Stop::Brace));
    return;
  }
  if (IsLetter(c)) {
    ++p_;
    items.push_back(Letter(std::u16string(1, c), Sty::Italic));
    return;
  }
  if (IsDigit(c)) {
    size_t start = p_++;
    if (!single) {
      while (!AtEnd() && IsDigit(s_[p_])) ++p_;
      if (p_ + 1 < s_.size() && s_[p_] == u'.' && IsDigit(s_[p_ + 1])) {
        ++p_;
        while (!AtEnd() && IsDigit(s_[p_])) ++p_;
      }
    }
    items.push_back(Letter(std::u16string(s_.substr(start, p_ - start)), Sty::Italic));
    return;
  }
  if (c == u'\\') {
    Command(items);
    return;
  }
  if (c >= 128) {
    size_t n = (c >= 0xD800 && c < 0xDC00 && p_ + 1 < s_.size()) ? 2 : 1;
    items.push_back(Letter(std::u16string(s_.substr(p_, n)), Sty::Italic));
    p_ += n;
    return;
  }
  ++p_;
  switch (c) {
    case u'(':
    case u'[':
      items.push_back(MakeRun(std::u16string(1, c), Role::Open, Sty::Plain));
      return;
    case u')':
    case u']':
      items.push_back(MakeRun(std::u16string(1, c), Role::Close, Sty::Plain));
      return;
    case u'|':
      items.push_back(MakeRun(u"|", Role::Fence, Sty::Plain));
      return;
    case u'-':
      items.push_back(MakeRun(u"\u2212", Role::Operator, Sty::Plain));
      return;
    case u'~':
      items.push_back(MakeRun(u"\u00A0", Role::Space, Sty::Plain));
      return;
    case u'+':
    case u'=':
    case u'<':
    case u'>':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'*':
    case u'/':
    case u'.':
    case u'@':
    case u'"':
      items.push_back(MakeRun(std::u16string(1, c), Role::Operator, Sty::Plain));
      return;
    case u'$':
      if (!dollar_sign_) throw Fail{};
      items.push_back(MakeRun(u"$", Role::Ord, Sty::Plain));
      return;
    default:
      throw Fail{};  // # % and stray ^ _ } & have no meaning here
  }
}

std::optional<Node> ParseLatex(std::u16string_view latex, bool display, bool dollar_sign) {
  try {
    return Parser(latex, display, dollar_sign).Formula();
  } catch (const Fail&) {
    return std::nullopt;
  }
}

}  // namespace convert::math
