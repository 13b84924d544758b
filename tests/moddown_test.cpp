// The download module: chunk sizes, the read plan a Content-Length gives, reading to the end
// without one, yields between reads, every failure an empty or shorter result; then the
// libcurl client against a server on 127.0.0.1 started by the test.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "convert/media/moddown.h"
#include "host/host.h"
#include "platform/atomic_file.h"
#include "support/fake_http.h"
#include "support/local_http.h"
#include "support/moddown_doors.h"
#include "support/temp_files.h"

namespace {

using convert::Moddown::Bytes;
using convert::Moddown::DownloadBytes;

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(Moddown, ChunkSizes) {
  struct Case {
    int32_t asked, used;
  };
  for (Case c : {Case{-1, 2048},
                 {100, 1024},
                 {0, 1024},
                 {-5, 1024},
                 {1023, 1024},
                 {1024, 1024},
                 {4096, 4096}})
    EXPECT_EQ(convert::Moddown::ChunkSizeFor(c.asked), c.used) << c.asked;
}

TEST(Moddown, IsArrayEmpty) {
  EXPECT_TRUE(convert::Moddown::IsArrayEmpty({}));
  EXPECT_FALSE(convert::Moddown::IsArrayEmpty({0}));
}

// One download against a scripted reply: what the module asked and what it returned.
struct PlanCase {
  const char* name;
  int32_t chunk;
  fixture::FakeReply reply;
  std::string events;  // yields and reads, in order
  size_t resultSize;
  bool brokenOff = false;  // the body began and ended early
};

class DownloadPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DownloadPlan, ReadsAndYields) {
  const PlanCase& c = GetParam();
  platform::RecordingServices services;
  fixture::FakeHttp http;
  fixture::EventLog log;
  log.Attach(services);
  http.log = &log;
  services.http = &http;
  http.replies["http://pictures.test/a.png"] = c.reply;
  convert::Moddown::Fetched fetched =
      convert::Moddown::Fetch(services, "http://pictures.test/a.png", c.chunk);
  const Bytes& got = fetched.bytes;
  EXPECT_EQ(log.Joined(), c.events);
  EXPECT_EQ(got.size(), c.resultSize);
  EXPECT_EQ(AsText(got), c.reply.body.substr(0, got.size()));
  EXPECT_EQ(fetched.brokenOff, c.brokenOff);
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(http.requests[0].userAgent, "Microsoft Internet Explorer 6.0");
  EXPECT_TRUE(http.requests[0].noCache);
}

using Script = std::vector<std::pair<size_t, bool>>;
const std::string kBody = fixture::Body(5000);

