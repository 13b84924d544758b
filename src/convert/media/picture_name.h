// Where a downloaded picture is stored: the picture folder beside the add-in, and a file
// name taken from the last part of the picture's address that can never leave that folder.
#pragma once

#include <string>
#include <string_view>

namespace convert {

// The folder remote pictures are stored in: `addinFolder` (ending in a separator) + "images"
// and the separator ("\" on Windows, "/" elsewhere).
std::string PictureFolder(const std::string& addinFolder);

// The file name for a download of `address`: the part after its last "/", cut before its
// first "?". Empty when that part is empty (an address ending in "/"). Anything that could
// reach outside the folder or that the file system reserves is removed: "\" and what stands
// before it, control characters, the characters Windows forbids (":" takes drive letters
// with it), trailing dots and blanks, and device names ("CON", "NUL", ...) get a "_" in
// front. A part that leaves nothing usable gets a name made from the whole address.
std::u16string DownloadFileName(std::u16string_view address);

}  // namespace convert
