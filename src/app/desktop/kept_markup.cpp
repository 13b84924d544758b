/*
 * Works out what a view should show for a piece of Word XML: nothing, plain text, an equation in
 * linear form, or a label for what it does not draw. LookOfKept parses the fragment, takes its
 * first element and runs through tests whose order matters: hidden markup, then equations, single
 * characters, notes, drawings, and at last ordinary text. Equations go to LinearMath, where Linear
 * and Children call each other down the tree and build the string from the inside out. Elements
 * are matched by local name, with IsMathNode to tell equation markup from Word's own.
 */
#include "kept_markup.h"

#include <QCoreApplication>
#include <QStringList>
#include <pugixml.hpp>
#include <string_view>

namespace desktop {

namespace {

std::string_view Local(const pugi::xml_node& n) {
  std::string_view s = n.name();
  size_t colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Goes by the literal prefix, since w:r and m:r, or w:t and m:t, have the same local name.
bool IsMathNode(const pugi::xml_node& n) { return std::string_view(n.name()).rfind("m:", 0) == 0; }

// With no match the attribute is null, and pugixml gives "" for its value, so LookOfKept reads it
// unchecked.
pugi::xml_attribute LocalAttr(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_attribute a : n.attributes()) {
    std::string_view s = a.name();
    size_t colon = s.find(':');
    if ((colon == std::string_view::npos ? s : s.substr(colon + 1)) == local) return a;
  }
  return {};
}

// A null node has no children in pugixml, so calls can be nested: a missing outer element gives a
// null result.
pugi::xml_node Child(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element && Local(c) == local) return c;
  return {};
}

// A property's m:val (m:chr, m:begChr ...) inside the element's own properties.
QString PropVal(const pugi::xml_node& n, std::string_view pr, std::string_view prop,
                const QString& absent) {
  pugi::xml_node p = Child(Child(n, pr), prop);
  // A property that is there without a value differs from one that is absent: an empty begChr
  // means no opening bracket, a missing one means "(".
  if (!p) return absent;
  pugi::xml_attribute v = LocalAttr(p, "val");
  return v ? QString::fromUtf8(v.value()) : QString();
}

QString Text(const pugi::xml_node& n) {
  QString out;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      out += QString::fromUtf8(c.value());
  return out;
}

// Whether a script or a fraction's part needs brackets in the linear form: a single symbol
// or a number does not.
QString Group(const QString& s) {
  // Two UTF-16 units starting with a high surrogate are one symbol, such as a mathematical italic
  // letter. Beyond that, "12.5" and "ab" stay as they are, while "a+b" becomes "(a+b)".
  if (s.size() <= 1 || (s.size() == 2 && s[0].isHighSurrogate())) return s;
  bool number = true;
  for (QChar c : s) number = number && (c.isDigit() || c == '.');
  if (number) return s;
  bool word = true;
  for (QChar c : s) word = word && c.isLetter();
  return word ? s : "(" + s + ")";
}

QString Linear(const pugi::xml_node& n);

QString Children(const pugi::xml_node& n, const char* sep = "") {
  QStringList parts;
  bool afterFraction = false;
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view l = Local(c);
    if (l.size() > 2 && l.substr(l.size() - 2) == "Pr") continue;  // properties
    QString part = Linear(c);
    // "1/2 mv^2": a fraction ends where a space stands, as in the linear format.
    if (afterFraction && !*sep && !part.isEmpty() && part[0].isLetterOrNumber()) part.prepend(' ');
    afterFraction = IsMathNode(c) && l == "f";
    // Empty parts are kept too: a matrix row of a, nothing and c becomes "a&&c", and its columns
    // stay in place.
    parts << part;
  }
  return parts.join(QString::fromUtf8(sep));
}

QString Part(const pugi::xml_node& n, std::string_view local) {
  pugi::xml_node c = Child(n, local);
  return c ? Children(c) : QString();
}

QString Scripts(const pugi::xml_node& n) {
  QString out;
  QString sub = Part(n, "sub"), sup = Part(n, "sup");
  if (!sub.isEmpty()) out += "_" + Group(sub);
  if (!sup.isEmpty()) out += "^" + Group(sup);
  return out;
}

