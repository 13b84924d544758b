// The platform services inside the word processor: Windows message boxes, the host's own
// message queue served in between, and the add-in library's folder.
#pragma once

#include "platform/win/windows_lean.h"

#include "platform/platform.h"

namespace addin::win {

class WinServices : public platform::Services {
 public:
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  // Serves the messages waiting in this thread's queue, the dialog's keys included.
  void DoEvents() override;
  std::string LibraryFolder() override;
};

}  // namespace addin::win
