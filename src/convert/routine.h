// The shape every conversion routine shares: it takes the document and the run's context,
// works on the whole document in place, and reports its own failures in a message box.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "host/host.h"
#include "platform/platform.h"

namespace convert {

constexpr const char* kTitle = "Vantrel";

class Reading;  // convert/reading/reading.h

struct Context {
  platform::Services& services;
  std::string addinFolder;  // the folder of the add-in's library, ending in a separator
  // The document's Markdown as read when the run began (ReadingOf).
  std::shared_ptr<Reading> reading = nullptr;
  // True once the user has asked to stop the run (the dialog's Cancel); asking may serve
  // the window. Null: the run cannot be cancelled. Downloads ask it while they wait.
  std::function<bool()> cancelRequested = nullptr;
  // How the code steps set code: false, as they always have (a tab before each line, italic,
  // each line spaced, inline code widened); true, the compact look with syntax colours. The
  // run sets it from its option box as each step comes up.
  bool codeStyle = false;
  // The time all of this document's downloads may take together.
  platform::DownloadBudget downloads = platform::DownloadBudget();
};

using Routine = void (*)(host::Document&, Context&);

// The document's first paragraph, where a walk that steps with Paragraph::Next begins: one
// call per paragraph, where Paragraphs(i) by index may cost the host a walk from the start.
inline std::shared_ptr<host::Paragraph> FirstParagraph(host::Document& doc) {
  auto all = doc.Paragraphs();
  return all->Count() > 0 ? all->Item(1) : nullptr;
}

// "在过程 " + procName + " 中出错: " + the failure's description.
std::string HandleError(const std::string& procName, const std::string& description);

// Runs body; on the first failure shows a critical message box whose text `message` builds
// from the failure's description, and returns normally.
template <typename Body, typename Message>
void Trap(Context& ctx, Body&& body, Message&& message) {
  try {
    body();
  } catch (const host::Error& e) {
    ctx.services.MsgBox(message(e.Description()), platform::vbCritical, kTitle);
  } catch (const std::exception& e) {
    ctx.services.MsgBox(message(std::string(e.what())), platform::vbCritical, kTitle);
  }
}

// The common convention: the message is HandleError's text for procName.
template <typename Body>
void TrapAs(Context& ctx, const std::string& procName, Body&& body) {
  Trap(ctx, body, [&](const std::string& d) { return HandleError(procName, d); });
}

}  // namespace convert
