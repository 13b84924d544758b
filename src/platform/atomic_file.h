// Writing a file so that no reader ever sees it half written: the bytes go whole into a new
// file of their own beside the destination, which is then renamed over the destination.
// The document saver, the batch's backups and the picture downloads all write this way.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` into a new file of this call's own in the folder of `path` (created
// exclusively, so that no other writer, thread or process, shares it; flushed to disk) and
// puts its name in `temp`. `mode` gives the new file's permissions; -1: those of the file at
// `path` when one is there, else the default (0666 less the umask). Returns why it failed,
// or an empty string; on failure nothing is left behind.
std::string WriteTempBeside(const std::string& path, std::string_view bytes, std::string& temp,
                            int mode = -1);

// Renames `temp` over `path` in one step: `path` shows either what it held or all of `temp`.
// On failure `temp` is removed. Returns why it failed, or an empty string.
std::string ReplaceWith(const std::string& temp, const std::string& path);

// Why `path` may not be replaced: something other than a plain file stands there (a link,
// a pipe, a folder, a device), which a download must not write over or through. Empty when
// a plain file or nothing is there.
std::string NotAPlainFile(const std::string& path);

// Both: `path` ends up holding all of `bytes`, or (on failure) what it held before.
std::string WriteFileAtomic(const std::string& path, std::string_view bytes, int mode = -1);

}  // namespace platform
