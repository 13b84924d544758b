// Inline pictures: a picture file embedded at a range as one object character that carries
// the file's bytes, its kind and its size in pixels.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/text.h"
#include "model/host_impl.h"
#include "model/image_probe.h"

namespace model {

namespace {

// A picture file larger than this is refused rather than read into memory: the same bound
// as a downloaded picture's body, so every download that arrived whole can be inserted.
constexpr size_t kMaxPictureBytes = 50u * 1024 * 1024;

[[noreturn]] void TooLarge(const std::string& path) { throw host::Error("图片文件太大: " + path); }

// Only a plain file is read. A device (/dev/zero, /dev/urandom) never ends, a pipe with no
// writer blocks the opening for ever, and a folder has no bytes: the address names no
// picture. The type is asked before opening, so that opening a device has no side effect.
void CheckPlainFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos)
    throw host::Error("文件名无效: " + path);
  std::error_code ec;
  auto st = std::filesystem::status(std::filesystem::path(path), ec);
  if (ec || !std::filesystem::exists(st)) throw host::Error("文件未找到: " + path);
  if (!std::filesystem::is_regular_file(st)) throw host::Error("不是图片文件: " + path);
}

#ifndef _WIN32
std::string ReadPictureFile(const std::string& path) {
  CheckPlainFile(path);
  // Non-blocking, in case the name now stands for a pipe: the opening returns at once and
  // the type is asked again of what was opened.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw host::Error("文件未找到: " + path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw host::Error("不是图片文件: " + path);
  if (static_cast<uint64_t>(st.st_size) > kMaxPictureBytes) TooLarge(path);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw host::Error("无法读取文件: " + path + " (" + std::strerror(errno) + ")");
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // The file may grow while it is read.
    if (bytes.size() > kMaxPictureBytes) TooLarge(path);
  }
  return bytes;
}
#else
std::string ReadPictureFile(const std::string& path) {
  CheckPlainFile(path);
  std::error_code ec;
  if (std::filesystem::file_size(std::filesystem::path(path), ec) > kMaxPictureBytes && !ec)
    TooLarge(path);
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) throw host::Error("文件未找到: " + path);
  std::string bytes;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxPictureBytes) TooLarge(path);
  }
  if (in.bad()) throw host::Error("无法读取文件: " + path);
  return bytes;
}
#endif

bool IsPicture(const Doc& d, uint32_t fmt) {
  uint32_t obj = d.charFormats().Get(fmt).object;
  return obj != 0 && obj < d.objects().size() && d.objects()[obj].kind == ObjectKind::Picture;
}

class InlineShapeImpl : public host::InlineShape {
 public:
  InlineShapeImpl(const std::shared_ptr<Doc>& doc, long pos) : at_(MakeRange(doc, pos, pos + 1)) {}
  std::shared_ptr<host::Range> Range() override {
    return MakeRange(at_->docPtr(), at_->Start(), at_->End());
  }
  // The size belongs to a picture the conversions added; the drawing of a picture read from
  // a file is written back as it was read, so its size stays.
  float Width() override {
    const ObjectInfo& o = Info();
    return o.widthPt > 0 ? o.widthPt : static_cast<float>(o.widthPx) * 0.75f;
  }
  float Height() override {
    const ObjectInfo& o = Info();
    return o.heightPt > 0 ? o.heightPt : static_cast<float>(o.heightPx) * 0.75f;
  }
  void SetWidth(float points) override {
    float h = Height();
    float w = Positive(points);
    at_->doc().EditObject(Id(), [&](ObjectInfo& o) {
      o.widthPt = w;
      o.heightPt = h;
    });
  }
  void SetHeight(float points) override {
    float w = Width();
    float h = Positive(points);
    at_->doc().EditObject(Id(), [&](ObjectInfo& o) {
      o.heightPt = h;
      o.widthPt = w;
    });
  }

 private:
  static float Positive(float points) {
    if (!(points > 0) || points > 1e6f) throw host::Error("无效的过程调用或参数");
    return points;
  }
  const ObjectInfo& Info() { return at_->doc().objects()[Id()]; }
  // The picture's object id; throws when the picture is gone.
  uint32_t Id() {
    const Doc& d = at_->doc();
    long p = at_->Start();
    uint32_t obj = p < d.story().Length() && d.story().CharAt(p) == host::kObjectChar
                       ? d.charFormats().Get(d.story().FormatAt(p)).object
                       : 0;
    if (obj == 0 || obj >= d.objects().size()) throw host::Error("对象已被删除");
    return obj;
  }

  std::shared_ptr<RangeImpl> at_;  // a live range: the picture moves with edits before it
};

class InlineShapesImpl : public host::InlineShapes {
 public:
  explicit InlineShapesImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}

  long Count() override {
    const Doc& d = r_->doc();
    long n = 0;
    for (long i = r_->Start(); i < r_->End(); ++i)
      if (d.story().CharAt(i) == host::kObjectChar && IsPicture(d, d.story().FormatAt(i))) ++n;
    return n;
  }

  // Embeds the picture at the range: a collapsed range stays where it is, before the new
  // picture; a range with content has it replaced and then covers the picture.
  std::shared_ptr<host::InlineShape> AddPicture(const host::Text& fileName, bool linkToFile,
                                                bool) override {
    if (linkToFile) throw host::Error("不支持链接到文件的图片");
    std::string path = host::Utf8(fileName);
    std::string bytes = ReadPictureFile(path);
    auto facts = ProbeImage(bytes);
    if (!facts) throw host::Error("文件不是可识别的图片 (PNG, JPEG, GIF, BMP): " + path);

    Doc& d = r_->doc();
    long last = d.story().Length() - 1;  // the final paragraph mark stays last
    long s = std::min(r_->Start(), last);
    long e = std::clamp(r_->End(), s, last);
    ObjectInfo info;
    info.kind = ObjectKind::Picture;
    info.mediaBytes = std::move(bytes);
    info.mediaExt = facts->ext;
    info.widthPx = facts->widthPx;
    info.heightPx = facts->heightPx;
    CharFormat f = d.charFormats().Get(d.InheritedFormat(s, e));
    f.object = d.AddObject(std::move(info));
    try {
      d.MutableStory().Replace(s, e, std::u16string(1, host::kObjectChar), d.InternCharFormat(f));
    } catch (...) {
      d.RemoveLastObject();
      throw;
    }
    r_->Set(r_->Start(), r_->End());  // no longer on a search hit
    return std::make_shared<InlineShapeImpl>(r_->docPtr(), s);
  }

 private:
  std::shared_ptr<RangeImpl> r_;
};

}  // namespace

float RangeImpl::SectionTextWidth() {
  const Doc& d = doc();
  if (d.sectionTextWidths().empty()) return d.lastSectionTextWidth();
  // A section ends at the first paragraph mark at or after the range that carries section
  // properties of its own.
  for (long k = d.story().MarkIndexAtOrAfter(Start()), n = d.story().MarkCount(); k < n; ++k) {
    uint32_t own = d.story().MarkAt(k).own;
    if (!own) continue;
    auto it = d.sectionTextWidths().find(own);
    if (it != d.sectionTextWidths().end()) return it->second;
  }
  return d.lastSectionTextWidth();
}

std::shared_ptr<host::InlineShapes> RangeImpl::InlineShapes() {
  return std::make_shared<InlineShapesImpl>(shared_from_this());
}

}  // namespace model
