// Fuzzing the LaTeX math translation: every input either is left as typed or becomes markup
// that parses and follows the math schema's content models for the elements we write (the
// real schemas check whole documents in the docx tests; this keeps the fuzzer fast).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "convert/math/math.h"

namespace {

// In the pieces mode bytes pick pieces rich in the syntax, so random inputs mean something;
// a byte past the table stands for itself, which brings in characters no piece has.
const char16_t* const kPieces[] = {
    u"\\frac", u"{", u"}", u"^", u"_", u"\\sqrt", u"[", u"]", u"(", u")", u"|", u"\\left",
    u"\\right", u"\\middle", u".", u"\\begin{pmatrix}", u"\\end{pmatrix}", u"\\begin{cases}",
    u"\\end{cases}", u"\\begin{aligned}", u"\\end{aligned}", u"&", u"\\\\", u"\\sum", u"\\int",
    u"\\lim", u"\\sin", u"\\text{", u"\\mathbf", u"\\hat", u"\\underbrace", u"\\overbrace",
    u"\\limits", u"\\not", u"x", u"1", u"+", u"=", u" ", u"\\alpha", u"'", u"\\operatorname{",
    u"\u4E2D", u"\\,", u"\\pmod", u"\\boxed", u"\\overset", u"\\binom", u"\\begin{array}{c|l}",
    u"\\end{array}", u"\\\\[2pt]", u"\\big(", u"%", u"$", u"\\", u"\\{", u"<", u"\\langle",
    u"\\mathbb", u"\\overline", u"\\max", u"\\log", u"-", u"\\quad", u"\\vec", u"\\displaystyle",
};
constexpr size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

struct Part {
  const char* name;  // "*" for any formula element
  int min, max;
};
struct Model {
  const char* element;
  std::vector<Part> parts;
};

constexpr int kMany = 1 << 30;
const Part kMath = {"*", 0, kMany};

const std::vector<Model>& Models() {
  static const std::vector<Model> models = {
      {"m:oMath", {kMath}},
      {"m:e", {kMath}}, {"m:num", {kMath}}, {"m:den", {kMath}}, {"m:sub", {kMath}},
      {"m:sup", {kMath}}, {"m:deg", {kMath}}, {"m:lim", {kMath}}, {"m:fName", {kMath}},
      {"m:r", {{"m:rPr", 0, 1}, {"w:rPr", 0, 1}, {"m:t", 1, 1}}},
      {"m:rPr", {{"m:nor", 0, 1}, {"m:scr", 0, 1}, {"m:sty", 0, 1}, {"m:aln", 0, 1}}},
      {"w:rPr", {{"w:b", 0, 1}, {"w:i", 0, 1}}},
      {"m:f", {{"m:fPr", 0, 1}, {"m:num", 1, 1}, {"m:den", 1, 1}}},
      {"m:fPr", {{"m:type", 0, 1}}},
      {"m:rad", {{"m:radPr", 0, 1}, {"m:deg", 1, 1}, {"m:e", 1, 1}}},
      {"m:radPr", {{"m:degHide", 0, 1}}},
      {"m:sSub", {{"m:e", 1, 1}, {"m:sub", 1, 1}}},
      {"m:sSup", {{"m:e", 1, 1}, {"m:sup", 1, 1}}},
      {"m:sSubSup", {{"m:e", 1, 1}, {"m:sub", 1, 1}, {"m:sup", 1, 1}}},
      {"m:nary", {{"m:naryPr", 0, 1}, {"m:sub", 1, 1}, {"m:sup", 1, 1}, {"m:e", 1, 1}}},
      {"m:naryPr", {{"m:chr", 0, 1}, {"m:limLoc", 0, 1}, {"m:subHide", 0, 1}, {"m:supHide", 0, 1}}},
      {"m:d", {{"m:dPr", 0, 1}, {"m:e", 1, kMany}}},
      {"m:dPr", {{"m:begChr", 0, 1}, {"m:sepChr", 0, 1}, {"m:endChr", 0, 1}}},
      {"m:m", {{"m:mPr", 0, 1}, {"m:mr", 1, kMany}}},
      {"m:mPr", {{"m:baseJc", 0, 1}, {"m:plcHide", 0, 1}, {"m:mcs", 0, 1}}},
      {"m:mcs", {{"m:mc", 1, 64}}},
      {"m:mc", {{"m:mcPr", 0, 1}}},
      {"m:mcPr", {{"m:count", 0, 1}, {"m:mcJc", 0, 1}}},
      {"m:mr", {{"m:e", 1, kMany}}},
      {"m:acc", {{"m:accPr", 0, 1}, {"m:e", 1, 1}}},
      {"m:accPr", {{"m:chr", 0, 1}}},
      {"m:bar", {{"m:barPr", 0, 1}, {"m:e", 1, 1}}},
      {"m:barPr", {{"m:pos", 0, 1}}},
      {"m:func", {{"m:fName", 1, 1}, {"m:e", 1, 1}}},
      {"m:limLow", {{"m:e", 1, 1}, {"m:lim", 1, 1}}},
      {"m:limUpp", {{"m:e", 1, 1}, {"m:lim", 1, 1}}},
      {"m:groupChr", {{"m:groupChrPr", 0, 1}, {"m:e", 1, 1}}},
      {"m:groupChrPr", {{"m:chr", 0, 1}, {"m:pos", 0, 1}, {"m:vertJc", 0, 1}}},
      {"m:borderBox", {{"m:e", 1, 1}}},
      {"m:eqArr", {{"m:e", 1, kMany}}},
  };
  return models;
}

// Elements that may stand in a formula's content.
bool IsMathElement(std::string_view n) {
  static const char* const kNames[] = {"m:r", "m:f", "m:rad", "m:sSub", "m:sSup", "m:sSubSup",
                                       "m:nary", "m:d", "m:m", "m:acc", "m:bar", "m:func",
                                       "m:limLow", "m:limUpp", "m:groupChr", "m:borderBox", "m:eqArr"};
  for (const char* k : kNames)
    if (n == k) return true;
  return false;
}

// Leaves carrying m:val, with the values the schema allows (nullptr: one character or none).
bool ValidLeaf(const pugi::xml_node& n) {
  std::string_view name = n.name();
  std::string_view v = n.attribute("m:val").value();
  static const std::pair<const char*, const char*> kEnums[] = {
      {"m:type", " bar noBar lin skw "},    {"m:limLoc", " undOvr subSup "},
      {"m:pos", " top bot "},               {"m:vertJc", " top bot "},
      {"m:mcJc", " left center right inside outside "}, {"m:baseJc", " top center bottom "},
      {"m:sty", " p b i bi "},
      {"m:scr", " roman script fraktur double-struck sans-serif monospace "},
      {"m:degHide", " 1 "},                 {"m:subHide", " 1 "},
      {"m:supHide", " 1 "},                 {"m:plcHide", " 1 "},
      {"m:count", " 1 "},
  };
  if (n.first_child()) return false;
  for (const auto& [element, values] : kEnums)
    if (name == element) return std::strstr(values, (" " + std::string(v) + " ").c_str()) != nullptr;
  if (name == "m:chr" || name == "m:begChr" || name == "m:endChr" || name == "m:sepChr") {
    // ST_Char: at most one character; in UTF-8, one byte that is not a continuation.
    int characters = 0;
    for (char b : v) characters += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return characters <= 1;
  }
  return name == "m:nor" || name == "m:aln" || name == "w:b" || name == "w:i";
}

bool Valid(const pugi::xml_node& n) {
  std::string_view name = n.name();
  if (name == "m:t")  // text, or nothing (the run marking an alignment point)
    return !n.first_child() ||
           (n.first_child().type() == pugi::node_pcdata && !n.first_child().next_sibling());
  const Model* model = nullptr;
  for (const Model& m : Models())
    if (name == m.element) model = &m;
  if (!model) return ValidLeaf(n);
  pugi::xml_node c = n.first_child();
  for (const Part& part : model->parts) {
    int count = 0;
    while (c && count < part.max &&
           (std::strcmp(part.name, "*") == 0 ? IsMathElement(c.name()) : c.name() == std::string_view(part.name))) {
      if (!Valid(c)) return false;
      ++count;
      c = c.next_sibling();
    }
    if (count < part.min) return false;
  }
  if (c) return false;
  // Normal text excludes a script and a style: the schema offers one or the other.
  if (name == "m:rPr" && n.child("m:nor") && (n.child("m:scr") || n.child("m:sty"))) return false;
  if (name == "m:m") {  // every row has a cell per column
    auto mcs = n.child("m:mPr").child("m:mcs").children();
    auto columns = std::distance(mcs.begin(), mcs.end());
    for (pugi::xml_node row : n.children("m:mr"))
      if (std::distance(row.begin(), row.end()) != columns) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool display = data[0] & 1;
  bool pieces = data[0] & 2;  // else the bytes are the formula's text
  std::u16string tex;
  for (size_t i = 1; i < size && tex.size() < 4000; ++i) {
    if (pieces && data[i] < kPieceCount) {
      tex += kPieces[data[i]];
    } else if (data[i] >= 0xF0 && i + 1 < size) {
      tex += static_cast<char16_t>(data[i] << 8 | data[i + 1]);  // any UTF-16 unit, halves too
      ++i;
    } else {
      tex += static_cast<char16_t>(data[i]);
    }
  }
  auto omml = convert::math::LatexToOmml(tex, display);
  if (!omml) return 0;
  pugi::xml_document doc;
  if (!doc.load_buffer(omml->data(), omml->size(), pugi::parse_default | pugi::parse_ws_pcdata_single) ||
      !Valid(doc.first_child()) || std::strcmp(doc.first_child().name(), "m:oMath") != 0 ||
      doc.first_child().next_sibling())
    std::abort();
  return 0;
}
