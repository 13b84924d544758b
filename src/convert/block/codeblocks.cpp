#include "convert/block/codeblocks.h"

#include <algorithm>
#include <string_view>

#include "convert/block/highlight.h"
#include "convert/literal.h"
#include "convert/reading/reading.h"

namespace convert {

namespace {

void FormatAsCode(host::Document& doc, host::Range& r) {
  auto font = r.Font();
  font->SetName(u"Courier New");
  font->SetItalic(true);
  font->SetSize(10);
  auto para = r.ParagraphFormat();
  para->SetSpaceBefore(6);
  para->SetSpaceAfter(6);
  para->SetLeftIndent(doc.Application().InchesToPoints(0.5f));
  // Code keeps its spacing: in a justified body (the default of many Chinese templates) a
  // long line that wraps would have its spaces stretched.
  para->SetAlignment(host::wdAlignParagraphLeft);
  r.Shading()->SetBackgroundPatternColor(host::RGB(240, 240, 240));
}

// The compact look: the language as a small grey label line above the block; the code
// upright in Courier New (East Asian text in the document's own East Asian font), 10 pt, on
// one paragraph shading, spaced 6 pt before the block and after it and not between its
// lines; tokens coloured by the language.
constexpr float kCodeSize = 10;
constexpr float kLabelSize = 8;
constexpr float kBlockSpace = 6;
const long kCodeShading = host::RGB(240, 240, 240);
const long kLabelColour = host::RGB(110, 110, 110);

// The language a fence names: the first word of its info string.
std::u16string_view Language(std::u16string_view info) {
  size_t from = info.find_first_not_of(u" \t");
  if (from == std::u16string_view::npos) return {};
  size_t to = info.find_first_of(u" \t{", from);
  return info.substr(from, to == std::u16string_view::npos ? to : to - from);
}

// `r` holds the label (when labelLength > 0) and its paragraph mark, then the code.
void FormatAsCompactCode(host::Document& doc, host::Range& r, long labelLength,
                         std::u16string_view language, std::u16string_view code) {
  const long start = r.Start(), end = r.End();
  const long codeStart = labelLength > 0 ? start + labelLength + 1 : start;
  auto font = r.Font();
  font->SetNameAscii(u"Courier New");
  font->SetSize(kCodeSize);
  const float indent = doc.Application().InchesToPoints(0.5f);
  auto lines = [&](host::Range& p) {
    auto para = p.ParagraphFormat();
    para->SetSpaceBefore(0);
    para->SetSpaceAfter(0);
    para->SetLineSpacingRule(host::wdLineSpaceSingle);
    // A Chinese template's line grid would give every code line its pitch (15.6 pt).
    para->SetDisableLineHeightGrid(true);
    para->SetLeftIndent(indent);
    para->SetAlignment(host::wdAlignParagraphLeft);
    return para;
  };
  // The code's range on its own: with no line of code it is the empty paragraph after the
  // label, which the label's range does not reach.
  auto codeRange = doc.Range(codeStart, end);
  lines(*codeRange)->Shading()->SetBackgroundPatternColor(kCodeShading);
  if (labelLength > 0) {
    auto label = doc.Range(start, start + labelLength);
    lines(*label);
    auto labelFont = label->Font();
    labelFont->SetSize(kLabelSize);
    labelFont->SetColor(kLabelColour);
  }
  doc.Range(start, start)->ParagraphFormat()->SetSpaceBefore(kBlockSpace);
  doc.Range(end, end)->ParagraphFormat()->SetSpaceAfter(kBlockSpace);
  for (const ColourSpan& c : SyntaxColours(language, code))
    doc.Range(codeStart + c.start, codeStart + c.end)->Font()->SetColor(c.rgb);
}

// The empty paragraphs a blank line left before the block and after it: with the compact
// look the block's own spacing stands between it and the text around it, as a renderer
// shows it. `r` (the block, whole paragraphs) grows over their marks, so writing its text
// takes them out. Never inside or beside a table, whose marks are not a blank line's.
void TakeInBlankLines(host::Document& doc, host::Range& r) {
  const long s = r.Start(), e = r.End();
  auto blank = [&](long from, long to) {
    if (from < 0) return false;
    auto around = doc.Range(from, to);
    const host::Text t = around->GetText();
    return static_cast<long>(t.size()) == to - from &&
           t.find_first_not_of(host::kParagraphMark) == host::Text::npos &&
           around->Tables()->Count() == 0;
  };
  const bool before = s >= 1 && blank(std::max(0L, s - 2), s);
  const bool after = blank(e, e + 2);
  if (before) r.SetStart(s - 1);
  if (after) r.SetEnd(e + 1);
}

// The character that ends a line of the block: a paragraph mark or a line break.
char16_t Separator(const host::Text& was, Span whole, Span line) {
  long at = line.end - whole.start;
  return at >= 0 && at < static_cast<long>(was.size()) ? was[static_cast<size_t>(at)]
                                                       : host::kParagraphMark;
}

}  // namespace

void PrepareCodeColours(host::Document& doc, Context& ctx) {
  std::vector<std::u16string> languages;
  for (const CodeBlock& b : ReadingOf(doc, ctx).found().codeBlocks) {
    if (!b.fenced) continue;
    std::u16string language(Language(b.infoText));
    if (!language.empty() &&
        std::find(languages.begin(), languages.end(), language) == languages.end())
      languages.push_back(std::move(language));
  }
  if (!languages.empty()) PrepareSyntaxColours(languages);
}

void ConvertMarkdownCodeBlocksToWordFormat(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownCodeBlocksToWordFormat", [&] {
    // The blocks as the reading found them: a fence left open runs to the end of what holds
    // it, as a reader of the answer saw it. In document order, each becomes a tab and
    // the fence's language, then a tab and each line of code, and an empty tabbed line for a
    // closing fence.
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& blocks = reading.found().codeBlocks;
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
      const Span whole = reading.Now(it->whole);
      if (whole.end <= whole.start) continue;
      auto r = doc.Range(whole.start, whole.end);
      const host::Text was = r->GetText();
      auto part = [&](Span s) {
        Span now = reading.Now(s);
        long a = std::clamp(now.start - whole.start, 0L, static_cast<long>(was.size()));
        long b = std::clamp(now.end - whole.start, a, static_cast<long>(was.size()));
        return std::u16string_view(was).substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
      };
      // The compact look: no tab before a line, the language as a label line of its own
      // and no empty line for the closing fence; else a tab and the language, a tab before
      // each line, and an empty tabbed line for a closing fence.
      const bool compact = ctx.codeStyle;
      const std::u16string_view language = it->fenced ? Language(it->infoText) : u"";
      host::Text text;
      text.reserve(was.size() + it->lines.size() + 4);
      bool first = true;
      if (compact && !language.empty()) {
        text += language;
        first = false;
      } else if (it->fenced && !compact) {
        text.push_back(host::kTab);
        text += it->infoText;
        first = false;
      }
      const size_t labelLength = compact ? text.size() : 0;
      for (size_t k = 0; k < it->lines.size(); ++k) {
        if (!first) text.push_back(host::kParagraphMark);
        first = false;
        if (!compact) text.push_back(host::kTab);
        if (k < it->leads.size()) text += it->leads[k];
        text += part(it->lines[k]);
        // A line break typed inside a line stays one: the next line goes on after it.
        while (k + 1 < it->lines.size() &&
               Separator(was, whole, reading.Now(it->lines[k])) == host::kLineBreak) {
          text.push_back(host::kLineBreak);
          text += part(it->lines[++k]);
        }
      }
      // A label with no code after it still has its code line, empty.
      if (compact && labelLength > 0 && it->lines.empty()) text.push_back(host::kParagraphMark);
      if (!compact && it->fenced && it->close.end > it->close.start) {
        text.push_back(host::kParagraphMark);
        text.push_back(host::kTab);
      }
      if (compact) TakeInBlankLines(doc, *r);
      r->SetText(text);
      if (compact) {
        const size_t codeFrom = labelLength > 0 ? labelLength + 1 : 0;
        FormatAsCompactCode(doc, *r, static_cast<long>(labelLength), language,
                            std::u16string_view(text).substr(std::min(codeFrom, text.size())));
      } else {
        FormatAsCode(doc, *r);
      }
      // Still code for the steps after this one: a host that keeps the marks as ranges may
      // have lost this one when the block's text was written anew.
      doc.MarkLiteral(r->Start(), r->End());
    }
  });
}

}  // namespace convert
