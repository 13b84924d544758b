// Checks a story's bookkeeping (model::Story::Check) after every edit made to it, for the
// tests that edit at random and for the fuzz targets. The first fault found is kept with
// the edit that showed it; with `abortOnFault` it is printed and the process aborts, which
// is what a fuzzing engine catches.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "model/story.h"

namespace fixture {

class StoryChecker : public host::EditListener {
 public:
  explicit StoryChecker(model::Story& story, bool abortOnFault = false)
      : story_(story), abort_(abortOnFault) {
    story_.AddListener(this);
    Note("as it was handed over");
  }
  ~StoryChecker() override { story_.RemoveListener(this); }
  StoryChecker(const StoryChecker&) = delete;
  StoryChecker& operator=(const StoryChecker&) = delete;

  void Edited(long start, long removed, long inserted) override {
    ++edits_;
    if (fault_.empty())
      Note("after edit " + std::to_string(edits_) + " (" + std::to_string(removed) +
           " removed and " + std::to_string(inserted) + " inserted at " + std::to_string(start) +
           ")");
  }
  void Lost() override {}

  // Empty while every check has passed.
  const std::string& Fault() const { return fault_; }
  long Edits() const { return edits_; }

 private:
  void Note(const std::string& when) {
    std::string f = story_.Check();
    if (f.empty()) return;
    fault_ = f + ", " + when;
    if (abort_) {
      std::fprintf(stderr, "story check: %s\n", fault_.c_str());
      std::abort();
    }
  }

  model::Story& story_;
  bool abort_;
  std::string fault_;
  long edits_ = 0;
};

}  // namespace fixture
