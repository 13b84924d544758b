// The file system as the picture conversions use it: whether a file is there, and where a
// relative path points. Files are written through atomic_file.h.
#pragma once

#include <string>

namespace platform {

enum class Existence { No, Yes, Unknown };

// Whether a file (anything but a folder) exists at `path`; Unknown when the question cannot
// be answered (a name the file system rejects, a folder that cannot be searched).
Existence FileExists(const std::string& path);

// `path` itself when it is absolute or `folder` is empty; otherwise `path` within `folder`.
std::string ResolvePath(const std::string& folder, const std::string& path);

}  // namespace platform
