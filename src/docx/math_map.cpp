#include "docx/math_map.h"

#include "docx/xml.h"

namespace docx {

std::string EquationXml(const std::string& omml, bool display, bool strict) {
  const char* ns = strict ? "http://purl.oclc.org/ooxml/officeDocument/math"
                          : "http://schemas.openxmlformats.org/officeDocument/2006/math";
  // The declaration goes on the outermost element, so the part's root needs none.
  std::string decl;
  AppendAttr(decl, "xmlns:m", ns);
  constexpr std::string_view kOpen = "<m:oMath";
  std::string body = omml.substr(kOpen.size());
  if (!display) return std::string(kOpen) + decl + body;
  return "<m:oMathPara" + decl + "><m:oMathParaPr><m:jc m:val=\"center\"/></m:oMathParaPr>" +
         std::string(kOpen) + body + "</m:oMathPara>";
}

}  // namespace docx
