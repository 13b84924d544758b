// Backslash commands of LaTeX math: structures, text, fonts, delimiters, spaces, negation and
// the symbols of symbols.cpp.
#include <string>
#include <utility>
#include <vector>

#include "convert/math/parser.h"
#include "convert/math/symbols.h"

namespace convert::math {

namespace {

// Turns one backslash command into atoms appended to the row being read. Command takes the name
// and offers it to a chain of handlers, which pull their arguments from s_ at the shared position
// p_, often by calling Arg or Row, so commands nest by recursion. A handler that returns false has
// read nothing, and the next one can try. Font commands change font_ for what is read after them.
// A name nobody claims is looked up as a symbol, and failing that throws Fail, which gives up the
// whole formula.
const char16_t* Accent(const std::string& name) {
  static const std::pair<const char*, const char16_t*> kAccents[] = {
      {"hat", u"\u0302"},           {"widehat", u"\u0302"},
      {"bar", u"\u0305"},           {"vec", u"\u20D7"},
      {"dot", u"\u0307"},           {"ddot", u"\u0308"},
      {"tilde", u"\u0303"},         {"widetilde", u"\u0303"},
      {"check", u"\u030C"},         {"breve", u"\u0306"},
      {"acute", u"\u0301"},         {"grave", u"\u0300"},
      {"mathring", u"\u030A"},      {"overrightarrow", u"\u20D7"},
      {"overleftarrow", u"\u20D6"}, {"overleftrightarrow", u"\u20E1"},
      {"dddot", u"\u20DB"},         {"ddddot", u"\u20DC"},
  };
  for (const auto& [n, chr] : kAccents)
    if (name == n) return chr;
  return nullptr;
}

// Commands whose font covers a single argument. SetFont must know each name added here, or it
// comes out as plain upright.
bool SetsFont(const std::string& name) {
  return name == "mathbf" || name == "mathrm" || name == "mathit" || name == "mathbb" ||
         name == "mathcal" || name == "mathscr" || name == "mathfrak" || name == "mathsf" ||
         name == "mathtt" || name == "boldsymbol" || name == "bm" || name == "mathnormal";
}

// The font switches of plain TeX ("{\\rm d}x") and the command that sets the same font.
const char* SwitchedFont(const std::string& name) {
  // The second name is passed to SetFont, so it has to be one that SetFont tells apart.
  static const std::pair<const char*, const char*> kSwitches[] = {
      {"rm", "mathrm"}, {"bf", "mathbf"}, {"it", "mathit"},
      {"sf", "mathsf"}, {"tt", "mathtt"}, {"cal", "mathcal"},
  };
  for (const auto& [n, font] : kSwitches)
    if (name == n) return font;
  return nullptr;
}

// The arrows that stretch over a label above them (and one below in brackets).
const char16_t* StretchedArrow(const std::string& name) {
  static const std::pair<const char*, const char16_t*> kArrows[] = {
      {"xrightarrow", u"\u2192"}, {"xleftarrow", u"\u2190"},      {"xRightarrow", u"\u21D2"},
      {"xLeftarrow", u"\u21D0"},  {"xleftrightarrow", u"\u2194"}, {"xLeftrightarrow", u"\u21D4"},
      {"xmapsto", u"\u21A6"},     {"xlongequal", u"="},
  };
  for (const auto& [n, chr] : kArrows)
    if (name == n) return chr;
  return nullptr;
}

// Sizes are not kept: "\Bigg(" and "\big(" give the same bracket.
bool IsBig(const std::string& name) {
  static const char* const kBig[] = {"big",  "Big",   "bigg",  "Bigg",  "bigl",  "bigr", "Bigl",
                                     "Bigr", "biggl", "biggr", "Biggl", "Biggr", "bigm", "Bigm"};
  for (const char* b : kBig)
    if (name == b) return true;
  return false;
}

}  // namespace

void Parser::Command(std::vector<Node>& items) {
  std::string name = TakeCommand();
  // "\," and "\{" are names of one character that is not a letter. They go off first, so the
  // handlers below see only names made of letters.
  if (name.size() == 1 && !IsLetter(static_cast<char16_t>(name[0])))
    return EscapedChar(items, name[0]);
  // True means the command was dealt with, not that something was added: "\label{a}" claims its
  // name and leaves items as they were.
  if (Construct(items, name) || Modulo(items, name)) return;
  if (SetsFont(name)) return Styled(items, name);
  if (Switch(name) || Wrapper(items, name)) return;
  if (TextCommand(items, name)) return;
  if (name == "left") return LeftRight(items);
  if (name == "begin") return Environment(items);
  // The Operator role keeps BindFences from pairing this bracket, so "\big(" may stand without a
  // partner.
  if (IsBig(name)) {
    items.push_back(MakeRun(DelimiterChar(), Role::Operator, Sty::Plain));
    return;
  }
  if (SpacingCommand(items, name)) return;
  if (name == "not") return Negated(items);
  // The symbol table comes last, so a name that a handler above claims never reaches it.
  const Symbol* sym = FindSymbol(name);
  if (!sym) throw Fail{};
  // Ordinary symbols go through Letter, as typed letters do. The others keep the role from the
  // table, because Bind relies on it to find brackets, large operators and function names.
  if (sym->role == Role::Ord && sym->sty == Sty::Italic)
    items.push_back(Letter(std::u16string(sym->text), Sty::Italic));
  else if (sym->role == Role::Ord)
    items.push_back(Letter(std::u16string(sym->text), Sty::Plain));
  else
    items.push_back(MakeRun(std::u16string(sym->text), sym->role, sym->sty));
}

void Parser::EscapedChar(std::vector<Node>& items, char c) {
  switch (c) {
    case ',':
      return Space(items, u"\u2009");
    case ':':
    case '>':
    case ' ':
      return Space(items, u"\u2005");
    case ';':
      return Space(items, u"\u2004");
    // LaTeX moves back a little here; a space of no width stands in for it.
    case '!':
      return Space(items, u"\u200B");
    // As operators, escaped braces are not matched by BindFences, and a sum or function name
    // before one does not take it as its operand.
    case '{':
    case '}':
    case '%':
    case '&':
    case '#':
    case '_':
      items.push_back(MakeRun(Widen(std::string(1, c)), Role::Operator, Sty::Plain));
      return;
    case '$':  // currency, as a bare $ is between \( \)
      items.push_back(MakeRun(u"$", Role::Ord, Sty::Plain));
      return;
    case '|':
      // As an operator this bar is not paired. After \left the same command goes through
      // DelimiterChar and gives U+2016 instead.
      items.push_back(MakeRun(u"\u2225", Role::Operator, Sty::Plain));
      return;
    default:
      throw Fail{};
  }
}

// The commands that build a structure from their arguments: fractions, binomials, roots,
// accents, bars, braces, arrows with a label, stacked symbols and boxes.
bool Parser::Construct(std::vector<Node>& items, const std::string& name) {
  // The size variants all give the same fraction. Each Arg moves p_, so the numerator must be read
  // first; "\frac12" works because an argument without braces takes a single digit.
  if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
    Node num = Arg();
    Node den = Arg();
    items.push_back(Make(Kind::Frac, {std::move(num), std::move(den)}));
    return true;
  }
  if (name == "binom" || name == "dbinom" || name == "tbinom") {
    Node top = Arg();
    Node bottom = Arg();
    Node f = Make(Kind::Frac, {std::move(top), std::move(bottom)});
    f.under_over = true;  // no bar
    items.push_back(MakeDelim(u"(", u")", {std::move(f)}));
    return true;
  }
  if (name == "sqrt") {
    SkipSpace();
    Node degree = MakeRow();
    // The degree ends at the first "]" outside braces, and a missing one fails. "\sqrt[3]{x}"
    // gives the children 3 and x; without brackets the degree stays an empty row, which the writer
    // hides.
    if (!AtEnd() && s_[p_] == u'[') {
      ++p_;
      degree = Row(Stop::Bracket);
    }
    Node base = Arg();
    items.push_back(Make(Kind::Rad, {std::move(degree), std::move(base)}));
    return true;
  }
  if (const char16_t* accent = Accent(name)) {
    Node n = Make(Kind::Acc, {Arg()});
    n.chr = accent;
    items.push_back(std::move(n));
    return true;
  }
  if (name == "overline" || name == "underline") {
    Node n = Make(Kind::Bar, {Arg()});
    n.top = name == "overline";
    items.push_back(std::move(n));
    return true;
  }
  if (name == "overbrace" || name == "underbrace" || name == "overparen" || name == "underparen") {
    Node n = Make(Kind::GroupChr, {Arg()});
    // True for names starting with "over". AttachScript compares top with the script's side, so
    // "\overbrace{x}^n" puts n above the brace as a limit, while a subscript there stays an
    // ordinary script.
    n.top = name.rfind("over", 0) == 0;
    n.chr = name == "overbrace"    ? u"\u23DE"
            : name == "underbrace" ? u"\u23DF"
            : n.top                ? u"\u23DC"
                                   : u"\u23DD";
    items.push_back(std::move(n));
    return true;
  }
  if (const char16_t* chr = StretchedArrow(name)) {
    SkipSpace();
    // The lower label comes first in the source but is attached last: "\xrightarrow[b]{a}" becomes
    // the arrow with a above it, and that whole wrapped again with b below. Empty brackets add no
    // second layer.
    Node below = MakeRow();
    if (!AtEnd() && s_[p_] == u'[') {
      ++p_;
      below = Row(Stop::Bracket);
    }
    Node arrow = Make(Kind::LimUpp, {MakeRun(chr, Role::Operator, Sty::Plain), Arg()});
    if (!below.kids.empty()) arrow = Make(Kind::LimLow, {std::move(arrow), std::move(below)});
    items.push_back(std::move(arrow));
    return true;
  }
  if (name == "overset" || name == "stackrel" || name == "underset") {
    Node over = Arg();
    Node base = Arg();
    items.push_back(
        Make(name == "underset" ? Kind::LimLow : Kind::LimUpp, {std::move(base), std::move(over)}));
    return true;
  }
  if (name == "boxed") {
    items.push_back(Make(Kind::Box, {Arg()}));
    return true;
  }
  return false;
}

