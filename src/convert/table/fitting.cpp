// Column fitting: preferred widths that follow each column's longest text, then the host's
// fit to contents, and the rows centred on the page.
#include <algorithm>

#include "convert/table/tables.h"
#include "host/ignoring.h"
#include "host/text.h"

namespace convert {

namespace {

constexpr float kStartWidth = 20;
constexpr long kStep = 5;
constexpr long kMargin = 15;
constexpr float kMinWidth = 20;
constexpr float kMaxWidth = 100;

}  // namespace

long CellWeight(std::u16string_view cellText) {
  // Most cells hold one line: their text is weighed where it stands, with no copy.
  std::u16string kept;
  std::u16string_view s = cellText;
  if (std::any_of(s.begin(), s.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; })) {
    for (char16_t c : cellText)
      if (c != u'\r' && c != u'\n') kept.push_back(c);
    s = kept;
  }
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  // Double-byte characters are wider on the page than one ASCII letter but not twice as
  // wide in the eye: each one takes half a character off.
  long chars = static_cast<long>(s.size());
  long bytes = platform::AnsiByteCount(s);
  return chars + (chars - bytes) / 2;
}

float ColumnWidthForWeight(long weight) {
  // Wide arithmetic: a cell of any length only caps its column at the widest width.
  long long w = kStep * static_cast<long long>(weight) + kMargin;
  float width = w > static_cast<long long>(kMaxWidth) ? kMaxWidth : static_cast<float>(w);
  return std::max(width, kMinWidth);
}

void OptimizeTableColumns(host::Table& table, Context& ctx) {
  bool sized = false;
  TrapAs(ctx, "OptimizeTableColumns", [&] {
    std::u16string raw;  // one buffer for every cell's text
    auto columns = table.Columns();
    long count = columns->Count();
    for (long j = 1; j <= count; ++j) columns->Item(j)->SetPreferredWidth(kStartWidth);
    count = columns->Count();
    for (long j = 1; j <= count; ++j) {
      auto column = columns->Item(j);
      long heaviest = 0;
      auto cells = column->Cells();
      long n = cells->Count();
      for (long i = 1; i <= n; ++i) {
        cells->Item(i)->ReadText(raw);
        heaviest = std::max(heaviest, CellWeight(host::CellContentView(raw)));
      }
      column->SetPreferredWidth(ColumnWidthForWeight(heaviest));
    }
    table.SetAllowAutoFit(true);
    sized = true;
  });
  if (!sized) return;
  // A refused fit is asked for once more, then let go: the widths set above still hold.
  for (int attempt = 0; attempt < 2; ++attempt)
    if (host::Ignoring([&] { table.AutoFitBehavior(host::wdAutoFitContent); })) break;
  table.Rows()->SetAlignment(host::wdAlignRowCenter);
}

}  // namespace convert
