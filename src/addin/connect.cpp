#include "addin/connect.h"

#include "host/ignoring.h"

namespace addin {

namespace {

using host::Ignoring;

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
  myButton_ = nullptr;
  // From here a refusal costs one setting, not the add-in: a failure that reached the host
  // would make it stop loading the add-in at start-up, and the user would never learn why
  // the button is gone. A host without FaceId 59, or without the icon-and-caption style,
  // still gets a working button.
  std::string refused;
  auto attempt = [&](const char* what, auto&& statement) {
    try {
      statement();
    } catch (const std::exception& e) {
      refused = std::string(what) + ": " + e.what();
      services_.DebugLog("Vantrel: the host refused " + refused);
    }
  };
  attempt("CommandBar.Visible", [&] { myBar_->SetVisible(true); });
  attempt("CommandBar.Position", [&] { myBar_->SetPosition(host::msoBarTop); });
  attempt("Controls.Add", [&] { myButton_ = myBar_->Controls()->Add(host::msoControlButton); });
  if (!myButton_) throw host::Error("工具栏按钮无法创建: " + refused);
  attempt("Button.Click", [&] {
    myButton_->SetClickHandler([this](host::CommandBarButton& ctrl, bool& cancelDefault) {
      myButton_Click(ctrl, cancelDefault);
    });
  });
  attempt("Button.Style", [&] { myButton_->SetStyle(host::msoButtonIconAndCaption); });
  attempt("Button.Caption", [&] { myButton_->SetCaption(kButtonCaption); });
  attempt("Button.FaceId", [&] { myButton_->SetFaceId(kButtonFaceId); });
  attempt("Button.TooltipText", [&] { myButton_->SetTooltipText(kButtonTooltip); });
}

void Connect::AddinInstance_OnDisconnection(int /*RemoveMode*/) {
  Ignoring([&] { frmaddin_.Unload(); });
  Ignoring([&] { App().CommandBars()->Item(kBarName)->Delete(); });
  wdApp = nullptr;
}

void Connect::myButton_Click(host::CommandBarButton& /*Ctrl*/, bool& /*CancelDefault*/) {
  ShowDialog();
}

void Connect::RibbonButton_Click() { ShowDialog(); }

void Connect::ShowDialog() {
  services_.DoEvents();
  frmaddin_.Show();
}

}  // namespace addin
