/*
 * Turns list membership, fed one paragraph at a time, into displayed numbers by keeping a running
 * count per level and marking deeper levels to start over.
 */
#include "support/list_numbers.h"

#include <algorithm>

namespace fixture {

using model::ListDef;
using model::ListInstance;
using model::ListLevelDef;

long ListCounter::Next(int numId, int ilvl) {
  const ListInstance* inst = numbering_.FindInstance(numId);
  if (!inst || inst->def < 0 || static_cast<size_t>(inst->def) >= numbering_.defs.size()) return 0;
  const ListDef& def = numbering_.defs[static_cast<size_t>(inst->def)];
  constexpr int kLevels = 9;
  int level = std::clamp(ilvl, 0, kLevels - 1);
  auto levelDef = [&](int l) {
    return static_cast<size_t>(l) < def.levels.size() ? def.levels[static_cast<size_t>(l)]
                                                      : ListLevelDef{};
  };
  // Definition 0 is stored under -1, since a plain 0 would have no sign to tell it from a numId.
  long key = inst->startOverride ? numId : -(inst->def + 1L);
  Count& c = counts_[key];
  if (c.value.empty()) {
    c.value.assign(kLevels, 0);
    c.begun.assign(kLevels, false);
  }
  size_t at = static_cast<size_t>(level);
  if (!c.begun[at]) {
    c.value[at] =
        level == 0 && inst->startOverride ? *inst->startOverride : levelDef(level).startAt;
    c.begun[at] = true;
  } else {
    ++c.value[at];
  }
  // Deeper levels start again when a level they restart after appears.
  for (int deeper = level + 1; deeper < kLevels; ++deeper) {
    // Without a setting, level 2 restarts after levels 0 and 1; a setting of 1 restarts it only
    // after level 0, and 0 never does.
    int restartAfter = levelDef(deeper).resetOnHigher.value_or(deeper);
    if (restartAfter > level) c.begun[static_cast<size_t>(deeper)] = false;
  }
  return c.value[at];
}

}  // namespace fixture