INSTANTIATE_TEST_SUITE_P(
    Moddown, DownloadPlan,
    ::testing::Values(
        PlanCase{"length_5000", -1, {"5000", kBody, {}}, "y r2048 y r2048 y r904", 5000},
        PlanCase{"length_4096", -1, {"4096", kBody.substr(0, 4096), {}}, "y r2048 y r2048", 4096},
        PlanCase{"length_0", -1, {"0", "", {}}, "", 0},
        PlanCase{"length_with_blanks", -1, {" 5000 ", kBody, {}}, "y r2048 y r2048 y r904", 5000},
        PlanCase{"chunk_4096", 4096, {"5000", kBody, {}}, "y r4096 y r904", 5000},
        PlanCase{
            "chunk_100_is_1024", 100, {"2048", kBody.substr(0, 2048), {}}, "y r1024 y r1024", 2048},
        // The body ends early: the read that delivers nothing stops the plan.
        PlanCase{"length_more_than_sent",
                 -1,
                 {"5000", kBody.substr(0, 2148), {}},
                 "y r2048 y r2048 y r904",
                 2148,
                 true},
        PlanCase{"length_not_a_number", -1, {"abc", kBody, {}}, "", 0},
        PlanCase{"length_beyond_32_bits", -1, {"3000000000", kBody, {}}, "", 0},
        PlanCase{"negative_length_reads_nothing", -1, {"-5", kBody, {}}, "", 0},
        // No length: whole chunks until a read delivers nothing; a short read sets the size
        // of the reads after it.
        PlanCase{"no_length",
                 -1,
                 {std::nullopt, kBody.substr(0, 4500), {}},
                 "y r2048 y r2048 y r2048 y r404",
                 4500},
        PlanCase{"length_minus_one_means_none",
                 -1,
                 {"-1", kBody.substr(0, 100), {}},
                 "y r2048 y r100",
                 100},
        PlanCase{
            "short_reads_shrink_the_chunk",
            -1,
            {std::nullopt, kBody, Script{{2048, true}, {1000, true}, {1000, true}, {300, true}}},
            "y r2048 y r2048 y r1000 y r1000 y r300 y r300 y r300 y r52",
            5000},
        // A short read that reports failure is dropped; one that delivers a whole chunk is
        // kept whatever it reports.
        PlanCase{"failed_short_read_dropped",
                 -1,
                 {std::nullopt, kBody, Script{{2048, true}, {500, false}}},
                 "y r2048 y r2048",
                 2048,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Moddown, UnansweredRequestGivesNothing) {
  platform::RecordingServices services;
  fixture::FakeHttp http;  // no replies: every request goes unanswered
  services.http = &http;
  convert::Moddown::Fetched got =
      convert::Moddown::Fetch(services, "https://nowhere.test/a.png", -1);
  EXPECT_TRUE(got.bytes.empty());
  EXPECT_EQ(got.failure, "the server refused the connection");
  EXPECT_EQ(services.yields, 0);  // nothing to read
}

TEST(Moddown, OnlyHttpAndHttpsAreFetched) {
  platform::RecordingServices services;
  fixture::FakeHttp http;
  services.http = &http;
  for (const char* url : {"ftp://pictures.test/a.png", "file:///etc/hostname", "/etc/hostname",
                          "httpx://pictures.test/a.png", "http:/a.png", ""})
    EXPECT_TRUE(DownloadBytes(services, url, -1).empty()) << url;
  EXPECT_TRUE(http.requests.empty());
  EXPECT_EQ(services.yields, 0);
  DownloadBytes(services, "HTTPS://Pictures.test/a.png", -1);
  EXPECT_EQ(http.requests.size(), 1u);
}

// The writer downloads are saved with: a file is written over whole, and a write that cannot
// be done fails and leaves nothing behind.
TEST(Moddown, SavedBytesReplaceTheFileWhole) {
  fixture::TempDir dir;
  std::string path = dir / "a.bin";
  fixture::WriteFile(path, std::string(100, 'x'));
  EXPECT_EQ(platform::WriteFileAtomic(path, std::string_view("ab\0c", 4)), "");
  EXPECT_EQ(fixture::ReadFile(path), std::string("ab\0c", 4));  // written over and cut
  EXPECT_EQ(platform::WriteFileAtomic(dir / "empty.bin", ""), "");
  EXPECT_TRUE(std::filesystem::exists(dir / "empty.bin"));
  EXPECT_EQ(std::filesystem::file_size(dir / "empty.bin"), 0u);
  EXPECT_NE(platform::WriteFileAtomic(dir / "missing/a.bin", "a"), "");
  EXPECT_NE(platform::WriteFileAtomic(dir.Path(), "a"), "");
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += !e.is_directory();
  EXPECT_EQ(files, 2u);  // a.bin and empty.bin: no temporary file left
}

// The libcurl client, driven by the module, against a server on 127.0.0.1.
class RealHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Attach(services);
    services.http = &logging;
  }
  Bytes Get(const std::string& path) { return DownloadBytes(services, server.Url(path), -1); }

  fixture::LocalHttpServer server;
  platform::CurlHttpClient curl{platform::HttpLimits{2000, 5000, 1u << 20}};
  fixture::EventLog log;
  fixture::LoggingHttp logging{curl, log};
  platform::RecordingServices services;
};

TEST_F(RealHttp, ReadPlansFromTheServersAnswers) {
  struct Case {
    std::string path;
    fixture::LocalHttpServer::Responder reply;
    std::string body;
    std::string events;
  };
  std::string b = fixture::Body(5000, 3);
  std::vector<Case> cases = {
      {"/5000.png", fixture::LocalHttpServer::Fixed(200, b), b, "y r2048 y r2048 y r904"},
      {"/4096.png", fixture::LocalHttpServer::Fixed(200, b.substr(0, 4096)), b.substr(0, 4096),
       "y r2048 y r2048"},
      {"/0.png", fixture::LocalHttpServer::Fixed(200, ""), "", ""},
      {"/chunked.png", fixture::LocalHttpServer::Chunked({b.substr(0, 3000), b.substr(3000, 1500)}),
       b.substr(0, 4500), "y r2048 y r2048 y r2048 y r404"},
      // An error page is not read.
      {"/missing.png", fixture::LocalHttpServer::Fixed(404, "<h1>Not here</h1>"), "", ""},
      {"/closed.png", fixture::LocalHttpServer::Fixed(200, b.substr(0, 1000), false),
       b.substr(0, 1000), "y r2048 y r1000"},
  };
  for (const Case& c : cases) {
    server.Route(c.path, c.reply);
    log.events.clear();
    EXPECT_EQ(AsText(Get(c.path)), c.body) << c.path;
    EXPECT_EQ(log.Joined(), c.events) << c.path;
  }
}

