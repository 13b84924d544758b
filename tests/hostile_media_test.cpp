// Picture addresses that point at things no picture should come from, and servers that do not
// behave: each ends promptly with the picture's markup kept as typed and a report naming it,
// reads and keeps a bounded number of bytes, and writes nothing but the one file in the
// picture folder.
// The downloads go through the real libcurl client to a server on 127.0.0.1 run by the test.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>

#include "convert/media/pictures.h"
#include "support/local_http.h"
#include "support/media_bench.h"

namespace {

namespace fs = std::filesystem;
using fixture::LocalHttpServer;
using fixture::MediaBench;

const std::string kNotEmbedded = "以下图片未能插入，其标记保持原样：\r\n";
const std::string kNotAPicture = "文件不是可识别的图片 (PNG, JPEG, GIF, BMP): ";
const std::string kPicture = fixture::PngBytes(4, 3);

std::string Replace(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += with.size())
    s.replace(at, what.size(), with);
  return s;
}

// The markup of one case under either routine, and what becomes of it: a picture that
// cannot be had keeps its markup, and the step's report names its address and `why`; an
// empty `why` means the picture goes in.
std::string Markup(const std::string& address, bool linked) {
  std::string markup = "![p](" + address + ")";
  return linked ? "[" + markup + "](u)" : markup;
}
std::string Converted(bool linked) {
  return linked ? "<jc=1> p\n<jc=1> {a=u}{obj}{/a}\n" : "<jc=1> p\n<jc=1> {obj}\n";
}
std::string Report(const std::string& address, const std::string& why) {
  return why.empty() ? "" : kNotEmbedded + address + " (" + why + ")\n";
}

// Files the local cases point at, beyond the bench's own pictures.
void MakeHostileFiles(const MediaBench& m) {
  ASSERT_EQ(mkfifo((m.dir / "pipe.png").c_str(), 0600), 0);
  fs::create_directories(m.dir / "folder.png");
  fs::create_directories(m.dir / "doc");
  fs::create_symlink("/dev/zero", m.dir / "zero.png");
  // A picture's head with a sparse tail beyond the size a picture may have.
  fixture::WriteFile(m.dir / "huge.png", fixture::PngBytes(2, 2));
  fs::resize_file(m.dir / "huge.png", 60u << 20);
}

struct LocalCase {
  const char* name;
  std::string address;  // "{dir}": the bench's folder
  std::string folder;   // the document's folder within the bench's; "" for the bench's own
  std::string why;      // "" when the picture goes in
};

void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class HostileLocalPicture : public ::testing::TestWithParam<LocalCase> {};

