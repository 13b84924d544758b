// Answers pasted into a word processor often arrive as one paragraph whose lines are
// separated by line breaks (character 11). Before the steps run, such a paragraph is split
// at its line breaks when its lines hold block markup, so that every step sees the lines
// as it would had they been pasted one paragraph each.
#pragma once

#include <string_view>

#include "host/host.h"

namespace convert {

// Whether a line opens with block markup: a heading marker, a list item (its marker followed
// by a space), a table row or delimiter row, a code fence or a thematic break.
bool IsBlockLine(std::u16string_view line);

// Splits, at its line breaks, every paragraph outside tables whose lines are pasted Markdown:
// a line of block markup other than a list item, or two list items or more. Each new
// paragraph keeps the paragraph's properties and the break's character format. Paragraphs
// of prose keep their line breaks, and so does a numbered heading with a manual break.
void SplitPastedLines(host::Document& doc);

}  // namespace convert
