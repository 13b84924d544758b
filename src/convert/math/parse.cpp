// A recursive-descent reader of LaTeX math. Each row is read as a flat list of atoms with
// their scripts; then matching brackets in the row become delimiters and large operators and
// function names take the operand after them, which is the shape Office Math gives them.
#include "convert/math/parse.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "convert/math/symbols.h"
#include "host/text.h"

namespace convert::math {

namespace {

struct Fail {};

// Deeper nesting than this is no formula anybody wrote by hand; it bounds the recursion.
constexpr int kMaxDepth = 40;
// The most columns a matrix may describe in Office Math.
constexpr size_t kMaxColumns = 64;

Node MakeRun(std::u16string text, Role role, Sty sty) {
  Node n;
  n.kind = Kind::Run;
  n.text = std::move(text);
  n.role = role;
  n.sty = sty;
  return n;
}

Node MakeRow(std::vector<Node> kids = {}) {
  Node n;
  n.kind = Kind::Row;
  n.kids = std::move(kids);
  return n;
}

Node Make(Kind kind, std::vector<Node> kids) {
  Node n;
  n.kind = kind;
  n.kids = std::move(kids);
  return n;
}

Node MakeDelim(std::u16string open, std::u16string close, std::vector<Node> parts) {
  Node n = Make(Kind::Delim, std::move(parts));
  n.chr = std::move(open);
  n.chr2 = std::move(close);
  return n;
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
using host::IsDigit;
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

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

class Parser {
 public:
  Parser(std::u16string_view s, bool display) : s_(s), display_(display) {}

  Node Formula() {
    Node row = Row(Stop::End);
    if (row.kids.empty()) throw Fail{};
    return row;
  }

 private:
  enum class Stop { End, Brace, Bracket, Right, Cell };

  struct Font {
    bool set = false;
    Sty sty = Sty::Italic;
    Scr scr = Scr::None;
  };

  std::u16string_view s_;
  size_t p_ = 0;
  bool display_;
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

  Node Row(Stop stop) {
    Deeper deeper(depth_);
    std::vector<Node> items;
    for (;;) {
      SkipSpace();
      if (AtEnd()) {
        if (stop == Stop::End) break;
        throw Fail{};
      }
      char16_t c = s_[p_];
      if (c == u'}') {
        if (stop != Stop::Brace) throw Fail{};
        ++p_;
        break;
      }
      if (c == u']' && stop == Stop::Bracket) {
        ++p_;
        break;
      }
      if (c == u'&') {
        if (stop != Stop::Cell) throw Fail{};
        break;
      }
      if (c == u'\\') {
        std::string cmd = PeekCommand();
        if (cmd == "\\" || cmd == "end") {
          if (stop != Stop::Cell) throw Fail{};
          break;
        }
        if (cmd == "right" || cmd == "middle") {
          if (stop != Stop::Right) throw Fail{};
          break;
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
    Bind(items);
    return MakeRow(std::move(items));
  }

  // A script, a fraction's part, an accent's base: a group or one token.
  Node Arg() {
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

  void AttachScript(std::vector<Node>& items, bool sup) {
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

  Sty LetterSty(Sty plain_default) const { return font_.set ? font_.sty : plain_default; }

  Node Letter(std::u16string text, Sty default_sty) {
    Node n = MakeRun(std::move(text), Role::Ord, LetterSty(default_sty));
    if (font_.set) n.scr = font_.scr;
    return n;
  }

  // Reads one atom (or a command that stands for several runs, or none) into `items`.
  // `single`: a script or argument without braces, where "x^23" takes only the 2.
  void Atom(std::vector<Node>& items, bool single) {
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
      default:
        throw Fail{};  // $ # % and stray ^ _ } & have no meaning here
    }
  }

  void Space(std::vector<Node>& items, std::u16string_view text) {
    items.push_back(MakeRun(std::u16string(text), Role::Space, Sty::Plain));
  }

  void Command(std::vector<Node>& items) {
    std::string name = TakeCommand();
    if (name.size() == 1 && !IsLetter(static_cast<char16_t>(name[0]))) {
      switch (name[0]) {
        case ',':
          return Space(items, u"\u2009");
        case ':':
        case '>':
        case ' ':
          return Space(items, u"\u2005");
        case ';':
          return Space(items, u"\u2004");
        case '!':
          return Space(items, u"\u200B");
        case '{':
        case '}':
        case '%':
        case '&':
        case '#':
        case '_':
        case '$':
          items.push_back(MakeRun(Widen(name), Role::Operator, Sty::Plain));
          return;
        case '|':
          items.push_back(MakeRun(u"\u2225", Role::Operator, Sty::Plain));
          return;
        default:
          throw Fail{};
      }
    }
    if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
      Node num = Arg();
      Node den = Arg();
      items.push_back(Make(Kind::Frac, {std::move(num), std::move(den)}));
      return;
    }
    if (name == "binom" || name == "dbinom" || name == "tbinom") {
      Node top = Arg();
      Node bottom = Arg();
      Node f = Make(Kind::Frac, {std::move(top), std::move(bottom)});
      f.under_over = true;  // no bar
      items.push_back(MakeDelim(u"(", u")", {std::move(f)}));
      return;
    }
    if (name == "sqrt") {
      SkipSpace();
      Node degree = MakeRow();
      if (!AtEnd() && s_[p_] == u'[') {
        ++p_;
        degree = Row(Stop::Bracket);
      }
      Node base = Arg();
      items.push_back(Make(Kind::Rad, {std::move(degree), std::move(base)}));
      return;
    }
    if (const char16_t* accent = Accent(name)) {
      Node n = Make(Kind::Acc, {Arg()});
      n.chr = accent;
      items.push_back(std::move(n));
      return;
    }
    if (name == "overline" || name == "underline") {
      Node n = Make(Kind::Bar, {Arg()});
      n.top = name == "overline";
      items.push_back(std::move(n));
      return;
    }
    if (name == "overbrace" || name == "underbrace") {
      Node n = Make(Kind::GroupChr, {Arg()});
      n.top = name == "overbrace";
      n.chr = n.top ? u"\u23DE" : u"\u23DF";
      items.push_back(std::move(n));
      return;
    }
    if (name == "xrightarrow" || name == "xleftarrow") {
      SkipSpace();
      if (!AtEnd() && s_[p_] == u'[') throw Fail{};  // a label under the arrow: not taken
      Node arrow =
          MakeRun(name == "xrightarrow" ? u"\u2192" : u"\u2190", Role::Operator, Sty::Plain);
      items.push_back(Make(Kind::LimUpp, {std::move(arrow), Arg()}));
      return;
    }
    if (name == "overset" || name == "stackrel" || name == "underset") {
      Node over = Arg();
      Node base = Arg();
      items.push_back(Make(name == "underset" ? Kind::LimLow : Kind::LimUpp,
                           {std::move(base), std::move(over)}));
      return;
    }
    if (name == "boxed") {
      items.push_back(Make(Kind::Box, {Arg()}));
      return;
    }
    if (SetsFont(name)) return Styled(items, name);
    if (name == "operatorname") {
      bool limits = !AtEnd() && s_[p_] == u'*';
      if (limits) ++p_;
      Node run = MakeRun(PlainText(), limits ? Role::LimitFunction : Role::Function, Sty::Plain);
      for (char16_t ch : run.text)
        if (!IsLetter(ch) && !IsDigit(ch) && ch != u' ' && ch != u'-' && ch != u'\u2009')
          throw Fail{};
      if (run.text.empty()) throw Fail{};
      items.push_back(std::move(run));
      return;
    }
    if (name == "text" || name == "textrm" || name == "textnormal" || name == "mbox" ||
        name == "hbox" || name == "textbf" || name == "textit" || name == "textsf" ||
        name == "texttt" || name == "textup") {
      Node run = MakeRun(PlainText(), Role::Ord,
                         name == "textbf"   ? Sty::Bold
                         : name == "textit" ? Sty::Italic
                                            : Sty::Plain);
      run.normal_text = true;
      if (!run.text.empty()) items.push_back(std::move(run));
      return;
    }
    if (name == "left") return LeftRight(items);
    if (name == "begin") return Environment(items);
    if (IsBig(name)) {
      items.push_back(MakeRun(DelimiterChar(), Role::Operator, Sty::Plain));
      return;
    }
    if (name == "displaystyle" || name == "textstyle" || name == "scriptstyle" ||
        name == "nonumber" || name == "notag" || name == "hline")
      return;
    if (name == "quad") return Space(items, u"\u2001");
    if (name == "qquad") return Space(items, u"\u2001\u2001");
    if (name == "enspace") return Space(items, u"\u2002");
    if (name == "thinspace") return Space(items, u"\u2009");
    if (name == "medspace") return Space(items, u"\u2005");
    if (name == "thickspace") return Space(items, u"\u2004");
    if (name == "not") return Negated(items);
    if (name == "pmod") {
      Node arg = Arg();
      Space(items, u"\u2005");
      items.push_back(MakeRun(u"(", Role::Operator, Sty::Plain));
      items.push_back(MakeRun(u"mod", Role::Operator, Sty::Plain));
      Space(items, u"\u2005");
      items.push_back(std::move(arg));
      items.push_back(MakeRun(u")", Role::Operator, Sty::Plain));
      return;
    }
    if (name == "bmod" || name == "mod") {
      Space(items, u"\u2005");
      items.push_back(MakeRun(u"mod", Role::Operator, Sty::Plain));
      Space(items, u"\u2005");
      return;
    }
    const Symbol* sym = FindSymbol(name);
    if (!sym) throw Fail{};
    if (sym->role == Role::Ord && sym->sty == Sty::Italic)
      items.push_back(Letter(std::u16string(sym->text), Sty::Italic));
    else if (sym->role == Role::Ord)
      items.push_back(Letter(std::u16string(sym->text), Sty::Plain));
    else
      items.push_back(MakeRun(std::u16string(sym->text), sym->role, sym->sty));
  }

  static const char16_t* Accent(const std::string& name) {
    static const std::pair<const char*, const char16_t*> kAccents[] = {
        {"hat", u"\u0302"},           {"widehat", u"\u0302"},
        {"bar", u"\u0305"},           {"vec", u"\u20D7"},
        {"dot", u"\u0307"},           {"ddot", u"\u0308"},
        {"tilde", u"\u0303"},         {"widetilde", u"\u0303"},
        {"check", u"\u030C"},         {"breve", u"\u0306"},
        {"acute", u"\u0301"},         {"grave", u"\u0300"},
        {"mathring", u"\u030A"},      {"overrightarrow", u"\u20D7"},
        {"overleftarrow", u"\u20D6"}, {"overleftrightarrow", u"\u20E1"},
    };
    for (const auto& [n, chr] : kAccents)
      if (name == n) return chr;
    return nullptr;
  }

  static bool SetsFont(const std::string& name) {
    return name == "mathbf" || name == "mathrm" || name == "mathit" || name == "mathbb" ||
           name == "mathcal" || name == "mathscr" || name == "mathfrak" || name == "mathsf" ||
           name == "mathtt" || name == "boldsymbol" || name == "bm" || name == "mathnormal";
  }

  void Styled(std::vector<Node>& items, const std::string& name) {
    Font saved = font_;
    font_.set = true;
    font_.scr = Scr::None;
    if (name == "mathbf")
      font_.sty = Sty::Bold;
    else if (name == "boldsymbol" || name == "bm")
      font_.sty = Sty::BoldItalic;
    else if (name == "mathit" || name == "mathnormal")
      font_.sty = Sty::Italic;
    else
      font_.sty = Sty::Plain;
    if (name == "mathbb") font_.scr = Scr::DoubleStruck;
    if (name == "mathcal" || name == "mathscr") font_.scr = Scr::Script;
    if (name == "mathfrak") font_.scr = Scr::Fraktur;
    if (name == "mathsf") font_.scr = Scr::SansSerif;
    if (name == "mathtt") font_.scr = Scr::Monospace;
    Node arg = Arg();
    font_ = saved;
    items.push_back(std::move(arg));
  }

  // The braced argument of \text and \operatorname, as written: nested braces kept balanced,
  // a few escapes read as their character, no math inside.
  std::u16string PlainText() {
    Expect(u'{');
    std::u16string text;
    int level = 0;
    for (;;) {
      if (AtEnd()) throw Fail{};
      char16_t c = s_[p_++];
      if (c == u'{') {
        ++level;
        continue;
      }
      if (c == u'}') {
        if (level-- == 0) break;
        continue;
      }
      if (c == u'$') throw Fail{};
      if (c == u'\\') {
        if (AtEnd()) throw Fail{};
        char16_t e = s_[p_++];
        if (e == u' ' || e == u'%' || e == u'&' || e == u'#' || e == u'_' || e == u'{' ||
            e == u'}' || e == u'$')
          text += e;
        else if (e == u',')
          text += u'\u2009';  // "arg\,max"
        else if (e == u';' || e == u':')
          text += u' ';
        else if (e != u'!')
          throw Fail{};
        continue;
      }
      text += IsSpace(c) ? u' ' : c;
    }
    return text;
  }

  static bool IsBig(const std::string& name) {
    static const char* const kBig[] = {"big",  "Big",   "bigg",  "Bigg",  "bigl",  "bigr", "Bigl",
                                       "Bigr", "biggl", "biggr", "Biggl", "Biggr", "bigm", "Bigm"};
    for (const char* b : kBig)
      if (name == b) return true;
    return false;
  }

  // The delimiter after \left, \right, \middle and \big: a bracket, a bar, or "." for none.
  std::u16string DelimiterChar() {
    SkipSpace();
    if (AtEnd()) throw Fail{};
    char16_t c = s_[p_];
    if (c != u'\\') {
      ++p_;
      switch (c) {
        case u'(':
        case u')':
        case u'[':
        case u']':
        case u'|':
        case u'/':
        case u'<':
        case u'>':
          return c == u'<' ? u"\u27E8" : c == u'>' ? u"\u27E9" : std::u16string(1, c);
        case u'.':
          return u"";
        default:
          throw Fail{};
      }
    }
    std::string name = TakeCommand();
    if (name == "{" || name == "lbrace") return u"{";
    if (name == "}" || name == "rbrace") return u"}";
    if (name == "|" || name == "Vert" || name == "lVert" || name == "rVert") return u"\u2016";
    if (name == "vert" || name == "lvert" || name == "rvert") return u"|";
    if (name == "backslash") return u"\\";
    static const char* const kNamed[] = {"langle", "rangle",  "lfloor",    "rfloor",     "lceil",
                                         "rceil",  "uparrow", "downarrow", "updownarrow"};
    for (const char* n : kNamed)
      if (name == n) return std::u16string(FindSymbol(n)->text);
    throw Fail{};
  }

  void LeftRight(std::vector<Node>& items) {
    std::u16string open = DelimiterChar();
    std::vector<Node> parts;
    std::u16string sep;
    for (;;) {
      parts.push_back(Row(Stop::Right));
      std::string cmd = TakeCommand();  // Row stopped at \right or \middle
      std::u16string chr = DelimiterChar();
      if (cmd == "right") {
        Node d = MakeDelim(open, chr, std::move(parts));
        d.sep = sep;
        items.push_back(std::move(d));
        return;
      }
      if (!sep.empty() && sep != chr) throw Fail{};  // one separator character per delimiter
      sep = chr;
      if (sep.empty()) throw Fail{};
    }
  }

  void Negated(std::vector<Node>& items) {
    std::vector<Node> next;
    SkipSpace();
    if (AtEnd()) throw Fail{};
    Atom(next, true);
    if (next.size() != 1 || next[0].kind != Kind::Run) throw Fail{};
    static const std::pair<std::u16string_view, std::u16string_view> kNegated[] = {
        {u"=", u"\u2260"},      {u"<", u"\u226E"},      {u">", u"\u226F"},
        {u"\u2208", u"\u2209"}, {u"\u2264", u"\u2270"}, {u"\u2265", u"\u2271"},
        {u"\u2282", u"\u2284"}, {u"\u2283", u"\u2285"}, {u"\u2286", u"\u2288"},
        {u"\u2287", u"\u2289"}, {u"\u2261", u"\u2262"}, {u"\u223C", u"\u2241"},
        {u"\u2248", u"\u2249"}, {u"\u2223", u"\u2224"}, {u"\u2225", u"\u2226"},
        {u"\u2203", u"\u2204"}, {u"\u2245", u"\u2247"},
    };
    Node run = std::move(next[0]);
    std::u16string text = run.text + u"\u0338";
    for (const auto& [plain, negated] : kNegated)
      if (run.text == plain) text = negated;
    items.push_back(MakeRun(text, Role::Operator, Sty::Plain));
  }

  struct EnvShape {
    std::u16string open, close;
    char align;   // c, l, or 'a' for aligned's right-left pairs
    bool matrix;  // else rows of equations: the word processor's equation array
  };

  static bool Shape(const std::string& env, EnvShape& shape) {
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

  std::string EnvName() {
    Expect(u'{');
    std::string name;
    while (!AtEnd() && s_[p_] != u'}' && name.size() < 20) {
      if (s_[p_] >= 128) throw Fail{};
      name += static_cast<char>(s_[p_++]);
    }
    Expect(u'}');
    return name;
  }

  void Environment(std::vector<Node>& items) {
    std::string env = EnvName();
    EnvShape shape;
    if (!Shape(env, shape)) throw Fail{};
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
    std::vector<Node> rows;
    std::vector<Node> cells;
    size_t columns = 0;
    for (;;) {
      cells.push_back(Row(Stop::Cell));
      if (s_[p_] == u'&') {
        ++p_;
        continue;
      }
      std::string cmd = TakeCommand();  // \\ or \end
      columns = std::max(columns, cells.size());
      rows.push_back(MakeRow(std::move(cells)));
      cells.clear();
      if (cmd == "end") break;
      SkipSpace();
      if (!AtEnd() && s_[p_] == u'[') {  // \\[4pt]
        while (!AtEnd() && s_[p_] != u']') ++p_;
        if (AtEnd()) throw Fail{};
        ++p_;
      }
    }
    if (EnvName() != env) throw Fail{};
    if (columns > kMaxColumns) throw Fail{};
    // A trailing \\ leaves an empty last row that LaTeX does not show.
    if (rows.size() > 1 && rows.back().kids.size() == 1 && rows.back().kids[0].kids.empty())
      rows.pop_back();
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

  // Aligned rows: each row's cells joined, every cell after the first aligned at its start
  // (an empty run marks the point where the cell does not start with one).
  static Node EquationArray(std::vector<Node> rows) {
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

  // Brackets that match within the row become delimiters (a closing one carries its scripts
  // over); then large operators and function names take the operand that follows, from the
  // right so that "\int\int f" nests.
  void Bind(std::vector<Node>& items) {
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
          Node d = MakeDelim(std::u16string(1, want), std::u16string(1, ch),
                             {MakeRow(std::move(inner))});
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
};

}  // namespace

std::optional<Node> ParseLatex(std::u16string_view latex, bool display) {
  try {
    return Parser(latex, display).Formula();
  } catch (const Fail&) {
    return std::nullopt;
  }
}

}  // namespace convert::math
