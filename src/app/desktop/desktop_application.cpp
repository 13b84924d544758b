/*
 * Hands each new value to the base class first, then to the window's callback if one is set.
 */
#include "desktop_application.h"

namespace desktop {

void DesktopApplication::SetStatusBar(const std::string& v) {
  model::Application::SetStatusBar(v);
  if (onStatusBar) onStatusBar(v);
}

void DesktopApplication::SetScreenUpdating(bool v) {
  model::Application::SetScreenUpdating(v);
  if (onScreenUpdating) onScreenUpdating(v);
}

}  // namespace desktop