// Each case fetches the parts it needs by name; an m: element without a case falls through to its
// children, as m:r and m:oMath do.
QString Linear(const pugi::xml_node& n) {
  if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
    return QString::fromUtf8(n.value());
  if (n.type() != pugi::node_element) return {};
  std::string_view l = Local(n);
  if (!IsMathNode(n)) {
    // Word markup inside an equation (w:r in m:r's place, bookmarks): its text only.
    if (l == "t") return Text(n);
    return l == "r" || l == "ins" || l == "sdt" || l == "sdtContent" ? Children(n) : QString();
  }
  if (l == "t") return Text(n);
  if (l == "f") {
    QString num = Part(n, "num"), den = Part(n, "den");
    QString type = PropVal(n, "fPr", "type", "bar");
    // A stack without a bar, such as a binomial coefficient: n over k gives "(n¦k)". Other types
    // are written with a slash.
    if (type == "noBar") return "(" + num + "¦" + den + ")";
    return Group(num) + "/" + Group(den);
  }
  if (l == "sSup" || l == "sSub" || l == "sSubSup") return Group(Part(n, "e")) + Scripts(n);
  if (l == "sPre") return Scripts(n) + Group(Part(n, "e"));
  if (l == "rad") {
    QString deg = Part(n, "deg"), e = Part(n, "e");
    if (deg.isEmpty()) return "√" + Group(e);
    if (deg == "3") return "∛" + Group(e);
    if (deg == "4") return "∜" + Group(e);
    return "√(" + deg + "&" + e + ")";
  }
  if (l == "d") {
    // These defaults hold when the property is missing. With begChr "[" and endChr "]", the items
    // a and b give "[a|b]".
    QString beg = PropVal(n, "dPr", "begChr", "("), end = PropVal(n, "dPr", "endChr", ")");
    QString sep = PropVal(n, "dPr", "sepChr", "|");
    QStringList items;
    for (pugi::xml_node c : n.children())
      if (c.type() == pugi::node_element && Local(c) == "e") items << Children(c);
    return beg + items.join(sep) + end;
  }
  if (l == "nary") {
    // A sum of x from i=1 to n gives "∑_(i=1)^n x"; without a chr the sign is an integral.
    QString chr = PropVal(n, "naryPr", "chr", "∫");
    return chr + Scripts(n) + " " + Part(n, "e");
  }
  if (l == "func") {
    QString e = Part(n, "e");
    return Part(n, "fName") + (e.startsWith('(') ? "" : " ") + e;
  }
  if (l == "limLow") return Part(n, "e") + "_" + Group(Part(n, "lim"));
  if (l == "limUpp") return Part(n, "e") + "^" + Group(Part(n, "lim"));
  if (l == "acc") {
    QString chr = PropVal(n, "accPr", "chr", QString(QChar(0x0302)));
    QString e = Part(n, "e");
    // The default accent, U+0302, is a combining mark that joins the character before it, so a
    // longer base is put in brackets first.
    return e.size() == 1 ? e + chr : "(" + e + ")" + chr;
  }
  if (l == "bar") {
    QString e = Part(n, "e");
    bool below = PropVal(n, "barPr", "pos", "bot") == "bot";
    return (below ? "▁" : "¯") + Group(e);
  }
  if (l == "groupChr") return Group(Part(n, "e")) + PropVal(n, "groupChrPr", "chr", "⏟");
  if (l == "m") {
    QStringList rows;
    for (pugi::xml_node r : n.children())
      if (r.type() == pugi::node_element && Local(r) == "mr") rows << Children(r, "&");
    // A two by two matrix gives "■(a&b@c&d)": & parts the cells, @ the rows.
    return "■(" + rows.join("@") + ")";
  }
  if (l == "eqArr") return "█(" + Children(n, "@") + ")";
  if (l == "oMathPara") return Children(n, "\n");
  return Children(n);
}

