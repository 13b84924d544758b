/*
 * Takes the folder from the target of Linux's /proc/self/exe link, or "." when the link cannot be
 * read.
 */
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/platform.h"

namespace platform {

std::string ProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  // A program directly in the root keeps the slash: "/app" gives "/", while "/opt/app" gives
  // "/opt".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace platform
