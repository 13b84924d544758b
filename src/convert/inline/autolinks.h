// Web addresses in the text become hyperlinks: <http://…>, <https://…> and <mailto:…> show the
// address without their brackets; a bare http:// or https:// address in prose ends where
// GFM ends it, and full-width punctuation ends it too.
#pragma once

#include "convert/inline/autolinks_find.h"
#include "convert/routine.h"

namespace convert {

void ConvertAutolinks(host::Document& doc, Context& ctx);

}  // namespace convert
