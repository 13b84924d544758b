// Lists of the document model: list definitions (a template of nine levels) and list
// instances that paragraphs point at, with the host's bullet and number galleries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {

struct ListLevelDef {
  std::u16string numberFormat = u"%1.";  // bullet: the one bullet character
  int numberStyle = 0;                   // host list number style: 0 Arabic, 23 bullet
  int trailingCharacter = 0;             // 0 tab, 1 space, 2 nothing
  float numberPosition = 0;              // points
  float textPosition = 18;               // points
  int alignment = 0;
  long startAt = 1;
  std::u16string font;                   // bullet font, e.g. "Symbol"
  bool operator==(const ListLevelDef&) const = default;
};

struct ListDef {
  std::vector<ListLevelDef> levels;  // nine levels
  std::string xml;                   // w:abstractNum as read; empty for one the model added
  int abstractId = 0;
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
  const ListInstance* FindInstance(int numId) const {
    for (const auto& i : instances)
      if (i.numId == numId) return &i;
    return nullptr;
  }
};

}  // namespace model
