// Building one host table from a block of Markdown table lines: the table text, the host's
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

bool Blank(std::u16string_view s) {
  for (char16_t c : s)
    if (c != u' ' && c != u'\t') return false;
  return true;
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
};

// The edits of one row's items, [ps, pe) of `text`: the blanks round each item and the
// backslashes of escaped bars go, the bars between items become `sep`, a closing bar and
// what follows it go.
void RowItemEdits(EditList& out, const std::u16string& text, long ps, long pe,
                  const std::vector<long>& bars, const std::vector<long>& escapes, char16_t sep) {
  size_t nextEscape = 0;
  // Items lie between bars; [from, to) of each, and whether its bar after is kept.
  long from = ps;
  size_t first = 0;
  while (first < bars.size() &&
         Blank(std::u16string_view(text.data() + from, static_cast<size_t>(bars[first] - from)))) {
    out.Drop(from, bars[first] + 1);
    from = bars[first] + 1;
    ++first;
  }
  for (size_t k = first; k <= bars.size(); ++k) {
    long to = k < bars.size() ? bars[k] : pe;
    std::u16string_view item(text.data() + from, static_cast<size_t>(to - from));
    bool last = k == bars.size();
    bool closingBar =
        k + 1 == bars.size() &&
        Blank(std::u16string_view(text.data() + to + 1, static_cast<size_t>(pe - to - 1)));
    if (last && Blank(item)) {
      out.Drop(from, to);
      break;
    }
    size_t b = 0, e = item.size();
    while (b < e && (item[b] == u' ' || item[b] == u'\t')) ++b;
    // What follows the last item of a row without a closing bar is kept as typed.
    while (!last && e > b && (item[e - 1] == u' ' || item[e - 1] == u'\t')) --e;
    out.Drop(from, from + static_cast<long>(b));
    while (nextEscape < escapes.size() && escapes[nextEscape] < to) {
      long at = escapes[nextEscape++];
      if (at >= from + static_cast<long>(b)) out.Drop(at, at + 1);
    }
    out.Drop(from + static_cast<long>(e), to);
    if (!last) {
      if (closingBar) {
        out.Drop(to, to + 1);
      } else {
        out.edits.push_back({out.blockStart + to, out.blockStart + to + 1, std::u16string(1, sep)});
      }
    }
    from = to + 1;
    if (closingBar) {
      out.Drop(from, pe);
      break;
    }
  }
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

// The edits that turn a block's lines into the host's table text in place: for each row,
// the bars and the spaces around each item go (a leading "|", even after an indent, opens
// no cell; a closing one closes none), the bars between items become `sep` and the row's
// end a line break; lines that are no row (the alignment row) go whole. Nothing else is
// written, so the cells keep their characters' formatting, and code its literal mark.
std::vector<Edit> TableEdits(host::Document& doc, long blockStart, long blockEnd,
                             const std::u16string& text,
                             const std::vector<std::u16string>& rowTexts, char16_t sep,
                             long& newLength) {
  EditList out{blockStart, {}, 0};
  auto spans = doc.LiteralSpans(blockStart, blockEnd);
  size_t nextSpan = 0;
  auto literal = [&](long p) {
    while (nextSpan < spans.size() && spans[nextSpan].second <= p) ++nextSpan;
    return nextSpan < spans.size() && spans[nextSpan].first <= p;
  };
  const long n = static_cast<long>(text.size());
  // About one edit for each bar and row end, a few more for the rest.
  out.edits.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), u'|')) +
                    2 * rowTexts.size() + 8);
  long added = 0;
  size_t row = 0;
  std::vector<long> bars, escapes;  // of the row at hand
  for (long ps = 0; ps < n;) {
    long pe = ps;
    while (pe < n && text[static_cast<size_t>(pe)] != host::kParagraphMark) ++pe;
    std::u16string_view line(text.data() + ps, static_cast<size_t>(pe - ps));
    bool isRow = row < rowTexts.size() &&
                 std::u16string_view(rowTexts[row]).substr(0, line.size()) == line &&
                 rowTexts[row].size() <= line.size() + 1;
    if (!isRow) {
      out.Drop(ps, std::min(pe + 1, n));
      ps = pe + 1;
      continue;
    }
    ++row;
    // Bars outside code divide; an escaped one (\|) is kept as a "|" and its backslash
    // goes.
    bars.clear();
    escapes.clear();
    for (long q = ps; q < pe; ++q) {
      if (text[static_cast<size_t>(q)] != u'|' || literal(blockStart + q)) continue;
      if (EscapedAt(text, static_cast<size_t>(q)))
        escapes.push_back(q - 1);
      else
        bars.push_back(q);
    }
    RowItemEdits(out, text, ps, pe, bars, escapes, sep);
    // The row's end: its own mark when the block holds it, else a break before the mark
    // that stays after the table.
    if (pe < n && blockStart + pe < blockEnd) {
      out.edits.push_back(
          {blockStart + pe, blockStart + pe + 1, std::u16string(1, host::kLineBreak)});
    } else {
      out.edits.push_back({blockStart + pe, blockStart + pe, std::u16string(1, host::kLineBreak)});
      ++added;
    }
    ps = pe + 1;
  }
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
                                                    const std::vector<std::u16string>& rowTexts,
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
    std::vector<Edit> edits = TableEdits(doc, blockStart, blockEnd, text, rowTexts, sep, newLength);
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
    args.NumRows = static_cast<long>(rowTexts.size());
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
  Ignoring([&] { r->Tables()->Item(1)->AutoFitBehavior(host::wdAutoFitContent); });
  Ignoring([&] { r->Cells()->SetVerticalAlignment(host::wdCellAlignVerticalCenter); });

  if (r->Tables()->Count() == 0) return nullptr;
  auto t = r->Tables()->Item(1);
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
