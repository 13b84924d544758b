/*
 * Picks the per-user picture folder and creates images/ in it, with filesystem failures returned
 * as text through error codes. DefaultPictureFolder drops that text, so a caller that wants the
 * cause has to call EnsurePictureFolder itself.
 */
#include "app/common/picture_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::string EnsurePictureFolder(const std::string& folder) {
  std::error_code ec;
  fs::path images = fs::path(folder.empty() ? std::string(".") : folder) / "images";
  fs::create_directories(images, ec);
  if (ec) return "cannot create " + images.string() + ": " + ec.message();
  if (!fs::is_directory(images, ec)) return "cannot create " + images.string() + ": not a folder";
  return {};
}

std::string DefaultPictureFolder() {
  // The XDG base-directory rules: a relative XDG_DATA_HOME is to be ignored.
  std::string folder;
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data && data[0] == '/')
    folder = std::string(data);
  else if (home && *home)
    folder = std::string(home) + "/.local/share";
  else
    folder = ".";
  // Each branch above leaves at least one character, so back() is valid; "/data" and "/data/" both
  // end as "/data/vantrel/".
  if (folder.back() != '/') folder += '/';
  folder += "vantrel/";
  EnsurePictureFolder(folder);
  return folder;
}

}  // namespace app
