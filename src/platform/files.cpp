/*
 * Answers existence queries through std::filesystem's error_code overloads and joins relative
 * paths purely as text, without consulting the disk.
 */
#include "platform/files.h"

#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

Existence FileExists(const std::string& path) {
  // The system call would stop at an embedded NUL and test a shorter name.
  if (path.empty() || path.find('\0') != std::string::npos) return Existence::Unknown;
  std::error_code ec;
  auto st = fs::status(fs::path(path), ec);
  if (ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
               ? Existence::No
               : Existence::Unknown;
  }
  if (!fs::exists(st)) return Existence::No;
  return fs::is_directory(st) ? Existence::No : Existence::Yes;
}

std::string ResolvePath(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return path;
  fs::path p = fs::path(path);
  if (p.is_absolute()) return path;
  std::string out = folder;
  // "pics" and "pics/" both give "pics/a.png"; any ".." stays in the result.
  if (out.back() != '/') out += '/';
  return out + path;
}

}  // namespace platform
