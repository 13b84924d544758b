// Character and paragraph formatting of the document model. Formats are interned: each
// character and each paragraph mark carries a small id into a table of distinct formats.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace model {

struct BorderFormat {
  int lineStyle = 0;  // host line style; 0 = none
  int lineWidth = 0;  // host line width constant
  long color = 0;     // RGB, or wdColorAutomatic
  bool operator==(const BorderFormat&) const = default;
};

struct CharFormat {
  std::optional<bool> bold, italic, strike;
  std::optional<int> scaling;            // percent (w:w)
  std::optional<std::u16string> font;    // ASCII / high-ANSI font
  std::optional<std::u16string> fontEastAsia;
  std::optional<float> size;             // points
  std::optional<int> highlight;          // host colour index (16 = 25 % grey)
  std::optional<BorderFormat> border;    // the character box border
  std::optional<long> shading;           // RGB fill
  std::optional<long> color;             // RGB text colour (w:color)
  uint32_t hyperlink = 0;                // id in Story hyperlinks, 0 = none
  uint32_t object = 0;                   // id of the inline object of an object character
  uint32_t extra = 0;                    // id of run properties the model does not know
  // Marked literal for the length of a conversion run (host::Document::MarkLiteral); never
  // written to a file.
  bool literal = false;
  bool operator==(const CharFormat&) const = default;
};

struct ParaFormat {
  uint32_t style = 0;                    // index in the StyleSheet; 0 = Normal
  std::optional<int> alignment;          // host alignment constant
  std::optional<float> leftIndent, spaceBefore, spaceAfter;  // points
  std::optional<int> lineSpacingRule;
  std::optional<long> shading;           // RGB fill
  std::optional<bool> noLineGrid;        // lines not snapped to the document grid
  int numId = 0;                         // list membership (0 = none)
  int ilvl = 0;
  uint32_t extra = 0;                    // id of paragraph properties the model does not know
  bool operator==(const ParaFormat&) const = default;
};

size_t HashOf(const CharFormat& f);
size_t HashOf(const ParaFormat& f);

// A table of distinct values handing out stable ids; id 0 is the default value.
template <typename T>
class Interner {
 public:
  Interner() { Intern(T{}); }
  uint32_t Intern(const T& v) {
    size_t h = HashOf(v);
    auto range = index_.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
      if (values_[it->second] == v) return it->second;
    uint32_t id = static_cast<uint32_t>(values_.size());
    values_.push_back(v);
    index_.emplace(h, id);
    return id;
  }
  const T& Get(uint32_t id) const { return values_.at(id); }
  size_t Count() const { return values_.size(); }

 private:
  std::vector<T> values_;
  std::unordered_multimap<size_t, uint32_t> index_;
};

// Strings the model carries without understanding them (XML of unknown properties,
// objects' payloads): id 0 is the empty string.
class Blobs {
 public:
  Blobs() { items_.emplace_back(); }
  uint32_t Add(std::string s) {
    if (s.empty()) return 0;
    items_.push_back(std::move(s));
    return static_cast<uint32_t>(items_.size() - 1);
  }
  const std::string& Get(uint32_t id) const { return items_.at(id); }

 private:
  std::vector<std::string> items_;
};

}  // namespace model
