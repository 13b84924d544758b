#include "convert/inline/reference_links.h"

#include <optional>
#include <vector>

#include "convert/media/links.h"
#include "convert/reading/reading.h"

namespace convert {

void DropSpentDefinitions(host::Document& doc, const Reading& reading, bool unused) {
  const auto& defs = reading.found().definitions;
  // Per definition: how many links use it, and how many of those are still as typed.
  std::vector<int> users(defs.size(), 0), typed(defs.size(), 0);
  for (const Link& l : reading.found().links) {
    if (l.definition < 0) continue;
    ++users[static_cast<size_t>(l.definition)];
    if (reading.Intact(l.open) && reading.Intact(l.close))
      ++typed[static_cast<size_t>(l.definition)];
  }
  // From the last, so no place moves before it is used: each definition with its paragraph
  // mark; the document's last one, which keeps its mark, with the mark before it; one in a
  // table cell, its text alone.
  for (size_t i = defs.size(); i-- > 0;) {
    if (typed[i] > 0 || (users[i] == 0 && !unused) || !reading.Intact(defs[i])) continue;
    const Span at = reading.Now(defs[i]);
    if (at.end <= at.start) continue;
    long start = at.start, end = at.end;
    const long length = doc.Content()->End();
    const host::Text after = end + 2 <= length ? doc.Range(end, end + 2)->GetText()
                             : end < length    ? doc.Range(end, end + 1)->GetText()
                                               : host::Text();
    const bool inCell = after.size() == 2 && after[0] == u'\r' && after[1] == u'\a';
    if (after.size() == 2 && after[0] == u'\r' && !inCell)
      ++end;
    else if (after.size() < 2 && start > 0 && doc.Range(start - 1, start)->GetText() == u"\r")
      --start;
    doc.Range(start, end)->Delete();
  }
}

void ConvertReferenceLinks(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertReferenceLinks", [&] {
    // The reference links and definitions as the reading found them. A link whose whole
    // text is a picture is the linked-picture step's.
    const Reading& reading = ReadingOf(doc, ctx);
    for (const Link* l : LinksToTake(reading, LinkKind::Reference)) {
      // The brackets and the label go; the text becomes the link, keeping its formatting.
      const Span text = UnwrapLink(doc, reading, *l);
      std::optional<host::Text> tip;
      if (!l->title.empty()) tip = l->title;
      doc.Hyperlinks()->Add(doc.Range(text.start, text.end), l->address, std::nullopt, tip);
    }
    DropSpentDefinitions(doc, reading, true);
  });
}

}  // namespace convert
