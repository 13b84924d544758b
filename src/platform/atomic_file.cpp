#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// ".NAME.vantrel-PID-N.tmp" in the folder of `path`: hidden, and never a name a document
// or picture would have.
std::string TempName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The destination's extension comes last again: a word processor inserting the picture
  // from this file may judge its format by the name.
  size_t dot = base.rfind('.');
  std::string ext = dot != std::string::npos && dot > 0 && base.size() - dot <= 8 ? base.substr(dot) : "";
  return dir + "." + base + ".vantrel-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + ".tmp" + ext;
}

}  // namespace

std::string WriteTempBeside(const std::string& path, std::string_view bytes, std::string& temp,
                            int mode) {
  temp.clear();
  if (path.empty() || path.find('\0') != std::string::npos) return "invalid file name";
  if (mode < 0) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  }
  std::string name;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = TempName(path);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return "cannot create a temporary file";
  int err = 0;
  // The umask applies at creation only; fchmod gives the copy its original's permissions.
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) err = errno;
  for (size_t done = 0; !err && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno ? errno : EIO;
  if (err) {
    ::unlink(name.c_str());
    return std::strerror(err);
  }
  temp = std::move(name);
  return {};
}

std::string ReplaceWith(const std::string& temp, const std::string& path) {
  if (::rename(temp.c_str(), path.c_str()) == 0) return {};
  int e = errno;
  ::unlink(temp.c_str());
  return std::strerror(e);
}

std::string NotAPlainFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  return S_ISREG(st.st_mode) ? "" : "不是普通文件";
}

std::string WriteFileAtomic(const std::string& path, std::string_view bytes, int mode) {
  std::string temp;
  std::string failure = WriteTempBeside(path, bytes, temp, mode);
  return failure.empty() ? ReplaceWith(temp, path) : failure;
}

}  // namespace platform
