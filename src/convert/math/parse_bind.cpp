// A row once read: matching brackets become delimiters, and large operators and function
// names take the operand that follows them, the shape Office Math gives them.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "convert/math/parser.h"

namespace convert::math {

namespace {

// The run a fence test looks at: a bracket standing alone or carrying scripts.
const Node* FenceRun(const Node& n) {
  const Node* r = n.kind == Kind::Scripts ? &n.kids[0] : &n;
  if (r->kind != Kind::Run) return nullptr;
  if (r->role != Role::Open && r->role != Role::Close && r->role != Role::Fence) return nullptr;
  return r;
}

// What a large operator or a function name takes as its operand: anything but an operator,
// a bracket left unmatched or a space.
bool IsOperand(const Node& n) {
  if (n.kind != Kind::Run) return true;
  return n.role == Role::Ord;
}

Role NameRole(const Node& n) {
  const Node& r = n.kind == Kind::Scripts ? n.kids[0] : n;
  return r.kind == Kind::Run ? r.role : Role::Ord;
}

}  // namespace

// Brackets that match within the row become delimiters (a closing one carries its scripts
// over); then large operators and function names take the operand that follows, from the
// right so that "\int\int f" nests.
void Parser::Bind(std::vector<Node>& items) {
  BindFences(items);
  BindOperators(items);
}

// Brackets that match within the row become delimiters; a closing one carries its scripts
// over.
void Parser::BindFences(std::vector<Node>& items) {
  std::vector<size_t> open;
  for (size_t i = 0; i < items.size(); ++i) {
    const Node* r = FenceRun(items[i]);
    if (!r) continue;
    bool scripted = items[i].kind == Kind::Scripts;
    char16_t ch = r->text[0];
    if (r->role != Role::Open) {
      char16_t want = ch == u')' ? u'(' : ch == u']' ? u'[' : u'|';
      size_t k = open.size();
      while (k > 0 && FenceRun(items[open[k - 1]])->text[0] != want) {
        if (ch == u'|') {  // a bar closes only the bar just before it
          k = 0;
          break;
        }
        --k;
      }
      if (k > 0) {
        size_t j = open[k - 1];
        open.resize(k - 1);
        std::vector<Node> inner(std::make_move_iterator(items.begin() + static_cast<long>(j) + 1),
                                std::make_move_iterator(items.begin() + static_cast<long>(i)));
        Bind(inner);
        Node d =
            MakeDelim(std::u16string(1, want), std::u16string(1, ch), {MakeRow(std::move(inner))});
        if (scripted) {
          Node s = std::move(items[i]);
          s.kids[0] = std::move(d);
          d = std::move(s);
        }
        items.erase(items.begin() + static_cast<long>(j) + 1,
                    items.begin() + static_cast<long>(i) + 1);
        items[j] = std::move(d);
        i = j;
        continue;
      }
    }
    if (!scripted && r->role != Role::Close) open.push_back(i);
  }
}

// Large operators and function names take the operand that follows, from the right so that
// "\int\int f" nests.
void Parser::BindOperators(std::vector<Node>& items) {
  for (size_t i = items.size(); i-- > 0;) {
    Role role = NameRole(items[i]);
    if (role == Role::LargeOp && items[i].kind == Kind::Scripts) {
      Node& s = items[i];
      Node n = Make(Kind::Nary, {std::move(s.kids[1]), std::move(s.kids[2]), MakeRow()});
      n.chr = s.kids[0].text;
      n.has_sub = s.has_sub;
      n.has_sup = s.has_sup;
      // Limits go under and over a sum set apart, beside it in running text (as LaTeX sets
      // them), and beside an integral either way.
      bool integral = n.chr[0] >= u'\u222B' && n.chr[0] <= u'\u2233';
      n.under_over = s.kids[0].limits.value_or(display_ && !integral);
      if (i + 1 < items.size() && IsOperand(items[i + 1])) {
        n.kids[2] = std::move(items[i + 1]);
        items.erase(items.begin() + static_cast<long>(i) + 1);
      }
      items[i] = std::move(n);
    } else if (role == Role::Function || role == Role::LimitFunction) {
      Node& name = items[i];
      // \lim and friends carry their limit under the name, in running text too: that is the
      // word processor's own form, and readers draw a scripted name inside a function badly.
      if (role == Role::LimitFunction && name.kind == Kind::Scripts && name.has_sub &&
          !name.has_sup && name.kids[0].limits.value_or(true))
        name = Make(Kind::LimLow, {std::move(name.kids[0]), std::move(name.kids[1])});
      if (i + 1 < items.size() && IsOperand(items[i + 1])) {
        Node f = Make(Kind::Func, {std::move(name), std::move(items[i + 1])});
        items.erase(items.begin() + static_cast<long>(i) + 1);
        items[i] = std::move(f);
      }
    }
  }
}

}  // namespace convert::math
