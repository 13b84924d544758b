// Links: every inline Markdown link "[text](address "tip")" becomes a hyperlink showing its
// text, with the quoted tip as its screen tip (step 19 of the run, after the pictures).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertMarkdownLinks(host::Document& doc, Context& ctx);

}  // namespace convert
