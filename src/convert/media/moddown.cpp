#include "convert/media/moddown.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "host/host.h"
#include "host/text.h"
#include "platform/http.h"

namespace convert::Moddown {

namespace {

// The Content-Length header's text as a signed 32-bit number; raises when it is not one.
int32_t ParseContentLength(const std::string& text) {
  size_t a = text.find_first_not_of(' ');
  size_t b = text.find_last_not_of(' ');
  if (a == std::string::npos) throw host::Error("类型不匹配");
  std::string s = text.substr(a, b - a + 1);
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  if (i == s.size()) throw host::Error("类型不匹配");
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!host::IsDigit(s[i])) throw host::Error("类型不匹配");
    v = v * 10 + (s[i] - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) throw host::Error("溢出");
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) throw host::Error("溢出");
  return static_cast<int32_t>(v);
}

// One read into `buffer`; a request that was never answered delivers nothing and fails.
bool ReadInto(platform::HttpResponse* response, Bytes& buffer, size_t& delivered) {
  delivered = 0;
  if (!response) return false;
  return response->Read(buffer.data(), buffer.size(), delivered);
}

void Append(Bytes& result, const Bytes& buffer, size_t count) {
  result.insert(result.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(count));
}

}  // namespace

int32_t ChunkSizeFor(int32_t requested) {
  if (requested == -1) return 2048;
  return requested < 1024 ? 1024 : requested;
}

Fetched Fetch(platform::Services& services, const std::string& url, int32_t chunkSize,
              std::function<bool()> keepWaiting,
              std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::string failure;
  try {
    int32_t chunk = ChunkSizeFor(chunkSize);
    Bytes buffer(static_cast<size_t>(chunk));
    Fetched got;
    Bytes& result = got.bytes;
    // Only the web's own schemes: a picture address must not read local files or talk to
    // other services.
    if (!platform::IsHttpAddress(url)) {
      got.failure = "not an http or https address";
      return got;
    }
    platform::HttpRequest request{url, kUserAgent, true, std::move(keepWaiting), deadline};
    std::unique_ptr<platform::HttpResponse> response = services.Http().Get(request, failure);
    if (!response) {
      got.failure = failure.empty() ? "no answer from the server" : failure;
      return got;
    }
    // An error page is not the picture: it is neither read nor kept.
    if (int status = response->Status(); status < 200 || status > 299) {
      got.failure = platform::HttpStatusFailure(status, response->Reason());
      return got;
    }
    int32_t contentLength = -1;
    if (std::optional<std::string> stated = response->ContentLength()) {
      failure = "the server stated a length (Content-Length) that cannot be read";
      contentLength = ParseContentLength(*stated);
      failure.clear();
    }

    size_t delivered = 0;
    if (contentLength != -1) {
      // As many reads as whole chunks cover the stated length, the last one for the rest.
      int64_t reads = contentLength <= 0 ? 0 : (int64_t{contentLength} + chunk - 1) / chunk;
      for (int64_t i = 0; i < reads; ++i) {
        services.DoEvents();
        if (i + 1 == reads) buffer.resize(static_cast<size_t>(contentLength - int64_t{chunk} * i));
        ReadInto(response.get(), buffer, delivered);
        Append(result, buffer, delivered);
        if (delivered == 0) break;
      }
      got.brokenOff = contentLength > 0 && result.size() < static_cast<size_t>(contentLength);
      if (got.brokenOff) {
        got.failure = response->Failure();
        if (got.failure.empty())
          got.failure = "the body ended after " + std::to_string(result.size()) + " of " +
                        std::to_string(contentLength) + " bytes";
      }
    } else {
      for (;;) {
        services.DoEvents();
        bool ok = ReadInto(response.get(), buffer, delivered);
        // Only a read that ends the body with success says the body came whole.
        if (delivered == 0 || (delivered < buffer.size() && !ok)) {
          got.brokenOff = !ok;
          if (got.brokenOff) {
            got.failure = response->Failure();
            if (got.failure.empty()) got.failure = "the connection broke off";
          }
          break;
        }
        Append(result, buffer, delivered);
        // A short read sets the size of the reads after it.
        buffer.resize(delivered);
      }
    }
    return got;
  } catch (...) {
    // A head that makes no sense (a Content-Length that is no number): no body was begun.
    Fetched none;
    none.failure = failure.empty() ? "the download failed" : failure;
    return none;
  }
}

}  // namespace convert::Moddown
