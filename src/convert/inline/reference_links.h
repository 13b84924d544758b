// Reference links: [text][label], [label][] and [label] with a definition line
// "[label]: address "title"" in the document become hyperlinks whose screen tip is the
// title; the definitions go, as a GFM renderer shows none of them.
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertReferenceLinks(host::Document& doc, Context& ctx);

}  // namespace convert
