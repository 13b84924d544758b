// libcurl behind HttpClient. The multi interface drives one transfer only as far as the
// caller's reads need it, so a read returns as soon as it has its bytes and the caller can
// yield to the message loop before the next one.
// The calls go through pointers looked up when the first download starts, not through the
// linker: libcurl brings some thirty libraries (TLS, Kerberos, LDAP...) whose loading would
// slow down every start of the program, while most conversions download nothing.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/http.h"

namespace platform {

namespace {

struct CurlApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// libcurl, loaded and set up once; null when it cannot be loaded (every download then fails
// as an unreachable address would).
const CurlApi* Curl() {
  static const CurlApi* api = []() -> const CurlApi* {
    void* lib = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
      if (!lib) lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static CurlApi a;
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      ok = ok && fn != nullptr;
    };
    get(a.global_init, "curl_global_init");
    get(a.easy_init, "curl_easy_init");
    get(a.easy_setopt, "curl_easy_setopt");
    get(a.easy_cleanup, "curl_easy_cleanup");
    get(a.easy_getinfo, "curl_easy_getinfo");
    get(a.multi_init, "curl_multi_init");
    get(a.multi_add_handle, "curl_multi_add_handle");
    get(a.multi_remove_handle, "curl_multi_remove_handle");
    get(a.multi_perform, "curl_multi_perform");
    get(a.multi_info_read, "curl_multi_info_read");
    get(a.multi_poll, "curl_multi_poll");
    get(a.multi_cleanup, "curl_multi_cleanup");
    get(a.slist_append, "curl_slist_append");
    get(a.slist_free_all, "curl_slist_free_all");
    if (!ok || a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &a;
  }();
  return api;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

std::string_view TrimLine(std::string_view s) {
  while (!s.empty() &&
         (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

using Clock = std::chrono::steady_clock;

long MsBetween(Clock::time_point a, Clock::time_point b) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
}

// "50 MB", "256 KB", "100 bytes": a size limit as a user reads it.
std::string Size(size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
  return std::to_string(bytes) + " bytes";
}

class CurlResponse : public HttpResponse {
 public:
  explicit CurlResponse(const HttpLimits& limits) : limits_(limits) {}
  ~CurlResponse() override {
    if (multi_ && easy_) Curl()->multi_remove_handle(multi_, easy_);
    if (easy_) Curl()->easy_cleanup(easy_);
    if (multi_) Curl()->multi_cleanup(multi_);
    if (headers_) Curl()->slist_free_all(headers_);
  }

  // Sends the request and waits for the head of the final response (redirects followed).
  bool Start(const HttpRequest& req) {
    if (!Curl()) {
      failure_ = "no HTTP library (libcurl) could be loaded";
      return false;
    }
    const Clock::time_point now = Clock::now();
    lastHeard_ = lastAsked_ = now;
    deadline_ = now + std::chrono::milliseconds(limits_.totalTimeoutMs);
    timeOutText_ = "the download took longer than " + DurationText(limits_.totalTimeoutMs);
    if (req.deadline && *req.deadline < deadline_) {
      deadline_ = *req.deadline;
      timeOutText_ = "the time this document's downloads may take ran out";
    }
    keepWaiting_ = req.keepWaiting;
    easy_ = Curl()->easy_init();
    multi_ = Curl()->multi_init();
    if (!easy_ || !multi_) {
      failure_ = "the HTTP library could not start a download";
      return false;
    }
    if (req.noCache) {
      headers_ = Curl()->slist_append(headers_, "Cache-Control: no-cache");
      headers_ = Curl()->slist_append(headers_, "Pragma: no-cache");
    }
    bool ok = Curl()->easy_setopt(easy_, CURLOPT_URL, req.url.c_str()) == CURLE_OK &&
              Curl()->easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              Curl()->easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) {
      failure_ = "not an address that can be downloaded";
      return false;
    }
    Curl()->easy_setopt(easy_, CURLOPT_USERAGENT, req.userAgent.c_str());
    Curl()->easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    Curl()->easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    Curl()->easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    Curl()->easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    Curl()->easy_setopt(easy_, CURLOPT_ERRORBUFFER, errors_);
    // libcurl's own clock covers connecting; the silence and the whole transfer are timed
    // here, where the failure can be named.
    Curl()->easy_setopt(
        easy_, CURLOPT_CONNECTTIMEOUT_MS,
        std::max(1L, std::min(limits_.connectTimeoutMs, MsBetween(now, deadline_))));
    Curl()->easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlResponse::OnHeader);
    Curl()->easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    Curl()->easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlResponse::OnBody);
    Curl()->easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (Curl()->multi_add_handle(multi_, easy_) != CURLM_OK) {
      failure_ = "the HTTP library could not start a download";
      return false;
    }
    while (!headDone_ && !done_) Pump();
    return headDone_;
  }

  int Status() override { return status_; }
  std::string Reason() override { return reason_; }
  std::optional<std::string> ContentLength() override { return contentLength_; }
  std::string Failure() override { return failure_; }

  bool Read(uint8_t* buf, size_t size, size_t& delivered) override {
    while (Pending() < size && !done_) Pump();
    size_t n = std::min(size, Pending());
    if (n > 0) std::memcpy(buf, pending_.data() + from_, n);
    from_ += n;
    if (from_ == pending_.size()) {
      pending_.clear();
      from_ = 0;
    } else if (from_ > 65536 && from_ * 2 > pending_.size()) {
      pending_.erase(0, from_);
      from_ = 0;
    }
    delivered = n;
    return n > 0 || !failed_;
  }

 private:
  size_t Pending() const { return pending_.size() - from_; }

  void Fail(std::string why) {
    done_ = failed_ = true;
    if (failure_.empty()) failure_ = std::move(why);
  }

  // One round of transfer work, waiting a little for the socket when nothing is ready; the
  // limits and the caller's wish to go on are checked between rounds.
  void Pump() {
    int running = 0;
    if (Curl()->multi_perform(multi_, &running) != CURLM_OK) {
      Fail("the HTTP library failed");
      return;
    }
    int left = 0;
    while (CURLMsg* m = Curl()->multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      done_ = true;
      if (overLimit_)
        Fail("larger than " + Size(limits_.maxBodyBytes) + ", the most a picture may be");
      else if (m->data.result != CURLE_OK)
        Fail(Describe(m->data.result));
    }
    if (!done_ && running == 0) Fail("the download ended without an answer");
    if (done_) return;
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) return Fail(timeOutText_);
    if (MsBetween(lastHeard_, now) >= limits_.silenceTimeoutMs)
      return Fail("the server sent nothing for " + DurationText(limits_.silenceTimeoutMs));
    if (keepWaiting_ && MsBetween(lastAsked_, now) >= kAskEveryMs) {
      lastAsked_ = now;
      if (!keepWaiting_()) return Fail("cancelled");
    }
    long wait = std::clamp(MsBetween(now, deadline_), 1L, kAskEveryMs);
    Curl()->multi_poll(multi_, nullptr, 0, static_cast<int>(wait), nullptr);
  }

