// The tree of tree.h written as Office Math markup, each element's children in the order the
// math schema requires, so the word processor opens what we write without repairing it.
#include <string>

#include "convert/math/math.h"
#include "convert/math/parse.h"

namespace convert::math {

namespace {

// Walks a formula's tree once and appends its markup to a single string. Content picks the form
// for a node's kind, and the helpers for fractions, roots and the like call Arg, which calls
// Content again for each child, so out_ grows strictly in document order and nothing is inserted
// later. LatexToOmml drives it: check the source, parse it, write the tree, wrap the result.
// Children are found by position in kids, so the order the parser builds them in must match the
// order read here.
class Writer {
 public:
  std::string Take() { return std::move(out_); }

  void Content(const Node& n) {
    // A row has no element of its own: its children are written straight into the parent, so
    // nested groups flatten and an empty row writes nothing.
    if (n.kind == Kind::Row) {
      for (const Node& kid : n.kids) Content(kid);
      return;
    }
    switch (n.kind) {
      case Kind::Run:
        return Run(n);
      case Kind::Row:
        return;
      case Kind::Frac:
        return Frac(n);
      case Kind::Rad:
        return Rad(n);
      case Kind::Scripts: {
        // The slots are fixed as base, subscript, superscript, even when one script is absent.
        // "x^2" therefore has has_sup alone, gets sSup, and takes its 2 from kids[2], not kids[1].
        const char* tag = n.has_sub && n.has_sup ? "sSubSup" : n.has_sub ? "sSub" : "sSup";
        Open(tag);
        Arg("e", n.kids[0]);
        if (n.has_sub) Arg("sub", n.kids[1]);
        if (n.has_sup) Arg("sup", n.kids[2]);
        Close(tag);
        return;
      }
      case Kind::Nary:
        return Nary(n);
      case Kind::Delim:
        return Delim(n);
      case Kind::Matrix:
        return Matrix(n);
      case Kind::Acc:
        out_ += "<m:acc><m:accPr>";
        Val("chr", n.chr);
        out_ += "</m:accPr>";
        Arg("e", n.kids[0]);
        out_ += "</m:acc>";
        return;
      case Kind::Bar:
        out_ += n.top ? "<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr>"
                      : "<m:bar><m:barPr><m:pos m:val=\"bot\"/></m:barPr>";
        Arg("e", n.kids[0]);
        out_ += "</m:bar>";
        return;
      case Kind::Func:
        out_ += "<m:func>";
        Arg("fName", n.kids[0]);
        Arg("e", n.kids[1]);
        out_ += "</m:func>";
        return;
      case Kind::LimLow:
      case Kind::LimUpp: {
        const char* tag = n.kind == Kind::LimLow ? "limLow" : "limUpp";
        Open(tag);
        Arg("e", n.kids[0]);
        Arg("lim", n.kids[1]);
        Close(tag);
        return;
      }
      case Kind::GroupChr:
        return GroupChr(n);
      case Kind::EqArr:
        out_ += "<m:eqArr>";
        for (const Node& row : n.kids) Arg("e", row);
        out_ += "</m:eqArr>";
        return;
      case Kind::Box:
        out_ += "<m:borderBox>";
        Arg("e", n.kids[0]);
        out_ += "</m:borderBox>";
        return;
    }
  }

 private:
  std::string out_;

  // A fraction; a binomial is one without a bar.
  void Frac(const Node& n) {
    out_ += "<m:f><m:fPr><m:type m:val=\"";
    out_ += n.under_over ? "noBar" : "bar";
    out_ += "\"/></m:fPr>";
    Arg("num", n.kids[0]);
    Arg("den", n.kids[1]);
    out_ += "</m:f>";
  }

