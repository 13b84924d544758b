#include "convert/media/pictures.h"

#include <functional>

#include "convert/inline/reference_links.h"
#include "convert/media/moddown.h"
#include "convert/media/picture_name.h"
#include "convert/reading/reading.h"
#include "host/ignoring.h"
#include "host/text.h"
#include "platform/atomic_file.h"
#include "platform/files.h"

namespace convert {

namespace {

// A save that succeeded has written the file already; the wait for it only covers a file
// system that shows a new file late, and must end when the file never comes.
constexpr int kFileWaitTests = 50;

using host::Ignoring;

// "http" in any letter case as the first four characters.
bool IsRemote(const std::u16string& address) {
  if (address.size() < 4) return false;
  std::u16string head = address.substr(0, 4);
  for (auto& c : head)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return head == u"http";
}

void WaitForFile(Context& ctx, const std::string& path) {
  for (int i = 1; platform::FileExists(path) != platform::Existence::Yes; ++i) {
    if (i == kFileWaitTests) return;
    ctx.services.DoEvents();
  }
}

// Where a picture is taken from. A download goes first into a file of its own, which the
// picture is inserted from and which is then renamed to its place in the picture folder
// (when the Source ends): two conversions at once fetching pictures of one name each insert
// their own, and the picture folder never shows a half-written file. Only a download that
// came whole with a success status is written at all: a failed, refused, cancelled or
// broken-off one leaves no file, and an error page is never taken for the picture.
struct Source {
  std::string path;
  bool brokenOff = false;
  std::string keepAs;  // for a download: its place in the picture folder
  std::string failed;  // why a download brought no picture
  // A relative path of a document never saved: the working folder it was looked for in.
  std::string workingFolder;

