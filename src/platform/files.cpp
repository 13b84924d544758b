#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  // Only a plain file is written (over). A link there would carry the bytes to wherever it
  // points, and a pipe with no reader would block the opening for ever: the name is looked
  // at without following it, and opened without following or blocking, then asked again.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "不是普通文件";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno == ELOOP ? "不是普通文件" : std::strerror(errno);
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return "不是普通文件";
  }
  if (!err && ::ftruncate(fd, 0) != 0) err = errno;
  for (size_t done = 0; !err && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && err == 0) err = errno ? errno : EIO;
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
