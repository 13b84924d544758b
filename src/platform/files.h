// The file system as the picture conversions use it: whether a file is there, writing a
// byte sequence to a file, and where a relative path points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class Existence { No, Yes, Unknown };

// Whether a file (anything but a folder) exists at `path`; Unknown when the question cannot
// be answered (a name the file system rejects, a folder that cannot be searched).
Existence FileExists(const std::string& path);

// Writes `bytes` to the file `path`, creating it or replacing what it held. Returns the
// failure's description, or an empty string on success.
std::string WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// `path` itself when it is absolute or `folder` is empty; otherwise `path` within `folder`.
std::string ResolvePath(const std::string& folder, const std::string& path);

}  // namespace platform