  Source() = default;
  explicit Source(std::string p) : path(std::move(p)) {}
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  Source(Source&& o) noexcept
      : path(std::move(o.path)),
        brokenOff(o.brokenOff),
        keepAs(std::move(o.keepAs)),
        failed(std::move(o.failed)),
        workingFolder(std::move(o.workingFolder)) {
    o.keepAs.clear();
  }
  ~Source() {
    if (!keepAs.empty()) platform::ReplaceWith(path, keepAs);
  }
};

bool Cancelled(Context& ctx) { return ctx.cancelRequested && ctx.cancelRequested(); }

// Tells the user about the download and fetches the picture into the picture folder. Once
// the run is cancelled, or this document's downloads have had their time, no more are
// begun.
Source Download(Context& ctx, const std::u16string& address) {
  std::u16string name = DownloadFileName(address);
  const std::string local = PictureFolder(ctx.addinFolder) + host::Utf8(name);
  Source src(local);
  std::string shown = host::Utf8(address);
  if (Cancelled(ctx)) {
    src.failed = "cancelled";
    return src;
  }
  if (ctx.downloads.Spent()) {
    src.failed = "not downloaded: the time this document's downloads may take (" +
                 platform::DurationText(ctx.downloads.Milliseconds()) + " in all) ran out";
    return src;
  }
  ctx.services.MsgBox("需要下载图片，下载地址：" + shown + "   " + "\r\n" + "保存地址：" + local,
                      platform::vbOKOnly, kTitle);
  ctx.services.DoEvents();
  bool saved = false;
  auto fetch = [&] {
    // An address ending in "/" names no file: the folder itself is never written.
    if (name.empty()) throw host::Error("下载地址中没有文件名: " + shown);
    std::function<bool()> keepWaiting;
    if (ctx.cancelRequested) keepWaiting = [&ctx] { return !ctx.cancelRequested(); };
    Moddown::Fetched got =
        Moddown::Fetch(ctx.services, shown, -1, keepWaiting, ctx.downloads.Deadline());
    src.brokenOff = got.brokenOff;
    if (!got.failure.empty()) {
      src.failed = got.failure;
      return;
    }
    if (got.bytes.empty()) {
      src.failed = "nothing was downloaded";
      return;
    }
    // What stands at the name must be a plain file or nothing: a link, a pipe or a folder
    // is neither written through nor replaced.
    std::string failure = platform::NotAPlainFile(local);
    if (!failure.empty()) throw host::Error("文件保存失败: " + local + " (" + failure + ")");
    std::string temp;
    failure = platform::WriteTempBeside(
        local, {reinterpret_cast<const char*>(got.bytes.data()), got.bytes.size()}, temp);
    if (!failure.empty()) throw host::Error("文件保存失败: " + local + " (" + failure + ")");
    src.path = temp;
    src.keepAs = local;
    saved = true;
  };
  try {
    fetch();
  } catch (const std::exception& e) {
    src.failed = e.what();
  }
  if (src.brokenOff && src.failed.empty()) src.failed = "the download broke off";
  // No wait after a failed save: that file is not coming.
  if (saved) WaitForFile(ctx, src.path);
  ctx.services.DoEvents();
  return src;
}

// Inserts the picture of `src`. A failure names the picture's place in the picture folder,
// not the download's file of its own that it was read from.
std::shared_ptr<host::InlineShape> Insert(host::Range& r, const Source& src) {
  try {
    return r.InlineShapes()->AddPicture(host::Utf16(src.path), false, true);
  } catch (const std::exception& e) {
    if (src.keepAs.empty()) throw;
    std::string what = e.what();
    for (size_t at; (at = what.find(src.path)) != std::string::npos;)
      what.replace(at, src.path.size(), src.keepAs);
    throw host::Error(what);
  }
}

// "%20" and the other %XX escapes of a file address, decoded; anything else as it stands,
// and so are escapes of control characters, which no file name is meant to hold.
std::string PercentDecoded(const std::string& s) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int hi = i + 2 < s.size() && s[i] == '%' ? hex(s[i + 1]) : -1;
    int lo = hi >= 0 ? hex(s[i + 2]) : -1;
    if (lo >= 0 && hi * 16 + lo >= 0x20) {
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The path a picture is taken from: the download's local copy, or the address as a file
// path, a relative one within the folder of the document being converted. A file address
// with %XX escapes is taken as written when such a file exists, else decoded.
Source PictureSource(Context& ctx, const std::u16string& address) {
  if (IsRemote(address)) return Download(ctx, address);
  std::string folder = ctx.services.CurrentFolder();
  std::string path = platform::ResolvePath(folder, host::Utf8(address));
  if (platform::FileExists(path) != platform::Existence::Yes) {
    std::string decoded = platform::ResolvePath(folder, PercentDecoded(host::Utf8(address)));
    if (decoded != path && platform::FileExists(decoded) == platform::Existence::Yes)
      path = decoded;
  }
  Source src(path);
  if (path != host::Utf8(address) && ctx.services.DocumentUnsaved()) src.workingFolder = folder;
  return src;
}

// Why a picture was not embedded, and for a relative one of a document never saved, where
// it was looked for: the working folder, which the user may not expect.
std::string WhyNot(const Source& src, const std::string& why) {
  if (src.workingFolder.empty()) return why;
  return why + "；文档尚未保存，在工作文件夹 " + src.workingFolder + " 中查找";
}

// The tip, or else the alternative text; empty when neither is there.
const std::u16string& Caption(const Link& picture) {
  return picture.title.empty() ? picture.alt : picture.title;
}

// Whether the markers of `l` are still there as typed.
bool MarkupIntact(const Reading& reading, const Link& l) {
  return reading.Intact(l.open) && reading.Intact(l.close);
}

// Pictures a step could not embed. Their markup stays as typed, and the step ends by
// naming them in one message box.
class NotEmbedded {
 public:
  void Add(const std::u16string& address, const std::string& why) {
    lines_ += "\r\n" + host::Utf8(address) + " (" + why + ")";
  }
  void Report(Context& ctx) const {
    if (lines_.empty()) return;
    ctx.services.MsgBox("以下图片未能插入，其标记保持原样：" + lines_, platform::vbCritical,
                        kTitle);
  }

 private:
  std::string lines_;
};

// A picture wider than the text of its section is made as wide as that text.
void FitToText(host::InlineShape& shape, host::Range& at) {
  float text = at.SectionTextWidth();
  float w = shape.Width(), h = shape.Height();
  if (!(text > 0) || !(w > text) || !(h > 0)) return;
  shape.SetWidth(text);
  shape.SetHeight(h * text / w);
}

// Embeds the picture of `src` in place of the markup at [s, e) of match range `r`: the
// picture goes in first, then the markup goes, so that a picture that cannot be had leaves
// the markup as typed. The picture's paragraph is centred and the picture made to fit the
// text width. On success `r` is left collapsed before the picture and the picture returned;
// on failure `why` says what went wrong.
std::shared_ptr<host::InlineShape> Embed(host::Document& doc, host::Range& r, long s, long e,
                                         const Source& src, std::string& why) {
  if (!src.failed.empty()) {
    why = src.failed;
    return nullptr;
  }
  if (platform::FileExists(src.path) == platform::Existence::No) {
    why = "no such file: " + src.path;
    return nullptr;
  }
  std::shared_ptr<host::InlineShape> shape;
  try {
    shape = Insert(*doc.Range(s, s), src);
  } catch (const std::exception& ex) {
    why = ex.what();
    return nullptr;
  }
  try {
    r.SetEnd(e + 1);
    r.SetStart(s + 1);
    r.SetText(u"");
  } catch (const std::exception& ex) {
    why = ex.what();
    Ignoring([&] { doc.Range(s, s + 1)->Delete(); });
    return nullptr;
  }
  Ignoring([&] { r.ParagraphFormat()->SetAlignment(host::wdAlignParagraphCenter); });
  Ignoring([&] { FitToText(*shape, r); });
  Ignoring([&] {
    r.SetStart(s);
    r.SetEnd(s);
  });
  return shape;
}

// Puts the caption in a paragraph of its own before the picture at `s`, `r` being collapsed
// there, and leaves `r` collapsed before the picture.
void AddCaption(host::Range& r, long s, const std::u16string& caption) {
  if (caption.empty()) return;
  Ignoring([&] { r.InsertAfter(caption + u"\r\n"); });
  Ignoring([&] { r.SetStart(s + static_cast<long>(caption.size()) + 2); });
  Ignoring([&] { r.SetEnd(r.Start()); });
}

}  // namespace

void ConvertMarkdownLinkedImages(host::Document& doc, Context& ctx) {
  NotEmbedded failed;
  Trap(
      ctx,
      [&] {
        // A picture that is the whole text of a link, as the reading found it: the picture
        // takes the place of all the markup and becomes a hyperlink to the link's address.
        const Reading& reading = ReadingOf(doc, ctx);
        const auto& links = reading.found().links;
        for (const Link& pic : links) {
          if (pic.kind != LinkKind::LinkedPicture || pic.picture >= 0) continue;
          const Link& link = links[static_cast<size_t>(pic.link)];
          if (!MarkupIntact(reading, pic) || !MarkupIntact(reading, link)) continue;
          const Span at = reading.Now(link.whole);
          auto r = doc.Range(at.start, at.end);
          std::string why;
          Source src = PictureSource(ctx, pic.address);
          std::shared_ptr<host::InlineShape> shape = Embed(doc, *r, at.start, at.end, src, why);
          if (!shape) {
            failed.Add(pic.address.empty() ? r->GetText() : pic.address, WhyNot(src, why));
            continue;
          }
          // The link's title is the hyperlink's tip; without one, the picture's.
          doc.Hyperlinks()->Add(shape->Range(), link.address, std::nullopt,
                                link.title.empty() ? pic.title : link.title, u"");
          AddCaption(*r, at.start, Caption(pic));
        }
        DropSpentDefinitions(doc, reading, false);
      },
      [](const std::string& d) {
        return "插入带链接图片转换出错，可能是指定地址图片不存在！" + d;
      });
  failed.Report(ctx);
}

void ConvertMarkdownImages(host::Document& doc, Context& ctx) {
  // Failing steps are skipped; a picture that cannot be had keeps its markup and is named
  // at the end. Only a reading that cannot be had at all ends the routine.
  NotEmbedded failed;
  try {
    // Pictures as the reading found them, inline or by reference, and those in a link's
    // text beside other text (the link step then links that text, picture and all).
    const Reading& reading = ReadingOf(doc, ctx);
    for (const Link& pic : reading.found().links) {
      // A picture in another's text is part of that one's.
      if (pic.kind != LinkKind::Picture || pic.picture >= 0) continue;
      if (!MarkupIntact(reading, pic)) continue;
      const Span at = reading.Now(pic.whole);
      std::shared_ptr<host::Range> r;
      Ignoring([&] { r = doc.Range(at.start, at.end); });
      if (!r) continue;
      Source src = PictureSource(ctx, pic.address);
      std::string why;
      if (!Embed(doc, *r, at.start, at.end, src, why)) {
        failed.Add(pic.address, WhyNot(src, why));
        continue;
      }
      AddCaption(*r, at.start, Caption(pic));
    }
    DropSpentDefinitions(doc, reading, false);
  } catch (const std::exception&) {
  }
  failed.Report(ctx);
}

}  // namespace convert
