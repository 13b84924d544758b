/*
 * Answers a run's calls for message boxes, message pumping, folders and notes through Win32 and
 * the host. The active document is reached through app_; with none set, the process's current
 * folder serves. DoEvents offers messages to the live dialog before the normal dispatch, so the
 * dialog's keys work during a run.
 */
#include "addin/win/services_win.h"

#include <iterator>

#include "addin/win/frmaddin_win.h"
#include "host/text.h"
#include "host_com/com_host.h"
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
      // Looping on would take the reposted WM_QUIT out again and never end.
      return;
    }
    if (FrmaddinWin::PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::string WinServices::LibraryFolder() { return platform::ProgramFolder(); }

std::string WinServices::CurrentFolder() {
  std::u16string folder = app_ ? host_com::ActiveDocumentFolder(*app_) : std::u16string();
  if (!folder.empty()) return host::Utf8(folder);
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(std::size(buf)), buf);
  // Zero means failure, and a path too long for buf returns the size it needs, which fails the
  // upper test; both give an empty string.
  std::string here = n > 0 && n < std::size(buf) ? platform::win::Narrow(buf) : std::string();
  DebugLog("Vantrel: the document has never been saved; relative picture paths are taken from " +
           (here.empty() ? std::string("the current folder") : here));
  return here;
}

bool WinServices::DocumentUnsaved() {
  return app_ && host_com::ActiveDocumentFolder(*app_).empty();
}

void WinServices::DebugLog(const std::string& text) {
  OutputDebugStringW(platform::win::Wide(text + "\n").c_str());
}

}  // namespace addin::win
