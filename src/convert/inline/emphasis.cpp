#include "convert/inline/emphasis.h"

#include <vector>

#include "convert/inline/delimiters.h"
#include "convert/literal.h"

namespace convert {

namespace {

// One family member: which pairs it takes, how many markers it removes from each side of
// them (the ones next to the text), the formatting it sets and the name its errors carry.
struct Emphasis {
  bool (*takes)(const EmphasisPair&);
  int cut;
  void (*format)(host::Font&);
  const char* errorName;
};

// Whether `s` holds two marker characters at least: one alone pairs with nothing.
bool HasMarkerPair(std::u16string_view s) {
  int seen = 0;
  for (char16_t c : s)
    if ((c == u'*' || c == u'_' || c == u'~') && ++seen == 2) return true;
  return false;
}

}  // namespace

// The pairs of the whole document, in document positions. The emphasis steps run one after
// another with nothing else editing between them, so the markers are paired once, as a
// reader pairs them, and each step takes its kind and moves the rest past its deletions.
struct EmphasisPairs {
  long length = -1;  // the document's length the positions hold for
  std::vector<EmphasisPair> pairs;
};

namespace {

std::vector<EmphasisPair> PairDocument(host::Document& doc) {
  const host::Text text = doc.Content()->GetText();
  const long length = static_cast<long>(text.size());
  LiteralIndex literal(doc, length);
  std::vector<EmphasisPair> out;
  std::vector<uint8_t> blocked;
  for (long start = 0; start < length;) {
    long end = start;
    while (end < length && text[static_cast<size_t>(end)] != host::kParagraphMark) ++end;
    std::u16string_view para(text.data() + start, static_cast<size_t>(end - start));
    if (HasMarkerPair(para)) {
      blocked.assign(para.size(), 0);
      literal.ForEach(start, end, [&](long s, long e) {
        for (long p = s; p < e; ++p) blocked[static_cast<size_t>(p - start)] = 1;
      });
      BlockAddresses(para, blocked);
      for (EmphasisPair pair : PairDelimiters(para, blocked)) {
        pair.open += start;
        pair.close += start;
        out.push_back(pair);
      }
    }
    start = end + 1;
  }
  return out;
}

// Deletes the markers of the pairs this member takes (from the end backwards, one marker at
// a time, so the text between keeps its formatting, pictures and fields) and formats what
// they enclosed. A pair of three that bold takes leaves a pair of one for italic.
void Convert(host::Document& doc, Context& ctx, const Emphasis& e) {
  TrapAs(ctx, e.errorName, [&] {
    auto& cache = ctx.emphasisPairs;
    long length = doc.Content()->End();
    if (!cache || cache->length != length) {
      cache = std::make_shared<EmphasisPairs>();
      cache->pairs = PairDocument(doc);
    }
    cache->length = -1;  // until this step is through
    Deletions deletions;
    std::vector<Span> spans;
    std::vector<EmphasisPair> rest;
    for (const EmphasisPair& pair : cache->pairs) {
      if (!e.takes(pair)) {
        rest.push_back(pair);
        continue;
      }
      long open = pair.open + pair.count - e.cut;
      deletions.Add(open, e.cut);
      deletions.Add(pair.close, e.cut);
      spans.push_back({open + e.cut, pair.close});
      if (pair.count > e.cut)
        rest.push_back({pair.open, pair.close + e.cut, pair.count - e.cut, pair.ch});
    }
    if (!deletions.Empty()) deletions.Apply(doc);
    for (EmphasisPair& p : rest) {
      p.open = deletions.NewPosition(p.open);
      p.close = deletions.NewPosition(p.close);
    }
    cache->pairs = std::move(rest);
    cache->length = doc.Content()->End();
    for (const Span& s : spans) {
      long a = deletions.NewPosition(s.start), b = deletions.NewPosition(s.end);
      if (b <= a) continue;
      auto font = doc.Range(a, b)->Font();
      e.format(*font);
    }
  });
}

bool Star(const EmphasisPair& p) { return p.ch == u'*' || p.ch == u'_'; }

}  // namespace

void ConvertBoldAndItalic(host::Document& doc, Context& ctx) {
  static const Emphasis e{[](const EmphasisPair& p) { return Star(p) && p.count == 3; }, 3,
                          [](host::Font& f) {
                            f.SetBold(true);
                            f.SetItalic(true);
                          },
                          "ConvertBoldAndItalic"};
  Convert(doc, ctx, e);
}

// Bold takes a pair of three too when the step before did not run: the inner two markers
// go, and the italic step takes the one left on each side.
void ConvertBold(host::Document& doc, Context& ctx) {
  static const Emphasis e{[](const EmphasisPair& p) { return Star(p) && p.count >= 2; }, 2,
                          [](host::Font& f) { f.SetBold(true); }, "ConvertBold"};
  Convert(doc, ctx, e);
}

void ConvertStrikeThrough(host::Document& doc, Context& ctx) {
  static const Emphasis e{[](const EmphasisPair& p) { return p.ch == u'~'; }, 2,
                          [](host::Font& f) {
                            f.SetScaling(100);
                            f.SetStrikeThrough(true);
                          },
                          "ConvertStrikeThrough"};
  Convert(doc, ctx, e);
}

void ConvertItalic(host::Document& doc, Context& ctx) {
  static const Emphasis e{[](const EmphasisPair& p) { return Star(p) && p.count == 1; }, 1,
                          [](host::Font& f) { f.SetItalic(true); }, "ConvertItalic"};
  Convert(doc, ctx, e);
}

void ConvertInlineCode(host::Document& doc, Context& ctx) {
  // Errors report under the italic routine's name, as the dialog's option for both does.
  TrapAs(ctx, "ConvertItalic", [&] {
    const host::Text text = doc.Content()->GetText();
    Deletions deletions;
    std::vector<Span> spans;
    for (const Span& s : MarkedCode(doc, text).inlines) {
      long k = static_cast<long>(BacktickRun(text, static_cast<size_t>(s.start)));
      deletions.Add(s.start, k);
      deletions.Add(s.end - k, k);
      spans.push_back({s.start + k, s.end - k});
    }
    if (deletions.Empty()) return;
    deletions.Apply(doc);
    for (const Span& s : spans) {
      long a = deletions.NewPosition(s.start), b = deletions.NewPosition(s.end);
      if (b > a) doc.Range(a, b)->Font()->SetScaling(150);
    }
  });
}

}  // namespace convert
