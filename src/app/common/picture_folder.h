// Where the command and the desktop app keep remote pictures they download: a folder of the
// user's own, since the program's folder is not writable once the program is installed.
#pragma once

#include <string>

namespace app {

// The per-user data folder "$XDG_DATA_HOME/vantrel/" (or "~/.local/share/vantrel/" when
// XDG_DATA_HOME is unset, empty or not absolute), always ending in '/'. Its "images/" is
// created, with any missing parent, when missing.
//
// When "images/" cannot be created (a read-only home, no HOME at all: then the folder is
// "./vantrel/" of the current folder) the folder is still returned and nothing is thrown;
// each download then fails on its own and the run reports it as that picture's error, which
// the command counts as a step error.
std::string DefaultPictureFolder();

// Creates `folder`/images/ (and `folder`) when missing. Returns an empty string, or why it
// could not be created. `folder` may end in '/' or not.
std::string EnsurePictureFolder(const std::string& folder);

}  // namespace app
