#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

Existence FileExists(const std::string& path) {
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

std::string WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path.empty() || path.find('\0') != std::string::npos) return "文件名无效";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::strerror(errno);
  size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  int err = written == bytes.size() ? 0 : errno;
  if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
  if (written != bytes.size() && err == 0) err = EIO;
  return err ? std::string(std::strerror(err)) : std::string();
}

std::string ResolvePath(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return path;
  fs::path p = fs::path(path);
  if (p.is_absolute()) return path;
  std::string out = folder;
  if (out.back() != '/') out += '/';
  return out + path;
}

}  // namespace platform
