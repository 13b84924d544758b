// Building one host table from the rows of a pipe table: the table text, the host's
// conversion, the grid style, vertical centring and right-aligned numbers.
#include <algorithm>

#include "convert/table/tables.h"
#include "host/ignoring.h"
#include "host/text.h"

namespace convert {

namespace {

using host::Ignoring;

using host::IsDigit;

bool IsCurrencySign(char16_t c) {
  return c == u'$' || c == u'\u00A5' || c == u'\uFFE5' || c == u'\u20AC' || c == u'\u00A3';
}

bool IsPercentSign(char16_t c) { return c == u'%' || c == u'\uFF05' || c == u'\u2030'; }

}  // namespace

bool IsNumericText(std::u16string_view s, const platform::NumberSeparators& sep) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  if (i < n && IsCurrencySign(s[i])) ++i;
  long digits = 0;
  // Group separators may stand anywhere among the integer digits after the first.
  while (i < n && (IsDigit(s[i]) || (digits > 0 && s[i] == sep.group))) {
    if (IsDigit(s[i])) ++digits;
    ++i;
  }
  if (i < n && s[i] == sep.decimal) {
    ++i;
    while (i < n && IsDigit(s[i])) {
      ++digits;
      ++i;
    }
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    long expDigits = 0;
    while (i < n && IsDigit(s[i])) {
      ++expDigits;
      ++i;
    }
    if (expDigits == 0) return false;
  }
  if (i < n && IsPercentSign(s[i])) ++i;
  while (i < n && s[i] == u' ') ++i;
  return i == n;
}

namespace {

// A cell divider no cell's text holds: the host's conversion splits at it and only at it,
// so a "|" inside code stays in its cell.
char16_t UnusedSeparator(std::u16string_view text) {
  for (char16_t c = 0xF8FF; c > 0xF800; --c)
    if (text.find(c) == std::u16string_view::npos) return c;
  return u'|';
}

// An edit of the block's text, at document positions: what ReplaceSpans takes.
using Edit = host::SpanEdit;

// The edits gathered for a block, at places counted from its start, and how much text they
// take out.
struct EditList {
  long blockStart;
  std::vector<Edit> edits;
  long removed = 0;

  void Drop(long a, long b) {
    if (b > a) {
      edits.push_back({blockStart + a, blockStart + b, {}});
      removed += b - a;
    }
  }
  void Put(long a, long b, char16_t c) {
    edits.push_back({blockStart + a, blockStart + b, std::u16string(1, c)});
    removed += b - a - 1;
  }
};

// The edits of one row, whose line is [ls, le) of the block's text: what stands before its
// first cell goes (a leading pipe, an indent), what stands between two cells becomes `sep`,
// what follows the last one goes when a pipe closes the row (else it stays as typed), and
// the backslash of each escaped pipe goes.
void RowEdits(EditList& out, const TableRow& row, long ls, long le, char16_t sep) {
  const long base = out.blockStart;
  if (row.cells.empty()) {
    out.Drop(ls, le);
    return;
  }
  long prev = ls;
  size_t nextEscape = 0;
  for (size_t i = 0; i < row.cells.size(); ++i) {
    const long cs = std::clamp(row.cells[i].start - base, prev, le);
    const long ce = std::clamp(row.cells[i].end - base, cs, le);
    if (i == 0)
      out.Drop(prev, cs);
    else
      out.Put(prev, cs, sep);
    while (nextEscape < row.escapes.size() && row.escapes[nextEscape] - base < ce) {
      const long at = row.escapes[nextEscape++] - base;
      if (at >= cs) out.Drop(at, at + 1);
    }
    prev = ce;
  }
  if (row.closed) out.Drop(prev, le);
}

// Edits come in the order of the text; those that meet (the blanks round a bar and the
// bar, a row's last blanks and its end) become one, so a row costs an edit per cell.
std::vector<Edit> JoinTouching(std::vector<Edit> edits) {
  std::vector<Edit> joined;
  joined.reserve(edits.size());
  for (Edit& e : edits) {
    if (!joined.empty() && joined.back().end == e.start) {
      joined.back().end = e.end;
      joined.back().text += e.text;
    } else {
      joined.push_back(std::move(e));
    }
  }
  return joined;
}

// The edits that turn a block's rows into the host's table text in place: each row's cells
// joined by `sep` and ended by a line break; lines that are no row (the delimiter row) go
// whole. Nothing else is written, so the cells keep their characters' formatting, and code
// its literal mark.
std::vector<Edit> TableEdits(long blockStart, long blockEnd, long n,
                             const std::vector<TableRow>& rows, char16_t sep, long& newLength) {
  EditList out{blockStart, {}, 0};
  // About one edit for each cell and row end, a few more for the rest.
  size_t cells = 0;
  for (const TableRow& r : rows) cells += r.cells.size() + r.escapes.size() + 1;
  out.edits.reserve(cells + 8);
  long added = 0;
  long pos = 0;  // where the text not yet gone over starts
  for (const TableRow& row : rows) {
    const long ls = std::clamp(row.line.start - blockStart, pos, n);
    const long le = std::clamp(row.line.end - blockStart, ls, n);
    out.Drop(pos, ls);
    RowEdits(out, row, ls, le, sep);
    // The row's end: its own mark when the block holds it, else a break before the mark
    // that stays after the table.
    if (le < n && blockStart + le < blockEnd) {
      out.Put(le, le + 1, host::kLineBreak);
    } else {
      out.edits.push_back({blockStart + le, blockStart + le, std::u16string(1, host::kLineBreak)});
      ++added;
    }
    pos = std::min(le + 1, n);
  }
  out.Drop(pos, n);
  newLength = n - out.removed + added;
  return JoinTouching(std::move(out.edits));
}

// Each cell of a table made from text: one of several lines is centred and set close,
// and its paragraphs take the column's alignment, or the right for a number.
void FormatCells(host::Table& t, const std::vector<int>& alignments) {
  platform::NumberSeparators numbers = platform::UserNumberSeparators();
  std::u16string raw;  // one buffer for every cell's text
  long rows = t.Rows()->Count();
  long cols = t.Columns()->Count();
  for (long i = 1; i <= rows; ++i) {
    for (long j = 1; j <= cols; ++j) {
      auto cell = t.Cell(i, j);
      cell->ReadText(raw);
      std::u16string_view text = host::CellContentView(raw);
      // Most cells keep the default look: a range is made only for one that is changed.
      std::shared_ptr<host::Range> range;
      if (text.find(host::kLineBreak) != std::u16string_view::npos) {
        range = cell->Range();
        cell->SetVerticalAlignment(host::wdCellAlignVerticalCenter);
        auto pf = range->ParagraphFormat();
        pf->SetSpaceAfter(0);
        pf->SetLineSpacingRule(host::wdLineSpaceSingle);
      }
      int given = j <= static_cast<long>(alignments.size()) ? alignments[static_cast<size_t>(j - 1)]
                                                            : kNoAlignment;
      int alignment = given != kNoAlignment          ? given
                      : IsNumericText(text, numbers) ? host::wdAlignParagraphRight
                                                     : kNoAlignment;
      if (alignment == kNoAlignment) continue;
      if (!range) range = cell->Range();
      range->Paragraphs()->SetAlignment(alignment);
    }
  }
}

}  // namespace

