// The HTTP client behind picture downloads: one GET at a time whose body the caller pulls
// in reads of its own size, so that it decides when to yield to the message loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct HttpRequest {
  std::string url;        // UTF-8, passed on as given
  std::string userAgent;  // sent as the User-Agent header
  bool noCache = false;   // ask every cache on the way for a fresh copy
  // Asked every 50 ms or so while the transfer waits for the network (the desktop app serves
  // its window from here); false abandons the transfer as cancelled. Null: just wait.
  std::function<bool()> keepWaiting;
  // The moment the transfer must be over by, however long the client's own limit: the end
  // of the time all the downloads of one document may take. Unset: the client's limit only.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// An answered request: its head has arrived, its body is read piece by piece.
class HttpResponse {
 public:
  virtual ~HttpResponse() = default;
  // The status code of the final response (after redirects) and its reason phrase as the
  // server wrote it ("Not Found"; may be empty).
  virtual int Status() = 0;
  virtual std::string Reason() = 0;
  // The Content-Length header's value as the server wrote it, or nothing when there is none.
  virtual std::optional<std::string> ContentLength() = 0;
  // Waits until `size` bytes of the body have come or the body has ended, and delivers up to
  // `size` bytes into `buf`. At the end of the body it delivers 0 and succeeds. Returns false
  // when nothing more can come (broken connection, time-out, size limit); bytes that had
  // already arrived are still delivered first.
  virtual bool Read(uint8_t* buf, size_t size, size_t& delivered) = 0;
  // Why the body ended early, in words ("the server sent nothing for 15 s"); empty while
  // nothing went wrong.
  virtual std::string Failure() = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends a GET and waits for the response head. Null when no response came: an address
  // that is not http or https, a host that does not resolve, a refused connection, a
  // time-out; `failure` then says which, in words.
  virtual std::unique_ptr<HttpResponse> Get(const HttpRequest& request, std::string& failure) = 0;
};

// What one download may cost: a hostile or broken server must neither hang the run nor
// fill memory. The man page states these (LIMITS).
struct HttpLimits {
  long connectTimeoutMs = 5'000;  // to reach the server
  long totalTimeoutMs = 60'000;   // the whole download, redirects included
  size_t maxBodyBytes = 50u * 1024 * 1024;
  long silenceTimeoutMs = 15'000;  // a server that sends nothing for this long is given up
};

// The time all the remote pictures of one document may take together, however many there
// are: past it, the pictures still to come are not fetched.
constexpr long kDocumentDownloadMs = 180'000;

// The clock of that time: started by the first download of a run.
class DownloadBudget {
 public:
  explicit DownloadBudget(long ms = kDocumentDownloadMs) : ms_(ms) {}
  // When the downloads must be over by; the first call starts the clock.
  std::chrono::steady_clock::time_point Deadline() {
    if (!deadline_) deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms_);
    return *deadline_;
  }
  bool Spent() { return std::chrono::steady_clock::now() >= Deadline(); }
  long Milliseconds() const { return ms_; }

 private:
  long ms_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// "15 s", "300 ms": a time limit as a user reads it.
inline std::string DurationText(long ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// "HTTP 404 Not Found": a status that is not success, as a failure reads.
inline std::string HttpStatusFailure(int status, const std::string& reason) {
  return "HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
}

// libcurl, with the proxy the environment names (http_proxy, https_proxy, no_proxy),
// redirects followed within http and https, and the limits above.
class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpLimits limits = {});
  std::unique_ptr<HttpResponse> Get(const HttpRequest& request, std::string& failure) override;
  const HttpLimits& limits() const { return limits_; }

 private:
  HttpLimits limits_;
};

// The process's libcurl client with the default limits.
HttpClient& DefaultHttpClient();

// True for an address whose scheme is http or https, in any letter case.
bool IsHttpAddress(const std::string& url);

}  // namespace platform
