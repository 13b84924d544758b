// The platform services inside the word processor: Windows message boxes, the host's own
// message queue served in between, the add-in library's folder, the active document's folder
// for relative picture paths, and the debugger's output for notes.
#pragma once

#include "platform/win/windows_lean.h"

#include "host/host.h"
#include "platform/platform.h"

namespace addin::win {

class WinServices : public platform::Services {
 public:
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  // Serves the messages waiting in this thread's queue, the dialog's keys included.
  void DoEvents() override;
  std::string LibraryFolder() override;
  // The folder of the host's active document (Document.Path). A document never saved has
  // none: then the process's current folder, which is the host's (usually the Office folder
  // or the user's Documents), and a note in the debugger's output says so.
  std::string CurrentFolder() override;
  bool DocumentUnsaved() override;
  void DebugLog(const std::string& text) override;

  // The application the run converts in; set on connection, cleared on disconnection.
  void SetApplication(host::Application* app) { app_ = app; }

 private:
  host::Application* app_ = nullptr;
};

}  // namespace addin::win
