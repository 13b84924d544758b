// The desktop app's host application: the document model's application, telling the window
// when the status bar text or screen updating changes.
#pragma once

#include <functional>
#include <string>

#include "model/host_impl.h"

namespace desktop {

class DesktopApplication : public model::Application {
 public:
  void SetStatusBar(const std::string& v) override;
  void SetScreenUpdating(bool v) override;

  std::function<void(const std::string&)> onStatusBar;
  std::function<void(bool)> onScreenUpdating;
};

}  // namespace desktop
