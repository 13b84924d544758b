/*
 * Turns the bare and angle-bracketed addresses the reading found into hyperlinks, asking it for
 * each span's present place as edits move the text.
 */
#include "convert/inline/autolinks.h"

#include "convert/reading/reading.h"

namespace convert {

void ConvertAutolinks(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertAutolinks", [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    for (const Link& l : reading.found().links) {
      if (l.picture >= 0) continue;
      const bool angle = l.kind == LinkKind::Autolink;
      if (!angle && l.kind != LinkKind::Url && l.kind != LinkKind::Www && l.kind != LinkKind::Email)
        continue;
      if (!reading.Intact(l.whole)) continue;
      const Span text = reading.Now(l.text);
      // An address that is a link's text already stays as it is.
      if (doc.Range(text.start, text.end)->Hyperlinks()->Count() > 0) continue;
      // The brackets go only after the hyperlink check above, so an address skipped there keeps
      // them.
      if (angle) {
        const Span close = reading.Now(l.close);
        doc.Range(close.start, close.end)->Delete();
        const Span open = reading.Now(l.open);
        doc.Range(open.start, open.end)->Delete();
      }
      // Asked again because deleting "<" moves the address one place left: text at 11 to 30 now
      // stands at 10 to 29.
      const Span now = reading.Now(l.text);
      doc.Hyperlinks()->Add(doc.Range(now.start, now.end), l.address);
    }
  });
}

}  // namespace convert
