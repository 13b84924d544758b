// LaTeX environments: matrices and cases as a matrix (in its brackets), aligned and
// gathered equations as the word processor's equation array.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "convert/math/parser.h"

namespace convert::math {

namespace {

struct EnvShape {
  std::u16string open, close;
  char align;   // c, l, or 'a' for aligned's right-left pairs
  bool matrix;  // else rows of equations: the word processor's equation array
};

bool Shape(const std::string& env, EnvShape& shape) {
  static const std::pair<const char*, EnvShape> kEnvs[] = {
      {"matrix", {u"", u"", 'c', true}},
      {"smallmatrix", {u"", u"", 'c', true}},
      {"pmatrix", {u"(", u")", 'c', true}},
      {"bmatrix", {u"[", u"]", 'c', true}},
      {"Bmatrix", {u"{", u"}", 'c', true}},
      {"vmatrix", {u"|", u"|", 'c', true}},
      {"Vmatrix", {u"\u2016", u"\u2016", 'c', true}},
      {"cases", {u"{", u"", 'l', true}},
      {"dcases", {u"{", u"", 'l', true}},
      {"rcases", {u"", u"}", 'l', true}},
      {"aligned", {u"", u"", 'a', false}},
      {"align", {u"", u"", 'a', false}},
      {"align*", {u"", u"", 'a', false}},
      {"split", {u"", u"", 'a', false}},
      {"alignedat", {u"", u"", 'a', false}},
      {"eqnarray", {u"", u"", 'a', false}},
      {"eqnarray*", {u"", u"", 'a', false}},
      {"multline", {u"", u"", 'c', false}},
      {"multline*", {u"", u"", 'c', false}},
      {"equation", {u"", u"", 'c', false}},
      {"equation*", {u"", u"", 'c', false}},
      {"gathered", {u"", u"", 'c', false}},
      {"gather", {u"", u"", 'c', false}},
      {"gather*", {u"", u"", 'c', false}},
      {"array", {u"", u"", 'c', true}},
  };
  for (const auto& [name, s] : kEnvs)
    if (env == name) {
      shape = s;
      return true;
    }
  return false;
}

}  // namespace

// Every cell after the first aligns at its start (an empty run marks the point where the
// cell does not start with one).
Node EquationArray(std::vector<Node> rows) {
  Node arr = Make(Kind::EqArr, {});
  for (Node& row : rows) {
    Node line = MakeRow();
    for (size_t k = 0; k < row.kids.size(); ++k) {
      Node& cell = row.kids[k];
      if (k > 0) {
        if (cell.kids.empty() || cell.kids[0].kind != Kind::Run)
          cell.kids.insert(cell.kids.begin(), MakeRun(u"", Role::Ord, Sty::Italic));
        cell.kids[0].aln = true;
      }
      for (Node& n : cell.kids) line.kids.push_back(std::move(n));
    }
    arr.kids.push_back(std::move(line));
  }
  return arr;
}

std::string Parser::EnvName() {
  Expect(u'{');
  std::string name;
  while (!AtEnd() && s_[p_] != u'}' && name.size() < 20) {
    if (s_[p_] >= 128) throw Fail{};
    name += static_cast<char>(s_[p_++]);
  }
  Expect(u'}');
  return name;
}

void Parser::Environment(std::vector<Node>& items) {
  std::string env = EnvName();
  EnvShape shape;
  if (!Shape(env, shape)) throw Fail{};
  // "\\begin{aligned}[t]": where the group sits against the line, which a formula of its own
  // does not show.
  SkipSpace();
  if (p_ + 2 < s_.size() && s_[p_] == u'[' && s_[p_ + 2] == u']' &&
      (s_[p_ + 1] == u't' || s_[p_ + 1] == u'b' || s_[p_ + 1] == u'c') &&
      (env == "aligned" || env == "gathered" || env == "alignedat" || env == "array" ||
       env == "split"))
    p_ += 3;
  std::string alignments;
  if (env == "array" || env == "alignedat") {
    Expect(u'{');
    while (!AtEnd() && s_[p_] != u'}') {
      char16_t c = s_[p_++];
      if (c == u'l' || c == u'c' || c == u'r')
        alignments += static_cast<char>(c);
      else if (c != u'|' && !IsSpace(c) && !IsDigit(c))
        throw Fail{};
    }
    Expect(u'}');
    if (env == "alignedat") alignments.clear();
  }
  std::vector<Node> rows = Rows(Stop::Cell);
  TakeCommand();  // \end
  if (EnvName() != env) throw Fail{};
  size_t columns = 0;
  for (const Node& row : rows) columns = std::max(columns, row.kids.size());
  if (columns > kMaxColumns) throw Fail{};
  // A numbered equation of one line is that line.
  if (env.rfind("equation", 0) == 0 && rows.size() == 1 && rows[0].kids.size() == 1) {
    items.push_back(std::move(rows[0].kids[0]));
    return;
  }
  if (!shape.matrix) {
    items.push_back(EquationArray(std::move(rows)));
    return;
  }
  Node m = Make(Kind::Matrix, std::move(rows));
  for (Node& row : m.kids)
    while (row.kids.size() < columns) row.kids.push_back(MakeRow());
  for (size_t i = 0; i < columns; ++i) {
    char a = shape.align == 'a' ? (i % 2 == 0 ? 'r' : 'l') : shape.align;
    if (i < alignments.size()) a = alignments[i];
    m.align += a;
  }
  if (shape.open.empty() && shape.close.empty())
    items.push_back(std::move(m));
  else
    items.push_back(MakeDelim(shape.open, shape.close, {std::move(m)}));
}

}  // namespace convert::math
