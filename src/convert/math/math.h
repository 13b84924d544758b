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
// limits go under and over it rather than beside it. `delimiters`: what it was typed between.
enum class Delimiters {
  Dollars,   // $…$ or $$…$$
  Brackets,  // \(…\) or \[…\]: a bare $ inside closes nothing, so it is a dollar sign
};
std::optional<std::string> LatexToOmml(std::u16string_view latex, bool display,
                                       Delimiters delimiters = Delimiters::Dollars);

}  // namespace convert::math
