// Answers pasted into a word processor often arrive as one paragraph whose lines are
// separated by line breaks (character 11). Before the steps run, such a paragraph is split
// at its line breaks when its lines hold block markup, so that every step sees the lines
// as it would had they been pasted one paragraph each.
#pragma once

#include <string_view>

#include "host/host.h"

namespace convert {

// Whether a line opens with block markup: a heading marker, a list item, a table row or
// delimiter row, a code fence or a thematic break.
bool IsBlockLine(std::u16string_view line);

// Splits, at its line breaks, every paragraph outside tables that holds a line break and a
// line with block markup; each new paragraph keeps the paragraph's properties and the
// break's character format. Paragraphs of prose keep their line breaks.
void SplitPastedLines(host::Document& doc);

}  // namespace convert
