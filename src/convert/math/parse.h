// LaTeX math to the tree of tree.h: the commands chat answers use, nothing more; anything
// else makes the whole formula fail, so it is never half converted.
#pragma once

#include <optional>
#include <string_view>

#include "convert/math/tree.h"

namespace convert::math {

// The formula as one Row, or nothing when it holds a command or construct we do not know,
// unbalanced braces or environments, or nothing at all. `dollar_sign`: a bare $ is a dollar
// sign (the formula stands between \( \) or \[ \]).
std::optional<Node> ParseLatex(std::u16string_view latex, bool display, bool dollar_sign);

}  // namespace convert::math
