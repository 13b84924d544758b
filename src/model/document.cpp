#include "model/document.h"

#include <algorithm>

#include "host/host.h"

namespace model {

Doc::Doc() { story.AppendMark(Mark{}, 0); }
Doc::~Doc() = default;

uint32_t Doc::InheritedFormat(long start, long end) const {
  // New text takes the format of the text it replaces, or of the character before it;
  // never an object's identity, and a link only when it replaces linked text.
  long len = story.Length();
  uint32_t id = 0;
  bool replacing = end > start && start < len;
  if (replacing)
    id = story.FormatAt(start);
  else if (start > 0 && story.CharAt(start - 1) != host::kParagraphMark)
    id = story.FormatAt(start - 1);
  else if (start < len)
    id = story.FormatAt(start);
  const CharFormat& f = charFormats.Get(id);
  if (f.object == 0 && (replacing || f.hyperlink == 0)) return id;
  CharFormat g = f;
  g.object = 0;
  if (!replacing) g.hyperlink = 0;
  return const_cast<Interner<CharFormat>&>(charFormats).Intern(g);
}

long Doc::ReplaceText(long start, long end, std::u16string_view text) {
  long len = story.Length();
  start = std::clamp(start, 0L, len);
  end = std::clamp(end, start, len);
  // The final paragraph mark stays unless the new text ends a paragraph itself.
  if (end == len && end > start) {
    bool endsParagraph = !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
    if (!endsParagraph) end = len - 1;
  }
  uint32_t fmt = InheritedFormat(start, end);
  return story.Replace(start, end, text, fmt);
}

std::pair<long, long> Doc::ParagraphSpan(long start, long end) const {
  long n = story.MarkCount();
  long first = story.MarkIndexAtOrAfter(start);
  long last = end > start ? story.MarkIndexAtOrAfter(end - 1) : first;
  last = std::min(last, n - 1);
  return {first, last};
}

}  // namespace model
