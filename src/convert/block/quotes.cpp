#include "convert/block/quotes.h"

#include <algorithm>
#include <vector>

#include "convert/literal.h"
#include "convert/reading/reading.h"
#include "host/text.h"

namespace convert {

namespace {

// The indent of one quote level when the document's quote style gives none to build on: the
// standard definition's 864 twips.
constexpr float kQuoteIndent = 43.2f;
// The widest indent a word processor takes (22 inches): quotes nested deeper go no further.
constexpr float kMostIndent = 1584.0f;

}  // namespace

void ConvertMarkdownQuotes(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownQuotes", [&] {
    // The quotes' lines as the reading found them, lazy continuation lines too: each line's
    // ">" markers go, and each paragraph whose first line a quote holds takes the quote
    // style, one indent step further for each quote past the first that holds it.
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& lines = reading.found().quoteLines;
    if (lines.empty()) return;
    struct Quote {
      long start;  // the paragraph's first character
      int level;
    };
    std::vector<Quote> quotes;
    Deletions markers;
    for (const QuoteLine& q : lines) {
      const Span line = reading.Now(q.line);
      // A line after a line break is the paragraph's: its markers go, the style is the
      // paragraph's first line's.
      if (!q.afterBreak) quotes.push_back({line.start, q.level});
      for (const Span& m : q.markers) {
        if (!reading.Intact(m)) continue;
        const Span now = reading.Now(m);
        markers.Add(now.start, now.end - now.start);
      }
    }
    markers.Apply(doc);
    for (const Quote& q : quotes) {
      long at = markers.NewPosition(q.start);
      auto para = doc.Range(at, at);
      para->SetBuiltinStyle(host::wdStyleQuote, u"引用");
      if (q.level > 1) {
        auto format = para->ParagraphFormat();
        float base = format->LeftIndent();
        if (base <= 0) base = kQuoteIndent;
        format->SetLeftIndent(std::min(
            kMostIndent, base + kQuoteIndent * static_cast<float>(std::min(q.level, 64) - 1)));
      }
    }
  });
}

}  // namespace convert