// "mod" in brackets (\pmod) or between its operands.
bool Parser::Modulo(std::vector<Node>& items, const std::string& name) {
  // The brackets are plain operators, not a delimiter, so "\pmod{n}" stays a flat run of atoms in
  // the row and BindFences leaves it alone.
  if (name == "pmod") {
    Node arg = Arg();
    Space(items, u"\u2005");
    items.push_back(MakeRun(u"(", Role::Operator, Sty::Plain));
    items.push_back(MakeRun(u"mod", Role::Operator, Sty::Plain));
    Space(items, u"\u2005");
    items.push_back(std::move(arg));
    items.push_back(MakeRun(u")", Role::Operator, Sty::Plain));
    return true;
  }
  if (name == "bmod" || name == "mod") {
    Space(items, u"\u2005");
    items.push_back(MakeRun(u"mod", Role::Operator, Sty::Plain));
    Space(items, u"\u2005");
    return true;
  }
  return false;
}

// \operatorname and the text commands: their argument as plain text.
bool Parser::TextCommand(std::vector<Node>& items, const std::string& name) {
  if (name == "operatorname") {
    // The star makes a LimitFunction, so BindOperators sets a subscript under the name:
    // "\operatorname*{argmax}_x" has x below, and without the star x stays beside it.
    bool limits = !AtEnd() && s_[p_] == u'*';
    if (limits) ++p_;
    Node run = MakeRun(PlainText(), limits ? Role::LimitFunction : Role::Function, Sty::Plain);
    // Only what can belong to a name is let through, including the thin space PlainText makes of
    // "\,". Anything else fails the formula.
    for (char16_t ch : run.text)
      if (!IsLetter(ch) && !IsDigit(ch) && ch != u' ' && ch != u'-' && ch != u'\u2009')
        throw Fail{};
    if (run.text.empty()) throw Fail{};
    items.push_back(std::move(run));
    return true;
  }
  if (name == "text" || name == "textrm" || name == "textnormal" || name == "mbox" ||
      name == "hbox" || name == "textbf" || name == "textit" || name == "textsf" ||
      name == "texttt" || name == "textup") {
    // Bold and italic survive; \textsf, \texttt and the rest come out as plain text.
    Node run = MakeRun(PlainText(), Role::Ord,
                       name == "textbf"   ? Sty::Bold
                       : name == "textit" ? Sty::Italic
                                          : Sty::Plain);
    // Has the writer mark the run as normal text and take its weight from the word processor's run
    // properties, not from the math style.
    run.normal_text = true;
    if (!run.text.empty()) items.push_back(std::move(run));
    return true;
  }
  return false;
}

