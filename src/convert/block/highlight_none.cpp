// A build without a highlighting library (the Windows add-in): code stays uncoloured.
#include "convert/block/highlight.h"

namespace convert {

std::vector<ColourSpan> SyntaxColours(std::u16string_view, std::u16string_view) { return {}; }

void PrepareSyntaxColours(const std::vector<std::u16string>&) {}

bool HasSyntaxColours() { return false; }

}  // namespace convert
