// Building one host table from a block of Markdown table lines: the table text, the host's
// conversion, the grid style, vertical centring and right-aligned numbers.
#include "convert/table/tables.h"
#include "host/text.h"

namespace convert {

namespace {

// Runs a call whose failure the builder deliberately lets pass; says whether it worked.
template <typename F>
bool Ignoring(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::u16string BuildTableText(const std::vector<std::u16string>& rowTexts) {
  size_t total = 0;
  for (const auto& line : rowTexts) total += line.size();
  std::u16string out;
  out.reserve(total);
  for (const auto& line : rowTexts) {
    std::u16string_view rest(line);
    // The empty items in front of leading "|" characters go.
    bool leading = true;
    for (;;) {
      size_t bar = rest.find(u'|');
      std::u16string_view item = rest.substr(0, bar);
      if (!(leading && item.empty())) {
        leading = false;
        size_t b = 0, e = item.size();
        while (b < e && item[b] == u' ') ++b;
        while (e > b && item[e - 1] == u' ') --e;
        for (char16_t c : item.substr(b, e - b))
          out.push_back(c == u'\r' || c == u'\n' ? host::kLineBreak : c);
        if (bar != std::u16string_view::npos) out.push_back(u'|');
      }
      if (bar == std::u16string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
  }
  // A closing "|" leaves an empty cell before the row's end: drop it, in place.
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == u'|' && i + 1 < out.size() && out[i + 1] == host::kLineBreak) continue;
    out[kept++] = out[i];
  }
  out.resize(kept);
  return out;
}

bool IsNumericText(std::u16string_view s, const platform::NumberSeparators& sep) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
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
  while (i < n && s[i] == u' ') ++i;
  return i == n;
}

std::shared_ptr<host::Table> ProcessAndConvertTable(host::Document& doc, Context& ctx,
                                                    long blockStart, long blockEnd,
                                                    const std::vector<std::u16string>& rowTexts,
                                                    long headerColumns) {
  std::shared_ptr<host::Range> r;
  bool written = false;
  TrapAs(ctx, "ProcessAndConvertTable", [&] {
    std::u16string text = BuildTableText(rowTexts);
    doc.Range(blockStart, blockEnd)->SetText(text);
    r = doc.Range(blockStart, blockStart + static_cast<long>(text.size()));
    written = true;
  });
  if (!written) return nullptr;

  // The host's own conversion and its first touches; a failing call is passed over.
  Ignoring([&] { doc.Application().SetDefaultTableSeparator(u"|"); });
  bool converted = Ignoring([&] {
    host::ConvertToTableArgs args;
    args.Separator = u'|';
    args.NumRows = static_cast<long>(rowTexts.size());
    args.NumColumns = headerColumns;
    args.AutoFitBehavior = host::wdAutoFitContent;
    r->ConvertToTable(args);
  });
  // When the conversion failed, a table the range already sits in (the block stood in a
  // cell) is not ours to fit, style or cut.
  if (!converted) return nullptr;
  Ignoring([&] { r->Tables()->Item(1)->AutoFitBehavior(host::wdAutoFitContent); });
  Ignoring([&] { r->Cells()->SetVerticalAlignment(host::wdCellAlignVerticalCenter); });

  if (r->Tables()->Count() == 0) return nullptr;
  auto t = r->Tables()->Item(1);
  t->SetStyle(u"网格型");
  t->SetAllowAutoFit(true);
  platform::NumberSeparators sep = platform::UserNumberSeparators();
  long rows = t->Rows()->Count();
  for (long i = 1; i <= rows; ++i) {
    long cols = t->Columns()->Count();
    for (long j = 1; j <= cols; ++j) {
      auto cell = t->Cell(i, j);
      auto range = cell->Range();
      std::u16string text = host::CellContent(range->GetText());
      if (text.find(host::kLineBreak) != std::u16string::npos) {
        cell->SetVerticalAlignment(host::wdCellAlignVerticalCenter);
        auto pf = range->ParagraphFormat();
        pf->SetSpaceAfter(0);
        pf->SetLineSpacingRule(host::wdLineSpaceSingle);
      }
      if (IsNumericText(text, sep)) range->Paragraphs()->SetAlignment(host::wdAlignParagraphRight);
    }
  }
  // The line break that ends the table text leaves an extra row.
  auto all = t->Rows();
  all->Item(all->Count())->Delete();
  return t;
}

}  // namespace convert
