#include "model/document.h"

#include <algorithm>

#include "host/host.h"

namespace model {

Doc::Doc() { story_.AppendMark(Mark{}, 0); }
Doc::~Doc() = default;

uint32_t Doc::InheritedFormat(long start, long end) const {
  // New text takes the format of the text it replaces, or of the character before it;
  // never an object's identity, and a link only when it replaces linked text.
  long len = story_.Length();
  uint32_t id = 0;
  bool replacing = end > start && start < len;
  if (replacing)
    id = story_.FormatAt(start);
  else if (start > 0 && story_.CharAt(start - 1) != host::kParagraphMark)
    id = story_.FormatAt(start - 1);
  else if (start < len)
    id = story_.FormatAt(start);
  const CharFormat& f = charFormats_.Get(id);
  if (f.object == 0 && (replacing || f.hyperlink == 0)) return id;
  CharFormat g = f;
  g.object = 0;
  if (!replacing) g.hyperlink = 0;
  return const_cast<Interner<CharFormat>&>(charFormats_).Intern(g);
}

long Doc::ReplaceText(long start, long end, std::u16string_view text) {
  long len = story_.Length();
  start = std::clamp(start, 0L, len);
  end = std::clamp(end, start, len);
  // The final paragraph mark stays unless the new text ends a paragraph itself.
  if (end == len && end > start) {
    bool endsParagraph = !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
    if (!endsParagraph) end = len - 1;
  }
  uint32_t fmt = InheritedFormat(start, end);
  JoinKeptOfRemovedMarks(start, end, text);
  return story_.Replace(start, end, text, fmt);
}

void Doc::JoinKeptOfRemovedMarks(long start, long end, std::u16string_view text) {
  // Marks past those the new text's paragraph ends take over hand what was kept before
  // them to the next mark, which keeps that only when it has nothing kept itself. Join
  // theirs and its own here, in document order, so that both stay.
  long next = story_.MarkIndexAtOrAfter(end);
  if (next >= story_.MarkCount() || story_.MarkAt(next).before == 0) return;
  long first = story_.MarkIndexAtOrAfter(start);
  long newMarks = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\r' || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))) ++newMarks;
  std::string joined;
  for (long k = first; k < next; ++k) {
    const Mark& m = story_.MarkAt(k);
    if (m.kind != MarkKind::Paragraph) return;  // laid piece by piece: left to the story
    if (k - first >= newMarks && m.before != 0) joined += blobs_.Get(m.before);
  }
  if (joined.empty()) return;
  for (long k = first + newMarks; k < next; ++k) story_.MarkAt(k).before = 0;
  Mark& kept = story_.MarkAt(next);
  kept.before = blobs_.Add(joined + blobs_.Get(kept.before));
}

std::pair<long, long> Doc::ParagraphSpan(long start, long end) const {
  long n = story_.MarkCount();
  long first = story_.MarkIndexAtOrAfter(start);
  long last = end > start ? story_.MarkIndexAtOrAfter(end - 1) : first;
  last = std::min(last, n - 1);
  return {first, last};
}

}  // namespace model
