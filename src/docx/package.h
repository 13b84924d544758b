// The package layer: a .docx read safely from a zip archive held in memory, and a package
// written to a temporary file and renamed into place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/docx.h"
#include "docx/zip_out.h"

struct zip;

namespace docx {

// Limits on what an archive may unpack to. A .docx of ordinary size stays far below them;
// a zip bomb (a few kilobytes claiming gigabytes) does not.
inline constexpr uint64_t kMaxTotalSize = 512ull << 20;
// The most text one document may hold, in UTF-16 units (characters, but two for one past
// U+FFFF), and the most XML elements a part it reads whole may have: together they bound
// what one document takes in memory (about 15 bytes a character while it is read and
// converted, about 100 an element).
inline constexpr size_t kMaxTextUnits = 100'000'000;
inline constexpr size_t kMaxElements = 20'000'000;
// Uncompressed / compressed, per part: above what deflate can reach (about 1032 to 1, for a
// long run of one byte, which a part this program wrote may well hold), so that any file it
// saved reads back.
inline constexpr uint64_t kMaxRatio = 1100;
inline constexpr uint64_t kRatioCheckFrom = 16ull << 20;  // parts smaller than this may be dense

// One part of a package as read: from the archive (entry >= 0) or from memory.
struct InPart {
  std::string name;   // without a leading "/"
  long entry = -1;    // index in the archive
  std::string bytes;  // the content, for parts not in an archive
  uint64_t size = 0;
};

// A zip archive opened over bytes in memory, checked for what would make reading it unsafe:
// path-like names, part names nested in other parts, duplicates, and sizes past the limits.
class ZipIn {
 public:
  // Throws LoadError naming `file` and the cause.
  ZipIn(std::shared_ptr<const std::string> bytes, const std::string& file);
  ~ZipIn();
  ZipIn(const ZipIn&) = delete;
  ZipIn& operator=(const ZipIn&) = delete;

  const std::vector<InPart>& parts() const { return parts_; }
  // The content of a part; throws LoadError when the archive is damaged there.
  std::string Read(const InPart& p) const;
  // An entry's data as stored, still compressed, with what the archive says of it.
  Packed ReadRaw(long entry, const std::string& name) const;
  struct zip* handle() const {
    return zip_;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::string file_;
  struct zip* zip_ = nullptr;
  std::vector<InPart> parts_;
};

// Reads a whole file, once, from its start: a regular file, a pipe, a named pipe, a
// device, or standard input for "-". Throws LoadError naming the file.
std::shared_ptr<const std::string> ReadFile(const std::string& path, const WaitNotice& onWait = {});
// How messages name the input `path`: "standard input" for "-", else the path.
std::string InputName(const std::string& path);

// The reading of bytes read already, for files named `name` in messages.
std::shared_ptr<model::Doc> LoadPackage(std::shared_ptr<const std::string> bytes,
                                        const std::string& name);
std::shared_ptr<model::Doc> ImportTextBytes(std::shared_ptr<const std::string> bytes,
                                            const std::string& name);

// What to write for one part: bytes, the compressed data of an entry of `source` copied
// unchanged, or data packed already (a part deflated while it was written).
struct OutPart {
  OutPart(std::string n, std::string b, long copy = -1)
      : name(std::move(n)), bytes(std::move(b)), copyEntry(copy) {}
  OutPart(std::string n, Packed p) : name(std::move(n)), packed(std::move(p)) {}

  std::string name;
  std::string bytes;
  long copyEntry = -1;
  std::optional<Packed> packed;
};

// Builds the archive and replaces `path` with it, or the file `path` leads to when it is a
// symbolic link, keeping that file's permissions, owner and group; throws SaveError, before
// anything is built when a device, a pipe or a folder stands there. `source` may be null
// when no part is copied.
void WritePackage(const std::string& path, std::vector<OutPart> parts, const ZipIn* source);

// Case-insensitive comparison of part names, as OPC compares them.
bool SameName(std::string_view a, std::string_view b);
std::string Lower(std::string_view s);

}  // namespace docx
