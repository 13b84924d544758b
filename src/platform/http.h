// The HTTP client behind picture downloads: one GET at a time whose body the caller pulls
// in reads of its own size, so that it decides when to yield to the message loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct HttpRequest {
  std::string url;        // UTF-8, passed on as given
  std::string userAgent;  // sent as the User-Agent header
  bool noCache = false;   // ask every cache on the way for a fresh copy
};

// An answered request: its head has arrived, its body is read piece by piece.
class HttpResponse {
 public:
  virtual ~HttpResponse() = default;
  // The Content-Length header's value as the server wrote it, or nothing when there is none.
  virtual std::optional<std::string> ContentLength() = 0;
  // Waits until `size` bytes of the body have come or the body has ended, and delivers up to
  // `size` bytes into `buf`. At the end of the body it delivers 0 and succeeds. Returns false
  // when nothing more can come (broken connection, time-out, size limit); bytes that had
  // already arrived are still delivered first.
  virtual bool Read(uint8_t* buf, size_t size, size_t& delivered) = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends a GET and waits for the response head. Null when no response came: an address
  // that is not http or https, a host that does not resolve, a refused connection, a
  // time-out.
  virtual std::unique_ptr<HttpResponse> Get(const HttpRequest& request) = 0;
};

// What one download may cost: a hostile or broken server must neither hang the run nor
// fill memory.
struct HttpLimits {
  long connectTimeoutMs = 15'000;
  long totalTimeoutMs = 120'000;
  size_t maxBodyBytes = 50u * 1024 * 1024;
};

// libcurl, with the proxy the environment names (http_proxy, https_proxy, no_proxy),
// redirects followed within http and https, and the limits above.
class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpLimits limits = {});
  std::unique_ptr<HttpResponse> Get(const HttpRequest& request) override;
  const HttpLimits& limits() const { return limits_; }

 private:
  HttpLimits limits_;
};

// The process's libcurl client with the default limits.
HttpClient& DefaultHttpClient();

// True for an address whose scheme is http or https, in any letter case.
bool IsHttpAddress(const std::string& url);

}  // namespace platform