// The characters of the Symbol font that equations and bullets use most, by their code in
// the font (a w:sym's F0xx, less F000).
QString SymbolChar(unsigned code) {
  // Each table needs 26 characters of one UTF-16 unit each, in the font's order of a to z: "c" is
  // index 2, which is χ.
  static const char16_t kGreekLower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
  static const char16_t kGreekUpper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
  if (code >= 'a' && code <= 'z') return QString(QChar(kGreekLower[code - 'a']));
  if (code >= 'A' && code <= 'Z') return QString(QChar(kGreekUpper[code - 'A']));
  switch (code) {
    case 0xB7:
      return "•";
    case 0xB4:
      return "×";
    case 0xB8:
      return "÷";
    case 0xB1:
      return "±";
    case 0xA3:
      return "≤";
    case 0xB3:
      return "≥";
    case 0xB9:
      return "≠";
    case 0xA5:
      return "∞";
    case 0xAE:
      return "→";
    default:
      return {};
  }
}

// The context must be the one named in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation.
QString Tr(const char* text) { return QCoreApplication::translate("desktop::PreviewView", text); }

// The text a piece of Word markup shows: its runs' text, tabs and breaks.
void VisibleText(const pugi::xml_node& n, QString& out) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    // Deleted text, field codes and properties are passed over with all they contain; unlisted
    // elements are searched through, so text in nested runs is found.
    std::string_view l = Local(c);
    if (l == "t" && !IsMathNode(c))
      out += Text(c);
    else if (l == "tab")
      out += '\t';
    else if (l == "br" || l == "cr")
      out += QChar(QChar::LineSeparator);
    else if (l == "delText" || l == "instrText" || l == "del" || l == "rPr" || l == "pPr" ||
             l == "sdtPr" || l == "sdtEndPr")
      continue;
    else
      VisibleText(c, out);
  }
}

// Looks at the descendants at any depth but not at n itself, which LookOfKept tests on its own.
bool Holds(const pugi::xml_node& n, std::initializer_list<std::string_view> locals) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    for (std::string_view l : locals)
      if (Local(c) == l) return true;
    if (Holds(c, locals)) return true;
  }
  return false;
}

pugi::xml_node FindMath(const pugi::xml_node& n) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    // The outermost match in document order wins, so an oMathPara is found before the oMath in it
    // and the display form is kept.
    if (IsMathNode(c) && (Local(c) == "oMath" || Local(c) == "oMathPara")) return c;
    if (pugi::xml_node m = FindMath(c)) return m;
  }
  return {};
}

bool Parse(const std::string& xml, pugi::xml_document& doc) {
  // parse_ws_pcdata keeps text of nothing but spaces, which counts in a run; parse_fragment admits
  // several top-level nodes and text between them. load_buffer copies the input, so doc does not
  // depend on xml.
  return doc.load_buffer(xml.data(), xml.size(),
                         pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment);
}

}  // namespace

QString LinearMath(const std::string& omml) {
  pugi::xml_document doc;
  if (!Parse(omml, doc)) return {};
  QStringList parts;
  for (pugi::xml_node c : doc.children()) parts << Linear(c);
  return parts.join(QString());
}

