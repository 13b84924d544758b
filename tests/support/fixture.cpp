/*
 * Turns readable lines into model documents and renders documents back into tagged text, so a test
 * can compare input and outcome as strings. Going in, text is split at newlines and inserted as
 * one string into a new document. Coming out, the dump walks the story's paragraph marks in order,
 * puts a style and attribute prefix before body paragraphs, and gathers cell text until a row is
 * complete. Character formatting becomes tag lists, and a shared routine writes only the tags that
 * change from one character to the next. The bench opens such a document in the host application,
 * so routines act through the host while the dump reads the model.
 */
#include "support/fixture.h"

#include "convert/literal.h"

#include <cstdio>
#include <sstream>

#include "host/text.h"
#include "support/list_numbers.h"

namespace fixture {

std::shared_ptr<model::Doc> FromLines(const std::vector<std::string>& lines) {
  auto doc = std::make_shared<model::Doc>();
  std::u16string all;
  for (size_t i = 0; i < lines.size(); ++i) {
    all += host::Utf16(lines[i]);
    // The separator goes only between lines: {"a", "b"} is inserted as "a\rb", and the last line
    // brings no mark of its own.
    if (i + 1 < lines.size()) all += u'\r';
  }
  doc->ReplaceText(0, 0, all);
  return doc;
}

std::shared_ptr<model::Doc> FromText(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // What follows the last '\n' is a line even when empty, so "a\n" gives "a" and "", and empty
  // text gives one empty line.
  lines.push_back(cur);
  return FromLines(lines);
}

namespace {

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string Hex(long rgb) {
  char buf[16];
  // The lowest byte is printed first, so 0x112233 shows as "332211".
  std::snprintf(buf, sizeof buf, "%02lX%02lX%02lX", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return buf;
}

// The visible tags of a character format, outermost first.
std::vector<std::string> Tags(const model::Doc& doc, const model::CharFormat& f) {
  // The order of these checks is fixed because SwitchTags compares tag lists position by position;
  // the same formatting must give the same list each time.
  std::vector<std::string> t;
  if (f.hyperlink) {
    const auto& h = doc.hyperlinks().at(f.hyperlink);
    std::string s = "a=" + host::Utf8(h.address);
    if (!h.screenTip.empty()) s += "|" + host::Utf8(h.screenTip);
    t.push_back(s);
  }
  if (f.bold.value_or(false)) t.push_back("b");
  if (f.italic.value_or(false)) t.push_back("i");
  if (f.strike.value_or(false)) t.push_back("s");
  if (f.scaling && *f.scaling != 100) t.push_back("w" + std::to_string(*f.scaling));
  if (f.font) t.push_back("f=" + host::Utf8(*f.font));
  if (f.size) t.push_back("sz=" + Num(*f.size));
  if (f.highlight) t.push_back("hl=" + std::to_string(*f.highlight));
  if (f.border) t.push_back("bdr");
  if (f.shading) t.push_back("shd=" + Hex(*f.shading));
  if (f.color) t.push_back("c=" + Hex(*f.color));
  return t;
}

std::string TagName(const std::string& tag) {
  // A closing tag drops the value: "sz=10" closes as {/sz}, while "w150" has no '=' and closes as
  // {/w150}.
  auto eq = tag.find('=');
  return eq == std::string::npos ? tag : tag.substr(0, eq);
}

}  // namespace

void SwitchTags(std::vector<std::string>& open, const std::vector<std::string>& want,
                std::string& out) {
  size_t same = 0;
  while (same < open.size() && same < want.size() && open[same] == want[same]) ++same;
  // Tags close innermost first, down to the shared outer ones. Going from {b, i} to {i} shares
  // nothing at position 0, so it writes {/i}{/b}{i} and the nesting stays proper.
  while (open.size() > same) {
    out += "{/" + TagName(open.back()) + "}";
    open.pop_back();
  }
  for (size_t k = same; k < want.size(); ++k) {
    out += "{" + want[k] + "}";
    open.push_back(want[k]);
  }
}

namespace {

// A list paragraph's kind and, for numbered kinds, the number it shows: "bullet1" (bullet
// template 1), "num1 #3" (number template 1, showing 3), "outline2:1 #2" (level 2), and
// "bullet" / "num #3" for a list read from a file. A numId without a list: "7:0".
std::string ListTag(const model::Doc& doc, const model::ParaFormat& p, long shown) {
  const model::ListInstance* inst = doc.numbering().FindInstance(p.numId);
  if (!inst) {
    std::string plain = std::to_string(p.numId);
    plain += ":";
    plain += std::to_string(p.ilvl);
    return plain;
  }
  std::string kind;
  bool bullet = false;
  if (inst->templateKey) {
    static const char* kGallery[] = {"bullet", "num", "outline"};
    // The tens digit picks the gallery and the units digit the template: 23 gives "num3". A key
    // outside the three galleries shows as "list".
    int g = inst->templateKey / 10;
    kind = g >= 1 && g <= 3 ? kGallery[g - 1] : "list";
    kind += std::to_string(inst->templateKey % 10);
    bullet = g == 1;
  } else {
    const auto& defs = doc.numbering().defs;
    // A negative index turns into a huge value here, so the bounds check below rejects it and the
    // list shows as "num".
    size_t d = static_cast<size_t>(inst->def);
    size_t l = static_cast<size_t>(p.ilvl);
    bullet = d < defs.size() && l < defs[d].levels.size() &&
             defs[d].levels[l].numberStyle == model::kNumberStyleBullet;
    kind = bullet ? "bullet" : "num";
  }
  if (p.ilvl) kind.append(":").append(std::to_string(p.ilvl));
  if (!bullet) kind.append(" #").append(std::to_string(shown));
  return kind;
}

std::string ParaPrefix(const model::Doc& doc, const model::ParaFormat& p, long shown) {
  std::string out;
  if (p.style != 0) out += "[" + doc.styles().LocalName(p.style) + "] ";
  std::vector<std::string> attrs;
  // Alignment 0 prints nothing, just like an unset one, whereas an indent or spacing set to 0 does
  // show.
  if (p.alignment && *p.alignment != 0) attrs.push_back("jc=" + std::to_string(*p.alignment));
  if (p.leftIndent) attrs.push_back("ind=" + Num(*p.leftIndent));
  if (p.spaceBefore) attrs.push_back("before=" + Num(*p.spaceBefore));
  if (p.spaceAfter) attrs.push_back("after=" + Num(*p.spaceAfter));
  if (p.lineSpacingRule) attrs.push_back("line=" + std::to_string(*p.lineSpacingRule));
  if (p.shading) attrs.push_back("shd=" + Hex(*p.shading));
  if (p.noLineGrid) attrs.push_back(*p.noLineGrid ? "nogrid" : "grid");
  if (p.numId) attrs.push_back("list=" + ListTag(doc, p, shown));
  if (!attrs.empty()) {
    out += "<";
    for (size_t i = 0; i < attrs.size(); ++i) out += (i ? " " : "") + attrs[i];
    out += "> ";
  }
  return out;
}

// Text of [start, end) with formatting tags.
std::string Body(const model::Doc& doc, long start, long end) {
  std::string out;
  std::vector<std::string> open;
  const model::Story& st = doc.story();
  for (long i = start; i < end; ++i) {
    auto want = Tags(doc, doc.charFormats().Get(st.FormatAt(i)));
    SwitchTags(open, want, out);
    // A surrogate pair is converted as a whole and moves the index past its second half, so the
    // tags come from the format of the first half alone.
    char16_t c = st.CharAt(i);
    if (c == u'\t')
      out += "\\t";
    else if (c == 11)
      out += "\\v";
    else if (c == 12)
      out += "\\f";
    else if (c == host::kObjectChar)
      out += "{obj}";
    else if (c >= 0xD800 && c < 0xDC00 && i + 1 < end)  // a character beyond the BMP
      out += host::Utf8(std::u16string{c, st.CharAt(++i)});
    else
      out += host::Utf8(std::u16string(1, c));
  }
  // Closing everything here keeps tags from running on into the next paragraph or cell.
  SwitchTags(open, {}, out);
  return out;
}

}  // namespace

std::string FirstTableCells(host::Document& doc) {
  auto t = doc.Tables()->Item(1);
  std::string out;
  // Host indexes start at 1, and each row is asked for as many cells as the table has columns.
  long rows = t->Rows()->Count(), cols = t->Columns()->Count();
  for (long i = 1; i <= rows; ++i) {
    if (i > 1) out += "/";
    for (long j = 1; j <= cols; ++j)
      out += (j > 1 ? " " : "") + host::Utf8(host::CellContent(t->Cell(i, j)->Range()->GetText()));
  }
  return out;
}

std::vector<std::string> DumpLines(const model::Doc& doc) {
  std::vector<std::string> lines;
  const model::Story& st = doc.story();
  std::string row;
  std::string cell;
  // Numbers depend on the list paragraphs seen earlier, so the walk must start at the first mark
  // and go in order.
  ListCounter counter(doc.numbering());
  for (long k = 0; k < st.MarkCount(); ++k) {
    const model::Mark& m = st.MarkAt(k);
    long s = st.ParagraphStart(k), e = st.MarkPosition(k);
    const auto& pf = doc.paraFormats().Get(m.para);
    // List paragraphs inside cells advance the count too, though their number is not displayed;
    // row ends do not.
    long shown = pf.numId && m.kind != model::MarkKind::RowEnd ? counter.Next(pf.numId, pf.ilvl) : 0;
    switch (m.kind) {
      case model::MarkKind::Paragraph:
        // A cell's paragraphs before its last carry the cell's id (the first cell's too).
        if (m.aux != 0 || !row.empty() || !cell.empty()) {
          cell += Body(doc, s, e) + "\\n";
        } else {
          lines.push_back(ParaPrefix(doc, pf, shown) + Body(doc, s, e));
        }
        break;
      case model::MarkKind::CellEnd:
        // A cell holding "x" and "y" followed by a cell holding "b" builds "| x\ny | b ", with the
        // break shown as a literal backslash and n; the row end adds the last "|".
        row += "| " + cell + Body(doc, s, e) + " ";
        cell.clear();
        break;
      case model::MarkKind::RowEnd:
        // Text between a row's last cell and its row end (the model keeps it) shows as one
        // more piece of the row.
        if (!cell.empty() || e > s) row += "| " + cell + Body(doc, s, e) + " ";
        cell.clear();
        lines.push_back(row + "|");
        row.clear();
        break;
    }
  }
  return lines;
}

std::string Dump(const model::Doc& doc) {
  std::string out;
  // The last line gets its '\n' too, so an expected dump must end with one.
  for (const auto& l : DumpLines(doc)) out += l + "\n";
  return out;
}

std::string PlainText(const model::Doc& doc) {
  std::u16string t = doc.story().GetText(0, doc.story().Length());
  for (auto& c : t)
    if (c == u'\r') c = u'\n';
  return host::Utf8(t);
}

Bench::Bench(const std::string& text) : doc(FromText(text)) {
  // The host document wraps the same model document that `doc` points to, which is why dumping
  // `doc` shows what routines did through `hostDoc`.
  app.Open(doc);
  hostDoc = app.ActiveDocument();
  // As a run does before its first step: code is off limits to every step but the code steps.
  convert::MarkCode(*hostDoc, ctx);
}

std::string Bench::Messages() const {
  std::string out;
  // Each box adds at least a '\n', so an empty result means that no box was shown, not even one
  // with an empty prompt.
  for (const auto& b : services.boxes) out += b.prompt + "\n";
  return out;
}

}  // namespace fixture
