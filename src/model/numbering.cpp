#include "model/numbering.h"

#include <algorithm>
#include <climits>
#include <set>

namespace model {

void Numbering::Reindex() const {
  byNumId_.clear();
  maxNumId_ = 0;
  for (size_t i = 0; i < instances.size(); ++i) {
    byNumId_.emplace(instances[i].numId, i);  // the first of duplicate ids wins
    maxNumId_ = std::max(maxNumId_, instances[i].numId);
  }
  indexed_ = instances.size();
}

long Numbering::IndexOf(int numId) const {
  if (indexed_ != instances.size()) Reindex();
  auto it = byNumId_.find(numId);
  if (it != byNumId_.end() && it->second < instances.size() && instances[it->second].numId == numId)
    return static_cast<long>(it->second);
  if (it != byNumId_.end()) {
    // Someone renumbered an instance in place: look again with a fresh index.
    Reindex();
    it = byNumId_.find(numId);
    if (it != byNumId_.end()) return static_cast<long>(it->second);
  }
  return -1;
}

int Numbering::AddInstance(ListInstance instance) {
  if (indexed_ != instances.size()) Reindex();
  // numId 0 means "no list" in the file format, so ids start at 1. Past the largest id a
  // file may hold (one that used the largest there is), the first one free.
  int id = 1;
  if (maxNumId_ < INT_MAX)
    id = maxNumId_ + 1;
  else
    while (byNumId_.count(id)) ++id;
  instance.numId = id;
  maxNumId_ = std::max(maxNumId_, id);
  instances.push_back(std::move(instance));
  byNumId_[id] = instances.size() - 1;
  indexed_ = instances.size();
  return id;
}

int Numbering::AddDef(ListDef def) {
  int id = -1;
  for (const auto& d : defs) id = std::max(id, d.abstractId);
  if (id == INT_MAX) {  // the largest id there is taken: the first one free
    std::set<int> used;
    for (const auto& d : defs) used.insert(d.abstractId);
    for (id = -1; used.count(id + 1);) ++id;
  }
  def.abstractId = id + 1;
  defs.push_back(std::move(def));
  return static_cast<int>(defs.size() - 1);
}

}  // namespace model
