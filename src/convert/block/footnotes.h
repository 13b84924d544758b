// Markdown footnotes: definition paragraphs are removed and their texts kept; references
// become hyperlinks that show "^" and the id, with the footnote text as screen tip
// (step 15 of the run).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertMarkdownFootnotesToWordFootnotes(host::Document& doc, Context& ctx);

}  // namespace convert
