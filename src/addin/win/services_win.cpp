#include "addin/win/services_win.h"

#include "addin/win/frmaddin_win.h"
#include "platform/win/wide.h"

namespace addin::win {

int WinServices::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  // Owned by the active window of this thread (the dialog or the host), so it stays in front.
  HWND owner = GetActiveWindow();
  return MessageBoxW(owner, platform::win::Wide(prompt).c_str(), platform::win::Wide(title).c_str(),
                     static_cast<UINT>(buttons));
}

void WinServices::DoEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: the host's loop must still see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (FrmaddinWin::PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::string WinServices::LibraryFolder() { return platform::ProgramFolder(); }

}  // namespace addin::win