KeptLook LookOfKept(const std::string& xml) {
  KeptLook look;
  pugi::xml_document doc;
  if (!Parse(xml, doc)) {
    look.kind = KeptLook::Unknown;
    look.text = Tr(QT_TRANSLATE_NOOP("desktop::PreviewView", "markup"));
    return look;
  }
  pugi::xml_node n = doc.first_child();
  while (n && n.type() != pugi::node_element) n = n.next_sibling();
  if (!n) return look;  // stray text or white space between runs: the host shows none
  std::string_view l = Local(n);
  static constexpr std::string_view kHidden[] = {"bookmarkStart",
                                                 "bookmarkEnd",
                                                 "proofErr",
                                                 "permStart",
                                                 "permEnd",
                                                 "commentRangeStart",
                                                 "commentRangeEnd",
                                                 "commentReference",
                                                 "lastRenderedPageBreak",
                                                 "fldChar",
                                                 "instrText",
                                                 "delText",
                                                 "del",
                                                 "moveFrom",
                                                 "moveFromRangeStart",
                                                 "moveFromRangeEnd",
                                                 "moveToRangeStart",
                                                 "moveToRangeEnd",
                                                 "softHyphen",
                                                 "annotationRef",
                                                 "footnoteRef",
                                                 "endnoteRef",
                                                 "separator",
                                                 "continuationSeparator",
                                                 "rPr",
                                                 "pPr"};
  // Names are compared without their prefix. This comes before the other tests because a deletion
  // may hold equations, drawings or text that they would show.
  for (std::string_view h : kHidden)
    if (l == h) return look;
  pugi::xml_node math = IsMathNode(n) && (l == "oMath" || l == "oMathPara") ? n : FindMath(n);
  if (math) {
    look.kind = KeptLook::Math;
    look.display = Local(math) == "oMathPara";
    // Made from the whole fragment, not just the math node found, so other equations beside it at
    // the top level are included.
    look.text = LinearMath(xml);
    if (look.text.isEmpty()) look.text = " ";
    return look;
  }
  if (l == "sym") {
    unsigned code = QString::fromUtf8(LocalAttr(n, "char").value()).toUInt(nullptr, 16);
    look.symbolFont = QString::fromUtf8(LocalAttr(n, "font").value());
    // F061 less F000 is 61, the code of "a", which SymbolChar maps to α. A code below F000 is
    // taken as the font's own.
    unsigned inFont = code >= 0xF000 ? code - 0xF000 : code;
    QString mapped = look.symbolFont.compare("Symbol", Qt::CaseInsensitive) == 0
                         ? SymbolChar(inFont)
                         : QString();
    look.kind = KeptLook::Text;
    look.text = mapped.isEmpty() ? QString(QChar(char16_t(code))) : mapped;
    // A mapped character is plain Unicode and no longer needs the font; an unmapped one keeps its
    // raw code, which has to be read together with the font's name.
    if (!mapped.isEmpty()) look.symbolFont.clear();
    return look;
  }
  if (l == "noBreakHyphen") {
    look.kind = KeptLook::Text;
    look.text = QString(QChar(0x2011));
    return look;
  }
  if (l == "tab" || l == "ptab") {
    look.kind = KeptLook::Text;
    look.text = "\t";
    return look;
  }
  if (l == "br" || l == "cr") {
    look.kind = KeptLook::Text;
    look.text = QString(QChar(QChar::LineSeparator));
    return look;
  }
  if (l == "footnoteReference" || l == "endnoteReference") {
    look.kind = KeptLook::Unknown;
    look.text = Tr(QT_TRANSLATE_NOOP("desktop::PreviewView", "note"));
    return look;
  }
  // Tested before the text: a text box in a drawing holds runs, and VisibleText would show their
  // words in place of the drawing.
  bool drawn = l == "drawing" || l == "pict" || l == "object" || l == "AlternateContent" ||
               Holds(n, {"drawing", "pict", "object"});
  if (drawn) {
    look.kind = KeptLook::Unknown;
    look.text = Tr(QT_TRANSLATE_NOOP("desktop::PreviewView", "drawing"));
    return look;
  }
  QString text;
  // VisibleText looks at children alone, so a w:t at the top needs its own way.
  if (l == "t")
    text = Text(n);
  else
    VisibleText(n, text);
  if (!text.isEmpty()) {
    look.kind = KeptLook::Text;
    look.text = text;
    return look;
  }
  // Containers that show only what they hold (an empty content control, a field without
  // its result) show nothing; other elements are something the view does not know.
  static constexpr std::string_view kContainers[] = {
      "sdt", "fldSimple", "ins", "smartTag", "customXml", "hyperlink", "moveTo", "dir", "bdo", "r"};
  for (std::string_view c : kContainers)
    if (l == c) return look;
  // The element's full name, prefix included, serves as the label and is not translated.
  look.kind = KeptLook::Unknown;
  look.text = QString::fromUtf8(n.name());
  return look;
}

}  // namespace desktop