  // A root, its degree hidden when there is none.
  void Rad(const Node& n) {
    out_ += "<m:rad>";
    // "\sqrt{x}" comes with an empty row as its degree. The deg element is still written, because
    // the schema wants it, and degHide keeps the word processor from showing an empty box there.
    if (n.kids[0].kind == Kind::Row && n.kids[0].kids.empty())
      out_ += "<m:radPr><m:degHide m:val=\"1\"/></m:radPr>";
    Arg("deg", n.kids[0]);
    Arg("e", n.kids[1]);
    out_ += "</m:rad>";
  }

  // An n-ary operator (a sum, an integral) with its limits and operand.
  void Nary(const Node& n) {
    out_ += "<m:nary><m:naryPr>";
    Val("chr", n.chr);
    out_ += n.under_over ? "<m:limLoc m:val=\"undOvr\"/>" : "<m:limLoc m:val=\"subSup\"/>";
    // A missing limit is hidden here, yet its empty element still follows below. The properties
    // must stay in this order: chr, limLoc, subHide, supHide.
    if (!n.has_sub) out_ += "<m:subHide m:val=\"1\"/>";
    if (!n.has_sup) out_ += "<m:supHide m:val=\"1\"/>";
    out_ += "</m:naryPr>";
    Arg("sub", n.kids[0]);
    Arg("sup", n.kids[1]);
    Arg("e", n.kids[2]);
    out_ += "</m:nary>";
  }

  // Brackets around their parts, with the separator between them.
  void Delim(const Node& n) {
    out_ += "<m:d><m:dPr>";
    // Both brackets are written every time, since the format falls back to round ones when begChr
    // or endChr is left out. The separator has to stand between them.
    Val("begChr", n.chr);
    if (!n.sep.empty()) Val("sepChr", n.sep);
    Val("endChr", n.chr2);
    out_ += "</m:dPr>";
    for (const Node& part : n.kids) Arg("e", part);
    out_ += "</m:d>";
  }

  // A matrix: its columns' alignments, then its rows of cells.
  void Matrix(const Node& n) {
    out_ += "<m:m><m:mPr><m:baseJc m:val=\"center\"/><m:plcHide m:val=\"1\"/><m:mcs>";
    // One column description per character of align: "lcr" gives left, center, right, and any
    // other letter is centered too.
    for (char a : n.align) {
      out_ += "<m:mc><m:mcPr><m:count m:val=\"1\"/><m:mcJc m:val=\"";
      out_ += a == 'l' ? "left" : a == 'r' ? "right" : "center";
      out_ += "\"/></m:mcPr></m:mc>";
    }
    out_ += "</m:mcs></m:mPr>";
    for (const Node& row : n.kids) {
      out_ += "<m:mr>";
      for (const Node& cell : row.kids) Arg("e", cell);
      out_ += "</m:mr>";
    }
    out_ += "</m:m>";
  }

  // A brace over or under its base.
  void GroupChr(const Node& n) {
    out_ += "<m:groupChr><m:groupChrPr>";
    Val("chr", n.chr);
    // The two settings are opposites: a brace on top goes with vertJc bot, one below with vertJc
    // top.
    out_ += n.top ? "<m:pos m:val=\"top\"/><m:vertJc m:val=\"bot\"/>"
                  : "<m:pos m:val=\"bot\"/><m:vertJc m:val=\"top\"/>";
    out_ += "</m:groupChrPr>";
    Arg("e", n.kids[0]);
    out_ += "</m:groupChr>";
  }

  void Open(const char* tag) {
    out_ += "<m:";
    out_ += tag;
    out_ += '>';
  }
  void Close(const char* tag) {
    out_ += "</m:";
    out_ += tag;
    out_ += '>';
  }
  // The element is written even around an empty row, which is how required children stay present
  // when the formula leaves them blank.
  void Arg(const char* tag, const Node& n) {
    Open(tag);
    Content(n);
    Close(tag);
  }
  // Values go inside double quotes, so they pass through Escaped; tag is written as it stands and
  // must be a plain element name.
  void Val(const char* tag, const std::u16string& v) {
    out_ += "<m:";
    out_ += tag;
    out_ += " m:val=\"";
    Escaped(v);
    out_ += "\"/>";
  }

