#include "docx/package.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "docx/docx.h"
#include "docx/zip_out.h"
#include "host/text.h"
#include "platform/atomic_file.h"

namespace docx {

std::string Lower(std::string_view s) {
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // the bytes of a UTF-8 name can be where char is signed.
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return host::SameIgnoringAsciiCase(a, b); }

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

namespace {

// Waits until `fd` (a pipe, a named pipe, a terminal) has something to read or has been
// closed at the other end. A named pipe no program has opened for writing yet has neither:
// after a second, `onWait` hears what is awaited, once.
void AwaitInput(int fd, const std::string& name, bool terminal, const WaitNotice& onWait) {
  if (terminal) {
    if (onWait) onWait(name + ": reading the text typed here, up to Ctrl-D");
    return;
  }
  pollfd p{fd, POLLIN, 0};
  int timeout = 1000;
  for (;;) {
    int n = ::poll(&p, 1, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n != 0) return;  // readable, closed, or an error the read then names
    if (onWait) onWait(name + ": waiting for a program to write to this pipe (Ctrl-C to stop)");
    timeout = -1;
  }
}

}  // namespace

std::shared_ptr<const std::string> ReadFile(const std::string& path, const WaitNotice& onWait) {
  const std::string name = InputName(path);
  int fd = -1;
  if (path == "-") {
    fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw LoadError(name + ": cannot read: " + std::strerror(errno));
  } else {
    // Opened without waiting: a named pipe would otherwise block the open itself, silently,
    // until some program opens it for writing.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw LoadError(name + ": cannot open: " + std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw LoadError(name + ": cannot open: " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw LoadError(name + ": is a folder, not a file");
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxTotalSize)
    throw LoadError(name + ": too large: the file is larger than 512 MB");
  if (!S_ISREG(st.st_mode)) {
    // A stream is read as it comes, whole, once: nothing looks ahead at it through another
    // open, which would take what it read away from the reading.
    AwaitInput(fd, name, ::isatty(fd) != 0, onWait);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  auto bytes = std::make_shared<std::string>();
  // Read straight into the result, sized from the file; a file that grows meanwhile (or one
  // whose size says nothing, a pipe) just takes more rounds.
  size_t want = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : (1 << 16);
  for (;;) {
    if (bytes->size() + 1 > want) want = bytes->size() + (1 << 16);
    size_t at = bytes->size();
    bytes->resize(want);
    ssize_t n = ::read(fd, bytes->data() + at, want - at);
    bytes->resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // a stream opened without waiting: wait for it now
        AwaitInput(fd, name, false, onWait);
        continue;
      }
      throw LoadError(name + ": cannot read: " + std::strerror(errno));
    }
    if (n == 0) break;
    if (bytes->size() > kMaxTotalSize)
      throw LoadError(name + ": too large: the file is larger than 512 MB");
  }
  return bytes;
}

namespace {

// Why a name cannot be a part name we would ever write back or resolve, or "".
std::string UnsafeName(const std::string& name) {
  if (name.empty()) return "an empty entry name";
  if (name[0] == '/' || name[0] == '\\') return "an absolute entry name";
  if (name.find('\\') != std::string::npos) return "an entry name with a backslash";
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return "an entry name with a drive letter";
  size_t from = 0;
  // Walks the segments between slashes; the <= lets a last segment that is empty, as in "word/",
  // take its turn too. Only whole segments count, so "a..b" passes and "a/../b" does not.
  while (from <= name.size()) {
    size_t to = name.find('/', from);
    if (to == std::string::npos) to = name.size();
    std::string_view seg(name.data() + from, to - from);
    if (seg == ".." || seg == ".")
      return "an entry name with a \"" + std::string(seg) + "\" segment";
    from = to + 1;
  }
  // Read as unsigned char, or UTF-8 bytes from 0x80 up could come out negative and be taken for
  // control characters.
  for (unsigned char c : name)
    if (c < 0x20) return "an entry name with a control character";
  return "";
}

std::string ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  // Copied into a string before zip_error_fini, which may release the text.
  std::string s = zip_error_strerror(&e);
  zip_error_fini(&e);
  return s;
}

}  // namespace

