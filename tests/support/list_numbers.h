// The numbers list paragraphs show, as the word processor counts them: the fixture's dump
// shows each numbered paragraph's number.
#pragma once

#include <unordered_map>
#include <vector>

#include "model/numbering.h"

namespace fixture {

// The numbers paragraphs show, fed with the paragraphs' list membership in document order.
// Instances with a start override count on their own; those without share the running
// count of their definition, as the instances of one w:abstractNum do.
class ListCounter {
 public:
  explicit ListCounter(const model::Numbering& numbering) : numbering_(numbering) {}
  // The number shown by the next paragraph, which belongs to numId at level ilvl (from 0);
  // 0 for a paragraph outside any known list.
  long Next(int numId, int ilvl);

 private:
  const model::Numbering& numbering_;
  struct Count {
    std::vector<long> value;  // per level: the number last shown
    std::vector<bool> begun;  // per level: whether value holds a number yet
  };
  std::unordered_map<long, Count> counts_;  // key: numId, or -(def index + 1) when shared
};

}  // namespace fixture
