// Web and e-mail addresses in the text become hyperlinks, as GFM reads them: <scheme:…> and
// <name@host> show the address without their brackets; a bare http://, https://, ftp:// or
// www. address and a bare e-mail address end where GFM ends them and link as typed.
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertAutolinks(host::Document& doc, Context& ctx);

}  // namespace convert
