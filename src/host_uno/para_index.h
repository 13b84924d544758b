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
  long Total();
  // The paragraph that holds offset `x` (its mark included); past the end, the last one.
  size_t Find(long x);
  // Paragraphs [first, last] are now `texts` (as many as the edit left).
  void Replace(size_t first, size_t last, std::vector<Text> texts);
  // The whole text, each paragraph followed by `mark`.
  Text All(char16_t mark) const;

 private:
  void Extend(size_t p);  // starts_ valid up to p

  std::vector<Text> texts_;
  std::vector<long> starts_;  // starts_[i] valid for i < valid_
  size_t valid_ = 0;
};

// Offsets within one paragraph's text: Writer moves by code points (a surrogate pair is one
// step), the host interface counts UTF-16 units.
long CodePoints(const Text& t, long units);
long Units(const Text& t, long codePoints);

// The Writer name of a paragraph style the conversions name in Chinese (the names a Chinese
// Word shows); any other name as it is. Writer's API names hold in every UI language.
Text WriterStyleName(const Text& name);

}  // namespace host_uno
