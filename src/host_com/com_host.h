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

// What the add-in's own windows and files ask of the host beyond host/, for an application
// made by WrapApplication (anything else answers "nothing"); neither raises.
// The folder of the active document, empty when it has never been saved (or none is open).
std::u16string ActiveDocumentFolder(host::Application& app);
// The host's active window (Window.Hwnd), null when the host has none or does not say.
HWND ActiveWindowHandle(host::Application& app);

// The Office button events interface (_CommandBarButtonEvents) and its Click member.
extern const IID DIID_CommandBarButtonEvents;
constexpr DISPID kDispidClick = 1;

}  // namespace host_com
