// The stand-in host's command bars: named toolbars with buttons, kept in memory, written to
// and read from a small text form so that a front end can keep them between starts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/commandbars.h"

namespace model {

// Always owned by a shared_ptr: the bars and buttons it hands out refer back to it, and raise
// host::Error once it is gone or once their bar was deleted.
//
// Decisions where the host leaves room:
// - A new bar starts hidden and floating, as the word processor's do; a front end that cannot
//   float a toolbar shows a floating bar docked at the top.
// - Names match exactly. Adding a bar whose name is taken raises, as the word processor does.
// - Only buttons (msoControlButton) can be added; other control types raise.
// - A click handler is not kept between starts: a bar read back from the text form has
//   buttons that do nothing until an add-in hooks them again.
class CommandBarSet : public host::CommandBars, public std::enable_shared_from_this<CommandBarSet> {
 public:
  CommandBarSet();
  ~CommandBarSet() override;

  long Count() override;
  std::shared_ptr<host::CommandBar> Item(const std::string& name) override;
  std::shared_ptr<host::CommandBar> Item(long index) override;
  std::shared_ptr<host::CommandBar> Add(const std::string& name) override;

  // Called after every change of a bar or a button (not after a click).
  std::function<void()> onChanged;

  // The bars and their buttons as text, one line each; Load replaces every bar with what
  // `text` holds, skipping lines it cannot read, so a damaged file never stops the host.
  std::string Save() const;
  void Load(std::string_view text);

  struct Button;
  struct Bar;

 private:
  friend class BarHandle;
  friend class ButtonHandle;
  friend class ControlsHandle;
  void Changed();
  void Remove(const Bar* bar);

  std::vector<std::shared_ptr<Bar>> bars_;
};

}  // namespace model