TEST_F(RealHttp, RequestHeaders) {
  server.Route("/a.png", fixture::LocalHttpServer::Fixed(200, "x"));
  Get("/a.png");
  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].headers["user-agent"], "Microsoft Internet Explorer 6.0");
  EXPECT_EQ(seen[0].headers["cache-control"], "no-cache");
  EXPECT_EQ(seen[0].headers["pragma"], "no-cache");
  // An address cannot smuggle headers in.
  EXPECT_TRUE(Get("/a.png\r\nX-Injected: 1").empty());
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(RealHttp, AddressesWithBlanksAndChineseAreEscaped) {
  server.Route("/my%20picture.png", fixture::LocalHttpServer::Fixed(200, "blank"));
  server.Route("/%E5%9B%BE.png", fixture::LocalHttpServer::Fixed(200, "chinese"));
  EXPECT_EQ(AsText(Get("/my picture.png")), "blank");
  // Percent escapes are passed on as written.
  EXPECT_EQ(AsText(Get("/%E5%9B%BE.png")), "chinese");
  EXPECT_EQ(server.Requests().back().target, "/%E5%9B%BE.png");
  Get("/图.png");
  EXPECT_EQ(server.Requests().back().target, "/%e5%9b%be.png");
}

TEST_F(RealHttp, UnreachableAddressGivesNothing) {
  int port = fixture::LocalHttpServer::UnusedPort();
  EXPECT_TRUE(
      DownloadBytes(services, "http://127.0.0.1:" + std::to_string(port) + "/a.png", -1).empty());
}

TEST_F(RealHttp, RedirectsStayWithinTheWeb) {
  server.Route("/moved.png", fixture::LocalHttpServer::Redirect(server.Url("/a.png")));
  server.Route("/a.png", fixture::LocalHttpServer::Fixed(200, "picture"));
  server.Route("/local.png", fixture::LocalHttpServer::Redirect("file:///etc/hostname"));
  EXPECT_EQ(AsText(Get("/moved.png")), "picture");
  EXPECT_TRUE(Get("/local.png").empty());
}

TEST_F(RealHttp, StalledServerHitsTheTimeOut) {
  // Head and 100 bytes of 5000, then silence: the bytes that came are what is returned.
  server.Route("/slow.png", fixture::LocalHttpServer::Stall(5000, 100));
  platform::CurlHttpClient impatient{platform::HttpLimits{2000, 300, 1u << 20}};
  fixture::LoggingHttp logged{impatient, log};
  services.http = &logged;
  EXPECT_EQ(AsText(Get("/slow.png")), fixture::Body(100));
  EXPECT_EQ(log.Joined(), "y r2048 y r2048");
}

TEST_F(RealHttp, OversizedBodyStopsAtTheLimit) {
  server.Route("/endless.png", fixture::LocalHttpServer::Endless());
  server.Route("/big.png", fixture::LocalHttpServer::Fixed(200, fixture::Body(3u << 20)));
  std::string endless = AsText(Get("/endless.png"));
  EXPECT_EQ(endless.size(), 1u << 20);
  std::string big = AsText(Get("/big.png"));
  EXPECT_EQ(big, fixture::Body(1u << 20));
}