  void Run(const Node& n) {
    out_ += "<m:r>";
    const char* aln = n.aln ? "<m:aln/>" : "";
    // The schema allows either nor or the scr and sty pair, so this branch never writes those two
    // and expresses bold or italic in w:rPr, which has to come after m:rPr and before the text.
    if (n.normal_text) {
      out_ += "<m:rPr><m:nor/>";
      out_ += aln;
      out_ += "</m:rPr>";
      // Normal text takes its look from the run's own properties.
      if (n.sty == Sty::Bold) out_ += "<w:rPr><w:b/></w:rPr>";
      if (n.sty == Sty::Italic) out_ += "<w:rPr><w:i/></w:rPr>";
    } else if (n.scr != Scr::None || n.sty != Sty::Italic || n.aln) {
      out_ += "<m:rPr>";
      // Indexed by the enum's value, as is kSty below: entries must keep the order in which Scr
      // and Sty are declared.
      static const char* const kScr[] = {"",           "script",   "fraktur", "double-struck",
                                         "sans-serif", "monospace"};
      if (n.scr != Scr::None) {
        out_ += "<m:scr m:val=\"";
        out_ += kScr[static_cast<int>(n.scr)];
        out_ += "\"/>";
      }
      static const char* const kSty[] = {"i", "p", "b", "bi"};
      if (n.sty != Sty::Italic) {
        out_ += "<m:sty m:val=\"";
        out_ += kSty[static_cast<int>(n.sty)];
        out_ += "\"/>";
      }
      out_ += aln;
      out_ += "</m:rPr>";
    }
    // Without this attribute an XML reader may trim spaces at the ends of the text, as in
    // "\text{if }".
    out_ += n.text.find(u' ') != std::u16string::npos ? "<m:t xml:space=\"preserve\">" : "<m:t>";
    Escaped(n.text);
    out_ += "</m:t></m:r>";
  }

  void Escaped(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
      char32_t c = s[i];
      // Joins a surrogate pair and steps over its second half: D835 DC65 gives 0x10000 + 0xD400 +
      // 0x65 = 0x1D465, written below as F0 9D 91 A5. The size test covers a first half at the
      // very end.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
      else if (c >= 0xD800 && c < 0xE000)
        c = 0xFFFD;  // half a pair
      switch (c) {
        case '&':
          out_ += "&amp;";
          continue;
        case '<':
          out_ += "&lt;";
          continue;
        case '>':
          out_ += "&gt;";
          continue;
        case '"':
          out_ += "&quot;";
          continue;
        default:
          break;
      }
      if (c < 0x80) {
        out_ += static_cast<char>(c);
      } else if (c < 0x800) {
        out_ += static_cast<char>(0xC0 | (c >> 6));
        out_ += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out_ += static_cast<char>(0xE0 | (c >> 12));
        out_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out_ += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out_ += static_cast<char>(0xF0 | (c >> 18));
        out_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out_ += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
};

// Characters XML 1.0 cannot carry make the formula untranslatable rather than the part
// unreadable.
bool Writable(std::u16string_view s) {
  // Surrogates pass here, since Escaped joins pairs and replaces lone halves.
  for (char16_t c : s)
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
      return false;
  return true;
}

}  // namespace

std::optional<std::string> LatexToOmml(std::u16string_view latex, bool display,
                                       Delimiters delimiters) {
  // Tested on the source, before parsing, because the parser copies characters beyond ASCII into
  // runs as they are.
  if (!Writable(latex)) return std::nullopt;
  std::optional<Node> tree = ParseLatex(latex, display, delimiters == Delimiters::Brackets);
  if (!tree) return std::nullopt;
  Writer w;
  w.Content(*tree);
  std::string body = w.Take();
  if (body.empty()) return std::nullopt;  // "{}" alone: nothing to show
  return "<m:oMath>" + body + "</m:oMath>";
}

}  // namespace convert::math
