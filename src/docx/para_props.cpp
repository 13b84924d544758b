/*
 * Converts paragraph properties between XML and ParaFormat through one table, whose rows each tie
 * an element name to functions that read, compare and write it. Reading runs every row over the
 * original children. Writing first reads the kept originals into a second ParaFormat: a row whose
 * fields still agree gives back its original element untouched, and only a changed row builds new
 * XML. Children that no row owns are carried over, and everything is sorted into the part before
 * the run properties or the part after them.
 */
#include "docx/para_props.h"

#include <algorithm>
#include <cmath>

#include "host/host.h"

namespace docx {

namespace {

using model::ParaFormat;

struct Ctx {
  const model::StyleSheet& styles;
  bool strict;
};

// Rounds to the nearest twentieth of a point, so finer fractions are lost: 1.5 points give "30",
// and 0.33 points (6.6) give "7".
std::string Twip(float points) { return std::to_string(std::lround(points * 20.0)); }

// Stays empty when Twips gives no value, so the callers leave the model's field as it was; 720
// twips become 36 points.
std::optional<float> Points(const pugi::xml_attribute& a) {
  if (auto t = Twips(a)) return static_cast<float>(*t / 20.0);
  return std::nullopt;
}

// Alignment names by host constant (WdParagraphAlignment); 6 is unused by the host.
const char* const kJc[] = {"left",       "center",        "right", "both",
                           "distribute", "mediumKashida", nullptr, "highKashida",
                           "lowKashida", "thaiDistribute"};

// One row of the table. `same` has to compare every field that `read` sets: WriteParaProps calls
// `write` only when `same` is false, so a field left out of it would lose its changes on saving.
struct ParaProp {
  std::string_view owns;
  void (*read)(const Originals&, const Ctx&, ParaFormat&);
  bool (*same)(const ParaFormat&, const ParaFormat&);
  void (*write)(const ParaFormat&, const Originals&, const Ctx&, PropOut&);
};

const ParaProp kProps[] = {
    {"pStyle",
     [](const Originals& o, const Ctx& c, ParaFormat& f) {
       // An id the style sheet does not know leaves f.style alone. WriteParaProps reads the
       // originals the same way, so the unknown pStyle is still written back as long as the style
       // is not changed.
       if (pugi::xml_node n = o.Get("pStyle"))
         if (auto i = c.styles.FindById(o.Attr(n, "val").value())) f.style = *i;
     },
     [](const ParaFormat& a, const ParaFormat& b) { return a.style == b.style; },
     [](const ParaFormat& f, const Originals&, const Ctx& c, PropOut& out) {
       // Style 0 is expressed by having no pStyle at all; the index is checked before At uses it.
       if (f.style != 0 && f.style < c.styles.Count())
         out.Add("pStyle", Element("pStyle", {{"val", c.styles.At(f.style).id}}));
     }},
    // Alignment; Strict and newer producers write start/end for left/right.
    {"jc",
     [](const Originals& o, const Ctx&, ParaFormat& f) {
       pugi::xml_node n = o.Get("jc");
       if (!n) return;
       std::string_view v = o.Attr(n, "val").value();
       if (v == "start") v = "left";
       if (v == "end") v = "right";
       // The null test skips slot 6, which must not be compared as a string. A name not in the
       // table leaves the alignment unset.
       for (int i = 0; i < 10; ++i)
         if (kJc[i] && v == kJc[i]) f.alignment = i;
     },
     [](const ParaFormat& a, const ParaFormat& b) { return a.alignment == b.alignment; },
     [](const ParaFormat& f, const Originals&, const Ctx& c, PropOut& out) {
       // Writes no jc for an unset alignment, which drops the original one, nor for a number
       // without a name, such as 6.
       if (!f.alignment || *f.alignment < 0 || *f.alignment > 9 || !kJc[*f.alignment]) return;
       std::string v = kJc[*f.alignment];
       if (c.strict && v == "left") v = "start";
       if (c.strict && v == "right") v = "end";
       out.Add("jc", Element("jc", {{"val", v}}));
     }},
    // Left indent; the character-unit twins would override a new value, so they go with it.
    {"ind",
     [](const Originals& o, const Ctx&, ParaFormat& f) {
       pugi::xml_node n = o.Get("ind");
       if (!n) return;
       // "left" wins when both are present; "start" is read only in its absence.
       pugi::xml_attribute a = o.Attr(n, "left");
       if (!a) a = o.Attr(n, "start");
       if (auto p = Points(a)) f.leftIndent = *p;
     },
     [](const ParaFormat& a, const ParaFormat& b) { return a.leftIndent == b.leftIndent; },
     [](const ParaFormat& f, const Originals& o, const Ctx& c, PropOut& out) {
       Attrs set;
       if (f.leftIndent) set.push_back({c.strict ? "start" : "left", Twip(*f.leftIndent)});
       std::string xml =
           Merge(o.Get("ind"), o.names(), "ind", set, {"left", "start", "leftChars", "startChars"});
       // A space in the element shows that it has attributes; one left with none is not written.
       if (xml.find(' ') != std::string::npos) out.Add("ind", xml);
     }},
    // Spacing before and after (points) and the line spacing rule (host constants: 0 single,
    // 1 one and a half, 2 double, 3 at least, 4 exactly, 5 multiple).
    {"spacing",
     [](const Originals& o, const Ctx&, ParaFormat& f) {
       pugi::xml_node n = o.Get("spacing");
       if (!n) return;
       if (auto p = Points(o.Attr(n, "before"))) f.spaceBefore = *p;
       if (auto p = Points(o.Attr(n, "after"))) f.spaceAfter = *p;
       pugi::xml_attribute line = o.Attr(n, "line");
       // Without a line value the rule stays unset, even if lineRule is there.
       if (!line) return;
       std::string_view rule = o.Attr(n, "lineRule").value();
       // An unreadable value counts as 240, single spacing. Under any lineRule but atLeast and
       // exact the number decides: 360 gives rule 1, 480 gives 2, and 276 gives 5.
       long v = Integer(line).value_or(240);
       if (rule == "atLeast")
         f.lineSpacingRule = 3;
       else if (rule == "exact")
         f.lineSpacingRule = 4;
       else
         f.lineSpacingRule = v == 240 ? 0 : v == 360 ? 1 : v == 480 ? 2 : 5;
     },
     [](const ParaFormat& a, const ParaFormat& b) {
       return a.spaceBefore == b.spaceBefore && a.spaceAfter == b.spaceAfter &&
              a.lineSpacingRule == b.lineSpacingRule;
     },
     [](const ParaFormat& f, const Originals& o, const Ctx& c, PropOut& out) {
       // Three model fields share this one element, so `same` being false does not tell which of
       // them changed. Reading the originals again does, and the attributes of the unchanged ones
       // are then left alone.
       ParaFormat was;
       ReadParaProps(o, c.styles, was);
       Attrs set;
       std::vector<std::string_view> drop;
       // The line-unit and automatic forms go together with the old value, as they would otherwise
       // still take effect over the new one. An unset value only removes.
       if (f.spaceBefore != was.spaceBefore) {
         drop.insert(drop.end(), {"before", "beforeLines", "beforeAutospacing"});
         if (f.spaceBefore) set.push_back({"before", Twip(*f.spaceBefore)});
       }
       if (f.spaceAfter != was.spaceAfter) {
         drop.insert(drop.end(), {"after", "afterLines", "afterAutospacing"});
         if (f.spaceAfter) set.push_back({"after", Twip(*f.spaceAfter)});
       }
       if (f.lineSpacingRule != was.lineSpacingRule) {
         // -1 stands for an unset rule, which removes both attributes below.
         int r = f.lineSpacingRule.value_or(-1);
         if (r >= 0 && r <= 2) {
           drop.insert(drop.end(), {"line", "lineRule"});
           // The same numbers the reader looks for, so the rule survives a round trip: rule 1 is
           // written as 360 with "auto" and read back as 1.
           set.push_back({"line", r == 0 ? "240" : r == 1 ? "360" : "480"});
           set.push_back({"lineRule", "auto"});
         } else if (r < 0) {
           drop.insert(drop.end(), {"line", "lineRule"});
         } else if (o.Attr(o.Get("spacing"), "line")) {
           // A rule that needs a value the model does not hold keeps the value as read.
           set.push_back({"lineRule", r == 3 ? "atLeast" : r == 4 ? "exact" : "auto"});
         }
       }
       std::string xml = Merge(o.Get("spacing"), o.names(), "spacing", set, drop);
       if (xml.find(' ') != std::string::npos) out.Add("spacing", xml);
     }},
    {"shd",
     [](const Originals& o, const Ctx&, ParaFormat& f) {
       if (pugi::xml_node n = o.Get("shd"))
         f.shading = HexColor(o.Attr(n, "fill").value()).value_or(host::wdColorAutomatic);
     },
     [](const ParaFormat& a, const ParaFormat& b) { return a.shading == b.shading; },
     [](const ParaFormat& f, const Originals&, const Ctx&, PropOut& out) {
       // Built afresh, not merged: a changed colour replaces the original pattern as well. An
       // unset colour writes nothing.
       if (f.shading)
         out.Add(
             "shd",
             Element("shd", {{"val", "clear"}, {"color", "auto"}, {"fill", ColorHex(*f.shading)}}));
     }},
    // Lines snapped to the document grid (w:snapToGrid, on unless turned off).
    {"snapToGrid",
     [](const Originals& o, const Ctx&, ParaFormat& f) {
       // The model holds the opposite of the element, so "0" reads as true and is written as "0"
       // again. With no element the field stays unset, which differs from false.
       if (pugi::xml_node n = o.Get("snapToGrid")) f.noLineGrid = !OnOff(o.Attr(n, "val"));
     },
     [](const ParaFormat& a, const ParaFormat& b) { return a.noLineGrid == b.noLineGrid; },
     [](const ParaFormat& f, const Originals&, const Ctx&, PropOut& out) {
       if (f.noLineGrid)
         out.Add("snapToGrid", Element("snapToGrid", {{"val", *f.noLineGrid ? "0" : "1"}}));
     }},
    // List membership. A list removed by the model is cancelled explicitly (numId 0) when
    // the paragraph had one of its own, so a list its style carries does not show through.
    {"numPr",
     [](const Originals& o, const Ctx&, ParaFormat& f) {
       pugi::xml_node n = o.Get("numPr");
       if (!n) return;
       const Names& nm = o.names();
       // A list's id is never negative (0: no list); its levels are 0 to 8.
       if (pugi::xml_node id = nm.Child(n, "numId"))
         f.numId = static_cast<int>(std::max(0L, Integer(nm.Attr(id, "val")).value_or(0)));
       if (pugi::xml_node lv = nm.Child(n, "ilvl"))
         f.ilvl = static_cast<int>(std::clamp(Integer(nm.Attr(lv, "val")).value_or(0), 0L, 8L));
     },
     [](const ParaFormat& a, const ParaFormat& b) {
       return a.numId == b.numId && a.ilvl == b.ilvl;
     },
     [](const ParaFormat& f, const Originals& o, const Ctx&, PropOut& out) {
       // With no list in the model and none in the originals there is nothing to cancel.
       if (f.numId == 0 && !o.Get("numPr")) return;
       // The schema wants ilvl before numId.
       out.Add("numPr", "<w:numPr>" + Element("ilvl", {{"val", std::to_string(f.ilvl)}}) +
                            Element("numId", {{"val", std::to_string(f.numId)}}) + "</w:numPr>");
     }},
};

// The namespace is checked too: a foreign element that happens to be called "spacing" is not ours
// and gets carried over.
bool Owned(const Originals& o, const pugi::xml_node& n) {
  if (!o.names().IsW(n)) return false;
  std::string_view ln = LocalName(n);
  for (const auto& p : kProps)
    if (p.owns == ln) return true;
  return false;
}

}  // namespace

// Fields whose element is absent keep what `f` came in with, so a caller wanting only this
// paragraph's own properties passes a fresh ParaFormat.
void ReadParaProps(const Originals& pPr, const model::StyleSheet& styles, ParaFormat& f) {
  Ctx c{styles, pPr.names().strict()};
  for (const auto& p : kProps) p.read(pPr, c, f);
}

// `strict` is the form to write, while the originals are read by their own names.
ParaPropsOut WriteParaProps(const ParaFormat& f, const Originals& kept,
                            const model::StyleSheet& styles, bool strict) {
  Ctx c{styles, strict};
  ParaFormat was;
  ReadParaProps(kept, styles, was);
  PropOut head(Container::Para, kept.names()), tail(Container::Para, kept.names());
  int split = Rank(Container::Para, "rPr");
  auto add = [&](const pugi::xml_node& n) {
    // Elements outside the w namespace have no rank to compare and go to the tail.
    bool after = !kept.names().IsW(n) || Rank(Container::Para, LocalName(n)) > split;
    (after ? tail : head).AddOriginal(n);
  };
  for (const auto& p : kProps) {
    if (p.same(f, was)) {
      if (pugi::xml_node n = kept.Get(p.owns)) add(n);
    } else {
      // New elements always go to the head, so a row added to the table must own an element that
      // comes before w:rPr in the schema.
      p.write(f, kept, c, head);
    }
  }
  // Owned elements were settled by the loop above; adding them here would write them twice or
  // bring back a value the model removed.
  for (const auto& n : kept.all())
    if (!Owned(kept, n)) add(n);
  return {head.Sorted(), tail.Sorted()};
}

}  // namespace docx
