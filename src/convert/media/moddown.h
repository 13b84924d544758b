// Remote picture download: one address fetched over HTTP into memory, read by read with the
// message loop served in between.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace convert::Moddown {

using Bytes = std::vector<uint8_t>;

constexpr const char* kUserAgent = "Microsoft Internet Explorer 6.0";

// The bytes each read asks for: -1 gives 2048, anything else below 1024 gives 1024.
int32_t ChunkSizeFor(int32_t requested);

// The response body of a GET for `url` (an empty sequence when nothing came; a shorter one
// when the transfer broke off), and whether a body that had begun broke off: the server's
// answer came, but its body ended early (the size limit, the time limit, a lost connection,
// fewer bytes than the Content-Length stated). Such bytes are the start of a file, never a
// whole picture, even when they begin like one. Never raises. Only http and https addresses
// are fetched. An answer that is not a success ("HTTP 404 Not Found") is not read at all.
struct Fetched {
  Bytes bytes;
  bool brokenOff = false;
  // Why no whole body came, in words: no answer (and why), an HTTP status that is not a
  // success, the body broken off (and why). Empty when the body came whole.
  std::string failure;
};
// `keepWaiting` and `deadline` go with the request (platform::HttpRequest): asked while the
// transfer waits, false cancels it; the moment it must be over by.
Fetched Fetch(platform::Services& services, const std::string& url, int32_t chunkSize,
              std::function<bool()> keepWaiting = {},
              std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace convert::Moddown