std::shared_ptr<host::Table> ProcessAndConvertTable(host::Document& doc, Context& ctx,
                                                    long blockStart, long blockEnd,
                                                    const std::vector<TableRow>& rows,
                                                    long headerColumns,
                                                    const std::vector<int>& alignments) {
  std::shared_ptr<host::Range> r;
  bool written = false;
  char16_t sep = u'|';
  TrapAs(ctx, "ProcessAndConvertTable", [&] {
    auto block = doc.Range(blockStart, blockEnd);
    std::u16string text = block->GetText();
    sep = UnusedSeparator(text);
    long newLength = 0;
    std::vector<Edit> edits =
        TableEdits(blockStart, blockEnd, static_cast<long>(text.size()), rows, sep, newLength);
    auto byStart = [](const Edit& a, const Edit& b) { return a.start < b.start; };
    if (!std::is_sorted(edits.begin(), edits.end(), byStart))
      std::stable_sort(edits.begin(), edits.end(), byStart);
    doc.ReplaceSpans(edits);
    r = doc.Range(blockStart, blockStart + newLength);
    written = true;
  });
  if (!written) return nullptr;

  // The host's own conversion and its first touches; a failing call is passed over.
  Ignoring([&] { doc.Application().SetDefaultTableSeparator(u"|"); });
  bool converted = Ignoring([&] {
    host::ConvertToTableArgs args;
    args.Separator = sep;
    args.NumRows = static_cast<long>(rows.size());
    args.NumColumns = headerColumns;
    args.AutoFitBehavior = host::wdAutoFitContent;
    r->ConvertToTable(args);
  });
  // When the conversion failed, a table the range already sits in (the block stood in a
  // cell) is not ours to fit, style or cut; its dividers go back to what was typed.
  if (!converted) {
    if (sep != u'|')
      Ignoring([&] {
        std::u16string t = r->GetText();
        long at = r->Start();
        for (size_t i = t.size(); i-- > 0;)
          if (t[i] == sep)
            doc.Range(at + static_cast<long>(i), at + static_cast<long>(i) + 1)->SetText(u"|");
      });
    return nullptr;
  }
  // The table is asked for once: each ask is a call into the host.
  std::shared_ptr<host::Tables> tables;
  std::shared_ptr<host::Table> t;
  Ignoring([&] {
    tables = r->Tables();
    t = tables->Item(1);
    t->AutoFitBehavior(host::wdAutoFitContent);
  });
  Ignoring([&] { r->Cells()->SetVerticalAlignment(host::wdCellAlignVerticalCenter); });

  if (!t) {
    if (!tables) tables = r->Tables();
    if (tables->Count() == 0) return nullptr;
    t = tables->Item(1);
  }
  // The grid style has no built-in id a host of any language knows, so it goes by name: the
  // Chinese one, else the English one. A host with neither keeps its own table look, and the
  // table is still fitted and aligned.
  if (!Ignoring([&] { t->SetStyle(u"网格型"); })) Ignoring([&] { t->SetStyle(u"Table Grid"); });
  t->SetAllowAutoFit(true);
  FormatCells(*t, alignments);
  // The line break that ends the table text leaves an extra row.
  auto all = t->Rows();
  all->Item(all->Count())->Delete();
  return t;
}

}  // namespace convert
