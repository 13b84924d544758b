#include "convert/block/headings.h"

#include <array>
#include <string>
#include <vector>

#include "convert/literal.h"
#include "convert/reading/reading.h"
#include "host/text.h"

namespace convert {

namespace {

// The names a Chinese-language host gives its built-in heading styles 1 to 6.
const std::array<host::Text, 7> kHeadingStyle = {u"",       u"标题 1", u"标题 2", u"标题 3",
                                                 u"标题 4", u"标题 5", u"标题 6"};

}  // namespace

void ConvertEqualLinesToHeading(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertEqualLinesToHeading", [&] {
    // Lines of text underlined with "=" (level 1) or "-" (level 2), as the reading found
    // them: every line of the heading takes its style and the underline goes, in document
    // order, so a style the host lacks stops the step at the first heading.
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& headings = reading.found().headings;
    for (auto it = headings.begin(); it != headings.end(); ++it) {
      if (!it->setext || it->close.end <= it->close.start || !reading.Intact(it->close)) continue;
      const Span first = reading.Now(it->lines.front());
      // A cell's lines are the cell's: no heading goes inside a table.
      if (doc.Range(first.start, first.start)->Tables()->Count() > 0) continue;
      const Span under = reading.Now(it->close);
      const Span last = reading.Now(it->lines.back());
      auto style = [&] {
        for (const Span& line : it->lines) {
          const Span now = reading.Now(line);
          doc.Range(now.start, now.start)
              ->SetBuiltinStyle(host::wdStyleHeading1 - (it->level - 1),
                                kHeadingStyle[static_cast<size_t>(it->level)]);
        }
      };
      style();  // a style the host lacks stops the step here, the underline still in place
      // The underline's paragraph goes with its mark; the document's last one, whose mark
      // cannot go, goes with the mark before it, and the heading takes its style again.
      const long length = doc.Content()->End();
      if (under.end + 1 < length && doc.Range(under.end, under.end + 1)->GetText() == u"\r") {
        doc.Range(under.start, under.end + 1)->Delete();
      } else {
        doc.Range(last.end, under.end)->Delete();
        style();
      }
    }
  });
}

void ConvertMarkdownHeadings_Corrected(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownHeadings_Corrected", [&] {
    // "#" headings as the reading found them ("C#", "#1234", "#include" and "####### seven"
    // are the writer's text). Only the markers go: bold, code, links and pictures in the
    // heading keep what they are. A style the host lacks stops the step at that heading, its
    // markers still in place. In document order, each losing characters of its own line.
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& headings = reading.found().headings;
    for (auto it = headings.begin(); it != headings.end(); ++it) {
      if (it->setext || !reading.Intact(it->open)) continue;
      const Span open = reading.Now(it->open);
      // A table cell's text is the cell's: no heading paragraph goes inside a table.
      if (doc.Range(open.start, open.start)->Tables()->Count() > 0) continue;
      doc.Range(open.start, open.start)
          ->SetBuiltinStyle(host::wdStyleHeading1 - (it->level - 1),
                            kHeadingStyle[static_cast<size_t>(it->level)]);
      // The opening run first, then the closing one where that left it: edits in document
      // order, which the reading follows at the least cost.
      if (open.end > open.start) doc.Range(open.start, open.end)->Delete();
      const Span close = reading.Now(it->close);
      if (close.end > close.start) doc.Range(close.start, close.end)->Delete();
    }
  });
}

}  // namespace convert
