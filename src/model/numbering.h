// Lists of the document model: list definitions (a template of nine levels) and list
// instances that paragraphs point at, with the host's bullet and number galleries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace model {

// Host list number styles the model names (wdListNumberStyle...).
enum : int {
  kNumberStyleArabic = 0,
  kNumberStyleUppercaseRoman = 1,
  kNumberStyleLowercaseRoman = 2,
  kNumberStyleUppercaseLetter = 3,
  kNumberStyleLowercaseLetter = 4,
  kNumberStyleBullet = 23,
};

struct ListLevelDef {
  std::u16string numberFormat = u"%1.";  // bullet: the one bullet character
  int numberStyle = 0;                   // host list number style: 0 Arabic, 23 bullet
  int trailingCharacter = 0;             // 0 tab, 1 space, 2 nothing
  float numberPosition = 0;              // points
  float textPosition = 18;               // points
  int alignment = 0;
  long startAt = 1;
  std::u16string font;  // bullet font, e.g. "Symbol"
  // The level (1 to 9, above this one) whose appearance restarts this level's numbers;
  // 0 never; unset: any higher level does (the host's default).
  std::optional<int> resetOnHigher;
  std::u16string linkedStyle;  // paragraph style tied to the level; empty: none
  bool operator==(const ListLevelDef&) const = default;
};

struct ListDef {
  std::vector<ListLevelDef> levels;  // nine levels
  std::string xml;                   // w:abstractNum as read; empty for one the model added
  int abstractId = 0;
  std::u16string name;  // the template's name; empty: none
  int templateKey = 0;  // the gallery template it was made from (0 = read)
};

struct ListInstance {
  int numId = 0;
  int def = 0;                        // index into Numbering::defs
  std::optional<long> startOverride;  // level 1 start
  std::string xml;                    // w:num as read; empty for one the model added
  int templateKey = 0;                // which gallery template made it (0 = read from file)
};

struct Numbering {
  std::vector<ListDef> defs;
  std::vector<ListInstance> instances;
  std::string extraXml;  // other children of w:numbering (w:numPicBullet ...) as read

  // The instance with this numId, or null. Looked up through an index that notices
  // instances added or renumbered behind its back, so callers may fill `instances` freely.
  const ListInstance* FindInstance(int numId) const {
    long i = IndexOf(numId);
    return i < 0 ? nullptr : &instances[static_cast<size_t>(i)];
  }
  long IndexOf(int numId) const;
  // Adds an instance under a numId no other instance uses; returns that numId.
  int AddInstance(ListInstance instance);
  // Adds a definition under an abstract id no other definition uses; returns its index.
  int AddDef(ListDef def);

 private:
  void Reindex() const;
  mutable std::unordered_map<int, size_t> byNumId_;
  mutable size_t indexed_ = 0;  // instances.size() when the index was built
  mutable int maxNumId_ = 0;
};

}  // namespace model
