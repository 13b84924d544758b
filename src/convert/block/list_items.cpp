#include "convert/block/list_items.h"

namespace convert {

long TakeItem(host::Document& doc, const Reading& reading, const ListItem& item, Span take,
              std::u16string_view put) {
  if (take.end <= take.start || !reading.Intact(take)) return -1;
  Span now = reading.Now(take);
  if (doc.Range(now.start, now.start)->Tables()->Count() > 0) return -1;
  // md4c can misplace an item whose line it reads oddly ("```1. " after a fence in a list
  // item): a marker found inside code is code, unless the code begins on its line.
  if (!item.blockFirst && doc.HasLiteral(now.start, now.end)) return -1;
  if (item.afterParent) {
    doc.Range(now.start, now.start)->SetText(u"\r");
    ++now.start, ++now.end;
  }
  if (item.blockFirst) doc.Range(now.end, now.end)->SetText(u"\r");
  auto marker = doc.Range(now.start, now.end);
  if (put.empty())
    marker->Delete();
  else
    marker->SetText(host::Text(put));
  for (const Span& indent : item.indents) {
    if (!reading.Intact(indent)) continue;
    const Span at = reading.Now(indent);
    doc.Range(at.start, at.end)->Delete();
  }
  return now.start;
}

}  // namespace convert
