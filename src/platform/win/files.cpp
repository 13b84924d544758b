// Files through the wide Windows API, so that a picture name in any script is written as
// named and not squeezed through the ANSI code page.
#include "platform/files.h"

#include "platform/win/windows_lean.h"

#include "platform/win/wide.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

Existence FileExists(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return Existence::Unknown;
  DWORD attrs = GetFileAttributesW(win::Wide(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? Existence::No
                                                                      : Existence::Unknown;
  }
  return attrs & FILE_ATTRIBUTE_DIRECTORY ? Existence::No : Existence::Yes;
}

std::string ResolvePath(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return path;
  bool absolute = IsSeparator(path[0]) ||
                  (path.size() >= 2 && path[1] == ':' &&
                   ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')));
  if (absolute) return path;
  std::string out = folder;
  if (!IsSeparator(out.back())) out += '\\';
  return out + path;
}

}  // namespace platform