  // What a failed transfer's code means to the user; libcurl's own words where ours would
  // say less.
  std::string Describe(CURLcode code) const {
    std::string detail = errors_;
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
        return "the server's name is not known";
      case CURLE_COULDNT_RESOLVE_PROXY:
        return "the proxy's name is not known";
      case CURLE_COULDNT_CONNECT: {
        long os = 0;
        Curl()->easy_getinfo(easy_, CURLINFO_OS_ERRNO, &os);
        return os == ECONNREFUSED ? "the server refused the connection"
                                  : "could not connect to the server";
      }
      case CURLE_OPERATION_TIMEDOUT:
        return "no connection to the server within " + DurationText(limits_.connectTimeoutMs);
      case CURLE_TOO_MANY_REDIRECTS:
        return "more than 10 redirects";
      case CURLE_UNSUPPORTED_PROTOCOL:
        return "redirected to an address that is not http or https";
      case CURLE_PEER_FAILED_VERIFICATION:
        return "the server's certificate was not accepted";
      case CURLE_GOT_NOTHING:
      case CURLE_RECV_ERROR:
      case CURLE_PARTIAL_FILE:
        if (detail.find("headers") != std::string::npos)
          return "the server's answer began with more headers than any answer has";
        return "the connection broke off";
      default:
        return detail.empty() ? "the download failed (libcurl error " +
                                    std::to_string(static_cast<int>(code)) + ")"
                              : detail;
    }
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<CurlResponse*>(self);
    r->lastHeard_ = Clock::now();
    std::string_view line(data, size * count);
    if (StartsWithNoCase(line, "http/")) {
      // A new response begins (after a redirect or an interim answer): forget the last.
      r->contentLength_.reset();
      r->hasLocation_ = false;
      auto sp = line.find(' ');
      r->status_ =
          sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
      r->reason_.clear();
      if (sp != std::string_view::npos && line.size() > sp + 4)
        r->reason_ = std::string(TrimLine(line.substr(sp + 4)));
    } else if (StartsWithNoCase(line, "content-length:")) {
      r->contentLength_ = std::string(TrimLine(line.substr(15)));
    } else if (StartsWithNoCase(line, "location:")) {
      r->hasLocation_ = true;
    } else if (TrimLine(line).empty()) {
      bool interim = r->status_ >= 100 && r->status_ < 200;
      bool followed = r->status_ >= 300 && r->status_ < 400 && r->hasLocation_;
      if (!interim && !followed) r->headDone_ = true;
    }
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<CurlResponse*>(self);
    r->lastHeard_ = Clock::now();
    size_t n = size * count;
    r->headDone_ = true;
    size_t room = r->limits_.maxBodyBytes - r->received_;
    if (n > room) {
      // Keep what fits; refusing the rest ends the transfer as a failure.
      r->pending_.append(data, room);
      r->received_ += room;
      r->overLimit_ = true;
      return 0;
    }
    r->pending_.append(data, n);
    r->received_ += n;
    return n;
  }

