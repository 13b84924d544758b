// Finding Markdown table blocks: a walk over the document paragraph by paragraph that
// collects consecutive table lines and hands each block to the builder.
#include <algorithm>
#include <array>

#include "convert/literal.h"
#include "convert/table/tables.h"
#include "host/char_scan.h"

namespace convert {

namespace {

// The items of a squeezed table line between its bars, without the empty ones a leading or
// closing bar leaves; calls f(item) for each and stops at the first false.
template <typename F>
bool ForEachItem(std::u16string_view text, F&& f) {
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.remove_suffix(1);
  if (!text.empty() && text.front() == u'|') text.remove_prefix(1);
  if (!text.empty() && text.back() == u'|') text.remove_suffix(1);
  for (;;) {
    size_t bar = text.find(u'|');
    if (!f(text.substr(0, bar))) return false;
    if (bar == std::u16string_view::npos) return true;
    text.remove_prefix(bar + 1);
  }
}

// ":---", "---:", ":-:", "===": dashes or equals signs, with a colon at either end.
bool IsAlignmentItem(std::u16string_view item) {
  if (!item.empty() && item.front() == u':') item.remove_prefix(1);
  if (!item.empty() && item.back() == u':') item.remove_suffix(1);
  if (item.empty()) return false;
  char16_t c = item.front();
  if (c != u'-' && c != u'=') return false;
  return item.find_first_not_of(c) == std::u16string_view::npos;
}

}  // namespace

bool IsSeparatorLine(std::u16string_view text) { return ForEachItem(text, IsAlignmentItem); }

std::vector<int> ColumnAlignments(std::u16string_view text) {
  std::vector<int> out;
  ForEachItem(text, [&](std::u16string_view item) {
    bool left = !item.empty() && item.front() == u':';
    bool right = item.size() > 1 && item.back() == u':';
    out.push_back(left && right ? host::wdAlignParagraphCenter
                  : right       ? host::wdAlignParagraphRight
                  : left        ? host::wdAlignParagraphLeft
                                : kNoAlignment);
    return true;
  });
  return out;
}

bool EscapedAt(std::u16string_view text, size_t i) {
  size_t slashes = 0;
  while (i > slashes && text[i - slashes - 1] == u'\\') ++slashes;
  return slashes % 2 == 1;
}

namespace {

// How many "|" the text holds, found eight characters at a time: most paragraphs hold none.
long CountBars(std::u16string_view s) {
  constexpr std::array<char16_t, 4> kBar = {u'|', u'|', u'|', u'|'};
  long n = 0;
  for (size_t i = host::NextOf(s, 0, kBar); i < s.size(); i = host::NextOf(s, i + 1, kBar)) ++n;
  return n;
}

struct Block {
  bool open = false;
  long start = 0;
  long end = 0;
  long headerColumns = 0;  // a line may hold any number of "|"
  long lastEnd = 0;        // just past the mark of the block's last line
  std::vector<std::u16string> rowTexts;
  std::vector<int> alignments;  // from the row under the header, when there is one
  bool aligned = false;
};

void ConvertBlock(host::Document& doc, Context& ctx, const Block& b) {
  auto t =
      ProcessAndConvertTable(doc, ctx, b.start, b.end, b.rowTexts, b.headerColumns, b.alignments);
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

// Converts the block, which ends before `end`, and starts afresh. A block ends at the mark
// of the paragraph before the line that closes it, so a blank line before text goes with
// the block; one before another table ends it at its last row's mark.
void CloseBlock(host::Document& doc, Context& ctx, Block& block, long end) {
  block.end = end;
  if (!block.rowTexts.empty()) ConvertBlock(doc, ctx, block);
  block = Block{};
}

}  // namespace

void ConvertMarkdownTablesToWordTables(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownTablesToWordTables", [&] {
    Block block;
    std::u16string line;      // the paragraph's text, mark included
    std::u16string squeezed;  // one buffer for every line's squeezed text
    // The walk reads each paragraph's text and makes a range only for one that may be a
    // table line or that ends an open block; the others it passes with Next.
    auto p = FirstParagraph(doc);
    bool read = false;  // `line` already holds p's text
    while (p) {
      if (!read) p->ReadText(line);
      read = false;
      long pipes = CountBars(line);
      std::shared_ptr<host::Range> scan;
      if (pipes >= 2 || block.open) scan = p->Range();
      // A "|" in code (a shell pipeline, a table inside a code block) divides nothing, nor
      // does an escaped one (\|) outside code.
      // A line in a code block, or one a fence opens or closes, is the block's.
      if (pipes >= 2) {
        long at = scan->Start(), end = scan->End();
        auto spans = doc.LiteralSpans(at, end);
        if (!spans.empty() && (spans.front().first == at || spans.back().second == end)) pipes = 0;
        for (auto [s, e] : spans)
          pipes -=
              static_cast<long>(std::count(line.begin() + (s - at), line.begin() + (e - at), u'|'));
        if (pipes >= 2 && line.find(u"\\|") != std::u16string::npos) {
          size_t next = 0;
          for (size_t i = 0; i < line.size(); ++i) {
            long q = at + static_cast<long>(i);
            while (next < spans.size() && spans[next].second <= q) ++next;
            bool literal = next < spans.size() && spans[next].first <= q;
            if (line[i] == u'|' && !literal && EscapedAt(line, i)) --pipes;
          }
        }
      }
      // A block converted above this paragraph moves it: from then on its place is read
      // from its range, which followed the edits.
      bool converted = false;
      // A blank line between two table lines ends the table: the next line starts another,
      // and the blank line stays between them.
      if (block.open && pipes >= 2 && scan->Start() != block.lastEnd) {
        CloseBlock(doc, ctx, block, block.lastEnd - 1);
        converted = true;
      }
      if (pipes >= 2) {
        squeezed.clear();
        for (char16_t c : line)
          if (c != u' ' && c != u'\t') squeezed.push_back(c);
        // The row under the header gives the columns' alignment and is dropped; a line of
        // dashes anywhere else is a row like any other, and one that would open a table
        // opens none.
        bool separator = (!block.open || (block.rowTexts.size() == 1 && !block.aligned)) &&
                         IsSeparatorLine(squeezed);
        if (separator && block.open) {
          block.alignments = ColumnAlignments(squeezed);
          block.aligned = true;
          block.lastEnd = scan->End();
        } else if (!separator) {
          if (!block.open) {
            block.start = scan->Start();
            block.headerColumns = pipes - 1;
            block.open = true;
          }
          block.rowTexts.push_back(line);
          block.lastEnd = scan->End();
        }
      } else if (block.open) {
        CloseBlock(doc, ctx, block, scan->Start() - 1);
        converted = true;
      }
      if (converted) {
        // One past the paragraph's end, wherever the edits left it.
        if (scan->End() >= doc.Content()->End()) break;
        auto paragraphs = doc.Range(scan->End() + 1, scan->End() + 1)->Paragraphs();
        p = paragraphs->Count() > 0 ? paragraphs->Item(1) : nullptr;
        continue;
      }
      // The next paragraph, unless it is empty: a single blank line is passed over.
      p = p->Next();
      if (!p) break;
      p->ReadText(line);
      read = true;
      if (line.size() == 1) {
        p = p->Next();
        read = false;
      }
    }
    if (!block.rowTexts.empty() && block.open) {
      block.end = doc.Content()->End();
      ConvertBlock(doc, ctx, block);
    }
  });
}

}  // namespace convert
