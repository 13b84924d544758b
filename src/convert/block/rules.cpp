#include "convert/block/rules.h"

#include <string>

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
    auto paras = doc.Paragraphs();
    // At least 32-bit, so that documents of more than 32,767 paragraphs convert. Walking
    // from the last paragraph keeps the indexes before the one changed where they were.
    for (long n = paras->Count(); n >= 1; --n) {
      // The trimmed text still ends with the paragraph mark: "---" gives 4 characters,
      // "----" or "--- " give 5 and are no rule.
      host::Text t = host::TrimSpaces(paras->Item(n)->Range()->GetText());
      if (t.size() >= 5 || t.rfind(u"---", 0) != 0) continue;
      paras->Item(n)->Range()->SetStyle(kBodyStyle);
      paras->Item(n)->Range()->SetText(RuleText());
      paras->Item(n)->Range()->SetStyle(kBodyStyle);
    }
  });
}

void MarkBarParagraphs(host::Document& doc, Context& ctx) {
  // Failures carry the rule routine's name: the bar step shares its report.
  TrapAs(ctx, "FindStandaloneDashes", [&] {
    auto paras = doc.Paragraphs();
    for (long n = paras->Count(); n >= 1; --n) {  // at least 32-bit, as above
      host::Text t = host::TrimSpaces(paras->Item(n)->Range()->GetText());
      if (t.empty() || t[0] != u'|') continue;
      auto border = paras->Item(n)->Range()->Font()->Borders(1);
      if (border->LineStyle() != host::wdLineStyleNone) {
        border->SetLineStyle(host::wdLineStyleNone);
      } else {
        auto options = doc.Application().Options();
        border->SetLineStyle(options->DefaultBorderLineStyle());
        border->SetLineWidth(options->DefaultBorderLineWidth());
        border->SetColor(options->DefaultBorderColor());
      }
      paras->Item(n)->Range()->SetHighlightColorIndex(host::wdGray25);
    }
  });
}

void Convertbrnewpara(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "Convertbrnewpara", [&] {
    auto r = doc.Content();
    auto find = r->Find();
    find->ClearFormatting();
    find->Replacement()->ClearFormatting();
    find->SetText(u"<br>");
    // CR LF: the host makes one paragraph break of it.
    find->Replacement()->SetText(u"\r\n");
    find->SetForward(true);
    find->SetWrap(host::wdFindContinue);
    find->SetFormat(false);
    find->SetMatchCase(false);  // <BR> and <Br> too
    find->SetMatchWholeWord(false);
    find->SetMatchByte(true);
    find->SetMatchWildcards(false);
    find->SetMatchSoundsLike(false);
    find->SetMatchAllWordForms(false);
    find->Execute(host::wdReplaceAll);
  });
}

}  // namespace convert