// Spaces by name, and the switches of style and numbering that change nothing here.
bool Parser::SpacingCommand(std::vector<Node>& items, const std::string& name) {
  // Claimed without adding anything, so that these names do not reach the symbol lookup. Rules
  // drawn by \hline are dropped.
  if (name == "displaystyle" || name == "textstyle" || name == "scriptstyle" ||
      name == "nonumber" || name == "notag" || name == "hline")
    return true;
  static const std::pair<const char*, const char16_t*> kSpaces[] = {
      {"quad", u"\u2001"},      {"qquad", u"\u2001\u2001"}, {"enspace", u"\u2002"},
      {"thinspace", u"\u2009"}, {"medspace", u"\u2005"},    {"thickspace", u"\u2004"},
  };
  for (const auto& [n, text] : kSpaces)
    if (name == n) {
      Space(items, text);
      return true;
    }
  return false;
}

void Parser::Styled(std::vector<Node>& items, const std::string& name) {
  // The old font returns after the argument, so in "\mathbf{A\mathrm{b}c}" the c is bold again. No
  // restoring is needed when Arg throws, since the whole parse ends there.
  Font saved = font_;
  SetFont(name);
  Node arg = Arg();
  font_ = saved;
  items.push_back(std::move(arg));
}

// "{\\rm d}x": the font of the command of that name up to the end of the group (Row puts the
// one before back).
bool Parser::Switch(const std::string& name) {
  const char* font = SwitchedFont(name);
  if (!font) return false;
  SetFont(font);
  return true;
}

