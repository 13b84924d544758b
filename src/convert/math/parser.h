// The LaTeX reader behind ParseLatex, shared by its files:
//   parse.cpp              rows, atoms and scripts
//   parse_commands.cpp     backslash commands: fractions, roots, accents, text, fonts,
//                          delimiters, spaces and symbols
//   parse_environments.cpp \begin...\end: matrices, cases and aligned equations
//   parse_bind.cpp         a row read: brackets into delimiters, operators onto operands
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/math/tree.h"
#include "host/text.h"

namespace convert::math {

// Thrown when the formula holds anything the reader does not know: ParseLatex gives up.
struct Fail {};

// Deeper nesting than this is no formula anybody wrote by hand; it bounds the recursion.
constexpr int kMaxDepth = 40;
// The most columns a matrix may describe in Office Math.
constexpr size_t kMaxColumns = 64;

inline Node MakeRun(std::u16string text, Role role, Sty sty) {
  Node n;
  n.kind = Kind::Run;
  n.text = std::move(text);
  n.role = role;
  n.sty = sty;
  return n;
}

inline Node MakeRow(std::vector<Node> kids = {}) {
  Node n;
  n.kind = Kind::Row;
  n.kids = std::move(kids);
  return n;
}

inline Node Make(Kind kind, std::vector<Node> kids) {
  Node n;
  n.kind = kind;
  n.kids = std::move(kids);
  return n;
}

inline Node MakeDelim(std::u16string open, std::u16string close, std::vector<Node> parts) {
  Node n = Make(Kind::Delim, std::move(parts));
  n.chr = std::move(open);
  n.chr2 = std::move(close);
  return n;
}

inline bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
using host::IsDigit;
inline bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

inline std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Rows of an aligned group as the word processor's equation array: each row's cells joined,
// every cell after the first aligned at its start (parse_environments.cpp).
Node EquationArray(std::vector<Node> rows);

class Parser {
 public:
  // `dollar_sign`: the formula stands between \( \) or \[ \], where a bare $ closes nothing and
  // so is the currency sign it was typed as.
  Parser(std::u16string_view s, bool display, bool dollar_sign)
      : s_(s), display_(display), dollar_sign_(dollar_sign) {}

  // The formula as one row; one set apart may hold rows broken by \\ with & alignment points
  // and no environment around them, which it shows stacked as an aligned group would.
  Node Formula();

 private:
  // What ends a row: the formula's end, a closing brace or bracket, \right or \middle, a cell
  // of an environment (&, \\ or \end), a line of the formula set apart (&, \\ or its end), or
  // a line of \substack (\\ or the closing brace, left for the caller).
  enum class Stop { End, Brace, Bracket, Right, Cell, Line, StackLine };

  struct Font {
    bool set = false;
    Sty sty = Sty::Italic;
    Scr scr = Scr::None;
  };

  std::u16string_view s_;
  size_t p_ = 0;
  bool display_;
  bool dollar_sign_;
  int depth_ = 0;
  Font font_;

  bool AtEnd() const { return p_ >= s_.size(); }
  void SkipSpace() {
    while (!AtEnd() && IsSpace(s_[p_])) ++p_;
  }
  void Expect(char16_t c) {
    SkipSpace();
    if (AtEnd() || s_[p_] != c) throw Fail{};
    ++p_;
  }

  // The name of the command at the position (which holds a backslash), without taking it.
  std::string PeekCommand() const {
    size_t q = p_ + 1;
    std::string name;
    while (q < s_.size() && IsLetter(s_[q])) name += static_cast<char>(s_[q++]);
    if (name.empty() && q < s_.size() && s_[q] < 128) name += static_cast<char>(s_[q]);
    return name;
  }
  std::string TakeCommand() {
    std::string name = PeekCommand();
    if (name.empty()) throw Fail{};
    p_ += 1 + name.size();
    return name;
  }

  // Counts the nesting of rows and arguments, which is what recursion follows.
  struct Deeper {
    explicit Deeper(int& depth) : depth_(depth) {
      if (++depth_ > kMaxDepth) throw Fail{};
    }
    ~Deeper() { --depth_; }
    int& depth_;
  };

  // Rows, atoms and scripts (parse.cpp).
  Node Row(Stop stop);
  std::vector<Node> Rows(Stop stop);
  void SkipRowSpacing();
  Node Arg();
  void AttachScript(std::vector<Node>& items, bool sup);
  Sty LetterSty(Sty plain_default) const { return font_.set ? font_.sty : plain_default; }

  Node Letter(std::u16string text, Sty default_sty) {
    Node n = MakeRun(std::move(text), Role::Ord, LetterSty(default_sty));
    if (font_.set) n.scr = font_.scr;
    return n;
  }

  void Atom(std::vector<Node>& items, bool single);

  // Commands (parse_commands.cpp).
  void Space(std::vector<Node>& items, std::u16string_view text) {
    items.push_back(MakeRun(std::u16string(text), Role::Space, Sty::Plain));
  }
  void Command(std::vector<Node>& items);
  void EscapedChar(std::vector<Node>& items, char c);
  bool Construct(std::vector<Node>& items, const std::string& name);
  bool Modulo(std::vector<Node>& items, const std::string& name);
  bool TextCommand(std::vector<Node>& items, const std::string& name);
  bool SpacingCommand(std::vector<Node>& items, const std::string& name);
  void Styled(std::vector<Node>& items, const std::string& name);
  void SetFont(const std::string& name);
  bool Switch(const std::string& name);
  bool Wrapper(std::vector<Node>& items, const std::string& name);
  std::u16string PlainText();
  std::u16string DelimiterChar();
  void LeftRight(std::vector<Node>& items);
  void Negated(std::vector<Node>& items);

  // Environments (parse_environments.cpp).
  std::string EnvName();
  void Environment(std::vector<Node>& items);

  // A row read (parse_bind.cpp).
  void Bind(std::vector<Node>& items);
  void BindFences(std::vector<Node>& items);
  void BindOperators(std::vector<Node>& items);
};

}  // namespace convert::math
