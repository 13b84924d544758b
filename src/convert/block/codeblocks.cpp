#include "convert/block/codeblocks.h"

#include <algorithm>
#include <string_view>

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

// The character that ends a line of the block: a paragraph mark or a line break.
char16_t Separator(const host::Text& was, Span whole, Span line) {
  long at = line.end - whole.start;
  return at >= 0 && at < static_cast<long>(was.size()) ? was[static_cast<size_t>(at)]
                                                       : host::kParagraphMark;
}

}  // namespace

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
      host::Text text;
      text.reserve(was.size() + it->lines.size() + 4);
      bool first = true;
      if (it->fenced) {
        text.push_back(host::kTab);
        text += it->infoText;
        first = false;
      }
      for (size_t k = 0; k < it->lines.size(); ++k) {
        if (!first) text.push_back(host::kParagraphMark);
        first = false;
        text.push_back(host::kTab);
        if (k < it->leads.size()) text += it->leads[k];
        text += part(it->lines[k]);
        // A line break typed inside a line stays one: the next line goes on after it.
        while (k + 1 < it->lines.size() &&
               Separator(was, whole, reading.Now(it->lines[k])) == host::kLineBreak) {
          text.push_back(host::kLineBreak);
          text += part(it->lines[++k]);
        }
      }
      if (it->fenced && it->close.end > it->close.start) {
        text.push_back(host::kParagraphMark);
        text.push_back(host::kTab);
      }
      r->SetText(text);
      FormatAsCode(doc, *r);
      // Still code for the steps after this one: a host that keeps the marks as ranges may
      // have lost this one when the block's text was written anew.
      doc.MarkLiteral(r->Start(), r->End());
    }
  });
}

}  // namespace convert
