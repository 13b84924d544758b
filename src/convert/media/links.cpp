#include "convert/media/links.h"

#include <vector>

#include "convert/reading/reading.h"

namespace convert {

std::vector<const Link*> LinksToTake(const Reading& reading, LinkKind kind) {
  const auto& links = reading.found().links;
  std::vector<bool> linkedPicture(links.size(), false);
  for (const Link& l : links)
    if (l.kind == LinkKind::LinkedPicture) linkedPicture[static_cast<size_t>(l.link)] = true;
  std::vector<const Link*> out;
  for (size_t i = 0; i < links.size(); ++i) {
    const Link& l = links[i];
    if (l.kind != kind || l.picture >= 0 || linkedPicture[i]) continue;
    if (reading.Intact(l.open) && reading.Intact(l.close)) out.push_back(&l);
  }
  return out;
}

Span UnwrapLink(host::Document& doc, const Reading& reading, const Link& l) {
  const Span close = reading.Now(l.close);
  doc.Range(close.start, close.end)->Delete();
  const Span open = reading.Now(l.open);
  doc.Range(open.start, open.end)->Delete();
  return reading.Now(l.text);
}

void ConvertMarkdownLinks(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownLinks", [&] {
    // Inline links as the reading found them. A link whose whole text is a picture is the
    // linked-picture step's (converted, or kept as typed when the picture cannot be had);
    // a link in a picture's text is part of that picture.
    const Reading& reading = ReadingOf(doc, ctx);
    for (const Link* l : LinksToTake(reading, LinkKind::Inline)) {
      if (l->text.end > l->text.start) {
        // The markup around the link text goes and the text itself becomes the link, so it
        // keeps its formatting (bold, italic, code) character by character.
        const Span text = UnwrapLink(doc, reading, *l);
        doc.Hyperlinks()->Add(doc.Range(text.start, text.end), l->address, u"", l->title,
                              std::nullopt);
      } else {
        const Span whole = reading.Now(l->whole);
        doc.Hyperlinks()->Add(doc.Range(whole.start, whole.end), l->address, u"", l->title, u"");
      }
    }
  });
}

}  // namespace convert
