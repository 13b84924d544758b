// The conversion dialog as a Win32 window: a fixed-size modeless window laid out from the
// dialog's twips at the screen's DPI, over the toolkit-free dialog state, and the one
// instance the add-in's button shows.
#pragma once

#include "platform/win/windows_lean.h"

#include <memory>

#include "dialog/form_instance.h"
#include "dialog/frmaddin.h"
#include "platform/platform.h"

namespace addin::win {

// Control identifiers, for the window procedure and for tests that press the controls.
enum : int {
  kIdOK = IDOK,
  kIdCancel = IDCANCEL,
  kIdFrame = 10,
  kIdLabel1 = 11,
  kIdLabtip = 12,
  kIdFrame2 = 13,
  kIdSelectAll = 100,  // + index (0, 1)
  kIdChkType = 200,    // + index (0 to 15, then the extras from 16)
};

class FrmaddinWin : public dialog::FormInstance {
 public:
  explicit FrmaddinWin(platform::Services& services);
  ~FrmaddinWin() override;
  FrmaddinWin(const FrmaddinWin&) = delete;
  FrmaddinWin& operator=(const FrmaddinWin&) = delete;

  // The application the run converts in; set on connection, cleared on disconnection.
  void SetApplication(host::Application* app) { app_ = app; }

  void Show() override;
  void Unload() override;

  // The live window (null when there is none) and its state.
  HWND Hwnd() const;
  dialog::Frmaddin* Form() const;

  // Keyboard navigation and access keys for the live dialog, for a message taken from the
  // queue by our own loop. Returns true when the dialog used the message.
  static bool PreTranslate(MSG& msg);

  struct Window;

 private:
  void Discard();

  platform::Services& services_;
  host::Application* app_ = nullptr;
  std::unique_ptr<Window> window_;
};

}  // namespace addin::win
