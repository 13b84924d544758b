/*
 * Maps table and cell properties to TableInfo and CellInfo and back, and works out column grids.
 * Both property writers read the kept elements again, compare them with the wanted values, copy
 * what agrees, generate what differs, and then carry over the children that no table entry owns.
 * The grid functions stand apart from this: they count spanned, skipped and declared columns and
 * build a tblGrid from widths that may be partly unknown.
 */
#include "docx/table_map.h"

#include <algorithm>
#include <cmath>

namespace docx {

namespace {

using model::CellInfo;
using model::TableInfo;

// What an entry needs beyond the elements themselves: the sheet that turns style ids into indexes
// and back, and whether strict values are to be written.
struct Ctx {
  const model::StyleSheet& styles;
  bool strict;
};

struct TableProp {
  // When an entry lists two elements, they are copied or rewritten together; the second name may
  // be empty.
  std::string_view owns[2];
  void (*read)(const Originals&, const Ctx&, TableInfo&);
  bool (*same)(const TableInfo&, const TableInfo&);
  void (*write)(const TableInfo&, const Originals&, const Ctx&, PropOut&);
};

const TableProp kTableProps[] = {
    {{"tblStyle", ""},
     [](const Originals& o, const Ctx& c, TableInfo& t) {
       if (pugi::xml_node n = o.Get("tblStyle"))
         t.style = c.styles.FindById(o.Attr(n, "val").value());
     },
     [](const TableInfo& a, const TableInfo& b) { return a.style == b.style; },
     [](const TableInfo& t, const Originals&, const Ctx& c, PropOut& out) {
       // The model holds an index, so it is checked against the sheet before use; a cleared or
       // out-of-range style writes no tblStyle.
       if (t.style && *t.style < c.styles.Count())
         out.Add("tblStyle", Element("tblStyle", {{"val", c.styles.At(*t.style).id}}));
     }},
    // Autofit: "fit to content" is an automatic table width with the autofit layout; a table
    // that may not autofit has the fixed layout.
    {{"tblW", "tblLayout"},
     [](const Originals& o, const Ctx&, TableInfo& t) {
       std::string_view layout = o.Attr(o.Get("tblLayout"), "type").value();
       std::string_view width = o.Attr(o.Get("tblW"), "type").value();
       // A table without tblLayout may autofit, but fitting to content needs both values stated:
       // tblW "auto" alone gives allowAutoFit true and autoFitContent false.
       t.allowAutoFit = layout != "fixed";
       t.autoFitContent = width == "auto" && layout == "autofit";
     },
     [](const TableInfo& a, const TableInfo& b) {
       return a.allowAutoFit == b.allowAutoFit && a.autoFitContent == b.autoFitContent;
     },
     [](const TableInfo& t, const Originals& o, const Ctx&, PropOut& out) {
       if (t.autoFitContent) {
         out.Add("tblW", Element("tblW", {{"w", "0"}, {"type", "auto"}}));
         out.Add("tblLayout", Element("tblLayout", {{"type", "autofit"}}));
         return;
       }
       // Only the layout changed here, so the width stays as read, in whatever unit it had.
       // Omitting tblLayout when autofit is allowed falls back to the default, which is autofit.
       if (pugi::xml_node w = o.Get("tblW")) out.AddOriginal(w);
       if (!t.allowAutoFit) out.Add("tblLayout", Element("tblLayout", {{"type", "fixed"}}));
     }},
    // Alignment of the rows within the margins.
    {{"jc", ""},
     [](const Originals& o, const Ctx&, TableInfo& t) {
       pugi::xml_node n = o.Get("jc");
       if (!n) return;
       std::string_view v = o.Attr(n, "val").value();
       // "left", "start" and unrecognized values all become 0; the original word survives as long
       // as the alignment is unchanged.
       t.rowAlignment = v == "center" ? 1 : (v == "right" || v == "end") ? 2 : 0;
     },
     [](const TableInfo& a, const TableInfo& b) { return a.rowAlignment == b.rowAlignment; },
     [](const TableInfo& t, const Originals&, const Ctx& c, PropOut& out) {
       if (!t.rowAlignment) return;
       int a = *t.rowAlignment;
       // Strict documents use start and end where transitional ones use left and right. Values
       // other than 1 and 2 are written as the leading side.
       std::string v = a == 1   ? "center"
                       : a == 2 ? (c.strict ? "end" : "right")
                                : (c.strict ? "start" : "left");
       out.Add("jc", Element("jc", {{"val", v}}));
     }},
};

struct CellProp {
  std::string_view owns;
  void (*read)(const Originals&, CellInfo&);
  bool (*same)(const CellInfo&, const CellInfo&);
  void (*write)(const CellInfo&, PropOut&);
};

const CellProp kCellProps[] = {
    // Preferred width in points; widths in other units are not the model's.
    {"tcW",
     [](const Originals& o, CellInfo& c) {
       pugi::xml_node n = o.Get("tcW");
       std::string_view type = o.Attr(n, "type").value();
       // 1440 twentieths become 72 points. A percentage or automatic width leaves the field unset,
       // so it is copied back unless the model sets a width, which then replaces it with one in
       // dxa.
       if (n && (type.empty() || type == "dxa"))
         if (auto w = Twips(o.Attr(n, "w"))) c.preferredWidth = static_cast<float>(*w / 20.0);
     },
     [](const CellInfo& a, const CellInfo& b) { return a.preferredWidth == b.preferredWidth; },
     [](const CellInfo& c, PropOut& out) {
       if (c.preferredWidth)
         out.Add("tcW", Element("tcW", {{"w", std::to_string(std::lround(*c.preferredWidth * 20))},
                                        {"type", "dxa"}}));
     }},
    // Vertical alignment: host 0 top, 1 center, 3 bottom.
    {"vAlign",
     [](const Originals& o, CellInfo& c) {
       pugi::xml_node n = o.Get("vAlign");
       if (!n) return;
       std::string_view v = o.Attr(n, "val").value();
       // Values other than center and bottom read as top; they are rewritten only when the
       // alignment changes.
       c.verticalAlignment = v == "center" ? 1 : v == "bottom" ? 3 : 0;
     },
     [](const CellInfo& a, const CellInfo& b) {
       return a.verticalAlignment == b.verticalAlignment;
     },
     [](const CellInfo& c, PropOut& out) {
       if (!c.verticalAlignment) return;
       int v = *c.verticalAlignment;
       out.Add("vAlign", Element("vAlign", {{"val", v == 1   ? "center"
                                                    : v == 3 ? "bottom"
                                                             : "top"}}));
     }},
};

}  // namespace

// Strictness comes from the names the markup was read with, while WriteTableProps is told which
// form to write.
void ReadTableProps(const Originals& tblPr, const model::StyleSheet& styles, TableInfo& t) {
  Ctx c{styles, tblPr.names().strict()};
  for (const auto& p : kTableProps) p.read(tblPr, c, t);
}

std::string WriteTableProps(const TableInfo& t, const Originals& kept,
                            const model::StyleSheet& styles, bool strict, bool added) {
  Ctx c{styles, strict};
  TableInfo was;
  // Reading the kept elements with the same readers gives the baseline; there is no separate
  // record of what was changed.
  ReadTableProps(kept, styles, was);
  PropOut out(Container::Table, kept.names());
  // Keeps the last loop from repeating what the entries have already copied, replaced or
  // deliberately dropped. The namespace test lets foreign elements with the same local name
  // through.
  auto owned = [&](const pugi::xml_node& n) {
    if (!kept.names().IsW(n)) return false;
    for (const auto& p : kTableProps)
      for (auto o : p.owns)
        if (!o.empty() && o == LocalName(n)) return true;
    return false;
  };
  for (const auto& p : kTableProps) {
    if (p.same(t, was)) {
      for (auto o : p.owns)
        if (!o.empty())
          if (pugi::xml_node n = kept.Get(o)) out.AddOriginal(n);
    } else {
      p.write(t, kept, c, out);
    }
  }
  for (const auto& n : kept.all())
    if (!owned(n)) out.AddOriginal(n);
  // A table the model made gets an automatic width, as the host writes it.
  if (added && !kept.Get("tblW") && !t.autoFitContent)
    out.Add("tblW", Element("tblW", {{"w", "0"}, {"type", "auto"}}));
  return out.Sorted();
}

void ReadCellProps(const Originals& tcPr, CellInfo& c) {
  for (const auto& p : kCellProps) p.read(tcPr, c);
}

std::string WriteCellProps(const CellInfo& c, const Originals& kept) {
  CellInfo was;
  ReadCellProps(kept, was);
  PropOut out(Container::Cell, kept.names());
  for (const auto& p : kCellProps) {
    if (p.same(c, was)) {
      if (pugi::xml_node n = kept.Get(p.owns)) out.AddOriginal(n);
    } else {
      p.write(c, out);
    }
  }
  // Cell properties the model does not know, such as gridSpan, pass through here unchanged.
  for (const auto& n : kept.all()) {
    bool owned = false;
    if (kept.names().IsW(n))
      for (const auto& p : kCellProps) owned = owned || p.owns == LocalName(n);
    if (!owned) out.AddOriginal(n);
  }
  return out.Sorted();
}

// A cell covers at least one column: a missing or unreadable span counts as 1, and so does 0 or a
// negative number.
int GridSpanOf(const Originals& tcPr) {
  pugi::xml_node n = tcPr.Get("gridSpan");
  return n ? std::max(1L, Integer(tcPr.Attr(n, "val")).value_or(1)) : 1;
}

// Returns the grid columns a row leaves empty before its first cell and after its last.
std::pair<int, int> GridSkipOf(const std::string& trPr, const Names& names) {
  // A cheap text search first, so that rows mentioning neither element are not parsed at all.
  if (trPr.find("gridBefore") == std::string::npos && trPr.find("gridAfter") == std::string::npos)
    return {0, 0};
  pugi::xml_document d;
  ParseFragment(d, trPr);
  int before = 0, after = 0;
  for (pugi::xml_node top = d.document_element().first_child(); top; top = top.next_sibling()) {
    if (!names.IsW(top, "trPr")) continue;
    if (pugi::xml_node b = names.Child(top, "gridBefore"))
      before = static_cast<int>(Integer(names.Attr(b, "val")).value_or(0));
    if (pugi::xml_node a = names.Child(top, "gridAfter"))
      after = static_cast<int>(Integer(names.Attr(a, "val")).value_or(0));
  }
  // Negative counts are treated as no skip, so callers can add these to a column position.
  return {std::max(0, before), std::max(0, after)};
}

// Entries of 0 or less mark columns of unknown width, which share what the known ones leave of
// `textWidth`. For {2000, 0, 0} and 9000, each unknown column gets (9000 - 2000) / 2 = 3500.
std::string MakeGrid(const std::vector<long>& known, long textWidth) {
  long used = 0;
  int unknown = 0;
  for (long w : known) {
    if (w > 0)
      used += w;
    else
      ++unknown;
  }
  // The share is computed only when there are unknown columns, which avoids dividing by zero,
  // including for an empty list.
  long share = unknown ? std::max(1L, (textWidth - used) / unknown) : 0;
  // If the known columns leave too little, the unknown ones take an even part of the full width
  // instead. For {8800, 0, 0} and 9000 the share would be 100, so each gets 9000 / 3 = 3000 and
  // the grid becomes wider than the text.
  if (unknown && share < 360) share = std::max(360L, textWidth / static_cast<long>(known.size()));
  std::string s = "<w:tblGrid>";
  for (long w : known) {
    s += "<w:gridCol";
    AppendAttr(s, "w:w", std::to_string(w > 0 ? w : share));
    s += "/>";
  }
  s += "</w:tblGrid>";
  return s;
}

// Counts gridCol elements directly inside tblGrid and ignores other children; markup without a
// tblGrid gives 0.
int GridColumns(const std::string& gridXml, const Names& names) {
  pugi::xml_document d;
  ParseFragment(d, gridXml);
  int n = 0;
  for (pugi::xml_node g = d.document_element().first_child(); g; g = g.next_sibling())
    if (names.IsW(g, "tblGrid"))
      for (pugi::xml_node c = g.first_child(); c; c = c.next_sibling())
        n += names.IsW(c, "gridCol");
  return n;
}

}  // namespace docx
