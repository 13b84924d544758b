// host/ served by LibreOffice Writer from inside soffice: the conversions run unchanged on a
// Writer document through its UNO API. Writer has no character offsets, so the host keeps
// its own index of the body's paragraphs (para_index.h) and turns each offset into a
// paragraph and a step count only when it makes a cursor for an edit; text is read from the
// index, never from Writer. Ranges, literal marks and the places the reading keeps are
// offsets kept here, not live Writer cursors, which would slow every edit.
#pragma once

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <functional>
#include <memory>
#include <string>

#include "host/host.h"
#include "host_uno/para_index.h"

namespace host_uno {

// How many calls into Writer the host made (for the benchmark's calls per paragraph).
long UnoCalls();
// How long those calls took, in seconds (nested calls counted once each).
double UnoSeconds();

// An application whose active document is `model`; `status` shows a text in the document
// window's status bar (empty: cleared). Screen updating off locks the model's controllers.
std::unique_ptr<host::Application> MakeApplication(
    const css::uno::Reference<css::uno::XComponentContext>& context,
    const css::uno::Reference<css::frame::XModel>& model,
    std::function<void(const std::string&)> status);

}  // namespace host_uno
