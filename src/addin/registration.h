// How the add-in presents itself to a host: its class name, its add-in entries and version.
// A host registry (the word processor's, or the desktop app's) reads these.
#pragma once

namespace addin {

struct Registration {
  const char* progId;
  const char* registryRoot;  // the host's add-ins live below this key
  const char* friendlyName;
  const char* description;
  int loadBehavior;  // 3: loaded and connected at the host's start-up
  const char* version;
  // WPS loads a COM add-in only when its ProgID is also a string value of this key, its
  // per-user allow-list (below HKEY_CURRENT_USER).
  const char* wpsAllowList;
};

inline constexpr Registration kRegistration = {
    "Vantrel.Connect",
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Word",
    "QUINOR",
    "Vantrel Converter",
    3,
    VANTREL_VERSION,  // the project's version, given by the build
    "Software\\Kingsoft\\Office\\WPS\\AddinsWL",
};

// Load behaviour bits a host tests.
inline constexpr int kLoadConnected = 1;
inline constexpr int kLoadAtStartup = 2;

}  // namespace addin
