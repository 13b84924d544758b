#include "convert/block/quotes.h"

#include <vector>

#include "convert/literal.h"
#include "host/char_scan.h"

namespace convert {

namespace {

// The indent of one quote level when the document's quote style gives none to build on: the
// standard definition's 864 twips.
constexpr float kQuoteIndent = 43.2f;

// The quote markers at text[from]: each is up to three spaces, ">" and one optional space
// or tab. Returns how many there are and sets `end` past the last; a marker in code ends
// them, but for the `inBlock` first ones of a line inside a code block the quote opened.
int Markers(const host::Text& text, size_t from, size_t lineEnd, LiteralIndex& literal,
            size_t& end, int inBlock = 0) {
  int level = 0;
  size_t i = from;
  end = from;
  for (;;) {
    size_t j = i;
    while (j < lineEnd && j - i < 3 && text[j] == u' ') ++j;
    if (j >= lineEnd || text[j] != u'>' || (level >= inBlock && literal.At(static_cast<long>(j))))
      break;
    ++level;
    i = j + 1;
    if (i < lineEnd && (text[i] == u' ' || text[i] == host::kTab)) ++i;
    end = i;
  }
  return level;
}

}  // namespace

void ConvertMarkdownQuotes(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownQuotes", [&] {
    const host::Text text = doc.Content()->GetText();
    if (text.find(u'>') == host::Text::npos) return;
    LiteralIndex literal(doc, static_cast<long>(text.size()));
    struct Quote {
      long start;  // the paragraph's first character
      int level;
    };
    std::vector<Quote> quotes;
    Deletions markers;
    // The quote level of a code block whose opening fence stands in a quote: the markers of
    // its lines are the quote's, though the block is code.
    int blockLevel = 0;
    for (size_t p = 0; p < text.size();) {
      size_t lineEnd = host::NextOf(text, p, {host::kParagraphMark, u'\a', host::kParagraphMark, u'\a'});
      size_t end = p;
      int level = Markers(text, p, lineEnd, literal, end, blockLevel);
      bool fence = level > 0 && BacktickRun(text, end) >= 3;
      if (blockLevel > 0)
        blockLevel = level > 0 && !fence ? blockLevel : 0;  // a closing fence or the quote's end
      else if (fence)
        blockLevel = level;
      if (level > 0) {
        quotes.push_back({static_cast<long>(p), level});
        markers.Add(static_cast<long>(p), static_cast<long>(end - p));
        // Lines of the paragraph after a line break carry markers of their own.
        for (size_t k = end; k < lineEnd; ++k) {
          if (text[k] != host::kLineBreak) continue;
          size_t after = k + 1;
          if (Markers(text, after, lineEnd, literal, after) > 0)
            markers.Add(static_cast<long>(k + 1), static_cast<long>(after - k - 1));
        }
      }
      p = lineEnd + 1;
      if (p < text.size() && text[p - 1] == host::kParagraphMark && text[p] == u'\a') ++p;
    }
    if (quotes.empty()) return;
    markers.Apply(doc);
    for (const Quote& q : quotes) {
      long at = markers.NewPosition(q.start);
      auto para = doc.Range(at, at);
      para->SetBuiltinStyle(host::wdStyleQuote, u"引用");
      if (q.level > 1) {
        auto format = para->ParagraphFormat();
        float base = format->LeftIndent();
        if (base <= 0) base = kQuoteIndent;
        format->SetLeftIndent(base + kQuoteIndent * static_cast<float>(q.level - 1));
      }
    }
  });
}

}  // namespace convert
