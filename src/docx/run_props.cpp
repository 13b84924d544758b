/*
 * Converts run formatting between its XML elements and the optional fields of a CharFormat through
 * one table, kProps, whose entries pair a reader, a comparison and a writer. ReadRunProps runs
 * every reader over the parsed elements. WriteRunProps reads the kept elements again as a
 * baseline, copies the originals of each property that still compares equal, and calls the writer
 * for the others. Elements that no entry owns are then carried over, so supporting another
 * property means adding a table entry that names its elements.
 */
#include "docx/run_props.h"

#include <cmath>

#include "host/host.h"
#include "host/text.h"

namespace docx {

namespace {

using model::CharFormat;

// Highlight names by host colour index (WdColorIndex 1..16; 16 is 25 % grey).
const char* const kHighlight[] = {nullptr,    "black",     "blue",        "cyan",    "green",
                                  "magenta",  "red",       "yellow",      "white",   "darkBlue",
                                  "darkCyan", "darkGreen", "darkMagenta", "darkRed", "darkYellow",
                                  "darkGray", "lightGray"};

// Border names by host line style (WdLineStyle 1..24).
const char* const kBorder[] = {nullptr,
                               "single",
                               "dotted",
                               "dashSmallGap",
                               "dashed",
                               "dotDash",
                               "dotDotDash",
                               "double",
                               "triple",
                               "thinThickSmallGap",
                               "thickThinSmallGap",
                               "thinThickThinSmallGap",
                               "thinThickMediumGap",
                               "thickThinMediumGap",
                               "thinThickThinMediumGap",
                               "thinThickLargeGap",
                               "thickThinLargeGap",
                               "thinThickThinLargeGap",
                               "wave",
                               "doubleWave",
                               "dashDotStroked",
                               "threeDEmboss",
                               "threeDEngrave",
                               "outset",
                               "inset"};

// Off is written as an explicit val of 0 rather than by leaving the element out, because an absent
// element means "not set here" and would let a style's value through.
std::string Toggle(std::string_view name, bool on) {
  return on ? Element(name, {}) : Element(name, {{"val", "0"}});
}

// A missing element and a missing val attribute both give the empty string, so callers can compare
// the result without checking first.
std::string Val(const Originals& o, const pugi::xml_node& n) {
  return n ? o.Attr(n, "val").value() : "";
}

// One property: the elements it owns, how it reads them, whether two formats agree on it,
// and how it writes a changed value. Reading and writing of each sit side by side.
struct RunProp {
  // Owned names are withheld from the pass that carries unknown elements, so an element named here
  // survives only if its entry copies or writes it.
  std::string_view owns[2];  // the second may be empty
  // Leaves the field as it was when the element is absent, which is how "not set" stays distinct
  // from a value.
  void (*read)(const Originals&, CharFormat&);
  bool (*same)(const CharFormat&, const CharFormat&);
  // Called only when the property changed. Adding nothing removes the property, since its
  // originals are not copied in that case.
  void (*write)(const CharFormat&, const Originals&, PropOut&);
};

const RunProp kProps[] = {
    // Fonts: ascii/hAnsi are the model's font, eastAsia its East Asian font. A theme
    // attribute would override a new name, so it goes when the name changes.
    {{"rFonts"},
     [](const Originals& o, CharFormat& f) {
       pugi::xml_node n = o.Get("rFonts");
       if (!n) return;
       pugi::xml_attribute a = o.Attr(n, "ascii");
       // The ascii name wins; hAnsi is consulted only when ascii is missing.
       if (!a) a = o.Attr(n, "hAnsi");
       if (a) f.font = host::Utf16(a.value());
       if (pugi::xml_attribute e = o.Attr(n, "eastAsia")) f.fontEastAsia = host::Utf16(e.value());
     },
     [](const CharFormat& a, const CharFormat& b) {
       return a.font == b.font && a.fontEastAsia == b.fontEastAsia;
     },
     [](const CharFormat& f, const Originals& o, PropOut& out) {
       // The two fonts share one element, so the baseline is read again to see which of them
       // changed. If only the East Asian font differs, the ascii and hAnsi attributes and their
       // theme forms stay as they were.
       CharFormat was;
       ReadRunProps(o, was);
       Attrs set;
       std::vector<std::string_view> drop;
       if (f.font != was.font) {
         // The plain names are dropped along with the theme ones, so a font cleared in the model
         // leaves no old name behind.
         drop.insert(drop.end(), {"asciiTheme", "hAnsiTheme", "ascii", "hAnsi"});
         if (f.font) {
           set.push_back({"ascii", host::Utf8(*f.font)});
           set.push_back({"hAnsi", host::Utf8(*f.font)});
         }
       }
       if (f.fontEastAsia != was.fontEastAsia) {
         drop.insert(drop.end(), {"eastAsiaTheme", "eastAsia"});
         if (f.fontEastAsia) set.push_back({"eastAsia", host::Utf8(*f.fontEastAsia)});
       }
       std::string xml = Merge(o.Get("rFonts"), o.names(), "rFonts", set, drop);
       // A space in the merged markup is taken as the sign that an attribute remains; an element
       // left bare is not written.
       if (xml.find(' ') != std::string::npos) out.Add("rFonts", xml);
     }},
    {{"b", "bCs"},
     [](const Originals& o, CharFormat& f) {
       // Only b is read. A bCs that differs from it survives while bold is unchanged, but a change
       // of bold sets both.
       if (pugi::xml_node n = o.Get("b")) f.bold = OnOff(o.Attr(n, "val"));
     },
     [](const CharFormat& a, const CharFormat& b) { return a.bold == b.bold; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       if (!f.bold) return;
       out.Add("b", Toggle("b", *f.bold));
       out.Add("bCs", Toggle("bCs", *f.bold));
     }},
    {{"i", "iCs"},
     [](const Originals& o, CharFormat& f) {
       if (pugi::xml_node n = o.Get("i")) f.italic = OnOff(o.Attr(n, "val"));
     },
     [](const CharFormat& a, const CharFormat& b) { return a.italic == b.italic; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       if (!f.italic) return;
       out.Add("i", Toggle("i", *f.italic));
       out.Add("iCs", Toggle("iCs", *f.italic));
     }},
    {{"strike"},
     [](const Originals& o, CharFormat& f) {
       if (pugi::xml_node n = o.Get("strike")) f.strike = OnOff(o.Attr(n, "val"));
     },
     [](const CharFormat& a, const CharFormat& b) { return a.strike == b.strike; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       if (f.strike) out.Add("strike", Toggle("strike", *f.strike));
     }},
    // Character scaling, percent (w:w).
    {{"w"},
     [](const Originals& o, CharFormat& f) {
       if (pugi::xml_node n = o.Get("w"))
         if (auto v = Integer(o.Attr(n, "val"))) f.scaling = static_cast<int>(*v);
     },
     [](const CharFormat& a, const CharFormat& b) { return a.scaling == b.scaling; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       if (f.scaling) out.Add("w", Element("w", {{"val", std::to_string(*f.scaling)}}));
     }},
    // Size in half-points; the complex-script size follows it, as the host sets both.
    {{"sz", "szCs"},
     [](const Originals& o, CharFormat& f) {
       // A val of 21 reads as 10.5 points.
       if (pugi::xml_node n = o.Get("sz"))
         if (auto v = Integer(o.Attr(n, "val"))) f.size = static_cast<float>(*v) / 2.0f;
     },
     [](const CharFormat& a, const CharFormat& b) { return a.size == b.size; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       if (!f.size) return;
       // Rounds to the nearest half-point: 10.5 gives 21, and 10.3 gives 20.6, hence also 21.
       std::string v = std::to_string(std::lround(*f.size * 2));
       out.Add("sz", Element("sz", {{"val", v}}));
       out.Add("szCs", Element("szCs", {{"val", v}}));
     }},
    // Text colour: a value of "auto" (or a theme colour alone) is no colour of the model's.
    {{"color"},
     [](const Originals& o, CharFormat& f) {
       if (pugi::xml_node n = o.Get("color"))
         if (auto c = HexColor(Val(o, n)); c && *c != host::wdColorAutomatic) f.color = *c;
     },
     [](const CharFormat& a, const CharFormat& b) { return a.color == b.color; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       // The element is built afresh with val alone, so theme attributes of the original do not
       // outlive a colour change.
       if (f.color) out.Add("color", Element("color", {{"val", ColorHex(*f.color)}}));
     }},
    {{"highlight"},
     [](const Originals& o, CharFormat& f) {
       std::string v = Val(o, o.Get("highlight"));
       // A name outside the table leaves the field unset; both sides then compare equal and the
       // original element is kept.
       for (int i = 1; i <= 16; ++i)
         if (v == kHighlight[i]) f.highlight = i;
     },
     [](const CharFormat& a, const CharFormat& b) { return a.highlight == b.highlight; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       // The range check guards the array index and the null entry at 0; a value outside 1 to 16
       // writes no element.
       if (f.highlight && *f.highlight >= 1 && *f.highlight <= 16)
         out.Add("highlight", Element("highlight", {{"val", kHighlight[*f.highlight]}}));
     }},
    // The character border: host line style, width in eighths of a point (the host's width
    // constants are eighths too), colour.
    {{"bdr"},
     [](const Originals& o, CharFormat& f) {
       pugi::xml_node n = o.Get("bdr");
       std::string v = Val(o, n);
       // An explicit "none" or "nil" counts as no border in the model, yet its element is still
       // copied back while the border stays unset.
       if (!n || v == "none" || v == "nil") return;
       model::BorderFormat b;
       // Stands for any style name the table lacks, so an unknown border is held as a single line.
       b.lineStyle = 1;
       for (int i = 1; i <= 24; ++i)
         if (v == kBorder[i]) b.lineStyle = i;
       // Without a readable sz the width is 4 eighths, half a point.
       b.lineWidth = static_cast<int>(Integer(o.Attr(n, "sz")).value_or(4));
       b.color = HexColor(o.Attr(n, "color").value()).value_or(host::wdColorAutomatic);
       f.border = b;
     },
     [](const CharFormat& a, const CharFormat& b) { return a.border == b.border; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       if (!f.border || f.border->lineStyle <= 0) return;
       // Styles past the table's end fall back to single, keeping the index in range; 7 gives
       // "double".
       int s = f.border->lineStyle <= 24 ? f.border->lineStyle : 1;
       out.Add("bdr", Element("bdr", {{"val", kBorder[s]},
                                      {"sz", std::to_string(f.border->lineWidth)},
                                      {"space", "0"},
                                      {"color", ColorHex(f.border->color)}}));
     }},
    {{"shd"},
     [](const Originals& o, CharFormat& f) {
       // The element's presence alone sets shading: a missing or unreadable fill becomes the
       // automatic colour.
       if (pugi::xml_node n = o.Get("shd"))
         f.shading = HexColor(o.Attr(n, "fill").value()).value_or(host::wdColorAutomatic);
     },
     [](const CharFormat& a, const CharFormat& b) { return a.shading == b.shading; },
     [](const CharFormat& f, const Originals&, PropOut& out) {
       if (f.shading)
         out.Add(
             "shd",
             Element("shd", {{"val", "clear"}, {"color", "auto"}, {"fill", ColorHex(*f.shading)}}));
     }},
};

// The namespace is tested first, so a foreign element that merely shares a local name such as "b"
// is carried through and not mistaken for bold.
bool Owned(const Originals& o, const pugi::xml_node& n) {
  if (!o.names().IsW(n)) return false;
  std::string_view ln = LocalName(n);
  for (const auto& p : kProps)
    for (auto name : p.owns)
      if (!name.empty() && name == ln) return true;
  return false;
}

}  // namespace

// Fields without a matching element are not reset, so pass a fresh CharFormat to get exactly what
// the elements say.
void ReadRunProps(const Originals& rPr, CharFormat& f) {
  for (const auto& p : kProps) p.read(rPr, f);
}

std::string WriteRunProps(const CharFormat& f, const Originals& kept, std::string_view linkStyle) {
  CharFormat was;
  ReadRunProps(kept, was);
  PropOut out(Container::Run, kept.names());
  for (const auto& p : kProps) {
    // Equality is judged on the model's fields, but whole elements are copied, including
    // attributes the model does not hold.
    if (p.same(f, was)) {
      for (auto name : p.owns)
        if (!name.empty())
          if (pugi::xml_node n = kept.Get(name)) out.AddOriginal(n);
    } else {
      p.write(f, kept, out);
    }
  }
  for (const auto& n : kept.all())
    if (!Owned(kept, n)) out.AddOriginal(n);
  // A character style already on the run wins over the link style.
  if (!linkStyle.empty() && !kept.Get("rStyle"))
    out.Add("rStyle", Element("rStyle", {{"val", std::string(linkStyle)}}));
  return out.Sorted();
}

}  // namespace docx
