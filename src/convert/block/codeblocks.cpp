#include "convert/block/codeblocks.h"

#include "convert/literal.h"

namespace convert {

namespace {

// The text between the fences, each of its lines (empty ones too) after a tab. Lines are
// not counted, so a block of any length converts.
host::Text BlockText(host::Text::const_iterator first, host::Text::const_iterator last) {
  host::Text out;
  out.reserve(static_cast<size_t>(last - first) + 16);
  out.push_back(host::kTab);
  for (auto it = first; it != last; ++it) {
    out.push_back(*it);
    if (*it == host::kParagraphMark) out.push_back(host::kTab);
  }
  return out;
}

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

}  // namespace

void ConvertMarkdownCodeBlocksToWordFormat(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownCodeBlocksToWordFormat", [&] {
    // Fences pair in document order, as a reader pairs them: an answer cut off inside its
    // last block leaves every block before it whole. Blocks are made from the last one up,
    // so the positions of those before stay where the one reading found them.
    const host::Text text = doc.Content()->GetText();
    const MarkedCodeSpans code = MarkedCode(doc, text);
    for (auto it = code.blocks.rbegin(); it != code.blocks.rend(); ++it) {
      auto r = doc.Range(it->start, it->end);
      host::Text t = r->GetText();
      size_t open = BacktickRun(t, 0);
      size_t close = 0;
      while (close < t.size() - open && t[t.size() - 1 - close] == u'`') ++close;
      r->SetText(
          BlockText(t.begin() + static_cast<long>(open), t.end() - static_cast<long>(close)));
      FormatAsCode(doc, *r);
      // Still code for the steps after this one: a host that keeps the marks as ranges may
      // have lost this one when the block's text was written anew.
      doc.MarkLiteral(r->Start(), r->End());
    }
    // A fence left without a partner stays as typed, and the user is told.
    if (code.unpairedFence) throw host::Error("无效的过程调用或参数");
  });
}

}  // namespace convert
