// Inline pictures: a picture file embedded at a range as one object character that carries
// the file's bytes, its kind and its size in pixels.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/text.h"
#include "model/host_impl.h"
#include "model/image_probe.h"

namespace model {

namespace {

// A picture file this large is refused rather than read into memory.
constexpr size_t kMaxPictureBytes = 256u * 1024 * 1024;

std::string ReadPictureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw host::Error("文件未找到: " + path);
  std::string bytes;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxPictureBytes) throw host::Error("图片文件太大: " + path);
  }
  if (in.bad()) throw host::Error("无法读取文件: " + path);
  return bytes;
}

bool IsPicture(const Doc& d, uint32_t fmt) {
  uint32_t obj = d.charFormats.Get(fmt).object;
  return obj != 0 && obj < d.objects.size() && d.objects[obj].kind == ObjectKind::Picture;
}

class InlineShapeImpl : public host::InlineShape {
 public:
  InlineShapeImpl(const std::shared_ptr<Doc>& doc, long pos) : at_(MakeRange(doc, pos, pos + 1)) {}
  std::shared_ptr<host::Range> Range() override {
    return MakeRange(at_->docPtr(), at_->Start(), at_->End());
  }

 private:
  std::shared_ptr<RangeImpl> at_;  // a live range: the picture moves with edits before it
};

class InlineShapesImpl : public host::InlineShapes {
 public:
  explicit InlineShapesImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}

  long Count() override {
    const Doc& d = r_->doc();
    long n = 0;
    for (long i = r_->Start(); i < r_->End(); ++i)
      if (d.story.CharAt(i) == host::kObjectChar && IsPicture(d, d.story.FormatAt(i))) ++n;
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
    long last = d.story.Length() - 1;  // the final paragraph mark stays last
    long s = std::min(r_->Start(), last);
    long e = std::clamp(r_->End(), s, last);
    ObjectInfo info;
    info.kind = ObjectKind::Picture;
    info.mediaBytes = std::move(bytes);
    info.mediaExt = facts->ext;
    info.widthPx = facts->widthPx;
    info.heightPx = facts->heightPx;
    CharFormat f = d.charFormats.Get(d.InheritedFormat(s, e));
    f.object = static_cast<uint32_t>(d.objects.size());
    d.objects.push_back(std::move(info));
    try {
      d.story.Replace(s, e, std::u16string(1, host::kObjectChar), d.charFormats.Intern(f));
    } catch (...) {
      d.objects.pop_back();
      throw;
    }
    r_->Set(r_->Start(), r_->End());  // no longer on a search hit
    return std::make_shared<InlineShapeImpl>(r_->docPtr(), s);
  }

 private:
  std::shared_ptr<RangeImpl> r_;
};

}  // namespace

std::shared_ptr<host::InlineShapes> RangeImpl::InlineShapes() {
  return std::make_shared<InlineShapesImpl>(shared_from_this());
}

}  // namespace model
