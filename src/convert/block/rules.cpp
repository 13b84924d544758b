#include "convert/block/rules.h"

#include <array>
#include <string>
#include <vector>

#include "convert/literal.h"
#include "convert/reading/reading.h"
#include "host/char_scan.h"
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
    // paragraph becomes the rule, in document order.
    const Reading& reading = ReadingOf(doc, ctx);
    const auto& rules = reading.found().rules;
    for (auto it = rules.begin(); it != rules.end(); ++it) {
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
    host::Text raw;
    for (auto p = FirstParagraph(doc); p; p = p->Next()) {
      p->ReadText(raw);
      std::u16string_view t = host::TrimSpacesView(raw);
      if (t.empty() || t[0] != u'|') continue;
      auto para = p->Range();
      if (LeadIsLiteral(doc, *para, raw)) continue;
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
    // Every "<br>" (any case) outside code becomes a paragraph break, from the last one up so
    // the positions of the ones before stay put. CR LF: the host makes one break of it.
    const host::Text text = doc.Content()->GetText();
    LiteralIndex literal(doc, static_cast<long>(text.size()));
    std::vector<long> at;
    constexpr std::array<char16_t, 4> kOpen = {u'<', u'<', u'<', u'<'};
    for (size_t i = host::NextOf(text, 0, kOpen); i < text.size(); i = host::NextOf(text, i + 1, kOpen)) {
      if (i + 4 > text.size() || (text[i + 1] | 0x20) != u'b' || (text[i + 2] | 0x20) != u'r' ||
          text[i + 3] != u'>')
        continue;
      if (!literal.Any(static_cast<long>(i), static_cast<long>(i) + 4))
        at.push_back(static_cast<long>(i));
    }
    for (auto it = at.rbegin(); it != at.rend(); ++it) doc.Range(*it, *it + 4)->SetText(u"\r\n");
  });
}

}  // namespace convert
