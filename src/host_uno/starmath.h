// Office Math (OMML, the form the conversions give an equation in) as StarMath, the
// language of Writer's formula objects: each element as the StarMath construct that sets the
// same thing. Raises host::Error for what has no StarMath form here, so that a formula is
// either made whole or left as typed.
#pragma once

#include <string>

namespace host_uno {

// `omml`: one <m:oMath> element (UTF-8, prefix m: undeclared). The StarMath text, UTF-8.
std::string OmmlToStarMath(const std::string& omml);

}  // namespace host_uno
