// Quote blocks: paragraphs that begin with ">" take the built-in quote style, the markers
// removed; each ">" past the first indents the paragraph one step further.
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertMarkdownQuotes(host::Document& doc, Context& ctx);

}  // namespace convert
