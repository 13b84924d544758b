// Equations the conversions made, written as Office Math: m:oMath in the paragraph, or
// m:oMathPara for one set apart. (Equations read from a file stay as read.)
#pragma once

#include <string>

namespace docx {

// `omml` is <m:oMath>…</m:oMath> with the prefix undeclared; the result declares it.
std::string EquationXml(const std::string& omml, bool display, bool strict);

}  // namespace docx
