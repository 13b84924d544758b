// The document's styles. Built-in styles resolve by their Chinese names ("标题 1".."标题 6",
// "正文", "网格型"), by their English names and by their style ids; a built-in style the
// document lacks is added on first use with its standard definition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {

enum class StyleType : uint8_t { Paragraph, Character, Table, Numbering };

struct StyleDef {
  std::string id;         // w:styleId
  std::string name;       // w:name (English for built-ins)
  StyleType type = StyleType::Paragraph;
  std::string xml;        // the w:style element as read; empty for a style the model added
  bool added = false;     // added by the model: the writer emits its standard definition
};

// The built-in styles the model knows by name.
struct BuiltinStyle {
  const char* english;  // w:name
  const char* chinese;  // the name a Chinese-language host shows
  const char* id;       // the style id written for a new document
  StyleType type;
};
const std::vector<BuiltinStyle>& BuiltinStyles();

class StyleSheet {
 public:
  StyleSheet();  // holds Normal as index 0
  // Index of the style a host name means; adds a missing built-in; nullopt if unknown.
  std::optional<uint32_t> Resolve(const std::string& utf8Name);
  std::optional<uint32_t> FindById(const std::string& id) const;
  const StyleDef& At(uint32_t i) const { return styles_.at(i); }
  StyleDef& At(uint32_t i) { return styles_.at(i); }
  size_t Count() const { return styles_.size(); }
  uint32_t Add(StyleDef def);
  // Replaces all styles (the reader's job); keeps Normal at index 0, adding it if missing.
  void Load(std::vector<StyleDef> defs);
  // The name a Chinese-language host shows for style i (its w:name when not built in).
  std::string LocalName(uint32_t i) const;
  // True when the ids follow the numeric/"aN" convention of a Chinese-language Word.
  bool UsesLocalIds() const;

 private:
  std::vector<StyleDef> styles_;
};

}  // namespace model
