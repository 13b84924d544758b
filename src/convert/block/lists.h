// Lists: the reading's bullet items become bulleted lists, ordered items numbered lists,
// each nested list a level further in, and task markers the symbols ■ and □ (steps 10, 11
// and 12 of the run).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertnoNumberedList(host::Document& doc, Context& ctx);
void ApplyNumberedListToEntireDocument(host::Document& doc, Context& ctx);
void ConvertMarkdownTaskListWithSymbols(host::Document& doc, Context& ctx);

}  // namespace convert
