// Reference links: [text][label], [label][] and [label] with a definition line
// "[label]: address "title"" in the document become hyperlinks whose screen tip is the
// title; the definitions go, as a GFM renderer shows none of them.
#pragma once

#include "convert/routine.h"

namespace convert {

void ConvertReferenceLinks(host::Document& doc, Context& ctx);

class Reading;
// Deletes the link definitions every link using them has been converted away from (a
// picture that could not be had keeps its markup, and its definition with it); with
// `unused`, those no link uses too.
void DropSpentDefinitions(host::Document& doc, const Reading& reading, bool unused);

}  // namespace convert
