#include "convert/media/pictures.h"

#include <set>

#include "convert/literal.h"
#include "convert/media/moddown.h"
#include "convert/media/picture_name.h"
#include "convert/media/scan.h"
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
  long e = 0, b1 = 0, b2 = 0, o1 = 0, c1 = 0, o2 = 0, c2 = 0, u = 0, v = 0;
  std::u16string alt, address, link, tip;
};

// Runs one step of the routine that skips what fails; tells whether it went through.
template <typename Step>
bool Attempt(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Works out the values of match text `t`. Strict: the first failing step raises. Lenient:
// a failing step is skipped and the next one runs.
void ReadMarkup(const std::u16string& t, bool linked, bool lenient, Markup& m) {
  auto step = [&](auto&& f) {
    if (lenient)
      Attempt(f);
    else
      f();
  };
  step([&] { m.e = InStr(1, t, u"!["); });
  step([&] { m.b1 = InStr(m.e, t, u"["); });
  step([&] { m.b2 = InStr(m.b1, t, u"]"); });
  step([&] { m.o1 = InStr(m.b2, t, u"("); });
  step([&] { m.c1 = InStr(m.o1, t, u")"); });
  step([&] { m.alt = Mid(t, m.b1 + 1, m.b2 - m.b1 - 1); });
  step([&] { m.address = Mid(t, m.o1 + 1, m.c1 - m.o1 - 1); });
  if (linked) {
    step([&] { m.o2 = InStr(m.c1, t, u"("); });
    step([&] { m.c2 = InStr(m.o2, t, u")"); });
    step([&] { m.link = Mid(t, m.o2 + 1, m.c2 - m.o2 - 1); });
  }
  step([&] { m.u = InStr(m.b2 + 1, t, u"\""); });
  step([&] { m.v = InStr(m.u + 1, t, u"\""); });
  if (m.u > 0 && m.u < m.c1 && m.v > 0) {
    step([&] { m.tip = Mid(t, m.u + 1, m.v - m.u - 1); });
    // Drops the blank before the opening quote and everything after it.
    step([&] { m.address = Left(m.address, m.u - m.o1 - 2); });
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
Source Download(Context& ctx, const std::u16string& address, bool lenient) {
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
    // The linked routine stops here, before its markup is removed.
    if (got.brokenOff) throw host::Error("图片下载未完成: " + shown);
  };
  if (lenient) {
    try {
      fetch();
    } catch (const std::exception& e) {
      src.failed = e.what();
    }
  } else {
    fetch();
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
Source PictureSource(Context& ctx, const std::u16string& markup, bool lenient) {
  std::u16string address = Unbracketed(markup);
  if (IsRemote(address)) return Download(ctx, address, lenient);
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

}  // namespace

void ConvertMarkdownLinkedImages(host::Document& doc, Context& ctx) {
  Trap(
      ctx,
      [&] {
        auto r = doc.Content();
        auto find = scan::WildcardSearch(*r, kLinkedPattern);
        std::set<long> inCode;  // matches in code, stepped over; coming round to one ends the loop
        while (find->Execute()) {
          if (IsLiteral(doc, r->Start(), r->Start() + 1) ||
              IsLiteral(doc, r->End() - 1, r->End())) {
            if (!inCode.insert(r->Start()).second) break;
            r->SetStart(r->End());
            continue;
          }
          std::u16string t = r->GetText();
          Markup m;
          ReadMarkup(t, true, false, m);
          Source src = PictureSource(ctx, m.address, false);
          const std::string& path = src.path;
          long s = r->Start();
          r->SetText(u"");
          platform::Existence exists = platform::FileExists(path);
          if (exists == platform::Existence::Unknown) throw host::Error("文件名或文件号错误");
          if (exists == platform::Existence::No)
            ctx.services.PictureNotEmbedded(host::Utf8(m.address), "no such file: " + path);
          if (exists == platform::Existence::Yes) {
            r->ParagraphFormat()->SetAlignment(host::wdAlignParagraphCenter);
            auto shape = Insert(*r, src);
            doc.Hyperlinks()->Add(shape->Range(), m.link, std::nullopt, m.tip, u"");
            const std::u16string& caption = Caption(m);
            if (!caption.empty()) {
              r->InsertAfter(caption + u"\r\n");
              r->SetStart(s + static_cast<long>(caption.size()) + 2);
            }
          }
          r->SetEnd(r->Start());
        }
      },
      [](const std::string& d) {
        return "插入带链接图片转换出错，可能是指定地址图片不存在！" + d;
      });
}

void ConvertMarkdownImages(host::Document& doc, Context& ctx) {
  // Failing steps are skipped and nothing is shown; only a search that cannot run at all
  // ends the routine.
  try {
    auto r = doc.Content();
    auto find = scan::WildcardSearch(*r, kPicturePattern);
    // Starts of matches whose markup could not be removed since the last one that was.
    std::set<long> stuck;
    std::set<long> inCode;  // matches in code, stepped over; coming round to one ends the loop
    while (find->Execute()) {
      long s = 0, e = 0;
      Attempt([&] {
        s = r->Start();
        e = r->End();
      });
      bool code = false;
      Attempt([&] { code = IsLiteral(doc, s, s + 1) || IsLiteral(doc, e - 1, e); });
      if (code) {
        if (!inCode.insert(s).second) break;
        Attempt([&] { r->SetStart(e); });
        continue;
      }
      // Come back round to a match that could not be removed, with nothing converted
      // since: what is left can never be converted, and the loop would not end.
      if (stuck.count(s)) break;
      std::u16string t;
      Attempt([&] { t = r->GetText(); });
      Markup m;
      ReadMarkup(t, false, true, m);
      Source src = PictureSource(ctx, m.address, true);
      const std::string& path = src.path;
      if (!Attempt([&] { r->SetText(u""); })) {
        stuck.insert(s);
        Attempt([&] {
          r->SetStart(e);
          r->SetEnd(e);
        });
        continue;
      }
      stuck.clear();
      // A path whose existence cannot be told counts as there; the insertion then decides.
      std::string why = src.failed;
      if (!src.brokenOff && platform::FileExists(path) != platform::Existence::No) {
        Attempt([&] { r->ParagraphFormat()->SetAlignment(host::wdAlignParagraphCenter); });
        try {
          Insert(*r, src);
          why.clear();
        } catch (const std::exception& e) {
          if (why.empty()) why = e.what();
        }
      } else if (why.empty()) {
        why = "no such file: " + path;
      }
      if (!why.empty()) ctx.services.PictureNotEmbedded(host::Utf8(m.address), why);
      const std::u16string& caption = Caption(m);
      if (!caption.empty()) {
        Attempt([&] { r->InsertAfter(caption + u"\r\n"); });
        Attempt([&] { r->SetStart(s + static_cast<long>(caption.size()) + 2); });
      }
      Attempt([&] { r->SetEnd(r->Start()); });
    }
  } catch (const std::exception&) {
  }
}

}  // namespace convert
