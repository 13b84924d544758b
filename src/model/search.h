// Searching the document model: plain text (case, whole-word and width options) and
// wildcard patterns, forward and backward, with a per-pattern memory of the text already
// known to hold no match, so that loops that search the whole document again after each
// edit cost about the document's length in all.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "model/document.h"
#include "model/wildcard.h"

namespace model {

// Plain (non-wildcard) Find text after its ^ codes are decoded.
class PlainPattern {
 public:
  PlainPattern(std::u16string_view findText, bool matchCase, bool matchWholeWord,
               bool matchByte);
  std::optional<WildcardMatch> FindForward(const SplitText& t, size_t from, size_t limit) const;
  std::optional<WildcardMatch> FindBackward(const SplitText& t, size_t floor, size_t before) const;
  size_t Length() const { return pat_.size(); }
  bool HasParagraphMark() const;

 private:
  bool MatchAt(const SplitText& t, size_t at) const;
  std::u16string pat_;
  std::array<char16_t, 4> first_{};  // what the text may hold where a match starts
  bool matchCase_, wholeWord_, matchByte_;
};

// Decodes the host's ^ codes of a plain Find or Replace text (^p, ^t, ^l, ^^, ^nnn).
std::u16string DecodeCaretCodes(std::u16string_view s, bool replacement);
bool IsWordChar(char16_t c);

// One compiled search over a document, with the memory described above.
class Searcher {
 public:
  Searcher(Doc& doc, const FindSettings& s);
  ~Searcher();
  std::optional<WildcardMatch> Forward(long from, long limit);
  std::optional<WildcardMatch> Backward(long floor, long before);

 private:
  Doc& doc_;
  SearchMemo* memo_;
  // The compiled pattern, kept with the memory: a loop that searches again after each edit
  // compiles it once.
  const WildcardPattern* wild_ = nullptr;
  const PlainPattern* plain_ = nullptr;
};

}  // namespace model
