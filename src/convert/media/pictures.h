// Pictures and linked pictures: Markdown picture markup becomes an embedded picture in a
// centred paragraph with a caption line; a linked picture also becomes a hyperlink. Remote
// pictures are downloaded into the picture folder first (steps 17 and 18 of the run).
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertMarkdownLinkedImages(host::Document& doc, Context& ctx);
void ConvertMarkdownImages(host::Document& doc, Context& ctx);

}  // namespace convert
