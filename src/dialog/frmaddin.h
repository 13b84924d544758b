// The conversion dialog's state, free of any toolkit: the sixteen option boxes and the extra
// ones after them, the status label, the select buttons, and the conversion run behind OK.
// Front ends draw it.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "convert/routine.h"
#include "host/host.h"
#include "platform/platform.h"

namespace dialog {

// The sixteen boxes of the first group, then the extras of the second ("更多"), whose
// indexes continue from kBoxCount.
constexpr int kBoxCount = 16;
constexpr int kExtraCount = 6;
constexpr int kOptionCount = kBoxCount + kExtraCount;
// The extra that gates no step of its own: how the code steps (inline code, code blocks) set
// code. Ticked, a block is one compact shaded block with its language as a label and syntax
// colours, inline code monospace on grey; empty, both look as they always have.
constexpr int kCodeStyleBox = kBoxCount + 5;

struct BoxInfo {
  const char* caption;   // with its access key, as the dialog shows it
  const char* name;      // the command line's name for the option
  int defaultValue;
};
const std::array<BoxInfo, kBoxCount>& Boxes();
const std::array<BoxInfo, kExtraCount>& Extras();  // option kBoxCount + i is Extras()[i]
// Any option by index, 0 to kOptionCount - 1.
inline const BoxInfo& Option(int index) {
  return index < kBoxCount ? Boxes().at(static_cast<size_t>(index))
                           : Extras().at(static_cast<size_t>(index - kBoxCount));
}
inline bool IsExtra(int index) { return index >= kBoxCount; }

// One row of the run's step table.
struct Step {
  int number;
  int box;
  const char* routineName;
  convert::Routine routine;  // null while the routine is not part of this build
  const char* startText;
  const char* endText;       // null: the label keeps the start text
};
const std::vector<Step>& StepTable();

class Frmaddin {
 public:
  Frmaddin(host::Application& app, platform::Services& services);

  // Option boxes, the extras after the sixteen: 0 empty, 1 ticked, 2 grayed. Read when each
  // step comes up.
  std::array<int, kOptionCount> Chk_Type{};
  std::string AddinFolder;

  const std::string& Labtip() const { return labtip_; }
  void SetLabtip(const std::string& text);
  // Called whenever the label changes (progress display).
  std::function<void(const std::string&)> onLabtip;
  // Called before each step's routine with the step's row (progress display).
  std::function<void(const Step&)> onStep;
  // Asked before each row of the step table: true ends the run there, as finished, with
  // "转换已取消" in the label. What the steps before did stays done.
  std::function<bool()> cancelRequested;

  void OKButton_Click();
  void CancelButton_Click();
  void CmdSelectAll_Click(int index);
  void ResetToDefaults();
  bool Visible() const { return visible_; }
  void Show() { visible_ = true; }
  bool Running() const { return running_; }

 private:
  host::Application& app_;
  platform::Services& services_;
  std::string labtip_ = "就绪";
  bool visible_ = false;
  bool running_ = false;
};

}  // namespace dialog
