// host/ served by the real word processor: every host object a thin wrapper over the host's
// automation object, called late-bound, so the conversions run unchanged inside the host.
#pragma once

#include <memory>

#include "host/commandbars.h"
#include "host/host.h"
#include "host_com/dispatch.h"

namespace host_com {

// The host's Application object as host::Application. The wrapper keeps its own reference.
std::unique_ptr<host::Application> WrapApplication(IDispatch* application);

// The Office button events interface (_CommandBarButtonEvents) and its Click member.
extern const IID DIID_CommandBarButtonEvents;
constexpr DISPID kDispidClick = 1;

}  // namespace host_com
