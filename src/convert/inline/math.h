// LaTeX formulas written in the text ($…$, \(…\), $$…$$, \[…\]) become the document's own
// equations; a formula that cannot be translated stays as typed and is counted.
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertMarkdownMath(host::Document& doc, Context& ctx);

}  // namespace convert
