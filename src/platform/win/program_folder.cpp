// The folder of the library this code is linked into: inside the word processor that is the
// add-in's DLL, not the host's own program.
#include "platform/win/windows_lean.h"

#include <string>

#include "platform/platform.h"
#include "platform/win/wide.h"

namespace platform {

std::string ProgramFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ProgramFolder), &self))
    return ".";
  // Long paths: grow the buffer until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  auto slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return ".";
  return win::Narrow(path.substr(0, slash));
}

}  // namespace platform
