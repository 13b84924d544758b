// The table step: every pipe table the reading found becomes a host table, in document
// order, each from where the edits before it left its lines.
#include <algorithm>

#include "convert/literal.h"
#include "convert/reading/reading.h"
#include "convert/table/tables.h"

namespace convert {

namespace {

void ConvertBlock(host::Document& doc, Context& ctx, long start, long end,
                  const std::vector<TableRow>& rows, long headerColumns,
                  const std::vector<int>& alignments) {
  auto t = ProcessAndConvertTable(doc, ctx, start, end, rows, headerColumns, alignments);
  if (!t) return;
  auto all = t->Rows();
  long count = all->Count();
  auto last = all->Item(count);
  if (last->Range()->GetText().size() <= 2) {
    last->Delete();
    // That was the table's only row, and the table went with it: nothing is left to fit.
    if (count == 1) return;
  }
  OptimizeTableColumns(*t, ctx);
}

int HostAlignment(CellAlign a) {
  switch (a) {
    case CellAlign::Left:
      return host::wdAlignParagraphLeft;
    case CellAlign::Center:
      return host::wdAlignParagraphCenter;
    case CellAlign::Right:
      return host::wdAlignParagraphRight;
    default:
      return kNoAlignment;
  }
}

}  // namespace

void ConvertMarkdownTablesToWordTables(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownTablesToWordTables", [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& tables = reading.found().tables;
    auto now = [&](const TableRow& row) {
      TableRow r;
      r.line = reading.Now(row.line);
      r.closed = row.closed;
      for (const Span& c : row.cells) r.cells.push_back(reading.Now(c));
      for (long e : row.escapes)
        if (reading.Intact({e, e + 1})) r.escapes.push_back(reading.Now({e, e + 1}).start);
      return r;
    };
    for (size_t k = 0; k < tables.size(); ++k) {
      const PipeTable& table = tables[k];
      std::vector<TableRow> rows;
      rows.reserve(table.body.size() + 1);
      rows.push_back(now(table.header));
      if (rows.front().line.end <= rows.front().line.start) continue;
      for (const TableRow& row : table.body) rows.push_back(now(row));
      const long start = rows.front().line.start;
      // The table ends at its last line's mark. A single empty line after it goes with it
      // when text follows, or the document ends; before another table it stays between them.
      const long last =
          table.body.empty() ? reading.Now(table.delimiter).end : rows.back().line.end;
      const long docEnd = doc.Content()->End();
      long end = last;
      if (last + 1 >= docEnd) {
        end = docEnd;
      } else if (doc.Range(last + 1, last + 2)->GetText() == u"\r") {
        const bool tableNext =
            k + 1 < tables.size() && reading.Now(tables[k + 1].header.line).start == last + 2;
        end = last + 2 >= docEnd ? docEnd : tableNext ? last : last + 1;
      }
      std::vector<int> alignments;
      for (CellAlign a : table.aligns) alignments.push_back(HostAlignment(a));
      ConvertBlock(doc, ctx, start, end, rows, static_cast<long>(table.header.cells.size()),
                   alignments);
    }
  });
}

}  // namespace convert
