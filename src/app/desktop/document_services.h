// The services a conversion run gets from the host window: the app's own, except that
// relative picture paths resolve against the open document's folder, whatever folder the
// app was started from.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace desktop {

class DocumentServices : public platform::Services {
 public:
  // `documentFolder` names the open document's folder; empty for a document never saved,
  // whose pictures resolve as the app's own services say.
  DocumentServices(platform::Services& app, std::function<std::string()> documentFolder)
      : app_(app), documentFolder_(std::move(documentFolder)) {}

  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    return app_.MsgBox(prompt, buttons, title);
  }
  void DoEvents() override { app_.DoEvents(); }
  std::string LibraryFolder() override { return app_.LibraryFolder(); }
  platform::HttpClient& Http() override { return app_.Http(); }
  std::string CurrentFolder() override {
    std::string folder = documentFolder_();
    return folder.empty() ? app_.CurrentFolder() : folder;
  }

 private:
  platform::Services& app_;
  std::function<std::string()> documentFolder_;
};

}  // namespace desktop
