// Finding Markdown table blocks: a walk over the document paragraph by paragraph that
// collects consecutive table lines and hands each block to the builder.
#include <algorithm>

#include "convert/literal.h"
#include "convert/table/tables.h"

namespace convert {

bool IsSeparatorLine(std::u16string_view text) {
  return text.find(u"---") != std::u16string_view::npos ||
         text.find(u"===") != std::u16string_view::npos;
}

namespace {

struct Block {
  bool open = false;
  long start = 0;
  long end = 0;
  long headerColumns = 0;  // 32-bit: a line may hold any number of "|"
  std::vector<std::u16string> rowTexts;
};

void ConvertBlock(host::Document& doc, Context& ctx, const Block& b) {
  auto t = ProcessAndConvertTable(doc, ctx, b.start, b.end, b.rowTexts, b.headerColumns);
  if (!t) return;
  auto rows = t->Rows();
  long count = rows->Count();
  auto last = rows->Item(count);
  if (last->Range()->GetText().size() <= 2) {
    last->Delete();
    // That was the table's only row, and the table went with it: nothing is left to fit.
    if (count == 1) return;
  }
  OptimizeTableColumns(*t, ctx);
}

}  // namespace

void ConvertMarkdownTablesToWordTables(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownTablesToWordTables", [&] {
    Block block;
    std::u16string squeezed;  // one buffer for every line's squeezed text
    auto scan = doc.Content();
    scan->SetStart(0);
    for (;;) {
      auto paragraphs = scan->Paragraphs();
      if (paragraphs->Count() == 0) break;
      scan = paragraphs->Item(1)->Range();
      std::u16string line = scan->GetText();
      long pipes = static_cast<long>(std::count(line.begin(), line.end(), u'|'));
      // A "|" in code (a shell pipeline, a table inside a code block) divides nothing.
      // A line in a code block, or one a fence opens or closes, is the block's.
      if (pipes >= 2) {
        long at = scan->Start(), end = scan->End();
        auto spans = doc.LiteralSpans(at, end);
        if (!spans.empty() && (spans.front().first == at || spans.back().second == end)) pipes = 0;
        for (auto [s, e] : spans)
          pipes -=
              static_cast<long>(std::count(line.begin() + (s - at), line.begin() + (e - at), u'|'));
      }
      if (pipes >= 2) {
        squeezed.clear();
        for (char16_t c : line)
          if (c != u' ' && c != u'\t') squeezed.push_back(c);
        if (!IsSeparatorLine(squeezed)) {
          if (!block.open) {
            block.start = scan->Start();
            block.headerColumns = pipes - 1;
            block.open = true;
          }
          block.rowTexts.push_back(std::move(line));
        }
      } else if (block.open) {
        block.end = scan->Start() - 1;
        if (!block.rowTexts.empty()) ConvertBlock(doc, ctx, block);
        block = Block{};
      }
      if (scan->End() >= doc.Content()->End()) break;
      // One past the paragraph's end: inside the next paragraph when it holds text, at the
      // start of the one after it when it is empty, so a single blank line is passed over.
      scan->SetStart(scan->End() + 1);
    }
    if (!block.rowTexts.empty() && block.open) {
      block.end = doc.Content()->End();
      ConvertBlock(doc, ctx, block);
    }
  });
}

}  // namespace convert
