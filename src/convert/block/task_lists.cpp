// Task items as the reading found them: a bullet item's marker and box ("- [x] ", "* [ ] ")
// become "■ " or "□ "; an ordered item keeps its number for the ordered step and its box
// becomes the symbol. A task item inside another item takes a left indent of a quarter inch
// for each level it stands in past the first, so that it reads as nested as it was typed.
#include "convert/block/list_items.h"
#include "convert/block/lists.h"
#include "convert/reading/reading.h"

namespace convert {

void ConvertMarkdownTaskListWithSymbols(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownTaskListWithSymbols", [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    const float step = doc.Application().InchesToPoints(0.25f);
    // From the last item up: the step before leaves the host's text open for edits near the
    // end, and this way it moves once, not back to the start first.
    const auto& items = reading.found().listItems;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      const ListItem& item = *it;
      if (!item.task) continue;
      const std::u16string_view symbol = item.done ? u"\u25A0 " : u"\u25A1 ";
      if (item.ordered) {
        if (!reading.Intact(item.box)) continue;
        const Span box = reading.Now(item.box);
        if (doc.Range(box.start, box.start)->Tables()->Count() > 0) continue;
        doc.Range(box.start, box.end)->SetText(host::Text(symbol));
        continue;
      }
      long at = TakeItem(doc, reading, item, {item.marker.start, item.box.end}, symbol);
      if (at >= 0 && item.level > 1)
        doc.Range(at, at)->ParagraphFormat()->SetLeftIndent(step *
                                                            static_cast<float>(item.level - 1));
    }
  });
}

}  // namespace convert
