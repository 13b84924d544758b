#include "convert/block/list_items.h"

namespace convert {

long TakeItem(host::Document& doc, const Reading& reading, const ListItem& item, Span take,
              std::u16string_view put) {
  if (take.end <= take.start || !reading.Intact(take)) return -1;
  Span now = reading.Now(take);
  if (doc.Range(now.start, now.start)->Tables()->Count() > 0) return -1;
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
