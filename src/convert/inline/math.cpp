#include "convert/inline/math.h"

#include <string>

#include "convert/math/math.h"
#include "convert/reading/reading.h"

namespace convert {

void ConvertMarkdownMath(host::Document& doc, Context& ctx) {
  long left = 0;
  TrapAs(ctx, "ConvertMarkdownMath", [&] {
    // The formulas as the reading found them, in document order, each from where the
    // equations before it left it.
    const Reading& reading = ReadingOf(doc, ctx);
    for (const Formula& f : reading.found().formulas) {
      if (!reading.Intact(f.whole)) continue;
      const Span whole = reading.Now(f.whole), inner = reading.Now(f.tex);
      std::u16string tex = doc.Range(inner.start, inner.end)->GetText();
      bool crossesParagraphs = false;
      for (char16_t& c : tex) {
        if (c == host::kParagraphMark || c == host::kLineBreak) {
          crossesParagraphs = crossesParagraphs || c == host::kParagraphMark;
          c = u'\n';  // a new line in LaTeX is a space
        }
      }
      auto range = doc.Range(whole.start, whole.end);
      // A formula around a picture or other object would delete it; one over a table's marks
      // would take the table apart.
      std::optional<std::string> omml;
      if (tex.find(host::kObjectChar) == std::u16string::npos &&
          !(crossesParagraphs && range->Tables()->Count() > 0))
        omml = math::LatexToOmml(
            tex, f.display, f.brackets ? math::Delimiters::Brackets : math::Delimiters::Dollars);
      if (!omml) {
        // Left as typed, and literal from here on like code, so that no later step takes its
        // underscores and stars for emphasis.
        doc.MarkLiteral(whole.start, whole.end);
        ++left;
        continue;
      }
      range->InsertEquation(*omml, f.display);
    }
  });
  if (left > 0)
    ctx.services.MsgBox(std::to_string(left) + " 个公式无法转换为公式对象，已按原样保留。",
                        platform::vbExclamation, kTitle);
}

}  // namespace convert
