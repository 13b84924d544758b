#include "convert/block/rules.h"

#include <string>
#include <vector>

#include "convert/literal.h"
#include "convert/reading/reading.h"
#include "host/text.h"

namespace convert {

namespace {

// 39 box-drawing characters; the CR LF ends the paragraph again, so the rule stays one
// paragraph at the same index.
const host::Text& RuleText() {
  static const host::Text kRule = host::Text(39, u'\u2500') + u"\r\n";
  return kRule;
}

const host::Text kBodyStyle = u"正文";

}  // namespace

void FindStandaloneDashes(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "FindStandaloneDashes", [&] {
    // The thematic breaks the reading found ("---", "***", "___", "* * *"...): each one's
    // paragraph becomes the rule, from the last one up. The step before leaves the host's
    // text open for edits near the end: this way it moves once, not back to the start first.
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& rules = reading.found().rules;
    for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
      if (!reading.Intact(it->marks)) continue;
      const Span marks = reading.Now(it->marks);
      auto para = doc.Range(marks.start, marks.start)->Paragraphs()->Item(1)->Range();
      // A cell's "---" is the text typed in it.
      if (para->Tables()->Count() > 0) continue;
      para->SetBuiltinStyle(host::wdStyleNormal, kBodyStyle);
      para->SetText(RuleText());  // the range then holds the rule and its mark
      para->SetBuiltinStyle(host::wdStyleNormal, kBodyStyle);
    }
  });
}

void MarkBarParagraphs(host::Document& doc, Context& ctx) {
  // Failures carry the rule routine's name: the bar step shares its report.
  TrapAs(ctx, "FindStandaloneDashes", [&] {
    // The lines the reading found beginning with "|" past their quote and list markers:
    // each paragraph that still begins with that "|" (nothing but spaces before it, the
    // steps before having taken the markers) is boxed and greyed; a boxed one loses its box.
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& bars = reading.found().barLeads;
    host::Text raw;
    long last = -1;
    for (auto it = bars.begin(); it != bars.end(); ++it) {
      if (!reading.Intact(*it)) continue;
      const Span bar = reading.Now(*it);
      auto para = doc.Range(bar.start, bar.start)->Paragraphs()->Item(1)->Range();
      const long start = para->Start();
      if (start == last || bar.start < start) continue;
      raw = para->GetText();
      const size_t lead = static_cast<size_t>(bar.start - start);
      if (lead >= raw.size() || raw[lead] != u'|' || raw.find_first_not_of(u' ') != lead ||
          LeadIsLiteral(doc, *para, raw))
        continue;
      last = start;
      auto border = para->Font()->Borders(1);
      if (border->LineStyle() != host::wdLineStyleNone) {
        border->SetLineStyle(host::wdLineStyleNone);
      } else {
        auto options = doc.Application().Options();
        border->SetLineStyle(options->DefaultBorderLineStyle());
        border->SetLineWidth(options->DefaultBorderLineWidth());
        border->SetColor(options->DefaultBorderColor());
      }
      para->SetHighlightColorIndex(host::wdGray25);
    }
  });
}

void Convertbrnewpara(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "Convertbrnewpara", [&] {
    // Every "<br>" (any case) the reading found as raw HTML becomes a paragraph break, from
    // the last one up so the places of the ones before stay put. CR LF: the host makes one
    // break of it.
    const Reading& reading = ReadingOf(doc, ctx);
    std::vector<long> at;
    for (const Span& tag : reading.found().breakTags) {
      if (!reading.Intact(tag)) continue;
      const Span now = reading.Now(tag);
      if (now.end - now.start == 4) at.push_back(now.start);
    }
    for (auto it = at.rbegin(); it != at.rend(); ++it) doc.Range(*it, *it + 4)->SetText(u"\r\n");
  });
}

}  // namespace convert