  static constexpr long kAskEveryMs = 50;

  HttpLimits limits_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  char errors_[CURL_ERROR_SIZE] = {};
  std::string pending_;  // arrived, not yet delivered from from_ on
  size_t from_ = 0;
  size_t received_ = 0;
  int status_ = 0;
  std::string reason_;
  bool hasLocation_ = false;
  bool headDone_ = false;
  bool done_ = false;
  bool failed_ = false;
  bool overLimit_ = false;
  std::optional<std::string> contentLength_;
  std::string failure_;
  std::function<bool()> keepWaiting_;
  Clock::time_point deadline_, lastHeard_, lastAsked_;
  std::string timeOutText_;
};

}  // namespace

bool IsHttpAddress(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

CurlHttpClient::CurlHttpClient(HttpLimits limits) : limits_(limits) {}

std::unique_ptr<HttpResponse> CurlHttpClient::Get(const HttpRequest& request,
                                                  std::string& failure) {
  failure.clear();
  if (!IsHttpAddress(request.url)) {
    failure = "not an http or https address";
    return nullptr;
  }
  // libcurl refuses a blank in an address, which the Windows client sends escaped; escape it
  // the same way (other bytes outside ASCII libcurl escapes itself).
  HttpRequest escaped = request;
  escaped.url.clear();
  for (char c : request.url) {
    if (c == ' ')
      escaped.url += "%20";
    else
      escaped.url += c;
  }
  auto r = std::make_unique<CurlResponse>(limits_);
  if (!r->Start(escaped)) {
    failure = r->Failure();
    if (failure.empty()) failure = "no answer from the server";
    return nullptr;
  }
  return r;
}

HttpClient& DefaultHttpClient() {
  static CurlHttpClient client;
  return client;
}

}  // namespace platform
