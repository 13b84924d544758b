// The labels list paragraphs show ("3.", "1.2.", "c)", "•"), counted as the word processor
// counts them: instances of one list definition share its count unless they restart it
// with a start value of their own; a level starts again after a higher level appears,
// unless its definition says otherwise.
#pragma once

#include <QString>
#include <unordered_map>
#include <vector>

#include "model/numbering.h"

namespace desktop {

class ListLabels {
 public:
  explicit ListLabels(const model::Numbering& numbering) : numbering_(numbering) {}

  struct Label {
    QString text;  // empty for a paragraph in no known list
    const model::ListLevelDef* level = nullptr;
  };
  // The label of the next list paragraph in document order, of list `numId` at `ilvl`
  // (from 0).
  Label Next(int numId, int ilvl);

  // A number in a level's number style: 4 as "4", "IV", "iv", "D", "d", "04", "四" ...
  static QString Format(long n, int numberStyle);

 private:
  const model::Numbering& numbering_;
  struct Count {
    std::vector<long> value;  // per level: the number last shown
    std::vector<bool> begun;  // per level: whether value holds a number yet
  };
  std::unordered_map<long, Count> counts_;  // key: numId, or -(definition + 1) when shared
};

}  // namespace desktop
