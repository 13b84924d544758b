#include "convert/inline/autolinks.h"

#include "convert/literal.h"

namespace convert {

void ConvertAutolinks(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertAutolinks", [&] {
    const host::Text text = doc.Content()->GetText();
    if (text.find(u':') == host::Text::npos) return;
    LiteralIndex literal(doc, static_cast<long>(text.size()));
    std::vector<Autolink> links =
        FindAutolinks(text, [&](long s, long e) { return literal.Any(s, e); });
    // From the last back, so the positions of those before hold.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
      auto anchor = doc.Range(it->start, it->end);
      // An address that is a link's text already stays as it is.
      if (anchor->Hyperlinks()->Count() > 0) continue;
      if (it->angle)
        doc.Hyperlinks()->Add(anchor, it->address, std::nullopt, std::nullopt, it->address);
      else
        doc.Hyperlinks()->Add(anchor, it->address);
    }
  });
}

}  // namespace convert
