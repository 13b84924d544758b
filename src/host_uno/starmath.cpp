/*
 * Turns one Office Math element into StarMath text by walking its XML tree recursively.
 * OmmlToStarMath parses the input and hands the root to Row, which joins what Element gives for
 * each child. Element picks a construct by tag name and goes back through Group for the nested
 * parts, down to Run, which spells out the characters. A construct, delimiter or accent without a
 * mapping throws std::runtime_error at whatever depth it stands; the entry point turns that into
 * host::Error, so a half-converted formula is not returned.
 */
#include "host_uno/starmath.h"

#include <pugixml.hpp>

#include <map>
#include <stdexcept>

#include "host/host.h"
#include "host/text.h"

namespace host_uno {

namespace {

// A child by its name without the "m:" prefix.
pugi::xml_node Kid(pugi::xml_node n, const char* name) {
  // pugixml answers a missing child with an empty node, and a lookup in an empty node with another
  // empty one, so nested calls such as Val(Kid(n, "fPr"), ...) need no check in between.
  return n.child((std::string("m:") + name).c_str());
}
// The fallback serves both a missing element and one without m:val; a value that is present but
// empty comes back empty.
std::string Val(pugi::xml_node props, const char* name, const std::string& fallback = "") {
  pugi::xml_node p = Kid(props, name);
  if (!p) return fallback;
  pugi::xml_attribute a = p.attribute("m:val");
  return a ? a.value() : fallback;
}
// A switch that is present without a value counts as on: <m:degHide/> is true, m:val="0" false, a
// missing element false.
bool On(pugi::xml_node props, const char* name) {
  pugi::xml_node p = Kid(props, name);
  if (!p) return false;
  std::string v = p.attribute("m:val").value();
  return v.empty() || v == "1" || v == "on" || v == "true";
}

const std::map<std::u16string, std::string>& Symbols() {
  // Run looks up one UTF-16 unit at a time, so a longer key would not be found. Brackets are
  // escaped to stand as plain characters: unescaped, StarMath would want them in pairs.
  static const std::map<std::u16string, std::string> symbols = {
      {u"±", "+-"},       {u"∓", "-+"},       {u"×", "times"},
      {u"·", "cdot"},     {u"⋅", "cdot"},     {u"÷", "div"},
      {u"≈", "approx"},   {u"≤", "<="},       {u"≥", ">="},
      {u"≠", "<>"},       {u"≡", "equiv"},    {u"∼", "sim"},
      {u"≃", "simeq"},    {u"∝", "prop"},     {u"→", "toward"},
      {u"⇒", "drarrow"},  {u"⇔", "dlrarrow"}, {u"∞", "infinity"},
      {u"∂", "partial"},  {u"∇", "nabla"},    {u"∈", "in"},
      {u"∉", "notin"},    {u"⊂", "subset"},   {u"⊆", "subseteq"},
      {u"⊃", "supset"},   {u"∪", "union"},    {u"∩", "intersection"},
      {u"∀", "forall"},   {u"∃", "exists"},   {u"…", "dotslow"},
      {u"⋯", "dotsaxis"}, {u"′", "'"},        {u"ℏ", "%HBAR"},
      {u"∅", "emptyset"}, {u"¬", "neg"},      {u"∧", "and"},
      {u"∨", "or"},       {u"<", "<"},        {u">", ">"},
      {u"=", "="},        {u"+", "+"},        {u"-", "-"},
      {u"−", "-"},        {u"/", "/"},        {u"*", "*"},
      {u",", ","},        {u".", "."},        {u";", ";"},
      {u":", ":"},        {u"!", "!"},        {u"|", "lline"},
      {u"(", "\\("},      {u")", "\\)"},      {u"[", "\\["},
      {u"]", "\\]"},      {u"{", "\\{"},      {u"}", "\\}"},
  };
  return symbols;
}

std::string Greek(char16_t c) {
  // In the order of the Unicode block from U+03B1, which has the final sigma before sigma. U+03C0
  // less U+03B1 is 15, "pi".
  static const char* lower[] = {
      "alpha", "beta",   "gamma",   "delta", "epsilon", "zeta",    "eta",  "theta", "iota",
      "kappa", "lambda", "mu",      "nu",    "xi",      "omicron", "pi",   "rho",   "varsigma",
      "sigma", "tau",    "upsilon", "phi",   "chi",     "psi",     "omega"};
  if (c >= 0x3B1 && c <= 0x3C9) return std::string("%") + lower[c - 0x3B1];
  // The capitals run parallel to the small letters, with U+03A2 unassigned where the final sigma
  // would be: U+03A3 less U+0391 is 18, giving "%SIGMA".
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
    std::string n = lower[c - 0x391];
    for (auto& ch : n) ch = static_cast<char>(toupper(ch));
    return "%" + n;
  }
  if (c == 0x3D5) return "%varphi";
  if (c == 0x3F5) return "%varepsilon";
  if (c == 0x3D1) return "%vartheta";
  return {};
}

std::string Quoted(const std::u16string& t) {
  std::string out = "\"";
  for (char16_t c : t) {
    if (c == u'"') out += "\\";
    out += host::Utf8(std::u16string(1, c));
  }
  return out + "\"";
}

// A run's text as StarMath: names and numbers as they stand (a name in italic, unless the
// run is upright), operators by StarMath's names, anything else quoted.
std::string Run(pugi::xml_node r) {
  pugi::xml_node props = Kid(r, "rPr");
  std::u16string t = host::Utf16(Kid(r, "t").text().get());
  if (t.empty()) return {};
  // Quoted whole, so that no word or sign in normal text is read as a StarMath command.
  if (On(props, "nor")) return Quoted(t);
  bool upright = Val(props, "sty") == "p";
  std::string out;
  // The letters and digits collected so far, written out by flush when something ends them:
  // "3.5x+1" gives " 3.5 x + 1".
  std::u16string word;
  auto flush = [&] {
    if (word.empty()) return;
    bool name = (word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z');
    out += " " + std::string(name && upright ? "nitalic " : "") + host::Utf8(word);
    word.clear();
  };
  for (char16_t c : t) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // A point joins the word only when the word began with a digit; otherwise it goes through
    // Symbols as a sign.
    if (alnum || (c == '.' && !word.empty() && word[0] >= '0' && word[0] <= '9')) {
      // a letter after digits starts a name of its own (2a is 2 a)
      if (!word.empty() && (word.back() >= '0' && word.back() <= '9') && !(c >= '0' && c <= '9') &&
          c != '.')
        flush();
      word += c;
      continue;
    }
    // The pending word comes before this character, so it must be written first.
    flush();
    if (c == u' ' || c == 0x2009 || c == 0x2005) {
      out += " `";
      continue;
    }
    std::string g = Greek(c);
    if (!g.empty()) {
      out += " " + g;
      continue;
    }
    auto it = Symbols().find(std::u16string(1, c));
    out += " " + (it != Symbols().end() ? it->second : Quoted(std::u16string(1, c)));
  }
  // No character follows the last word to end it.
  flush();
  return out;
}

// Declared ahead because Row, Element and Group call one another.
std::string Row(pugi::xml_node n);

// The braces make a whole row one operand for "over", "^", "sqrt" and the like. An empty or
// missing part still gives "{ }", so the operator keeps its operand.
std::string Group(pugi::xml_node n) { return "{" + Row(n) + " }"; }

std::string Left(const std::string& c) {
  static const std::map<std::string, std::string> m = {
      {"(", "("},      {"[", "["},     {"{", "lbrace"}, {"|", "lline"}, {"‖", "ldline"},
      {"⟨", "langle"}, {"⌈", "lceil"}, {"⌊", "lfloor"}, {"", "none"}};
  auto it = m.find(c);
  if (it == m.end()) throw std::runtime_error("delimiter " + c);
  return it->second;
}
std::string Right(const std::string& c) {
  static const std::map<std::string, std::string> m = {
      {")", ")"},      {"]", "]"},     {"}", "rbrace"}, {"|", "rline"}, {"‖", "rdline"},
      {"⟩", "rangle"}, {"⌉", "rceil"}, {"⌋", "rfloor"}, {"", "none"}};
  auto it = m.find(c);
  if (it == m.end()) throw std::runtime_error("delimiter " + c);
  return it->second;
}

std::string Element(pugi::xml_node n) {
  std::string name = n.name();
  // Text nodes have no name in pugixml, so they end here too.
  if (name.rfind("m:", 0) != 0) return {};
  name = name.substr(2);
  if (name == "r") return Run(n);
  if (name == "f") {
    // Any type but noBar and lin is set as a stacked fraction: 1 and 2 give " { 1 } over { 2 }".
    std::string type = Val(Kid(n, "fPr"), "type", "bar");
    std::string num = Group(Kid(n, "num")), den = Group(Kid(n, "den"));
    if (type == "noBar") return " binom" + num + den;
    if (type == "lin") return " " + num + " / " + den;
    return " " + num + " over " + den;
  }
  if (name == "rad") {
    pugi::xml_node deg = Kid(n, "deg");
    // An empty degree counts as none, since nroot needs one to show.
    if (On(Kid(n, "radPr"), "degHide") || !deg || Row(deg).empty())
      return " sqrt" + Group(Kid(n, "e"));
    return " nroot" + Group(deg) + Group(Kid(n, "e"));
  }
  if (name == "sSup") return " " + Group(Kid(n, "e")) + "^" + Group(Kid(n, "sup"));
  if (name == "sSub") return " " + Group(Kid(n, "e")) + "_" + Group(Kid(n, "sub"));
  if (name == "sSubSup")
    return " " + Group(Kid(n, "e")) + "_" + Group(Kid(n, "sub")) + "^" + Group(Kid(n, "sup"));
  if (name == "nary") {
    pugi::xml_node props = Kid(n, "naryPr");
    std::string chr = Val(props, "chr", "∫");
    static const std::map<std::string, std::string> ops = {
        {"∑", "sum"},   {"∏", "prod"}, {"∐", "coprod"}, {"∫", "int"},         {"∬", "iint"},
        {"∭", "iiint"}, {"∮", "lint"}, {"⋃", "Union"},  {"⋂", "Intersection"}};
    auto it = ops.find(chr);
    if (it == ops.end()) throw std::runtime_error("operator " + chr);
    std::string out = " " + it->second;
    // A limit is left out only when it is hidden; one that is shown but empty is written as "{ }".
    if (!On(props, "subHide")) out += " from" + Group(Kid(n, "sub"));
    if (!On(props, "supHide")) out += " to" + Group(Kid(n, "sup"));
    return out + " " + Group(Kid(n, "e"));
  }
  if (name == "d") {
    pugi::xml_node props = Kid(n, "dPr");
    // Testing for the element first tells a missing one, which means the default character, from
    // one that is there with its own value.
    std::string open = Kid(props, "begChr") ? Val(props, "begChr") : "(";
    std::string close = Kid(props, "endChr") ? Val(props, "endChr") : ")";
    std::string sep = Kid(props, "sepChr") ? Val(props, "sepChr") : "|";
    std::string out = " left " + Left(open);
    bool first = true;
    for (pugi::xml_node e : n.children("m:e")) {
      if (!first) out += sep == "|" ? " mline" : " " + Quoted(host::Utf16(sep));
      first = false;
      out += " " + Group(e);
    }
    return out + " right " + Right(close);
  }
  if (name == "m") {
    // "#" parts cells and "##" rows: two rows of two give " matrix{ { a } # { b } ## { c } # { d }
    // }".
    std::string out = " matrix{";
    bool firstRow = true;
    for (pugi::xml_node mr : n.children("m:mr")) {
      if (!firstRow) out += " ##";
      firstRow = false;
      bool firstCell = true;
      for (pugi::xml_node e : mr.children("m:e")) {
        if (!firstCell) out += " #";
        firstCell = false;
        out += " " + Group(e);
      }
    }
    return out + " }";
  }
  if (name == "acc") {
    // An accent that names no character is a hat.
    std::string chr = Val(Kid(n, "accPr"), "chr", "\xCC\x82");
    static const std::map<std::string, std::string> accents = {
        {"\xCC\x82", "hat"},   {"^", "hat"},
        {"\xCC\x83", "tilde"}, {"~", "tilde"},
        {"\xCC\x84", "bar"},   {"\xCC\x85", "overline"},
        {"\xC2\xAF", "bar"},   {"\xE2\x83\x97", "vec"},
        {"\xCC\x87", "dot"},   {"\xCC\x88", "ddot"},
        {"\xCB\x87", "check"}, {"\xCC\x8C", "check"},
        {"\xCC\x86", "breve"}, {"\xCC\x81", "acute"},
        {"\xCC\x80", "grave"}, {"\xE2\x83\xA1", "harpoon"}};
    auto it = accents.find(chr);
    if (it == accents.end()) throw std::runtime_error("accent " + chr);
    return " " + it->second + Group(Kid(n, "e"));
  }
  if (name == "bar")
    return std::string(Val(Kid(n, "barPr"), "pos", "bot") == "top" ? " overline" : " underline") +
           Group(Kid(n, "e"));
  if (name == "func") {
    std::string fn = Row(Kid(n, "fName"));
    static const char* known[] = {"sin",  "cos",  "tan",    "cot",    "sinh",   "cosh",
                                  "tanh", "coth", "arcsin", "arccos", "arctan", "arccot",
                                  "ln",   "log",  "exp",    "lim",    "liminf", "limsup"};
    // Run may have put " nitalic " or just a space before the name. The longer prefix is tried
    // first: with the space gone it would no longer match, and an upright "sin" would miss the
    // list.
    std::string plain = fn;
    for (const char* prefix : {" nitalic ", " "})
      if (plain.rfind(prefix, 0) == 0) plain = plain.substr(std::string(prefix).size());
    for (const char* k : known)
      if (plain == k) return " " + plain + " " + Group(Kid(n, "e"));
    return " func " + Group(Kid(n, "fName")) + " " + Group(Kid(n, "e"));
  }
  if (name == "limLow") return " " + Group(Kid(n, "e")) + " csub " + Group(Kid(n, "lim"));
  if (name == "limUpp") return " " + Group(Kid(n, "e")) + " csup " + Group(Kid(n, "lim"));
  if (name == "groupChr") {
    // Only the position is read, not the grouping character. The closing "{}" is the brace's
    // label, an operand StarMath expects.
    bool top = Val(Kid(n, "groupChrPr"), "pos", "bot") == "top";
    return " " + Group(Kid(n, "e")) + (top ? " overbrace" : " underbrace") + " {}";
  }
  // The contents as one group; property children such as boxPr give nothing, by the test for "Pr"
  // below.
  if (name == "borderBox" || name == "box" || name == "e" || name == "oMath") return " " + Group(n);
  if (name == "eqArr") {
    std::string out = " stack{";
    bool first = true;
    for (pugi::xml_node e : n.children("m:e")) {
      if (!first) out += " #";
      first = false;
      out += " " + Group(e);
    }
    return out + " }";
  }
  // The cases above read the properties they need through Kid; this skips those that Row meets
  // among ordinary children. It has to come before the throw, or a box with properties would fail.
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "Pr") == 0) return {};  // properties
  // Refused, not skipped: dropping an element would change the formula unnoticed.
  throw std::runtime_error("element m:" + name);
}

std::string Row(pugi::xml_node n) {
  std::string out;
  for (pugi::xml_node k : n.children()) out += Element(k);
  return out;
}

}  // namespace

std::string OmmlToStarMath(const std::string& omml) {
  pugi::xml_document doc;
  // The fragment leaves the prefix m: undeclared; pugixml keeps names as written.
  if (!doc.load_string(omml.c_str())) throw host::Error("公式无法读取");
  // The root must be m:oMath itself; a wrapper around it is refused.
  pugi::xml_node math = doc.child("m:oMath");
  if (!math) throw host::Error("公式无法读取");
  try {
    std::string out = Row(math);
    return out.empty() ? out : out.substr(1);
  } catch (const std::runtime_error& e) {
    // The message ends with what was refused, for example "element m:phant".
    throw host::Error(std::string("Writer 公式不支持: ") + e.what());
  }
}

}  // namespace host_uno
