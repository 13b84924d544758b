// What the renderer reads but never shows: the backslash of an escaped character ("\*" shows
// "*") and of a hard break, character references ("&amp;" shows "&"), and the blanks before
// the text of a paragraph's lines. The last step of the run (an extra option, on by default).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertEscapes(host::Document& doc, Context& ctx);

}  // namespace convert
