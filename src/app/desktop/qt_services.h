// What the conversions ask of their surroundings, served by Qt: message boxes, yielding to
// the event loop, and the folder remote pictures are downloaded into (the user's own).
#pragma once

#include "platform/platform.h"

namespace desktop {

class QtServices : public platform::Services {
 public:
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  void DoEvents() override;
  std::string LibraryFolder() override;
};

}  // namespace desktop
