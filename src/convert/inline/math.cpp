#include "convert/inline/math.h"

#include <string>

#include "convert/math/find.h"
#include "convert/math/math.h"

namespace convert {

void ConvertMarkdownMath(host::Document& doc, Context& ctx) {
  long left = 0;
  TrapAs(ctx, "ConvertMarkdownMath", [&] {
    host::Text text = doc.Content()->GetText();
    if (!math::MayHoldMath(text)) return;
    std::vector<math::MathSpan> spans =
        math::FindMath(text, doc.LiteralSpans(0, static_cast<long>(text.size())));
    // From the last formula back, so the positions of those before it still hold.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
      std::u16string tex = text.substr(static_cast<size_t>(it->innerStart),
                                       static_cast<size_t>(it->innerEnd - it->innerStart));
      bool crossesParagraphs = false;
      for (char16_t& c : tex) {
        if (c == host::kParagraphMark || c == host::kLineBreak) {
          crossesParagraphs = crossesParagraphs || c == host::kParagraphMark;
          c = u'\n';  // a new line in LaTeX is a space
        }
      }
      auto range = doc.Range(it->start, it->end);
      // A formula around a picture or other object would delete it; one over a table's marks
      // would take the table apart.
      std::optional<std::string> omml;
      if (tex.find(host::kObjectChar) == std::u16string::npos &&
          !(crossesParagraphs && range->Tables()->Count() > 0))
        omml = math::LatexToOmml(tex, it->display);
      if (!omml) {
        // Left as typed, and literal from here on like code, so that no later step takes its
        // underscores and stars for emphasis.
        doc.MarkLiteral(it->start, it->end);
        ++left;
        continue;
      }
      range->InsertEquation(*omml, it->display);
    }
  });
  if (left > 0)
    ctx.services.MsgBox(std::to_string(left) + " 个公式无法转换为公式对象，已按原样保留。",
                        platform::vbExclamation, kTitle);
}

}  // namespace convert
