// Emphasis and inline code: bold-and-italic, bold, strikethrough, italic and inline code
// markers become character formatting (steps 2 to 6 of the run, always in this order).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertBoldAndItalic(host::Document& doc, Context& ctx);
void ConvertBold(host::Document& doc, Context& ctx);
void ConvertStrikeThrough(host::Document& doc, Context& ctx);
void ConvertItalic(host::Document& doc, Context& ctx);
void ConvertInlineCode(host::Document& doc, Context& ctx);

}  // namespace convert