// Every limit ends its download and names itself, and so do a refused connection, an error
// status and the caller's cancel. What came before the end is the start of a file only.
TEST_F(RealHttp, EachLimitEndsTheDownloadAndSaysWhich) {
  using fixture::LocalHttpServer;
  using Clock = std::chrono::steady_clock;
  // One byte every 20 ms for ever: never silent, never done.
  auto dribble = [](const auto& send, int, const std::atomic<bool>& stopping) {
    if (!send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    while (!stopping && send("1\r\nx\r\n")) poll(nullptr, 0, 20);
  };
  auto silent = [](const auto&, int fd, const std::atomic<bool>& stopping) {
    char buf[256];
    while (!stopping) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  };
  fixture::NeverAccepts unaccepting;
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/a.png";
  const std::string queued = "http://127.0.0.1:" + std::to_string(unaccepting.Port()) + "/a.png";
  struct Case {
    const char* name;
    std::string url;  // a path on the server, or a whole address
    LocalHttpServer::Responder reply;
    platform::HttpLimits limits;
    std::string failure;
    long deadlineMs = 0;     // the request's own deadline from now; 0: none
    bool cancelled = false;  // the caller stops waiting at its first chance
  };
  const platform::HttpLimits roomy{2000, 5000, 1u << 20, 5000};
  std::vector<Case> cases = {
      {"refused", refused, nullptr, roomy, "the server refused the connection"},
      {"never_connects",
       queued,
       nullptr,
       {200, 5000, 1u << 20, 5000},
       "no connection to the server within 200 ms"},
      {"silent_before_the_head",
       "/silent.png",
       silent,
       {2000, 5000, 1u << 20, 200},
       "the server sent nothing for 200 ms"},
      {"silent_in_the_body",
       "/stall.png",
       LocalHttpServer::Stall(5000, 100),
       {2000, 5000, 1u << 20, 200},
       "the server sent nothing for 200 ms"},
      {"never_done",
       "/dribble.png",
       dribble,
       {2000, 300, 1u << 20, 5000},
       "the download took longer than 300 ms"},
      {"document_time_runs_out", "/stall.png", LocalHttpServer::Stall(5000, 100), roomy,
       "the time this document's downloads may take ran out", 200},
      {"too_large",
       "/endless.png",
       LocalHttpServer::Endless(),
       {2000, 5000, 4096, 5000},
       "larger than 4 KB, the most a picture may be"},
      {"not_found", "/404.png", LocalHttpServer::Fixed(404, "<h1>Not here</h1>"), roomy,
       "HTTP 404 Not Found"},
      {"cancelled", "/stall.png", LocalHttpServer::Stall(5000, 100), roomy, "cancelled", 0, true},
  };
  for (const Case& c : cases) {
    if (c.reply) server.Route(c.url, c.reply);
    platform::CurlHttpClient client{c.limits};
    services.http = &client;
    std::optional<Clock::time_point> deadline;
    if (c.deadlineMs) deadline = Clock::now() + std::chrono::milliseconds(c.deadlineMs);
    std::function<bool()> keepWaiting;
    if (c.cancelled) keepWaiting = [] { return false; };
    convert::Moddown::Fetched got = convert::Moddown::Fetch(
        services, c.reply ? server.Url(c.url) : c.url, -1, keepWaiting, deadline);
    EXPECT_EQ(got.failure, c.failure) << c.name;
    EXPECT_LE(got.bytes.size(), c.limits.maxBodyBytes) << c.name;
  }
}

// The man page states the limits the client applies.
TEST(Moddown, TheManPageStatesTheDownloadLimitsInForce) {
  std::ifstream f(VANTREL_SOURCE_DIR "/docs/vantrel.1.in");
  std::string man((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  for (char& c : man)
    if (c == '\n') c = ' ';  // the source's lines end anywhere in a sentence
  const platform::HttpLimits limits;
  auto s = [](long ms) { return std::to_string(ms / 1000) + " seconds"; };
  for (const std::string& said : {"connect within " + s(limits.connectTimeoutMs),
                                  "sends nothing for " + s(limits.silenceTimeoutMs),
                                  "whole within " + s(limits.totalTimeoutMs) + " and " +
                                      std::to_string(limits.maxBodyBytes >> 20) + " MB",
                                  "together may take " + s(platform::kDocumentDownloadMs)})
    EXPECT_NE(man.find(said), std::string::npos) << said;
}

TEST_F(RealHttp, ProxyFromTheEnvironment) {
  // The server stands in for a proxy: the request for a host that does not exist reaches
  // it as a whole address, and the host itself is never looked up.
  const char* old = std::getenv("http_proxy");
  std::string saved = old ? old : "";
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
  server.Route("http://pictures.invalid/a.png", fixture::LocalHttpServer::Fixed(200, "via proxy"));
  Bytes got = DownloadBytes(services, "http://pictures.invalid/a.png", -1);
  if (old)
    setenv("http_proxy", saved.c_str(), 1);
  else
    unsetenv("http_proxy");
  EXPECT_EQ(AsText(got), "via proxy");
}

}  // namespace
