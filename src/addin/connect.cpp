#include "addin/connect.h"

namespace addin {

namespace {

// Runs one statement whose failure is of no consequence.
template <typename F>
void Ignoring(F&& statement) {
  try {
    statement();
  } catch (const std::exception&) {
  }
}

}  // namespace

Connect::Connect(platform::Services& services, dialog::FormInstance& frmaddin)
    : services_(services), frmaddin_(frmaddin) {}

Connect::~Connect() {
  // The button's click handler points here; a host that drops the add-in without
  // disconnecting it keeps the button, which must then do nothing.
  if (myButton_) Ignoring([&] { myButton_->SetClickHandler(nullptr); });
}

host::Application& Connect::App() {
  if (!wdApp) throw host::Error("对象变量或 With 块变量未设置。");
  return *wdApp;
}

void Connect::AddinInstance_OnConnection(host::Application* Application, int /*ConnectMode*/) {
  wdApp = Application;
  // A bar of our name left by a host that ended without disconnecting us: the host keeps
  // bars between starts, and must never show two.
  Ignoring([&] { App().CommandBars()->Item(kBarName)->Delete(); });

  myBar_ = App().CommandBars()->Add(kBarName);
  myBar_->SetVisible(true);
  myBar_->SetPosition(host::msoBarTop);
  myButton_ = myBar_->Controls()->Add(host::msoControlButton);
  myButton_->SetClickHandler([this](host::CommandBarButton& ctrl, bool& cancelDefault) {
    myButton_Click(ctrl, cancelDefault);
  });
  myButton_->SetStyle(host::msoButtonIconAndCaption);
  myButton_->SetCaption(kButtonCaption);
  myButton_->SetFaceId(kButtonFaceId);
  myButton_->SetTooltipText(kButtonTooltip);
}

void Connect::AddinInstance_OnDisconnection(int /*RemoveMode*/) {
  Ignoring([&] { frmaddin_.Unload(); });
  Ignoring([&] { App().CommandBars()->Item(kBarName)->Delete(); });
  wdApp = nullptr;
}

void Connect::myButton_Click(host::CommandBarButton& /*Ctrl*/, bool& /*CancelDefault*/) {
  services_.DoEvents();
  frmaddin_.Show();
}

}  // namespace addin
