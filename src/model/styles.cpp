/*
 * Keeps the styles in a vector whose positions serve as style indexes, with Normal at 0. Resolve
 * looks a name up among the styles held, then in the built-in table, and appends a built-in that
 * is missing. Adding leaves earlier indexes valid; Load replaces the list and so renumbers it.
 */
#include "model/styles.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/text.h"

namespace model {
namespace {

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which the bytes of a UTF-8 Chinese name can be
  // where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the English name ignores case: "HEADING 1" matches, "heading1" does not, as the id is
// "Heading1".
const BuiltinStyle* FindBuiltin(const std::string& name) {
  for (const auto& b : BuiltinStyles())
    if (host::SameIgnoringAsciiCase(name, b.english) || name == b.chinese || name == b.id) return &b;
  return nullptr;
}

}  // namespace

const std::vector<BuiltinStyle>& BuiltinStyles() {
  static const std::vector<BuiltinStyle> kStyles = {
      {"Normal", "正文", "Normal", StyleType::Paragraph},
      {"heading 1", "标题 1", "Heading1", StyleType::Paragraph},
      {"heading 2", "标题 2", "Heading2", StyleType::Paragraph},
      {"heading 3", "标题 3", "Heading3", StyleType::Paragraph},
      {"heading 4", "标题 4", "Heading4", StyleType::Paragraph},
      {"heading 5", "标题 5", "Heading5", StyleType::Paragraph},
      {"heading 6", "标题 6", "Heading6", StyleType::Paragraph},
      {"Table Grid", "网格型", "TableGrid", StyleType::Table},
      {"Hyperlink", "超链接", "Hyperlink", StyleType::Character},
      {"List Paragraph", "列表段落", "ListParagraph", StyleType::Paragraph},
      {"Quote", "引用", "Quote", StyleType::Paragraph},
  };
  return kStyles;
}

StyleSheet::StyleSheet() { styles_.push_back({"Normal", "Normal", StyleType::Paragraph, "", true}); }

// Duplicate ids or names are not checked here, and growth may invalidate references got from At.
uint32_t StyleSheet::Add(StyleDef def) {
  styles_.push_back(std::move(def));
  return static_cast<uint32_t>(styles_.size() - 1);
}

void StyleSheet::Load(std::vector<StyleDef> defs) {
  auto normal = std::find_if(defs.begin(), defs.end(), [](const StyleDef& d) {
    return d.type == StyleType::Paragraph && Lower(d.name) == "normal";
  });
  styles_.clear();
  if (normal != defs.end()) {
    styles_.push_back(*normal);
    // Without the erase Normal would be held twice. With Normal at position 2, the styles at 0 and
    // 1 move to 1 and 2.
    defs.erase(normal);
  } else {
    styles_.push_back({"Normal", "Normal", StyleType::Paragraph, "", true});
  }
  for (auto& d : defs) styles_.push_back(std::move(d));
}

std::optional<uint32_t> StyleSheet::FindById(const std::string& id) const {
  for (uint32_t i = 0; i < styles_.size(); ++i)
    if (styles_[i].id == id) return i;
  return std::nullopt;
}

std::optional<uint32_t> StyleSheet::Resolve(const std::string& name) {
  // Names are compared without copies: tables and headings ask for their style once each.
  for (uint32_t i = 0; i < styles_.size(); ++i)
    if (host::SameIgnoringAsciiCase(styles_[i].name, name)) return i;
  const BuiltinStyle* b = FindBuiltin(name);
  if (b) {
    // The name may have been Chinese or an id: "标题 1" finds a held "heading 1" only here.
    for (uint32_t i = 0; i < styles_.size(); ++i)
      if (host::SameIgnoringAsciiCase(styles_[i].name, b->english)) return i;
    // Missing built-in: add it, following the document's id convention.
    std::string id = b->id;
    if (UsesLocalIds()) {
      std::string eng = b->english;
      // "heading 1" gets the id "1"; if that is taken, the loop below tries "10", then "100".
      if (eng.rfind("heading ", 0) == 0) id = eng.substr(8);
    }
    while (FindById(id)) id += "0";
    return Add({id, b->english, b->type, "", true});
  }
  return std::nullopt;
}

std::string StyleSheet::LocalName(uint32_t i) const {
  const StyleDef& d = styles_.at(i);
  std::string low = Lower(d.name);
  for (const auto& b : BuiltinStyles())
    if (low == Lower(b.english)) return b.chinese;
  return d.name;
}

// Index 0 is Normal, so its id tells the convention.
bool StyleSheet::UsesLocalIds() const { return !styles_.empty() && styles_[0].id == "a"; }

}  // namespace model
