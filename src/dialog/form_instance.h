// The conversion dialog's one instance as the add-in's connection reaches it: a front end
// creates the window on first showing and discards it when it is closed.
#pragma once

namespace dialog {

class FormInstance {
 public:
  virtual ~FormInstance() = default;
  // Shows the dialog modeless, without an owner window. With no dialog (never shown, or
  // discarded) a new one starts from the defaults; a hidden one comes back as it was left;
  // a visible one is brought forward.
  virtual void Show() = 0;
  // Closes and discards the dialog; nothing happens when there is none.
  virtual void Unload() = 0;
};

}  // namespace dialog
