#include "convert/block/headings.h"

#include <array>
#include <string>
#include <vector>

#include "convert/literal.h"
#include "host/text.h"

namespace convert {

namespace {

// The names a Chinese-language host gives its built-in heading styles 1 to 6.
const std::array<host::Text, 7> kHeadingStyle = {u"",       u"标题 1", u"标题 2", u"标题 3",
                                                 u"标题 4", u"标题 5", u"标题 6"};

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && std::u16string_view(s).substr(0, prefix.size()) == prefix;
}

}  // namespace

void ConvertEqualLinesToHeading(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertEqualLinesToHeading", [&] {
    // The paragraph under `p` is the candidate underline; the last paragraph never is.
    auto p = FirstParagraph(doc);
    auto next = p ? p->Next() : nullptr;
    host::Text raw;
    while (next) {
      auto after = next->Next();
      if (!after) break;
      next->ReadText(raw);
      std::u16string_view u = host::TrimSpacesView(raw);
      int level = 0;
      if (StartsWith(u, u"===")) level = 1;
      if (StartsWith(u, u"-----")) level = 2;
      // A line of "=" or "-" inside code, or under a line of code, is the code's.
      auto under = level ? next->Range() : nullptr;
      auto above = level ? p->Range() : nullptr;
      // Nor is a cell's line or a line under a table a heading's underline.
      if (!above || IsLiteral(doc, *under) || IsLiteral(doc, above->End() - 1, above->End()) ||
          under->Tables()->Count() > 0 || above->Tables()->Count() > 0) {
        p = std::move(next);
        next = std::move(after);
        continue;
      }
      above->SetBuiltinStyle(host::wdStyleHeading1 - (level - 1),
                             kHeadingStyle[static_cast<size_t>(level)]);
      under->Delete();
      // The underline is gone: the walk goes on from the paragraph after the heading.
      p = p->Next();
      next = p ? p->Next() : nullptr;
    }
  });
}

namespace {

// An ATX heading line: up to three spaces, one to six "#" and a space (or nothing more), as
// a reader of Markdown takes it. Anything else with a "#" in it ("C#", "#1234", "#include",
// "####### seven") is the writer's text.
struct AtxHeading {
  int level = 0;
  size_t textStart = 0;   // first character of the heading's text
  size_t closeStart = 0;  // where the optional closing run of "#" (and the spaces before it) begins
};

AtxHeading ParseAtx(std::u16string_view line) {
  AtxHeading h;
  size_t i = 0;
  while (i < line.size() && i < 3 && line[i] == u' ') ++i;
  size_t hashes = 0;
  while (i + hashes < line.size() && line[i + hashes] == u'#') ++hashes;
  if (hashes == 0 || hashes > 6) return h;
  size_t after = i + hashes;
  if (after >= line.size() || (line[after] != u' ' && line[after] != u'\t')) return h;
  h.level = static_cast<int>(hashes);
  size_t t = after;
  while (t < line.size() && (line[t] == u' ' || line[t] == u'\t')) ++t;
  h.textStart = t;
  // The closing sequence: trailing spaces, a run of "#", and a space before it (or nothing
  // but the run after the marker).
  size_t e = line.size();
  while (e > t && (line[e - 1] == u' ' || line[e - 1] == u'\t')) --e;
  size_t run = e;
  while (run > t && line[run - 1] == u'#') --run;
  if (run < e && (run == t || line[run - 1] == u' ' || line[run - 1] == u'\t')) {
    while (run > t && (line[run - 1] == u' ' || line[run - 1] == u'\t')) --run;
    h.closeStart = run;
  } else {
    h.closeStart = e;
  }
  return h;
}

}  // namespace

void ConvertMarkdownHeadings_Corrected(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownHeadings_Corrected", [&] {
    const host::Text text = doc.Content()->GetText();
    const long length = static_cast<long>(text.size());
    LiteralIndex literal(doc, length);
    struct Heading {
      long start, lineEnd;
      AtxHeading h;
    };
    std::vector<Heading> found;
    for (long start = 0; start < length;) {
      long end = start;
      while (end < length && text[static_cast<size_t>(end)] != host::kParagraphMark) ++end;
      std::u16string_view line(text.data() + start, static_cast<size_t>(end - start));
      size_t lead = 0;
      while (lead < line.size() && lead < 3 && line[lead] == u' ') ++lead;
      if (lead < line.size() && line[lead] == u'#' &&
          !literal.At(start + static_cast<long>(lead))) {
        AtxHeading h = ParseAtx(line);
        // A closing run in code (a fence opened on the heading's line) is the code's.
        if (h.level > 0 && literal.Any(start + static_cast<long>(h.closeStart), end))
          h.closeStart = line.size();
        // A table cell's text is the cell's: no heading paragraph goes inside a table.
        if (h.level > 0 && doc.Range(start, start)->Tables()->Count() == 0)
          found.push_back({start, end, h});
      }
      start = end + 1;
    }
    // In document order; each heading loses characters of its own line only, so the ones
    // after it move up by what went. Only the markers go: bold, code, links and pictures in
    // the heading keep what they are. A style the host lacks stops the step at that heading,
    // its markers still in place.
    long shift = 0;
    for (const Heading& h : found) {
      long s = h.start - shift, lineEnd = h.lineEnd - shift;
      doc.Range(s, s)->SetBuiltinStyle(host::wdStyleHeading1 - (h.h.level - 1),
                                       kHeadingStyle[static_cast<size_t>(h.h.level)]);
      long closeAt = s + static_cast<long>(h.h.closeStart);
      if (closeAt < lineEnd) doc.Range(closeAt, lineEnd)->Delete();
      if (h.h.textStart > 0) doc.Range(s, s + static_cast<long>(h.h.textStart))->Delete();
      shift += (lineEnd - closeAt) + static_cast<long>(h.h.textStart);
    }
  });
}

}  // namespace convert
