// Links: every inline Markdown link "[text](address "tip")" becomes a hyperlink showing its
// text, with the quoted tip as its screen tip (step 19 of the run, after the pictures).
#pragma once

#include <vector>

#include "convert/routine.h"

namespace convert {

void ConvertMarkdownLinks(host::Document& doc, Context& ctx);

class Reading;
struct Link;
enum class LinkKind;
struct Span;

// The links of `kind` the reading found that a link step takes, in document order: none that
// is a picture's text or whose whole text is a picture (the linked-picture step's), and
// only while their markers stand as read.
std::vector<const Link*> LinksToTake(const Reading& reading, LinkKind kind);

// Deletes a link's markup around its text, so the text keeps its formatting character by
// character; returns where the text stands now.
Span UnwrapLink(host::Document& doc, const Reading& reading, const Link& l);

}  // namespace convert
