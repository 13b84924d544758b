// Reference links: [text][label], [text][] and [label] with a definition line
// "[label]: address "title"" anywhere in the document become hyperlinks whose screen tip is
// the title; a definition that was used goes, one never used stays as typed.
#pragma once

#include "convert/inline/reference_links_find.h"
#include "convert/routine.h"

namespace convert {

void ConvertReferenceLinks(host::Document& doc, Context& ctx);

}  // namespace convert
