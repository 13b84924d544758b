// The named symbols of LaTeX math: Greek letters, operators, relations, arrows, large
// operators and function names, with the character Office Math shows for each.
#pragma once

#include <string_view>

#include "convert/math/tree.h"

namespace convert::math {

struct Symbol {
  std::string_view name;  // without the backslash
  std::u16string_view text;
  Role role;
  Sty sty;  // Italic for letters, Plain for everything set upright
};

// Nothing when the name is not a symbol (it may still be a command: see parse.cpp).
const Symbol* FindSymbol(std::string_view name);

}  // namespace convert::math