ZipIn::ZipIn(std::shared_ptr<const std::string> bytes, const std::string& file)
    : bytes_(std::move(bytes)), file_(file) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes_->data(), bytes_->size(), 0, &err);
  if (!src) {
    zip_error_fini(&err);
    throw LoadError(file + ": cannot read the archive");
  }
  zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!zip_) {
    int code = zip_error_code_zip(&err);
    zip_error_fini(&err);
    zip_source_free(src);
    // A zip archive begins with an entry and ends with its directory: one that begins as
    // one but has no directory at its end was cut short (a download or copy that stopped).
    bool begun = bytes_->compare(0, 4, "PK\x03\x04") == 0;
    if (code == ZIP_ER_NOZIP && begun)
      throw LoadError(file +
                      ": the file is truncated or damaged: it begins as a .docx (a zip archive) "
                      "but the archive's directory at its end is missing");
    if (code == ZIP_ER_NOZIP) throw LoadError(file + ": not a .docx file (not a zip archive)");
    throw LoadError(file + ": the file is damaged (truncated?): its zip archive is not whole: " +
                    ZipErrorText(code));
  }
  zip_error_fini(&err);

  zip_int64_t n = zip_get_num_entries(zip_, 0);
  uint64_t total = 0;
  std::unordered_map<std::string, std::string> seen;  // lower-case name -> name
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME)) {
      zip_discard(zip_);
      throw LoadError(file + ": damaged zip archive: unreadable entry " + std::to_string(i));
    }
    std::string name = st.name;
    std::string why = UnsafeName(name);
    if (!why.empty()) {
      zip_discard(zip_);
      throw LoadError(file + ": unsafe archive: " + why + " (\"" + name + "\")");
    }
    if (name.back() == '/') continue;  // a folder entry, not a part
    uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    total += size;
    if (total > kMaxTotalSize) {
      zip_discard(zip_);
      throw LoadError(file + ": the archive would unpack to more than 512 MB (a zip bomb?)");
    }
    if (size >= kRatioCheckFrom && size / (comp ? comp : 1) > kMaxRatio) {
      zip_discard(zip_);
      throw LoadError(file + ": archive entry \"" + name + "\" is compressed more than " +
                      std::to_string(kMaxRatio) + " to 1 (a zip bomb?)");
    }
    auto [it, fresh] = seen.emplace(Lower(name), name);
    if (!fresh) {
      zip_discard(zip_);
      throw LoadError(file + ": damaged package: the part name \"" + name + "\" occurs twice");
    }
    parts_.push_back(InPart{name, static_cast<long>(i), {}, size});
  }
  // A part name may not lie inside another part's name, as "word/document.xml/image1.gif".
  for (const auto& p : parts_) {
    for (size_t k = p.name.find('/'); k != std::string::npos; k = p.name.find('/', k + 1)) {
      auto it = seen.find(Lower(std::string_view(p.name).substr(0, k)));
      if (it != seen.end()) {
        zip_discard(zip_);
        throw LoadError(file + ": damaged package: the part \"" + p.name +
                        "\" lies inside the part \"" + it->second + "\"");
      }
    }
  }
}

ZipIn::~ZipIn() {
  if (zip_) zip_discard(zip_);
}

Packed ZipIn::ReadRaw(long entry, const std::string& name) const {
  zip_stat_t st;
  zip_stat_init(&st);
  const zip_uint64_t need =
      ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(entry), 0, &st) != 0 ||
      (st.valid & need) != need)
    throw LoadError(file_ + ": damaged archive: part " + name);
  // The compressed data lies inside the archive: a larger size is a damaged entry, not
  // something to make room for.
  if (st.comp_size > bytes_->size())
    throw LoadError(file_ + ": damaged archive: part " + name +
                    " does not have the size its entry states");
  zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(entry), ZIP_FL_COMPRESSED);
  if (!f) throw LoadError(file_ + ": cannot read part " + name + ": " + zip_strerror(zip_));
  Packed p;
  p.method = static_cast<uint16_t>(st.comp_method);
  p.crc = st.crc;
  p.size = st.size;
  p.data.resize(st.comp_size);
  zip_int64_t got = st.comp_size ? zip_fread(f, p.data.data(), st.comp_size) : 0;
  zip_fclose(f);
  if (got < 0 || static_cast<uint64_t>(got) != st.comp_size)
    throw LoadError(file_ + ": damaged archive: part " + name);
  return p;
}

