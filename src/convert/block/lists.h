// Lists: Markdown bullet items become bulleted lists (two levels), ordered items numbered
// lists, and task markers the symbols ■ and □ (steps 10, 11 and 12 of the run).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertnoNumberedList(host::Document& doc, Context& ctx);
void ApplyNumberedListToEntireDocument(host::Document& doc, Context& ctx);
void ConvertMarkdownTaskListWithSymbols(host::Document& doc, Context& ctx);

}  // namespace convert
