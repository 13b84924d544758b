// Where a character offset of the host interface stands in Writer's text: Writer addresses
// text by paragraph and by code point within it, the conversions by UTF-16 offsets from the
// start of the document. The index keeps each body paragraph's text as last read (its mark
// counted as one unit, as a paragraph mark) and the offsets of the paragraphs' starts, brought
// up to date lazily from the first paragraph an edit changed.
#pragma once

#include <string>
#include <vector>

namespace host_uno {

using Text = std::u16string;

class ParaIndex {
 public:
  // The paragraphs' texts, marks left out.
  void Reset(std::vector<Text> texts);
  size_t Count() const { return texts_.size(); }
  const Text& TextOf(size_t p) const { return texts_[p]; }
  long LengthOf(size_t p) const { return static_cast<long>(texts_[p].size()) + 1; }
  long StartOf(size_t p);
  // The sum of the lengths: the offset just after the last paragraph mark.
  long Total() const { return total_; }
  // The paragraph that holds offset `x` (its mark included); past the end, the last one.
  size_t Find(long x);
  // What paragraphs [p0, p1] become when [s, e) is written over with `v` (CR ends a
  // paragraph): the texts that Replace(p0, p1, ...) then takes.
  std::vector<Text> Rewritten(long s, long e, const Text& v, size_t& p0, size_t& p1);
  // [from, to) of paragraph p's text is now `v`, which holds no paragraph mark.
  void EditInParagraph(size_t p, long from, long to, const Text& v);
  // Paragraphs [first, last] are now `texts` (as many as the edit left).
  void Replace(size_t first, size_t last, std::vector<Text> texts);
  // The whole text, each paragraph followed by `mark`.
  Text All(char16_t mark) const;

 private:
  void Extend(size_t p);  // starts_ valid up to p

  std::vector<Text> texts_;
  std::vector<long> starts_;  // starts_[i] valid for i < valid_
  size_t valid_ = 0;
  long total_ = 0;
};

// Where a place stands after [s, s + removed) became `inserted` characters: before the edit
// it stays; after it, it moves by the difference; inside it, a start goes to the edit's
// start and an end to the end of the new text. Text put where a start stands pushes it on;
// an end at the edit's start stays.
long Mapped(long p, long s, long removed, long inserted, bool isEnd);

// Spans that follow the edits, in document order and not overlapping (literal marks, links
// made): text written over a span's characters joins it. An edit costs the spans it touches
// and those between it and the last edit, not all the spans after it: the shift of the spans
// after the last edit is kept once and given to them when an edit or a question reaches them.
class SpanList {
 public:
  struct Span {
    long start, end;
  };
  void Add(long start, long end);
  void Clear() {
    spans_.clear();
    from_ = 0;
    delta_ = 0;
  }
  size_t Size() const { return spans_.size(); }
  // [s, s + removed) became `inserted` characters; `paragraphStart`: s began a paragraph.
  void Edited(long s, long removed, long inserted, bool paragraphStart = false);
  // The spans that overlap [start, end), clipped to it; at `start` when the span is empty.
  std::vector<std::pair<long, long>> Overlapping(long start, long end);

 private:
  Span At(size_t k) const {
    Span sp = spans_[k];
    if (k >= from_) sp.start += delta_, sp.end += delta_;
    return sp;
  }
  void Settle(size_t a, size_t b);  // gives [a, b) the pending shift
  size_t FirstEndingAfter(long p) const;

  std::vector<Span> spans_;
  size_t from_ = 0;  // spans from here on are still to be moved by delta_
  long delta_ = 0;
};

// Offsets within one paragraph's text: Writer moves by code points (a surrogate pair is one
// step), the host interface counts UTF-16 units.
long CodePoints(const Text& t, long units);
long Units(const Text& t, long codePoints);

// The Writer name of a paragraph style the conversions name in Chinese (the names a Chinese
// Word shows); any other name as it is. Writer's API names hold in every UI language.
Text WriterStyleName(const Text& name);

}  // namespace host_uno
