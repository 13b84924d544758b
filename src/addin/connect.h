// The add-in's connection to its host: on connection it puts the "Vantrel" toolbar with its
// one button into the host, a click shows the conversion dialog, disconnection cleans up.
#pragma once

#include <memory>

#include "dialog/form_instance.h"
#include "host/commandbars.h"
#include "host/host.h"
#include "platform/platform.h"

namespace addin {

// What the host passes on connection and disconnection; the add-in uses neither.
enum : int {
  ext_cm_AfterStartup = 0,
  ext_cm_Startup = 1,
  ext_dm_HostShutdown = 0,
  ext_dm_UserClosed = 1,
};

inline constexpr const char* kBarName = "Vantrel";
inline constexpr const char* kButtonCaption = "Vantrel";
inline constexpr int kButtonFaceId = 59;
inline constexpr const char* kButtonTooltip = "转换markdown标记为Word格式";

class Connect {
 public:
  // `frmaddin` is the conversion dialog's instance; `services` yields to the message loop.
  Connect(platform::Services& services, dialog::FormInstance& frmaddin);
  ~Connect();
  Connect(const Connect&) = delete;
  Connect& operator=(const Connect&) = delete;

  // The host application, from connection to disconnection. The conversion run does not use
  // it: it reaches the application by itself.
  host::Application* wdApp = nullptr;

  // `Application` is the host's application object; null stands for an object that does not
  // offer the host's Application interface. A bar that cannot be made, or a button that
  // cannot be added to it, goes back to the host as a failure; any other setting the host
  // refuses is logged (Services::DebugLog) and skipped, so a button exists whenever this
  // returns.
  void AddinInstance_OnConnection(host::Application* Application, int ConnectMode = ext_cm_Startup);
  // Never raises while it cleans up: the dialog and the bar may already be gone.
  void AddinInstance_OnDisconnection(int RemoveMode = ext_dm_HostShutdown);
  void myButton_Click(host::CommandBarButton& Ctrl, bool& CancelDefault);
  // The ribbon's button (Home tab, group "Vantrel"): the same as a click of the bar's.
  void RibbonButton_Click();

  const std::shared_ptr<host::CommandBar>& myBar() const { return myBar_; }
  const std::shared_ptr<host::CommandBarButton>& myButton() const { return myButton_; }

 private:
  host::Application& App();
  // What a click on either button does: yield once, then show the dialog.
  void ShowDialog();

  std::shared_ptr<host::CommandBar> myBar_;
  std::shared_ptr<host::CommandBarButton> myButton_;
  platform::Services& services_;
  dialog::FormInstance& frmaddin_;
};

}  // namespace addin
