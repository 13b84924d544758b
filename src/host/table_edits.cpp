/*
 * Works out, without touching a document, which text changes turning separated lines into a table
 * makes. It splits the text into lines, takes the widest as the column count, then emits edits
 * from last to first, so each position still holds when its edit is applied.
 */
#include "host/table_edits.h"

#include <algorithm>

#include "host/host.h"

namespace host {

std::optional<std::vector<TextEdit>> TableConversionEdits(std::u16string_view text, long start,
                                                          char16_t separator, bool lastOfDocument) {
  // Without a closing mark the last line would never get its end position.
  if (text.empty() || text.back() != kParagraphMark) return std::nullopt;
  struct Line {
    long end;  // where its ending stands
    char16_t ending;
    std::vector<long> seps;
  };
  std::vector<Line> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const long at = start + static_cast<long>(i);
    if (c == separator) {
      lines.back().seps.push_back(at);
    } else if (c == kParagraphMark || c == kLineBreak) {
      lines.back().end = at;
      lines.back().ending = c;
      if (i + 1 < text.size()) lines.emplace_back();
    }
  }
  size_t width = 0;
  for (const Line& l : lines) width = std::max(width, l.seps.size() + 1);
  std::vector<TextEdit> edits;
  for (size_t k = lines.size(); k-- > 0;) {
    const Line& l = lines[k];
    // Cells the row lacks: with width 3, a line with one separator has two cells, so pad is 1.
    const long pad = static_cast<long>(width - (l.seps.size() + 1));
    // Two more than pad: the last cell's mark and the row's.
    if (k + 1 == lines.size() && lastOfDocument)  // the document's mark stays after the table
      edits.push_back({l.end, 0, pad + 2});
    else if (l.ending == kLineBreak)
      edits.push_back({l.end, 1, pad + 2});
    else  // the paragraph mark ends the row's last cell
      edits.push_back({l.end + 1, 0, pad + 1});
    for (size_t s = l.seps.size(); s-- > 0;) edits.push_back({l.seps[s], 1, 1});
  }
  return edits;
}

}  // namespace host
