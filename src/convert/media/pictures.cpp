#include "convert/media/pictures.h"

#include <set>

#include "convert/literal.h"
#include "convert/media/moddown.h"
#include "convert/media/picture_name.h"
#include "convert/media/scan.h"
#include "host/ignoring.h"
#include "host/text.h"
#include "platform/atomic_file.h"
#include "platform/files.h"

namespace convert {

namespace {

using scan::InStr;
using scan::Left;
using scan::Mid;

const std::u16string kLinkedPattern = u"\\[\\!\\[*\\]\\(*\\)\\]\\(*\\)";
const std::u16string kPicturePattern = u"\\!\\[*\\]\\(*\\)";

// A save that succeeded has written the file already; the wait for it only covers a file
// system that shows a new file late, and must end when the file never comes.
constexpr int kFileWaitTests = 50;

// The values of one match; positions count from 1 in the match text.
struct Markup {
  long bang = 0;                           // "!["
  long altOpen = 0, altClose = 0;          // "[" and "]" around the alternative text
  long addressOpen = 0, addressClose = 0;  // "(" and ")" around the address
  long linkOpen = 0, linkClose = 0;        // the same around a linked picture's link
  long tipOpen = 0, tipClose = 0;          // the quotes around the screen tip
  std::u16string alt, address, link, tip;
};

using host::Ignoring;

// Works out the values of match text `t`. Strict: the first failing step raises. Lenient:
// a failing step is skipped and the next one runs.
void ReadMarkup(const std::u16string& t, bool linked, bool lenient, Markup& m) {
  auto step = [&](auto&& f) {
    if (lenient)
      Ignoring(f);
    else
      f();
  };
  step([&] { m.bang = InStr(1, t, u"!["); });
  step([&] { m.altOpen = InStr(m.bang, t, u"["); });
  step([&] { m.altClose = InStr(m.altOpen, t, u"]"); });
  step([&] { m.addressOpen = InStr(m.altClose, t, u"("); });
  step([&] { m.addressClose = InStr(m.addressOpen, t, u")"); });
  step([&] { m.alt = Mid(t, m.altOpen + 1, m.altClose - m.altOpen - 1); });
  step([&] { m.address = Mid(t, m.addressOpen + 1, m.addressClose - m.addressOpen - 1); });
  if (linked) {
    step([&] { m.linkOpen = InStr(m.addressClose, t, u"("); });
    step([&] { m.linkClose = InStr(m.linkOpen, t, u")"); });
    step([&] { m.link = Mid(t, m.linkOpen + 1, m.linkClose - m.linkOpen - 1); });
  }
  step([&] { m.tipOpen = InStr(m.altClose + 1, t, u"\""); });
  step([&] { m.tipClose = InStr(m.tipOpen + 1, t, u"\""); });
  if (m.tipOpen > 0 && m.tipOpen < m.addressClose && m.tipClose > 0) {
    step([&] { m.tip = Mid(t, m.tipOpen + 1, m.tipClose - m.tipOpen - 1); });
    // Drops the blank before the opening quote and everything after it.
    step([&] { m.address = Left(m.address, m.tipOpen - m.addressOpen - 2); });
    if (!linked) m.address = host::TrimSpaces(m.address);
  }
}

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
// their own, and the picture folder never shows a half-written file. A download that broke
// off has saved the bytes that came, as a failed download does, but they are only the start
// of a file: never inserted.
struct Source {
  std::string path;
  bool brokenOff = false;
  std::string keepAs;  // for a download: its place in the picture folder
  std::string failed;  // why a download brought no picture

