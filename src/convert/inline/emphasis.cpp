#include "convert/inline/emphasis.h"

#include <vector>

#include "convert/literal.h"
#include "convert/reading/reading.h"

namespace convert {

namespace {

// The emphasis the reading found that a step converts: its markers, where they stand now,
// and how many of each side it deletes (all of them).
struct Marked {
  Span open, close;
};

// Deletes the markers (from the end backwards, one marker at a time, so the text between
// keeps its formatting, pictures and fields) and formats the range of what they enclosed.
template <typename Format>
void ApplyToRanges(host::Document& doc, const std::vector<Marked>& marked, Format&& format) {
  Deletions deletions;
  std::vector<Span> spans;
  for (const Marked& m : marked) {
    deletions.Add(m.open.start, m.open.end - m.open.start);
    deletions.Add(m.close.start, m.close.end - m.close.start);
    spans.push_back({m.open.end, m.close.start});
  }
  if (deletions.Empty()) return;
  deletions.Apply(doc);
  for (const Span& s : spans) {
    long a = deletions.NewPosition(s.start), b = deletions.NewPosition(s.end);
    if (b <= a) continue;
    format(*doc.Range(a, b));
  }
}

// The same, formatting the font of what the markers enclosed.
template <typename Format>
void Apply(host::Document& doc, const std::vector<Marked>& marked, Format&& format) {
  ApplyToRanges(doc, marked, [&](host::Range& r) { format(*r.Font()); });
}

// Where the markers of `e` stand now, when both are still there as read.
bool Now(const Reading& reading, const EmphasisSpan& e, Marked& out) {
  if (!reading.Intact(e.open) || !reading.Intact(e.close)) return false;
  out = {reading.Now(e.open), reading.Now(e.close)};
  return out.open.end <= out.close.start;
}

// Whether italic `a` and bold `b` are one run of three markers each side ("***x***"), the
// one directly inside the other.
bool Threefold(const EmphasisSpan& a, const EmphasisSpan& b) {
  auto around = [](const EmphasisSpan& outer, const EmphasisSpan& inner) {
    return outer.open.end == inner.open.start && inner.close.end == outer.close.start;
  };
  return a.kind != b.kind && a.kind != 's' && b.kind != 's' && (around(a, b) || around(b, a));
}

template <typename Takes, typename Format>
void Convert(host::Document& doc, Context& ctx, const char* name, Takes&& takes, Format&& format) {
  TrapAs(ctx, name, [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    std::vector<Marked> marked;
    for (const EmphasisSpan& e : reading.found().emphasis) {
      Marked m;
      if (takes(e) && Now(reading, e, m)) marked.push_back(m);
    }
    Apply(doc, marked, format);
  });
}

}  // namespace

// A run of three each side: the italic and the bold inside it (or around it) go together.
void ConvertBoldAndItalic(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertBoldAndItalic", [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& all = reading.found().emphasis;
    std::vector<Marked> marked;
    // Closed one right after the other: the inner first.
    for (size_t i = 0; i + 1 < all.size(); ++i) {
      const EmphasisSpan &inner = all[i], &outer = all[i + 1];
      Marked a, b;
      if (!Threefold(inner, outer) || !Now(reading, outer, a) || !Now(reading, inner, b)) continue;
      if (a.open.end != b.open.start || b.close.end != a.close.start) continue;
      marked.push_back({{a.open.start, b.open.end}, {b.close.start, a.close.end}});
      ++i;
    }
    Apply(doc, marked, [](host::Font& f) {
      f.SetBold(true);
      f.SetItalic(true);
    });
  });
}

void ConvertBold(host::Document& doc, Context& ctx) {
  Convert(
      doc, ctx, "ConvertBold", [](const EmphasisSpan& e) { return e.kind == 'b'; },
      [](host::Font& f) { f.SetBold(true); });
}

void ConvertStrikeThrough(host::Document& doc, Context& ctx) {
  Convert(
      doc, ctx, "ConvertStrikeThrough", [](const EmphasisSpan& e) { return e.kind == 's'; },
      [](host::Font& f) {
        f.SetScaling(100);
        f.SetStrikeThrough(true);
      });
}

void ConvertItalic(host::Document& doc, Context& ctx) {
  Convert(
      doc, ctx, "ConvertItalic", [](const EmphasisSpan& e) { return e.kind == 'i'; },
      [](host::Font& f) { f.SetItalic(true); });
}

// The back-ticks go, with the blank each side a padded span drops; a line end inside the
// span is a blank in it, as the renderer shows it.
void ConvertInlineCode(host::Document& doc, Context& ctx) {
  // Errors report under the italic routine's name, as the dialog's option for both does.
  TrapAs(ctx, "ConvertItalic", [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    std::vector<Marked> marked;
    bool lines = false;
    for (const CodeSpan& s : reading.found().codeSpans) {
      Span open{s.whole.start, s.content.start}, close{s.content.end, s.whole.end};
      Marked m;
      if (!reading.Intact(open) || !reading.Intact(close)) continue;
      m = {reading.Now(open), reading.Now(close)};
      if (m.open.end > m.close.start) continue;
      marked.push_back(m);
      lines |= s.lines;
    }
    if (marked.empty()) return;
    // Line ends first: one character for another moves nothing.
    const host::Text text = lines ? doc.ContentText() : host::Text();
    std::vector<host::SpanEdit> ends;
    for (const Marked& m : marked)
      for (long p = m.open.end; p < m.close.start && p < static_cast<long>(text.size()); ++p)
        if (text[static_cast<size_t>(p)] == host::kParagraphMark ||
            text[static_cast<size_t>(p)] == 11)
          ends.push_back({p, p + 1, u" "});
    if (!ends.empty()) doc.ReplaceSpans(ends);
    // The code style sets it as code: monospace at its own width on a light grey ground.
    // Without it, code is marked by widening its characters.
    if (ctx.codeStyle) {
      ApplyToRanges(doc, marked, [](host::Range& r) {
        r.Font()->SetNameAscii(u"Courier New");
        r.Shading()->SetBackgroundPatternColor(host::RGB(240, 240, 240));
      });
    } else {
      Apply(doc, marked, [](host::Font& f) { f.SetScaling(150); });
    }
  });
}

}  // namespace convert
