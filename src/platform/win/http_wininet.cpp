// WinINet behind HttpClient, as the word processor's own machine offers it: the proxy from
// the system's configuration, caches bypassed, the body pulled by the caller's reads.
#include "platform/win/windows_lean.h"
// After windows.h, which it needs.
#include <wininet.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/http.h"
#include "platform/win/wide.h"

namespace platform {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

class Handle {
 public:
  explicit Handle(HINTERNET h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_) InternetCloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

class WinInetResponse : public HttpResponse {
 public:
  WinInetResponse(HINTERNET root, HINTERNET request, const HttpLimits& limits, ULONGLONG startedMs)
      : root_(root), request_(request), limits_(limits), startedMs_(startedMs) {}

  std::optional<std::string> ContentLength() override {
    wchar_t buf[512] = {};
    DWORD size = sizeof buf;
    DWORD index = 0;
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_CONTENT_LENGTH, buf, &size, &index))
      return std::nullopt;
    return win::Narrow(std::wstring_view(buf, size / sizeof(wchar_t)));
  }

  bool Read(uint8_t* buf, size_t size, size_t& delivered) override {
    delivered = 0;
    // A synchronous read may return fewer bytes than asked while more are on their way: go
    // on until the request is met or the body ends.
    while (delivered < size) {
      if (received_ >= limits_.maxBodyBytes) return delivered > 0;
      // WinINet's own time-out bounds each wait, not the whole transfer: a server that sends
      // a byte now and then would otherwise keep the download going for ever.
      if (GetTickCount64() - startedMs_ > static_cast<ULONGLONG>(limits_.totalTimeoutMs))
        return delivered > 0;
      size_t want = std::min(size - delivered, limits_.maxBodyBytes - received_);
      DWORD got = 0;
      if (!InternetReadFile(request_.get(), buf + delivered, static_cast<DWORD>(want), &got))
        return delivered > 0;
      if (got == 0) break;
      delivered += got;
      received_ += got;
    }
    return true;
  }

 private:
  // Members go in reverse order: the request is closed before the root, as WinINet wants.
  Handle root_;
  Handle request_;
  HttpLimits limits_;
  ULONGLONG startedMs_;
  size_t received_ = 0;
};

class WinInetHttpClient : public HttpClient {
 public:
  explicit WinInetHttpClient(HttpLimits limits = {}) : limits_(limits) {}

  std::unique_ptr<HttpResponse> Get(const HttpRequest& request) override {
    if (!IsHttpAddress(request.url)) return nullptr;
    ULONGLONG startedMs = GetTickCount64();
    HINTERNET root = InternetOpenW(win::Wide(request.userAgent).c_str(),
                                   INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!root) return nullptr;
    DWORD connectMs = static_cast<DWORD>(limits_.connectTimeoutMs);
    DWORD receiveMs = static_cast<DWORD>(limits_.totalTimeoutMs);
    InternetSetOptionW(root, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    InternetSetOptionW(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    DWORD flags = INTERNET_FLAG_RELOAD;
    if (request.noCache) flags |= INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
    // The wide call: an address with characters outside the ANSI code page stays whole.
    HINTERNET req = InternetOpenUrlW(root, win::Wide(request.url).c_str(), nullptr, 0, flags, 0);
    if (!req) {
      InternetCloseHandle(root);
      return nullptr;
    }
    return std::make_unique<WinInetResponse>(root, req, limits_, startedMs);
  }

 private:
  HttpLimits limits_;
};

}  // namespace

bool IsHttpAddress(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

HttpClient& DefaultHttpClient() {
  static WinInetHttpClient client;
  return client;
}

}  // namespace platform