void Parser::SetFont(const std::string& name) {
  font_.set = true;
  // A new font replaces the one around it and does not combine with it: "\mathbf{\mathcal{A}}" is
  // script with plain style, not bold script.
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
}

// Commands that add a little around their argument or nothing at all: an equation's number,
// a label, a space by length, a smashed or vertical phantom, bra-ket brackets, and lines
// stacked under a sum.
bool Parser::Wrapper(std::vector<Node>& items, const std::string& name) {
  // The number follows the formula in its row after two wide spaces: "\tag{1}" gives "(1)" and
  // "\tag*{1}" gives "1".
  if (name == "tag") {
    bool bare = !AtEnd() && s_[p_] == u'*';
    if (bare) ++p_;
    std::u16string text = PlainText();
    Space(items, u"\u2001\u2001");
    Node run = MakeRun(bare ? text : u"(" + text + u")", Role::Ord, Sty::Plain);
    run.normal_text = true;
    items.push_back(std::move(run));
    return true;
  }
  if (name == "mathop") {  // an operator by name, with its limits as \\lim has them
    Node arg = Arg();
    std::u16string text;
    const Node* row = &arg;
    // Peels off braces that hold only another group, as in "\mathop{{max}}", to reach the row with
    // the letters.
    while (row->kind == Kind::Row && row->kids.size() == 1 && row->kids[0].kind == Kind::Row)
      row = &row->kids[0];
    if (row->kind == Kind::Run) text = row->text;
    for (const Node& kid : row->kind == Kind::Row ? row->kids : std::vector<Node>{}) {
      // The name is one text run, so a fraction or a scripted letter inside cannot be part of it
      // and fails the formula.
      if (kid.kind != Kind::Run) throw Fail{};
      text += kid.text;
    }
    if (text.empty()) throw Fail{};
    items.push_back(MakeRun(text, Role::LimitFunction, Sty::Plain));
    return true;
  }
  if (name == "label") {
    PlainText();
    return true;
  }
  if (name == "hspace") {
    if (!AtEnd() && s_[p_] == u'*') ++p_;
    // The length is read and dropped: whatever it asks for, one wide space is set.
    PlainText();
    Space(items, u"\u2001");
    return true;
  }
  if (name == "smash") {
    SkipSpace();
    if (!AtEnd() && s_[p_] == u'[') {  // [t] or [b]: which side is smashed
      ++p_;
      SkipSpace();
      if (AtEnd() || (s_[p_] != u't' && s_[p_] != u'b')) throw Fail{};
      ++p_;
      Expect(u']');
    }
    items.push_back(Arg());
    return true;
  }
  if (name == "vphantom") {
    // Read only to move past it, yet still parsed, so an unknown command inside fails the formula
    // all the same.
    Arg();
    return true;
  }
  if (name == "bra" || name == "ket" || name == "braket") {
    Node arg = Arg();
    items.push_back(MakeDelim(name == "ket" ? u"|" : u"\u27E8", name == "bra" ? u"|" : u"\u27E9",
                              {std::move(arg)}));
    return true;
  }
  if (name == "substack") {
    Expect(u'{');
    // Rows takes the closing brace itself, so none is expected after it.
    items.push_back(EquationArray(Rows(Stop::StackLine)));
    return true;
  }
  return false;
}

