// Where a place of the text as it was read stands now: the edits made since, composed into
// one map from the old text to the new, so a step finds what the reading found however the
// steps before it changed the document.
#pragma once

#include <deque>
#include <vector>

#include "host/host.h"

namespace convert {

// Told of each edit as the host makes it (host::EditListener). Edits are gathered into a
// batch: one that walks the document forwards or backwards, as a step's do, at the cost of an
// addition each; one among the batch's last or first changes, merged in place; one far inside
// it, as when a new walk starts over an earlier one, folds the batch into the map (one pass)
// and starts a new batch. So a step costs the trail about as much as the edits it makes.
class EditTrail : public host::EditListener {
 public:
  // The text read was `length` characters long.
  explicit EditTrail(long length);

  void Edited(long start, long removed, long inserted) override;
  void Lost() override { lost_ = true; }
  // Whether an edit went by whose place the host could not tell: nothing here holds then.
  bool lost() const { return lost_; }

  // Where the first character at or after `p` of the text read that is still there stands
  // now (the new length when there is none): where a span starting at p starts now.
  long Start(long p) const;
  // One past where the last character before `p` that is still there stands now (0 when
  // there is none): where a span ending at p ends now.
  long End(long p) const;
  // Whether every character of [start, end) of the text read is still there, unchanged in
  // place, with nothing put between them: a marker a step can still take off.
  bool Intact(long start, long end) const;

 private:
  // Characters of the text read that are still there: [from, from + length) now stands at
  // [to, to + length) of the text as the batch found it.
  struct Run {
    long from, to, length;
  };
  // An edit of the batch, in the places of the text as the batch found it: [start, end)
  // became `inserted` characters.
  struct Change {
    long start, end, inserted;
  };
  void Fold();
  const Change* ChangeHolding(long m, long* shiftBefore) const;
  long ShiftBefore(size_t j) const;
  // Searches of the batch and the map: how many changes start at or before m; the first run
  // ending after p; how many runs start before p.
  size_t ChangesUpTo(long m) const;
  size_t RunEndingAfter(long p) const;
  size_t RunsBefore(long p) const;

  std::vector<Run> runs_;
  std::vector<Run> spare_;  // Fold's copy of the runs it moves, kept for the next
  std::deque<Change> batch_;
  std::deque<long> base_;  // see ShiftBefore
  long batchGrowth_ = 0;
  long length_ = 0;  // the text's length now
  bool lost_ = false;
  mutable size_t changeHint_ = 0, runHint_ = 0, startHint_ = 0;  // what the searches found last
};

}  // namespace convert
