// Task markers: "- [x] " and "- [ ] " become "■ " and "□ " wherever they stand.
#include <utility>
#include <vector>

#include "convert/block/lists.h"
#include "convert/literal.h"

namespace convert {

void ConvertMarkdownTaskListWithSymbols(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownTaskListWithSymbols", [&] {
    // "- [x] " (any case) and "- [ ] " outside code, from the last one up so the positions
    // of the ones before stay put.
    const host::Text text = doc.Content()->GetText();
    LiteralIndex literal(doc, static_cast<long>(text.size()));
    std::vector<std::pair<long, bool>> at;
    for (size_t i = text.find(u"- ["); i != host::Text::npos; i = text.find(u"- [", i + 1)) {
      if (i + 6 > text.size() || text[i + 4] != u']' || text[i + 5] != u' ') continue;
      char16_t box = text[i + 3];
      bool done = box == u'x' || box == u'X';
      if (!done && box != u' ') continue;
      if (!literal.Any(static_cast<long>(i), static_cast<long>(i) + 6))
        at.emplace_back(static_cast<long>(i), done);
    }
    for (auto it = at.rbegin(); it != at.rend(); ++it)
      doc.Range(it->first, it->first + 6)->SetText(it->second ? u"\u25A0 " : u"\u25A1 ");
  });
}

}  // namespace convert
