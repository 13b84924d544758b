/*
 * Packs kept markup into single strings and splits it again, using NUL as the separator, and
 * answers which package parts the writer produces from the model. The unpacking functions return
 * views into the packed string, so that string has to outlive them.
 */
#include "docx/source.h"

namespace docx {

std::string RootAttrsWithW(const Shell& shell, bool strict, bool rel) {
  std::string s = shell.rootAttrs;
  // The leading space makes the match start at an attribute name; it relies on `rootAttrs` having
  // a space before each attribute.
  if (s.find(" xmlns:w=\"") == std::string::npos)
    AppendAttr(s, "xmlns:w", strict ? kNsWStrict : kNsW);
  if (rel && s.find(" xmlns:r=\"") == std::string::npos)
    AppendAttr(s, "xmlns:r", strict ? kNsRStrict : kNsR);
  return s;
}

// The empty checks keep an absent styles or numbering part from being compared by name.
bool DocxSource::IsOwned(std::string_view part) const {
  return SameName(part, mainPart) || SameName(part, RelsPartOf(mainPart)) ||
         (!stylesPart.empty() && SameName(part, stylesPart)) ||
         (!numberingPart.empty() && SameName(part, numberingPart)) ||
         SameName(part, "[Content_Types].xml");
}

// A NUL cannot occur in XML, so it separates the pieces.
std::string PackExtra(std::string_view attrs, std::string_view children) {
  if (attrs.empty() && children.empty()) return "";
  std::string s(attrs);
  s.push_back('\0');
  s.append(children);
  return s;
}

void UnpackExtra(std::string_view packed, std::string_view* attrs, std::string_view* children) {
  size_t nul = packed.find('\0');
  if (nul == std::string_view::npos) {
    *attrs = {};
    *children = packed;
    return;
  }
  *attrs = packed.substr(0, nul);
  *children = packed.substr(nul + 1);
}

void AppendKept(std::string& packed, char where, std::string_view xml) {
  packed.push_back(where);
  packed.append(xml);
  packed.push_back('\0');
}

std::vector<Kept> UnpackKept(std::string_view packed) {
  std::vector<Kept> out;
  size_t from = 0;
  while (from < packed.size()) {
    size_t nul = packed.find('\0', from);
    if (nul == std::string_view::npos) nul = packed.size();
    // The first character is the tag, so "1<a/>" gives where '1' and xml "<a/>"; an empty piece
    // has no tag and is skipped.
    if (nul > from) out.push_back({packed[from], packed.substr(from + 1, nul - from - 1)});
    from = nul + 1;
  }
  return out;
}

}  // namespace docx
