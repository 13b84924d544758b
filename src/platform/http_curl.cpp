// libcurl behind HttpClient. The multi interface drives one transfer only as far as the
// caller's reads need it, so a read returns as soon as it has its bytes and the caller can
// yield to the message loop before the next one.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/http.h"

namespace platform {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

class CurlResponse : public HttpResponse {
 public:
  explicit CurlResponse(const HttpLimits& limits) : limits_(limits) {}
  ~CurlResponse() override {
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    if (headers_) curl_slist_free_all(headers_);
  }

  // Sends the request and waits for the head of the final response (redirects followed).
  bool Start(const HttpRequest& req) {
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_) return false;
    if (req.noCache) {
      headers_ = curl_slist_append(headers_, "Cache-Control: no-cache");
      headers_ = curl_slist_append(headers_, "Pragma: no-cache");
    }
    bool ok = curl_easy_setopt(easy_, CURLOPT_URL, req.url.c_str()) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) return false;
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, req.userAgent.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlResponse::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlResponse::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return false;
    while (!headDone_ && !done_) Pump();
    return headDone_;
  }

  std::optional<std::string> ContentLength() override { return contentLength_; }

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

  // One round of transfer work, waiting a little for the socket when nothing is ready.
  void Pump() {
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      done_ = failed_ = true;
      return;
    }
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      done_ = true;
      failed_ = m->data.result != CURLE_OK || overLimit_;
    }
    if (!done_ && running == 0) done_ = failed_ = true;
    if (!done_) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<CurlResponse*>(self);
    std::string_view line(data, size * count);
    if (StartsWithNoCase(line, "http/")) {
      // A new response begins (after a redirect or an interim answer): forget the last.
      r->contentLength_.reset();
      r->hasLocation_ = false;
      auto sp = line.find(' ');
      r->status_ =
          sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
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

  HttpLimits limits_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string pending_;  // arrived, not yet delivered from from_ on
  size_t from_ = 0;
  size_t received_ = 0;
  int status_ = 0;
  bool hasLocation_ = false;
  bool headDone_ = false;
  bool done_ = false;
  bool failed_ = false;
  bool overLimit_ = false;
  std::optional<std::string> contentLength_;
};

}  // namespace

bool IsHttpAddress(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

CurlHttpClient::CurlHttpClient(HttpLimits limits) : limits_(limits) { GlobalInit(); }

std::unique_ptr<HttpResponse> CurlHttpClient::Get(const HttpRequest& request) {
  if (!IsHttpAddress(request.url)) return nullptr;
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
  if (!r->Start(escaped)) return nullptr;
  return r;
}

HttpClient& DefaultHttpClient() {
  static CurlHttpClient client;
  return client;
}

HttpClient& NoHttpClient() {
  static OfflineHttpClient client;
  return client;
}

}  // namespace platform