TEST_P(HostileLocalPicture, EndsWithMarkupKeptOrPicture) {
  const LocalCase& c = GetParam();
  for (bool linked : {false, true}) {
    MediaBench m(Markup(c.address, linked));
    MakeHostileFiles(m);
    if (!c.folder.empty()) m.b.services.currentFolder = m.dir / c.folder;
    if (linked)
      convert::ConvertMarkdownLinkedImages(*m.b.hostDoc, m.b.ctx);
    else
      convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
    const std::string address = fixture::WithDir(c.address, m.dir.Path());
    EXPECT_EQ(m.Dump(), c.why.empty() ? Converted(linked) : Markup(address, linked) + "\n")
        << (linked ? "linked" : "plain");
    // The report names the address as Markdown reads it: a NUL as U+FFFD.
    std::string read = address;
    for (size_t at; (at = read.find('\0')) != std::string::npos;)
      read.replace(at, 1, "\xEF\xBF\xBD");
    EXPECT_EQ(m.b.Messages(), Report(read, fixture::WithDir(c.why, m.dir.Path())))
        << (linked ? "linked" : "plain");
    EXPECT_EQ(m.Pictures(),
              c.why.empty() ? std::vector<std::string>{"png 4x3"} : std::vector<std::string>{})
        << (linked ? "linked" : "plain");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, HostileLocalPicture,
    ::testing::Values(
        // Devices never end or give nothing: refused by their type, before any read.
        LocalCase{"dev_zero", "/dev/zero", "", "不是图片文件: /dev/zero"},
        LocalCase{"dev_urandom", "/dev/urandom", "", "不是图片文件: /dev/urandom"},
        LocalCase{"dev_null", "/dev/null", "", "不是图片文件: /dev/null"},
        LocalCase{"link_to_device", "zero.png", "", "不是图片文件: {dir}/zero.png"},
        // A pipe with no writer would block its opening for ever.
        LocalCase{"fifo", "{dir}/pipe.png", "", "不是图片文件: {dir}/pipe.png"},
        LocalCase{"folder", "{dir}/folder.png", "", "no such file: {dir}/folder.png"},
        LocalCase{"renamed_text", "fake.png", "", kNotAPicture + "{dir}/fake.png"},
        LocalCase{"huge", "huge.png", "", "图片文件太大: {dir}/huge.png"},
        // A relative path resolves against the document's folder, ".." as the file system
        // reads it: reading a picture beside it is what the document asks for.
        LocalCase{"parent_folder", "../logo.png", "doc", ""},
        // Past a NUL the name would be cut short to another file's: Markdown reads a NUL
        // as U+FFFD, and no file has that name.
        LocalCase{"nul_in_name", std::string("logo.png\0.txt", 13), "",
                  "no such file: {dir}/logo.png\xEF\xBF\xBD.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What stands in the picture folder under a download's name ---------------------------

// A whole picture downloaded to a name that is taken by something other than a plain file:
// nothing is written through it, the run does not wait on it, and nothing is inserted.
TEST(HostilePictureFolder, DownloadIsNotWrittenThroughWhatStandsThere) {
  struct Trap {
    const char* name;
    std::function<void(const MediaBench&, const std::string& file)> make;
  };
  const std::string url = "http://pictures.test/a.png";
  for (const Trap& t : {
           Trap{"link_out",
                [](const MediaBench&m, const std::string&file) {
                  fs::create_symlink(m.dir / "outside.txt", file);
                }},
           Trap{"pipe", [](const MediaBench&,
                           const std::string&file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
           Trap{"folder",
                [](const MediaBench&, const std::string&file) { fs::create_directory(file); }},
       }) {
    for (bool linked : {false, true}) {
      std::string markup = "![p](" + url + ")";
      MediaBench m(linked ? "[" + markup + "](u)" : markup);
      m.http.replies[url] = {std::nullopt, kPicture, {}};
      fixture::WriteFile(m.dir / "outside.txt", "keep");
      const std::string file = m.ImagesFolder() + "a.png";
      t.make(m, file);
      if (linked)
        convert::ConvertMarkdownLinkedImages(*m.b.hostDoc, m.b.ctx);
      else
        convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
      EXPECT_EQ(m.Dump(), Markup(url, linked) + "\n") << t.name;
      EXPECT_EQ(m.b.services.boxes.back().prompt + "\n",
                Report(url, "文件保存失败: " + file + " (不是普通文件)"))
          << t.name;
      EXPECT_TRUE(m.Pictures().empty()) << t.name;
      EXPECT_EQ(fixture::ReadFile(m.dir / "outside.txt"), "keep") << t.name;
    }
  }
}

// --- Servers that misbehave -------------------------------------------------------------------

// Waits until the client hangs up or the server stops, sending nothing.
void Silence(int fd, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[256];
      if (recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }
}

// A picture's first bytes, then more for ever.
void PictureThenEndless(const std::function<bool(const std::string&)>& send, int,
                        const std::atomic<bool>& stopping) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", kPicture.size());
  if (!send(std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + size + kPicture +
            "\r\n"))
    return;
  std::string piece = "1000\r\n" + fixture::Body(4096) + "\r\n";
  while (!stopping && send(piece)) {
  }
}

// A picture's first bytes of the stated length, then nothing.
void PictureThenStall(const std::function<bool(const std::string&)>& send, int fd,
                      const std::atomic<bool>& stopping) {
  send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPicture.size()) + "\r\n\r\n" +
       kPicture.substr(0, 40));
  Silence(fd, stopping);
}

// A whole picture under a Content-Length that promises more, then the connection closes.
void PictureClosedEarly(const std::function<bool(const std::string&)>& send, int,
                        const std::atomic<bool>&) {
  send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + kPicture);
}

void NeverAnswers(const std::function<bool(const std::string&)>&, int fd,
                  const std::atomic<bool>& stopping) {
  Silence(fd, stopping);
}

void EndlessHead(const std::function<bool(const std::string&)>& send, int,
                 const std::atomic<bool>& stopping) {
  if (!send("HTTP/1.1 200 OK\r\n")) return;
  std::string line = "X-Padding: " + std::string(1000, 'x') + "\r\n";
  while (!stopping && send(line)) {
  }
}

struct NetCase {
  const char* name;
  std::function<LocalHttpServer::Responder(const LocalHttpServer&)> reply;  // for /<name>/a.png
  std::string why;     // "" when the picture goes in; "{url}": its address; "{file}": its copy
  size_t savedBytes;   // the size of the local copy; 0: no file at all is left
  long totalMs = 300;  // the time limit of the whole download
};

constexpr size_t kMaxBody = 256 * 1024;

const std::string kHtml = "<html><body>Not here</body></html>";

void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

class HostileServer : public ::testing::TestWithParam<NetCase> {};

TEST_P(HostileServer, EndsWithMarkupKeptOrPicture) {
  const NetCase& c = GetParam();
  LocalHttpServer server;
  const std::string route = "/" + std::string(c.name) + "/a.png";
  server.Route(route, c.reply(server));
  // Short time limits keep the cases that wait for them quick.
  platform::CurlHttpClient curl{platform::HttpLimits{2000, c.totalMs, kMaxBody}};
  const std::string url = server.Url(route);
  for (bool linked : {false, true}) {
    MediaBench m(Markup(url, linked));
    m.b.services.http = &curl;
    if (linked)
      convert::ConvertMarkdownLinkedImages(*m.b.hostDoc, m.b.ctx);
    else
      convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
    auto expand = [&](const std::string& s) {
      return Replace(Replace(s, "{url}", url), "{file}", m.ImagesFolder() + "a.png");
    };
    const char* which = linked ? "linked" : "plain";
    EXPECT_EQ(m.Dump(), c.why.empty() ? Converted(linked) : Markup(url, linked) + "\n") << which;
    std::string notice =
        "需要下载图片，下载地址：" + url + "   \r\n保存地址：" + m.ImagesFolder() + "a.png\n";
    EXPECT_EQ(m.b.Messages(), notice + Report(url, expand(c.why))) << which;
    EXPECT_EQ(m.Pictures(),
              c.why.empty() ? std::vector<std::string>{"png 4x3"} : std::vector<std::string>{})
        << which;
    // A download that failed, broke off or was refused leaves no file, not even an empty
    // one; one that came whole is the picture's local copy, and the only file written.
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(m.AddinFolder()))
      if (!e.is_directory()) written.push_back(e.path().string());
    if (c.savedBytes == 0) {
      EXPECT_EQ(written, std::vector<std::string>{}) << which;
    } else {
      EXPECT_EQ(written, std::vector<std::string>{m.ImagesFolder() + "a.png"}) << which;
      EXPECT_EQ(fs::file_size(m.ImagesFolder() + "a.png"), c.savedBytes) << which;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, HostileServer,
    ::testing::Values(
        NetCase{"whole_picture", [](const auto&) { return LocalHttpServer::Fixed(200, kPicture); },
                "", kPicture.size()},
        // A body that began as a picture and broke off is neither inserted nor kept.
        NetCase{"endless_body", [](const auto&) { return PictureThenEndless; },
                "larger than 256 KB, the most a picture may be", 0},
        NetCase{"stalled_body", [](const auto&) { return PictureThenStall; },
                "the download took longer than 300 ms", 0},
        NetCase{"closed_before_stated_length", [](const auto&) { return PictureClosedEarly; },
                "the connection broke off", 0},
        NetCase{"never_answers", [](const auto&) { return NeverAnswers; },
                "the download took longer than 300 ms", 0},
        // Time enough for libcurl's limit on a head to come first.
        NetCase{"endless_head", [](const auto&) { return EndlessHead; },
                "the server's answer began with more headers than any answer has", 0, 10000},
        NetCase{"redirect_loop",
                [](const LocalHttpServer& s) {
                  return LocalHttpServer::Redirect(s.Url("/redirect_loop/a.png"));
                },
                "more than 10 redirects", 0},
        NetCase{"redirect_to_local_file",
                [](const auto&) { return LocalHttpServer::Redirect("file:///etc/passwd"); },
                "redirected to an address that is not http or https", 0},
        // An error page is the server's answer, not the picture: it is named by its status.
        NetCase{"not_found", [](const auto&) { return LocalHttpServer::Fixed(404, kHtml); },
                "HTTP 404 Not Found", 0},
        NetCase{"server_error", [](const auto&) { return LocalHttpServer::Fixed(503, kHtml); },
                "HTTP 503 Service Unavailable", 0},
        // A page that came whole with success is kept, and said not to be a picture.
        NetCase{"html_page", [](const auto&) { return LocalHttpServer::Fixed(200, kHtml); },
                kNotAPicture + "{file}", kHtml.size()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --- Many pictures from a server that never finishes ------------------------------------------

// Three pictures of one document from a server that stalls every body: once the document's
// download time has run out, or the user has cancelled, the pictures still to come are not
// fetched at all. Each keeps its markup, each is named with its reason, and no file is left.
TEST(HostileServerDocument, TheDocumentsTimeAndCancelStopThePicturesStillToCome) {
  struct Case {
    const char* name;
    long documentMs;  // the time all the document's downloads may take
    bool cancel;      // the user cancels once the first download waits
    std::string first, rest;
  };
  for (const Case& c : {
           Case{"document_time", 300, false, "the time this document's downloads may take ran out",
                "not downloaded: the time this document's downloads may take (300 ms in all) "
                "ran out"},
           Case{"cancel", platform::kDocumentDownloadMs, true, "cancelled", "cancelled"},
       }) {
    LocalHttpServer server;
    std::string text, report;
    for (const char* n : {"a", "b", "c"}) {
      const std::string route = std::string("/") + n + ".png";
      server.Route(route, LocalHttpServer::Stall(kPicture.size(), 10));
      text += "![" + std::string(n) + "](" + server.Url(route) + ")\n";
      report += "\r\n" + server.Url(route) + " (" + (*n == 'a' ? c.first : c.rest) + ")";
    }
    // Each download alone may take far longer than the case does.
    platform::CurlHttpClient curl{platform::HttpLimits{2000, 60000, kMaxBody, 60000}};
    MediaBench m(text);
    m.b.services.http = &curl;
    m.b.ctx.downloads = platform::DownloadBudget(c.documentMs);
    int asked = 0;
    if (c.cancel) m.b.ctx.cancelRequested = [&] { return ++asked > 2; };
    convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
    EXPECT_EQ(server.Requests().size(), 1u) << c.name;
    ASSERT_FALSE(m.b.services.boxes.empty()) << c.name;
    EXPECT_EQ(m.b.services.boxes.back().prompt,
              kNotEmbedded.substr(0, kNotEmbedded.size() - 2) + report)
        << c.name;
    EXPECT_EQ(m.Pictures(), std::vector<std::string>{}) << c.name;
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(m.AddinFolder()))
      if (!e.is_directory()) written.push_back(e.path().string());
    EXPECT_EQ(written, std::vector<std::string>{}) << c.name;
  }
}

}  // namespace