  Source() = default;
  explicit Source(std::string p) : path(std::move(p)) {}
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  Source(Source&& o) noexcept
      : path(std::move(o.path)),
        brokenOff(o.brokenOff),
        keepAs(std::move(o.keepAs)),
        failed(std::move(o.failed)) {
    o.keepAs.clear();
  }
  ~Source() {
    if (!keepAs.empty()) platform::ReplaceWith(path, keepAs);
  }
};

// Tells the user about the download and fetches the picture into the picture folder.
Source Download(Context& ctx, const std::u16string& address) {
  std::u16string name = DownloadFileName(address);
  const std::string local = PictureFolder(ctx.addinFolder) + host::Utf8(name);
  Source src(local);
  std::string shown = host::Utf8(address);
  ctx.services.MsgBox("需要下载图片，下载地址：" + shown + "   " + "\r\n" + "保存地址：" + local,
                      platform::vbOKOnly, kTitle);
  ctx.services.DoEvents();
  bool saved = false;
  auto fetch = [&] {
    // An address ending in "/" names no file: the folder itself is never written.
    if (name.empty()) throw host::Error("下载地址中没有文件名: " + shown);
    Moddown::Fetched got = Moddown::Fetch(ctx.services, shown, -1);
    src.brokenOff = got.brokenOff;
    if (got.bytes.empty()) src.failed = "nothing was downloaded";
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
    if (got.brokenOff) throw host::Error("图片下载未完成: " + shown);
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

// An address in angle brackets, as Markdown writes one that holds blanks: the brackets go.
std::u16string Unbracketed(const std::u16string& address) {
  std::u16string t = host::TrimSpaces(address);
  if (t.size() >= 2 && t.front() == u'<' && t.back() == u'>') return t.substr(1, t.size() - 2);
  return address;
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
Source PictureSource(Context& ctx, const std::u16string& markup) {
  std::u16string address = Unbracketed(markup);
  if (IsRemote(address)) return Download(ctx, address);
  std::string folder = ctx.services.CurrentFolder();
  std::string path = platform::ResolvePath(folder, host::Utf8(address));
  if (platform::FileExists(path) != platform::Existence::Yes) {
    std::string decoded = platform::ResolvePath(folder, PercentDecoded(host::Utf8(address)));
    if (decoded != path && platform::FileExists(decoded) == platform::Existence::Yes)
      path = decoded;
  }
  return Source(path);
}

// The tip, or else the alternative text; empty when neither is there.
const std::u16string& Caption(const Markup& m) { return m.tip.empty() ? m.alt : m.tip; }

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
        auto r = doc.Content();
        auto find = scan::WildcardSearch(*r, kLinkedPattern);
        // Matches in code and matches kept as typed, stepped over; coming round to one ends
        // the loop.
        std::set<long> passed;
        while (find->Execute()) {
          long s = r->Start(), e = r->End();
          if (passed.count(s)) break;
          if (IsLiteral(doc, s, s + 1) || IsLiteral(doc, e - 1, e)) {
            passed.insert(s);
            r->SetStart(e);
            continue;
          }
          std::u16string t = r->GetText();
          if (long after = scan::AfterLastMark(t); after >= 0) {
            passed.insert(s);
            r->SetStart(s + after);
            r->SetEnd(s + after);
            continue;
          }
          Markup m;
          std::string why;
          std::shared_ptr<host::InlineShape> shape;
          try {
            ReadMarkup(t, true, false, m);
          } catch (const std::exception& ex) {
            why = ex.what();
          }
          if (why.empty()) {
            Source src = PictureSource(ctx, m.address);
            shape = Embed(doc, *r, s, e, src, why);
          }
          if (!shape) {
            failed.Add(m.address.empty() ? t : m.address, why);
            passed.insert(s);
            r->SetStart(e);
            r->SetEnd(e);
            continue;
          }
          doc.Hyperlinks()->Add(shape->Range(), m.link, std::nullopt, m.tip, u"");
          AddCaption(*r, s, Caption(m));
        }
      },
      [](const std::string& d) {
        return "插入带链接图片转换出错，可能是指定地址图片不存在！" + d;
      });
  failed.Report(ctx);
}

void ConvertMarkdownImages(host::Document& doc, Context& ctx) {
  // Failing steps are skipped; a picture that cannot be had keeps its markup and is named
  // at the end. Only a search that cannot run at all ends the routine.
  NotEmbedded failed;
  try {
    auto r = doc.Content();
    auto find = scan::WildcardSearch(*r, kPicturePattern);
    // Matches in code and matches kept as typed, stepped over; coming round to one ends the
    // loop, as every match left is one of them.
    std::set<long> passed;
    while (find->Execute()) {
      long s = 0, e = 0;
      Ignoring([&] {
        s = r->Start();
        e = r->End();
      });
      if (passed.count(s)) break;
      bool code = false;
      Ignoring([&] { code = IsLiteral(doc, s, s + 1) || IsLiteral(doc, e - 1, e); });
      if (code) {
        passed.insert(s);
        Ignoring([&] { r->SetStart(e); });
        continue;
      }
      std::u16string t;
      Ignoring([&] { t = r->GetText(); });
      if (long after = scan::AfterLastMark(t); after >= 0) {
        passed.insert(s);
        Ignoring([&] {
          r->SetStart(s + after);
          r->SetEnd(s + after);
        });
        continue;
      }
      Markup m;
      ReadMarkup(t, false, true, m);
      Source src = PictureSource(ctx, m.address);
      std::string why;
      if (!Embed(doc, *r, s, e, src, why)) {
        failed.Add(m.address, why);
        passed.insert(s);
        Ignoring([&] {
          r->SetStart(e);
          r->SetEnd(e);
        });
        continue;
      }
      AddCaption(*r, s, Caption(m));
    }
  } catch (const std::exception&) {
  }
  failed.Report(ctx);
}

}  // namespace convert
