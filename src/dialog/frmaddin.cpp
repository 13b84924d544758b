#include "dialog/frmaddin.h"

#include <algorithm>

#include <optional>

#include "convert/block/codeblocks.h"
#include "convert/block/pasted_lines.h"
#include "convert/literal.h"
#include "host/ignoring.h"

namespace dialog {

Frmaddin::Frmaddin(host::Application& app, platform::Services& services)
    : app_(app), services_(services) {
  ResetToDefaults();
}

void Frmaddin::ResetToDefaults() {
  for (int i = 0; i < kOptionCount; ++i) Chk_Type[static_cast<size_t>(i)] = Option(i).defaultValue;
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

namespace {

// The host keeps one set of search settings, the user's Find dialog among them: after the
// run's wildcard patterns it is left a plain search for nothing, not in wildcard mode with
// our last pattern in it. Failures are of no consequence to the run.
void ResetFind(host::Document* doc) {
  if (!doc) return;
  host::Ignoring([&] {
    auto find = doc->Content()->Find();
    find->ClearFormatting();
    find->SetText(u"");
    auto replacement = find->Replacement();
    replacement->ClearFormatting();
    replacement->SetText(u"");
    find->SetMatchWildcards(false);
    find->SetForward(true);
    find->SetWrap(host::wdFindStop);
    find->SetFormat(false);
    find->SetMatchCase(false);
    find->SetMatchWholeWord(false);
    find->SetMatchSoundsLike(false);
    find->SetMatchAllWordForms(false);
  });
}

}  // namespace

// The conversion run: progress texts, screen updating off for the whole run, the active
// document taken once, then every step whose box is ticked, in the table's order.
void Frmaddin::OKButton_Click() {
  // A second OK while a run is yielding would start a nested run on the same document.
  if (running_) return;
  running_ = true;
  std::optional<bool> savedScreenUpdating;
  std::shared_ptr<host::Document> doc;
  try {
    SetLabtip("即将开始查找转换，请稍候....");
    app_.SetStatusBar("请等待……");
    savedScreenUpdating = app_.ScreenUpdating();
    app_.SetScreenUpdating(false);
    AddinFolder = services_.LibraryFolder();
    if (AddinFolder.empty() || AddinFolder.back() != platform::kPathSeparator)
      AddinFolder += platform::kPathSeparator;
    doc = app_.ActiveDocument();
    services_.DoEvents();
    convert::Context ctx{services_, AddinFolder};
    // With no step to run the run changes nothing: neither the split nor the reading. (The
    // code style box alone runs no step.)
    const bool anyStep = std::any_of(StepTable().begin(), StepTable().end(), [&](const Step& s) {
      return Chk_Type.at(static_cast<size_t>(s.box)) == 1;
    });
    // A download in a step can be cancelled while it waits, not only between steps.
    ctx.cancelRequested = cancelRequested;
    // An answer pasted as one paragraph of lines is split into its lines first, so that the
    // code is found, and every step runs, on the lines as typed.
    if (anyStep) convert::TrapAs(ctx, "SplitPastedLines", [&] { convert::SplitPastedLines(*doc); });
    // Code is found once, before any step changes the text, and stays off limits to every
    // step but the code steps until the run ends, however it ends.
    struct LiteralMarks {
      host::Document& doc;
      ~LiteralMarks() {
        host::Ignoring([&] { doc.ClearLiterals(); });
      }
    } marks{*doc};
    if (anyStep) convert::MarkCode(*doc, ctx);
    // Colouring code needs its engine's definitions loaded: that goes on beside the steps
    // before the code blocks' (box 12).
    if (anyStep && Chk_Type.at(kCodeStyleBox) == 1 && Chk_Type.at(12) == 1)
      convert::TrapAs(ctx, "PrepareCodeColours", [&] { convert::PrepareCodeColours(*doc, ctx); });
    bool cancelled = false;
    for (const Step& step : StepTable()) {
      if (cancelRequested && cancelRequested()) {
        cancelled = true;
        break;
      }
      if (Chk_Type.at(static_cast<size_t>(step.box)) != 1) continue;
      SetLabtip(step.startText);
      if (onStep) onStep(step);
      ctx.codeStyle = Chk_Type.at(kCodeStyleBox) == 1;
      if (step.routine) step.routine(*doc, ctx);
      if (step.endText) SetLabtip(step.endText);
    }
    ResetFind(doc.get());
    app_.SetScreenUpdating(true);
    SetLabtip(cancelled ? "转换已取消" : "所有转换结束，请检查");
    app_.SetStatusBar("False");
  } catch (const std::exception& e) {
    services_.MsgBox(std::string("转换出错: ") + e.what(), platform::vbCritical, convert::kTitle);
    ResetFind(doc.get());
    if (savedScreenUpdating) host::Ignoring([&] { app_.SetScreenUpdating(*savedScreenUpdating); });
  }
  running_ = false;
}

}  // namespace dialog
