// What cmark-gfm's HTML for a GFM example says the document should hold, read into blocks
// (gfm_blocks.h) with the conversion's deliberate differences from HTML applied.
#pragma once

#include <string>
#include <string_view>

#include "support/gfm_blocks.h"

namespace gfm {

// `markdown` is the example's text, by which raw HTML is told from the tags the Markdown
// makes (see IsRawHtml in the .cpp).
Blocks ReadHtml(std::string_view html, std::string_view markdown);

// &amp;, &lt;, &gt;, &quot;, &apos; and numeric references decoded; anything else as it stands.
std::string DecodeEntities(std::string_view text);

}  // namespace gfm