// The braced argument of \text and \operatorname, as written: nested braces kept balanced,
// a few escapes read as their character, no math inside.
std::u16string Parser::PlainText() {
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
      // Compares before lowering. For "{a{b}c}" the inner "}" finds 1 and goes on, the last finds
      // 0 and stops, leaving "abc" without the braces.
      if (level-- == 0) break;
      continue;
    }
    if (c == u'$') throw Fail{};
    if (c == u'\\') {
      if (AtEnd()) throw Fail{};
      char16_t e = s_[p_++];
      if (e == u' ' || e == u'%' || e == u'&' || e == u'#' || e == u'_' || e == u'{' || e == u'}' ||
          e == u'$')
        text += e;
      else if (e == u',')
        text += u'\u2009';  // "arg\,max"
      else if (e == u';' || e == u':')
        text += u' ';
      else if (e != u'!')
        throw Fail{};
      continue;
    }
    // Line breaks and tabs become ordinary spaces, the character the writer looks for when it
    // decides to preserve spacing.
    text += IsSpace(c) ? u' ' : c;
  }
  return text;
}

// The delimiter after \left, \right, \middle and \big: a bracket, a bar, or "." for none.
std::u16string Parser::DelimiterChar() {
  SkipSpace();
  if (AtEnd()) throw Fail{};
  char16_t c = s_[p_];
  // Every case in this branch returns or throws, so the code after it runs only for a backslash
  // command.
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
  // The lookup result is used without a test, so every name listed here must stay in the symbol
  // table.
  for (const char* n : kNamed)
    if (name == n) return std::u16string(FindSymbol(n)->text);
  throw Fail{};
}

void Parser::LeftRight(std::vector<Node>& items) {
  std::u16string open = DelimiterChar();
  std::vector<Node> parts;
  std::u16string sep;
  for (;;) {
    // Row stops in front of \right or \middle, and the end of input makes it throw. An inner \left
    // reads its own \right, so the one met here belongs to this call. "\left( a \middle| b
    // \right)" gives the parts a and b with "|" as separator.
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

void Parser::Negated(std::vector<Node>& items) {
  std::vector<Node> next;
  SkipSpace();
  if (AtEnd()) throw Fail{};
  Atom(next, true);
  // Only a single run can be struck through; a group or a built structure after \not fails the
  // formula.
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
  // The fallback lays a combining slash over the text, so "\not+" is "+" followed by U+0338. Where
  // the table has a ready-made character it wins: "\not=" gives U+2260.
  std::u16string text = run.text + u"\u0338";
  for (const auto& [plain, negated] : kNegated)
    if (run.text == plain) text = negated;
  // The result is an operator whatever role the atom had, so a function name before it will not
  // take it as an operand.
  items.push_back(MakeRun(text, Role::Operator, Sty::Plain));
}

}  // namespace convert::math
