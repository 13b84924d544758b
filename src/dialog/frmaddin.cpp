#include "dialog/frmaddin.h"

#include <optional>

namespace dialog {

Frmaddin::Frmaddin(host::Application& app, platform::Services& services)
    : app_(app), services_(services) {
  ResetToDefaults();
}

void Frmaddin::ResetToDefaults() {
  for (int i = 0; i < kBoxCount; ++i) Chk_Type[static_cast<size_t>(i)] = Boxes()[static_cast<size_t>(i)].defaultValue;
  labtip_ = "就绪";
}

void Frmaddin::SetLabtip(const std::string& text) {
  labtip_ = text;
  if (onLabtip) onLabtip(text);
}

void Frmaddin::CancelButton_Click() { visible_ = false; }

void Frmaddin::CmdSelectAll_Click(int index) {
  for (int& v : Chk_Type) {
    if (index == 0)
      v = 1;
    else
      v = v == 0 ? 1 : 0;
  }
}

// The conversion run: progress texts, screen updating off for the whole run, the active
// document taken once, then every step whose box is ticked, in the table's order.
void Frmaddin::OKButton_Click() {
  // A second OK while a run is yielding would start a nested run on the same document.
  if (running_) return;
  running_ = true;
  std::optional<bool> savedScreenUpdating;
  try {
    SetLabtip("即将开始查找转换，请稍候....");
    app_.SetStatusBar("请等待……");
    savedScreenUpdating = app_.ScreenUpdating();
    app_.SetScreenUpdating(false);
    AddinFolder = services_.LibraryFolder();
    if (AddinFolder.empty() || AddinFolder.back() != platform::kPathSeparator)
      AddinFolder += platform::kPathSeparator;
    auto doc = app_.ActiveDocument();
    services_.DoEvents();
    convert::Context ctx{services_, AddinFolder};
    bool cancelled = false;
    for (const Step& step : StepTable()) {
      if (cancelRequested && cancelRequested()) {
        cancelled = true;
        break;
      }
      if (Chk_Type.at(static_cast<size_t>(step.box)) != 1) continue;
      SetLabtip(step.startText);
      if (onStep) onStep(step);
      if (step.routine) step.routine(*doc, ctx);
      if (step.endText) SetLabtip(step.endText);
    }
    app_.SetScreenUpdating(true);
    SetLabtip(cancelled ? "转换已取消" : "所有转换结束，请检查");
    app_.SetStatusBar("False");
  } catch (const std::exception& e) {
    services_.MsgBox(std::string("转换出错: ") + e.what(), platform::vbCritical, convert::kTitle);
    if (savedScreenUpdating) {
      try {
        app_.SetScreenUpdating(*savedScreenUpdating);
      } catch (const std::exception&) {
      }
    }
  }
  running_ = false;
}

}  // namespace dialog
