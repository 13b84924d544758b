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
// `path` when one is there, else the default (0666 less the umask). A file replaced also
// gives the new one its owner and group, where this user may set them. Returns why it
// failed, or an empty string; on failure nothing is left behind. The first such write into a
// folder in a process first removes what interrupted ones left there
// (RemoveStaleTemporaries).
std::string WriteTempBeside(const std::string& path, std::string_view bytes, std::string& temp,
                            int mode = -1);

// Renames `temp` over `path` in one step: `path` shows either what it held or all of `temp`.
// On failure `temp` is removed. Returns why it failed, or an empty string.
std::string ReplaceWith(const std::string& temp, const std::string& path);

// Why `path` may not be replaced: something other than a plain file stands there (a link,
// a pipe, a folder, a device), which a download must not write over or through. Empty when
// a plain file or nothing is there.
std::string NotAPlainFile(const std::string& path);

// Removes from `folder` the temporary files interrupted writes left: only names of this
// writer's own form (".NAME.vantrel-PID-N.tmp", an extension after it), regular files of
// this user's, whose process is gone or which are more than a day old. Returns how many.
int RemoveStaleTemporaries(const std::string& folder);

// The file a path names once its symbolic links are followed (the path itself when it is
// none, or a link that leads nowhere readable); the file need not exist.
std::string FinalTarget(const std::string& path);

// Why a saved document may not replace what `path` names (links followed): a device, a
// named pipe, a folder or a socket stands there. Empty for a regular file or nothing.
std::string NotReplaceable(const std::string& path);

// How many other names (hard links) the regular file at `path` has; 0 when none or no file.
long OtherNames(const std::string& path);

// Both: `path` ends up holding all of `bytes`, or (on failure) what it held before.
std::string WriteFileAtomic(const std::string& path, std::string_view bytes, int mode = -1);

}  // namespace platform
