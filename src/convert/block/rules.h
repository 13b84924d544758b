// Horizontal rules, bar paragraphs and "<br>": a "---" paragraph becomes a line of box-drawing
// characters, paragraphs that still begin with "|" are boxed and greyed, "<br>" breaks the
// paragraph (steps 9, 16 and 13 of the run).
#pragma once

#include "convert/routine.h"

namespace convert {

void FindStandaloneDashes(host::Document& doc, Context& ctx);
void MarkBarParagraphs(host::Document& doc, Context& ctx);
void Convertbrnewpara(host::Document& doc, Context& ctx);

}  // namespace convert
