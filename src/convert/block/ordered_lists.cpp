// Ordered items as the reading found them: a number of one to nine digits and "." or ")".
// An item shows the number its list starts at, counted on item by item, whatever number is
// typed on it ("1.", "1.", "1." read 1, 2, 3; a list typed from "3." reads 3, 4...). Its level
// is how many lists it stands in, each level a list of its own under the item above it.
// A paragraph the writer styled a heading and table cells hold no items: a typed
// "1. Overview" there is the writer's text.
#include <memory>

#include "convert/block/list_items.h"
#include "convert/block/lists.h"
#include "convert/reading/reading.h"

namespace convert {

namespace {

bool IsHeadingStyle(const host::Text& name) {
  return name.rfind(u"标题", 0) == 0 || name.rfind(u"Heading", 0) == 0 ||
         name.rfind(u"heading", 0) == 0;
}

// Each level stands one text position (0.74 cm) further in than the one it is inside.
void Number(host::Document& doc, host::Range& item, int itemLevel, long startAt, bool opensList) {
  host::Application& app = doc.Application();
  auto tmpl = app.ListGalleries(host::wdNumberGallery)->ListTemplates(1);
  auto level = tmpl->ListLevels(1);
  const float step = 0.74f;
  level->SetNumberFormat(u"%1.");
  level->SetTrailingCharacter(0);
  level->SetNumberStyle(0);
  level->SetNumberPosition(app.CentimetersToPoints(step * static_cast<float>(itemLevel - 1)));
  level->SetAlignment(0);
  level->SetTextPosition(app.CentimetersToPoints(step * static_cast<float>(itemLevel)));
  level->SetResetOnHigher(0);
  level->SetLinkedStyle(u"");
  level->SetStartAt(startAt);
  tmpl->SetName(u"");
  // The first item of a list begins one at its start value. A later one continues the list
  // of the paragraph just before when that is an item of the same level (the item before it,
  // whose number is one less), and otherwise begins a list at the start value: either way it
  // shows `startAt`.
  item.ListFormat()->ApplyListTemplate(tmpl, !opensList, host::wdListApplyToWholeList,
                                       host::wdWord10ListBehavior);
}

}  // namespace

void ApplyNumberedListToEntireDocument(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ApplyNumberedListToEntireDocument", [&] {
    // In document order, each item loses its typed number, the indent before it and the
    // blanks of its later lines, and its paragraph is numbered. A paragraph the writer made
    // a heading keeps a number typed at its start, unless the item begins with a "#" heading.
    const Reading& reading = ReadingOf(doc, ctx);
    for (const ListItem& item : reading.found().listItems) {
      if (!item.ordered) continue;
      if (!item.headingFirst && reading.Intact(item.marker)) {
        const Span m = reading.Now(item.marker);
        if (IsHeadingStyle(doc.Range(m.start, m.start)->Style()->NameLocal())) continue;
      }
      long at = TakeItem(doc, reading, item, item.marker, {});
      if (at < 0) continue;
      auto para = doc.Range(at, at)->Paragraphs()->Item(1)->Range();
      Number(doc, *para, item.level, item.number, item.opensList);
    }
  });
}

}  // namespace convert
