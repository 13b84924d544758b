#include "support/gfm_document.h"

#include <algorithm>
#include <cmath>

#include "host/host.h"
#include "host/text.h"
#include "support/list_numbers.h"

namespace gfm {

namespace {

// The indent each quote level past the first adds (the quote step's 864 twips).
constexpr float kQuoteStep = 43.2f;
// A bullet list's left indent per level (a quarter inch), a numbered one's text position
// per level (0.74 cm): how the list steps show an item's depth.
constexpr float kBulletStep = 18.0f;
constexpr float kNumberStep = 20.98f;

Style StyleOf(const model::Doc& doc, const model::CharFormat& f) {
  Style s;
  s.bold = f.bold.value_or(false);
  s.italic = f.italic.value_or(false);
  s.strike = f.strike.value_or(false);
  // Inline code is text set wider (150 %).
  s.code = f.scaling && *f.scaling != 100;
  if (f.hyperlink) {
    const auto& h = doc.hyperlinks().at(f.hyperlink);
    std::u16string address = h.address;
    if (!h.subAddress.empty()) address += u"#" + h.subAddress;
    s.linked = true;
    s.link = LinkAddress(host::Utf8(address));
    s.tip = host::Utf8(h.screenTip);
  }
  return s;
}

// The text of [start, end) in pieces, one line each: a line break in a paragraph ends a line
// as a paragraph mark does (difference (a), from the document's side).
std::vector<Pieces> LinesOf(const model::Doc& doc, long start, long end) {
  const model::Story& st = doc.story();
  std::vector<Pieces> lines(1);
  std::u16string run;
  Style runStyle;
  auto flush = [&] {
    AppendText(lines.back(), host::Utf8(run), runStyle);
    run.clear();
  };
  for (long i = start; i < end; ++i) {
    char16_t c = st.CharAt(i);
    const model::CharFormat& f = doc.charFormats().Get(st.FormatAt(i));
    Style s = StyleOf(doc, f);
    if (c == host::kLineBreak) {
      flush();
      lines.emplace_back();
      continue;
    }
    if (c == host::kObjectChar) {
      flush();
      bool picture = f.object && f.object < doc.objects().size() &&
                     doc.objects()[f.object].kind == model::ObjectKind::Picture;
      Piece p;
      p.kind = picture ? PieceKind::Picture : PieceKind::Text;
      p.text = picture ? "" : "{obj}";
      p.style = s;
      lines.back().push_back(std::move(p));
      continue;
    }
    if (!(s == runStyle)) {
      flush();
      runStyle = s;
    }
    run.push_back(c);
  }
  flush();
  return lines;
}

std::string PlainOf(const Pieces& pieces) {
  std::string t;
  for (const Piece& p : pieces) t += p.text;
  return t;
}

bool IsBlank(const std::string& t) { return t.find_first_not_of(" \t") == std::string::npos; }

// A code block's line: every character in Courier New on the grey shading. That look, the
// italic of it too, is the block's and no emphasis: a code line is compared by its text.
bool IsCodeLine(const model::Doc& doc, long start, long end) {
  if (start >= end) return false;
  for (long i = start; i < end; ++i) {
    const model::CharFormat& f = doc.charFormats().Get(doc.story().FormatAt(i));
    if (!f.font || *f.font != u"Courier New" || !f.shading) return false;
  }
  return true;
}

// The rule step writes a paragraph of box-drawing characters.
bool IsRule(const std::string& t) {
  if (t.size() < 3 * kRuleChar.size()) return false;
  for (size_t i = 0; i < t.size(); i += kRuleChar.size())
    if (t.compare(i, kRuleChar.size(), kRuleChar) != 0) return false;
  return true;
}

std::optional<Item> ListItem(const model::Doc& doc, const model::ParaFormat& p, long shown) {
  const model::ListInstance* inst = doc.numbering().FindInstance(p.numId);
  if (!inst) return std::nullopt;
  const auto& defs = doc.numbering().defs;
  const model::ListLevelDef* level = nullptr;
  size_t d = static_cast<size_t>(inst->def), l = static_cast<size_t>(p.ilvl);
  if (d < defs.size() && l < defs[d].levels.size()) level = &defs[d].levels[l];
  Item item;
  item.ordered = inst->templateKey ? inst->templateKey / 10 != 1
                                   : !(level && level->numberStyle == model::kNumberStyleBullet);
  item.number = item.ordered ? shown : 0;
  item.level = p.ilvl + 1;
  if (!item.ordered && p.leftIndent && *p.leftIndent > 0)
    item.level = std::max(1, static_cast<int>(std::lround(*p.leftIndent / kBulletStep)));
  else if (item.ordered && level && level->numberPosition > 0)
    item.level = 1 + static_cast<int>(std::lround(level->numberPosition / kNumberStep));
  return item;
}

Align AlignOf(const model::ParaFormat& p) {
  int a = p.alignment.value_or(host::wdAlignParagraphLeft);
  if (a == host::wdAlignParagraphCenter) return Align::Center;
  if (a == host::wdAlignParagraphRight) return Align::Right;
  return Align::Left;
}

// One paragraph outside tables, as the blocks it makes (none for a blank line).
void AddParagraph(const model::Doc& doc, long s, long e, const model::ParaFormat& pf, long shown,
                  Blocks& out) {
  std::string style = pf.style ? doc.styles().LocalName(pf.style) : "";
  Block b;
  if (style == "引用") {
    float in = pf.leftIndent.value_or(0);
    b.quote =
        in > kQuoteStep + 1 ? 1 + static_cast<int>(std::lround((in - kQuoteStep) / kQuoteStep)) : 1;
  }
  if (IsCodeLine(doc, s, e)) {
    b.kind = Kind::Code;
    b.lines.push_back(host::Utf8(doc.story().GetText(s, e)));
    out.push_back(std::move(b));
    return;
  }
  const std::string kHeading = "标题 ";
  if (style.rfind(kHeading, 0) == 0 && style.size() == kHeading.size() + 1) {
    b.kind = Kind::Heading;
    b.heading = style.back() - '0';
  }
  std::vector<Pieces> lines = LinesOf(doc, s, e);
  std::string first = PlainOf(lines[0]);
  if (b.kind == Kind::Paragraph && lines.size() == 1 && IsRule(first)) {
    b.kind = Kind::Rule;
    out.push_back(std::move(b));
    return;
  }
  if (pf.numId) b.item = ListItem(doc, pf, shown);
  // Task items are paragraphs beginning with their box, indented a quarter inch when nested.
  if (first.rfind(TaskBox(true) + " ", 0) == 0 || first.rfind(TaskBox(false) + " ", 0) == 0) {
    if (!b.item) {
      b.item = Item{};
      float in = pf.leftIndent.value_or(0);
      b.item->level = in > 0 ? 1 + static_cast<int>(std::lround(in / kBulletStep)) : 1;
    }
    b.item->task = true;
  }
  // A blank line between blocks is no block; an empty heading or list item is one.
  bool blank = lines.size() == 1 && IsBlank(first) &&
               std::all_of(lines[0].begin(), lines[0].end(), [](const Piece& p) {
                 return p.kind == PieceKind::Text && !p.style.code && !p.style.linked;
               });
  if (b.kind == Kind::Paragraph && !b.item && blank) return;
  for (size_t i = 0; i < lines.size(); ++i) {
    Block line = b;
    if (i > 0) line.item.reset();
    line.pieces = std::move(lines[i]);
    out.push_back(std::move(line));
  }
}

}  // namespace

Blocks ReadDocument(const model::Doc& doc) {
  const model::Story& st = doc.story();
  fixture::ListCounter counter(doc.numbering());
  Blocks out;
  Block table;
  table.kind = Kind::Table;
  std::vector<Cell> row;
  Cell cell;
  bool cellBegun = false;
  auto cellText = [&](long s, long e) {
    for (Pieces& line : LinesOf(doc, s, e)) {
      if (cellBegun) AppendText(cell.pieces, "\n", Style{});
      for (Piece& p : line) cell.pieces.push_back(std::move(p));
      cellBegun = true;
    }
  };
  auto endTable = [&] {
    if (table.rows.empty()) return;
    out.push_back(std::move(table));
    table = Block{};
    table.kind = Kind::Table;
  };
  for (long k = 0; k < st.MarkCount(); ++k) {
    const model::Mark& m = st.MarkAt(k);
    long s = st.ParagraphStart(k), e = st.MarkPosition(k);
    const auto& pf = doc.paraFormats().Get(m.para);
    long shown =
        pf.numId && m.kind != model::MarkKind::RowEnd ? counter.Next(pf.numId, pf.ilvl) : 0;
    switch (m.kind) {
      case model::MarkKind::Paragraph:
        // As the fixture's dump reads it: a cell's paragraphs before its last carry the
        // cell's id (the first cell's too).
        if (m.aux != 0 || !row.empty() || cellBegun) {
          cellText(s, e);
        } else {
          endTable();
          AddParagraph(doc, s, e, pf, shown, out);
        }
        break;
      case model::MarkKind::CellEnd:
        cellText(s, e);
        cell.align = AlignOf(pf);
        row.push_back(std::move(cell));
        cell = Cell{};
        cellBegun = false;
        break;
      case model::MarkKind::RowEnd:
        if (cellBegun || e > s) {
          cellText(s, e);
          row.push_back(std::move(cell));
          cell = Cell{};
          cellBegun = false;
        }
        table.rows.push_back(std::move(row));
        row.clear();
        break;
    }
  }
  endTable();
  return out;
}

}  // namespace gfm
