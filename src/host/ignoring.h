// Runs a call whose failure the caller deliberately lets pass.
#pragma once

#include <exception>

namespace host {

// Runs `call`; a failure it raises is swallowed. Says whether it went through.
template <typename F>
bool Ignoring(F&& call) {
  try {
    call();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace host
