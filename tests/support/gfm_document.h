// What a converted document holds, read into the blocks of a GFM conformance check
// (gfm_blocks.h) by the marks the conversion leaves: heading styles, the quote style and its
// indent, list paragraphs, Courier New shaded code lines, rules of box-drawing lines, task
// boxes, tables, and the character formatting of emphasis, code and links.
#pragma once

#include "model/document.h"
#include "support/gfm_blocks.h"

namespace gfm {

Blocks ReadDocument(const model::Doc& doc);

}  // namespace gfm
