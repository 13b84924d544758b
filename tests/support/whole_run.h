// The whole run as a user starts it: a document open in the application, the dialog over it,
// and OK.
#pragma once

#include <memory>
#include <string>

#include "dialog/frmaddin.h"
#include "host/text.h"
#include "support/fixture.h"

namespace fixture {

struct WholeRun {
  explicit WholeRun(const std::string& text) : doc(FromText(text)) { app.Open(doc); }

  // OK with the dialog's boxes as they are: its defaults unless the test changed them.
  void Run() { form.OKButton_Click(); }
  // OK with every box ticked, and a picture folder that does not exist.
  void RunEveryStep() {
    services.folder = "/nonexistent-vantrel-test";
    form.Chk_Type.fill(1);
    Run();
  }
  // The same with the code style off: code looks as it always has (a tab before each line,
  // italic, inline code widened).
  void RunEveryStepInThePlainCodeLook() {
    services.folder = "/nonexistent-vantrel-test";
    form.Chk_Type.fill(1);
    form.Chk_Type[dialog::kCodeStyleBox] = 0;
    Run();
  }

  std::string Dump() const { return fixture::Dump(*doc); }
  // The document's characters, cell and row ends read as paragraph ends.
  std::string Text() const { return host::Utf8(doc->story().GetText(0, doc->story().Length())); }
  // The prompts of the message boxes shown, one a line.
  std::string Messages() const {
    std::string out;
    for (const auto& b : services.boxes) out += b.prompt + "\n";
    return out;
  }

  std::shared_ptr<model::Doc> doc;
  model::Application app;
  platform::RecordingServices services;
  dialog::Frmaddin form{app, services};
};

}  // namespace fixture