std::string ZipIn::Read(const InPart& p) const {
  // Parts made in memory carry their own content and never touch the archive.
  if (p.entry < 0) return p.bytes;
  zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(p.entry), 0);
  if (!f) {
    std::string why = zip_strerror(zip_);
    throw LoadError(file_ + ": cannot read part " + p.name + ": " + why);
  }
  std::string out;
  out.resize(p.size);
  zip_int64_t got = p.size ? zip_fread(f, out.data(), p.size) : 0;
  char extra = 0;
  // Asks for one byte past the stated size. A byte that arrives means the entry is longer than it
  // claims, and reaching the end is also what lets libzip check the CRC of the data.
  zip_int64_t more = got >= 0 ? zip_fread(f, &extra, 1) : 0;
  // Taken before zip_fclose, as the message belongs to the open entry.
  std::string why = (got < 0 || more < 0) ? zip_file_strerror(f) : "";
  zip_fclose(f);
  if (got < 0 || more < 0)
    throw LoadError(file_ + ": damaged archive: part " + p.name + ": " + why);
  if (static_cast<uint64_t>(got) != p.size || more > 0)
    throw LoadError(file_ + ": damaged archive: part " + p.name +
                    " does not have the size its entry states");
  return out;
}

namespace {

// Being noreturn, it lets BuildArchive end in its catch block without returning a value.
[[noreturn]] void SaveFail(const std::string& path, const std::string& why) {
  throw SaveError("cannot save " + path + ": " + why);
}

// Media is compressed already; deflating it again only costs time.
bool AlreadyCompressed(const std::string& name) {
  std::string low = Lower(name);
  return low.ends_with(".png") || low.ends_with(".jpg") || low.ends_with(".jpeg") ||
         low.ends_with(".gif");
}

// The archive built in memory.
std::string BuildArchive(const std::string& path, std::vector<OutPart>& parts,
                         const ZipIn* source) {
  std::vector<ZipEntry> entries;
  entries.reserve(parts.size());
  try {
    // Data already packed comes first, then a copy from the source, then plain bytes. The parts
    // are emptied along the way, which is fine because WritePackage owns its list.
    for (auto& p : parts) {
      ZipEntry e;
      e.name = p.name;
      if (p.packed) {
        e.packed = std::move(*p.packed);
      } else if (p.copyEntry >= 0 && source) {
        // Compressed data copied as it is: a part we do not own stays byte for byte.
        e.packed = source->ReadRaw(p.copyEntry, p.name);
      } else {
        e.packed = Pack(p.bytes, !AlreadyCompressed(p.name));
        // Swapping with an empty string gives the memory back at once, where clear() could keep
        // it, so a large part is not held both plain and packed.
        std::string().swap(p.bytes);
      }
      entries.push_back(std::move(e));
    }
    return BuildZip(entries);
  } catch (const std::exception& e) {
    // A LoadError from a damaged source entry also ends here, so the caller of a save sees a
    // SaveError naming the target path.
    SaveFail(path, std::string("cannot build the archive: ") + e.what());
  }
}

}  // namespace

void WritePackage(const std::string& path, std::vector<OutPart> parts, const ZipIn* source) {
  // A symbolic link stays and the file it leads to is replaced; what is no file (a device,
  // a pipe, a folder) is never replaced by one.
  const std::string target = platform::FinalTarget(path);
  std::string failure = platform::NotReplaceable(target);
  if (!failure.empty()) SaveFail(path, failure + ": nothing was written");
  std::string bytes = BuildArchive(path, parts, source);
  // Keeps the permissions, the owner and the group of the file it replaces.
  failure = platform::WriteFileAtomic(target, bytes);
  if (!failure.empty()) SaveFail(path, failure);
}

}  // namespace docx
