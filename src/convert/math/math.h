// LaTeX math as chat answers write it, turned into Office Math (OMML): a parser to a small
// tree (tree.h) and a writer of the tree as an m:oMath fragment. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace convert::math {

// The m:oMath element (UTF-8, prefix m: undeclared: the part declares it) for a formula given
// without its delimiters, or nothing when any of it cannot be translated: a formula is
// either converted whole or left as typed. `display`: the formula is set apart, so a sum's
// limits go under and over it rather than beside it.
std::optional<std::string> LatexToOmml(std::u16string_view latex, bool display);

}  // namespace convert::math
