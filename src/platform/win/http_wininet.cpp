// WinINet behind HttpClient, as the word processor's own machine offers it: the proxy from
// the system's configuration, caches bypassed, the body pulled by the caller's reads.
#include "platform/win/windows_lean.h"
// After windows.h, which it needs.
#include <wininet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <string>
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

// Why a WinINet call failed, from its error code, in the words the other client uses.
std::string Describe(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return "the server's name is not known";
    case ERROR_INTERNET_CANNOT_CONNECT:
      return "could not connect to the server";
    case ERROR_INTERNET_TIMEOUT:
      return "the server did not answer in time";
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
      return "the connection broke off";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      return "not an http or https address";
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
      return "the server's certificate was not accepted";
    default:
      return "the download failed (WinINet error " + std::to_string(error) + ")";
  }
}

class WinInetResponse : public HttpResponse {
 public:
  WinInetResponse(HINTERNET root, HINTERNET request, const HttpLimits& limits, ULONGLONG deadlineMs,
                  std::string timeOutText, std::function<bool()> keepWaiting)
      : root_(root),
        request_(request),
        limits_(limits),
        deadlineMs_(deadlineMs),
        timeOutText_(std::move(timeOutText)),
        keepWaiting_(std::move(keepWaiting)) {}

  int Status() override {
    DWORD status = 0, size = sizeof status, index = 0;
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                        &size, &index))
      return 0;
    return static_cast<int>(status);
  }

  std::string Reason() override {
    wchar_t buf[256] = {};
    DWORD size = sizeof buf, index = 0;
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_STATUS_TEXT, buf, &size, &index)) return {};
    return win::Narrow(std::wstring_view(buf, size / sizeof(wchar_t)));
  }

  std::string Failure() override { return failure_; }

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
      if (received_ >= limits_.maxBodyBytes) {
        failure_ = "larger than " + std::to_string(limits_.maxBodyBytes / (1024 * 1024)) + " MB";
        return delivered > 0;
      }
      // WinINet's own time-out bounds each wait, not the whole transfer: a server that sends
      // a byte now and then would otherwise keep the download going for ever.
      if (GetTickCount64() > deadlineMs_) {
        failure_ = timeOutText_;
        return delivered > 0;
      }
      if (keepWaiting_ && !keepWaiting_()) {
        failure_ = "cancelled";
        return delivered > 0;
      }
      size_t want = std::min(size - delivered, limits_.maxBodyBytes - received_);
      DWORD got = 0;
      if (!InternetReadFile(request_.get(), buf + delivered, static_cast<DWORD>(want), &got)) {
        DWORD error = GetLastError();
        failure_ = error == ERROR_INTERNET_TIMEOUT
                       ? "the server sent nothing for " +
                             std::to_string(limits_.silenceTimeoutMs / 1000) + " s"
                       : Describe(error);
        return delivered > 0;
      }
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
  ULONGLONG deadlineMs_;
  std::string timeOutText_;
  std::function<bool()> keepWaiting_;
  std::string failure_;
  size_t received_ = 0;
};

class WinInetHttpClient : public HttpClient {
 public:
  explicit WinInetHttpClient(HttpLimits limits = {}) : limits_(limits) {}

  std::unique_ptr<HttpResponse> Get(const HttpRequest& request, std::string& failure) override {
    failure.clear();
    if (!IsHttpAddress(request.url)) {
      failure = "not an http or https address";
      return nullptr;
    }
    ULONGLONG deadlineMs = GetTickCount64() + static_cast<ULONGLONG>(limits_.totalTimeoutMs);
    std::string timeOutText =
        "the download took longer than " + std::to_string(limits_.totalTimeoutMs / 1000) + " s";
    if (request.deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      *request.deadline - std::chrono::steady_clock::now())
                      .count();
      ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(std::max<long long>(0, left));
      if (until < deadlineMs) {
        deadlineMs = until;
        timeOutText = "the time this document's downloads may take ran out";
      }
    }
    HINTERNET root = InternetOpenW(win::Wide(request.userAgent).c_str(),
                                   INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!root) {
      failure = Describe(GetLastError());
      return nullptr;
    }
    // Each wait for data is bounded by the silence limit; the whole transfer by the reads.
    DWORD connectMs = static_cast<DWORD>(limits_.connectTimeoutMs);
    DWORD receiveMs = static_cast<DWORD>(limits_.silenceTimeoutMs);
    InternetSetOptionW(root, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    InternetSetOptionW(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    DWORD flags = INTERNET_FLAG_RELOAD;
    if (request.noCache) flags |= INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
    // The wide call: an address with characters outside the ANSI code page stays whole.
    HINTERNET req = InternetOpenUrlW(root, win::Wide(request.url).c_str(), nullptr, 0, flags, 0);
    if (!req) {
      failure = Describe(GetLastError());
      InternetCloseHandle(root);
      return nullptr;
    }
    return std::make_unique<WinInetResponse>(root, req, limits_, deadlineMs, std::move(timeOutText),
                                             request.keepWaiting);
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
