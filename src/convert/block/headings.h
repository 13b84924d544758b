// Headings: a paragraph underlined with "===" or "-----" and paragraphs holding a "#" to
// "######" marker take the built-in heading styles (steps 7 and 8 of the run).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertEqualLinesToHeading(host::Document& doc, Context& ctx);
void ConvertMarkdownHeadings_Corrected(host::Document& doc, Context& ctx);

}  // namespace convert
