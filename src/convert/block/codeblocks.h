// Fenced code blocks: the two fences go, every line of the block gets a leading tab, and
// the block is set as code on a light grey ground (step 14 of the run).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertMarkdownCodeBlocksToWordFormat(host::Document& doc, Context& ctx);

// Starts making the syntax colours of the document's fenced languages ready on a thread of
// their own, so that the steps before the code blocks' hide the time it takes.
void PrepareCodeColours(host::Document& doc, Context& ctx);

}  // namespace convert
