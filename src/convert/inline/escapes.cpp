/*
 * Gathers the escapes, entities and blanks of the reading as edits at their present positions,
 * then makes them in one ReplaceSpans call.
 */
#include "convert/inline/escapes.h"

#include <algorithm>
#include <vector>

#include "convert/reading/reading.h"

namespace convert {

void ConvertEscapes(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertEscapes", [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    const Constructs& found = reading.found();
    std::vector<host::SpanEdit> edits;
    // Spans changed since the reading are skipped, and so is text marked literal: an entity inside
    // code stays as typed.
    auto edit = [&](Span s, const std::u16string& text) {
      if (!reading.Intact(s)) return;
      Span now = reading.Now(s);
      if (now.end > now.start && !doc.HasLiteral(now.start, now.end))
        edits.push_back({now.start, now.end, text});
    };
    for (const Span& s : found.escapes) edit(s, u"");
    for (const Entity& e : found.entities) edit(e.span, e.text);
    // Blanks another step has taken some of lose what is left of them.
    for (const Span& s : found.blanks)
      for (long p = s.start; p < s.end; ++p) edit({p, p + 1}, u"");
    if (edits.empty()) return;
    // The three lists were gathered one after another, so their positions interleave until sorted.
    std::sort(edits.begin(), edits.end(),
              [](const host::SpanEdit& a, const host::SpanEdit& b) { return a.start < b.start; });
    doc.ReplaceSpans(edits);
  });
}

}  // namespace convert
