// The edits by which text becomes a table (Range.ConvertToTable), for a host that cannot
// tell them itself: each separator becomes a cell's end mark, and each row ends, after the
// marks of the cells a short row lacks, with a row's end mark.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace host {

// One edit: what was [start, start + removed) became `inserted` characters.
struct TextEdit {
  long start = 0, removed = 0, inserted = 0;
  bool operator==(const TextEdit&) const = default;
};

// The edits that make a table of the paragraphs whose text, from position `start`, is `text`
// (whole paragraphs, each ending with its mark), cells cut at `separator`, rows at paragraph
// marks and line breaks, as wide as the widest row. `lastOfDocument`: the last mark is the
// document's own, which stays as the paragraph after the table. In the order made, from the
// end back, so that each edit's places are those of the text before the conversion. Nothing
// when the text does not end with a paragraph mark.
std::optional<std::vector<TextEdit>> TableConversionEdits(std::u16string_view text, long start,
                                                          char16_t separator, bool lastOfDocument);

}  // namespace host
