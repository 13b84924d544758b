// Remote picture download: one address fetched over HTTP into memory, read by read with the
// message loop served in between.
#pragma once

#include <cstdint>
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
// are fetched.
struct Fetched {
  Bytes bytes;
  bool brokenOff = false;
};
Fetched Fetch(platform::Services& services, const std::string& url, int32_t chunkSize);

}  // namespace convert::Moddown
