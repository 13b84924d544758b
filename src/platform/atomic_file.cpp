#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

namespace {

// ".NAME.vantrel-PID-N.tmp" in the folder of `path`: hidden, and never a name a document
// or picture would have. StaleTemporary below recognises it.
std::string TempName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The destination's extension comes last again: a word processor inserting the picture
  // from this file may judge its format by the name.
  size_t dot = base.rfind('.');
  std::string ext =
      dot != std::string::npos && dot > 0 && base.size() - dot <= 8 ? base.substr(dot) : "";
  return dir + "." + base + ".vantrel-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + ".tmp" + ext;
}

// The process id in `name` when it is one of TempName's names: "." NAME ".vantrel-" PID "-"
// N ".tmp" and at most an extension of up to 8 characters after it. 0 when it is not.
long TempNamePid(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  size_t tmp = name.rfind(".tmp");
  if (tmp == std::string::npos) return 0;
  std::string after = name.substr(tmp + 4);
  if (!after.empty() &&
      (after[0] != '.' || after.size() > 8 || after.find('/') != std::string::npos))
    return 0;
  size_t tag = name.rfind(".vantrel-", tmp);
  if (tag == std::string::npos || tag < 2) return 0;
  std::string numbers = name.substr(tag + 9, tmp - tag - 9);  // PID-N
  size_t dash = numbers.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == numbers.size()) return 0;
  if (numbers.find_first_not_of("0123456789-") != std::string::npos ||
      numbers.find('-', dash + 1) != std::string::npos || dash > 9)
    return 0;
  return std::stol(numbers.substr(0, dash));
}

// A temporary file an interrupted save left: one of our names, a regular file of this user's,
// written by a process that is gone (or so long ago that its number may be another's now).
bool StaleTemporary(const std::string& folder, const std::string& name) {
  long pid = TempNamePid(name);
  if (pid <= 0 || pid == ::getpid()) return false;
  struct stat st {};
  if (::lstat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid())
    return false;
  bool gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  bool old = std::time(nullptr) - st.st_mtime > 24 * 60 * 60;
  return gone || old;
}

// The first write into a folder in this process removes what interrupted saves left there.
void SweepOnce(const std::string& folder) {
  static std::mutex mu;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> lock(mu);
    if (!swept.insert(folder).second) return;
  }
  RemoveStaleTemporaries(folder);
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder) {
  std::string dir = folder.empty() ? "./" : folder;
  if (dir.back() != '/') dir += '/';
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (StaleTemporary(dir, name)) stale.push_back(name);
  }
  ::closedir(d);
  int removed = 0;
  for (const auto& name : stale) removed += ::unlink((dir + name).c_str()) == 0;
  return removed;
}

std::string FinalTarget(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return p;
    link.resize(static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    p = link[0] == '/' || slash == std::string::npos ? link : p.substr(0, slash + 1) + link;
  }
  return p;
}

std::string NotReplaceable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISCHR(st.st_mode)) return "it is a character device, not a file";
  if (S_ISBLK(st.st_mode)) return "it is a block device, not a file";
  if (S_ISFIFO(st.st_mode)) return "it is a named pipe (FIFO), not a file";
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

long OtherNames(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<long>(st.st_nlink) - 1;
}

std::string WriteTempBeside(const std::string& path, std::string_view bytes, std::string& temp,
                            int mode) {
  temp.clear();
  if (path.empty() || path.find('\0') != std::string::npos) return "invalid file name";
  // The file replaced gives the new one its permissions, and its owner and group where this
  // user may give them (root any; others a group of their own).
  struct stat old {};
  bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (mode < 0 && replacing) mode = old.st_mode & 07777;
  {
    size_t slash = path.rfind('/');
    SweepOnce(slash == std::string::npos ? "./" : path.substr(0, slash + 1));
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
  if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  // The umask applies at creation only; fchmod gives the copy its original's permissions
  // (after the owner, whose change clears the set-id bits).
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
