// Shorthands the download tests use over convert::Moddown.
#pragma once

#include <string>

#include "convert/media/moddown.h"

namespace convert::Moddown {

// Fetch's bytes alone.
inline Bytes DownloadBytes(platform::Services& services, const std::string& url,
                           int32_t chunkSize) {
  return Fetch(services, url, chunkSize).bytes;
}

// True while the sequence has never been given an element.
inline bool IsArrayEmpty(const Bytes& bytes) { return bytes.empty(); }

}  // namespace convert::Moddown
