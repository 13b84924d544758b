// Where formulas stand in a document's text: $…$ and \(…\) inline, $$…$$ and \[…\] set apart,
// never in code, never a currency amount or an escaped dollar.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace convert::math {

struct MathSpan {
  long start = 0, end = 0;            // the formula with its delimiters
  long innerStart = 0, innerEnd = 0;  // the LaTeX between them
  bool display = false;
};

// Whether the text could hold a formula at all: the cheap test that lets a document without
// math through at the cost of one pass over its characters.
bool MayHoldMath(std::u16string_view text);

// The formulas of `text` (paragraphs end with CR), in order and not overlapping. A display
// formula may run over several paragraphs; an inline one stays within its paragraph. No
// formula starts, ends or lies in `literal` (code: sorted, not overlapping spans).
std::vector<MathSpan> FindMath(std::u16string_view text,
                               const std::vector<std::pair<long, long>>& literal = {});

}  // namespace convert::math
