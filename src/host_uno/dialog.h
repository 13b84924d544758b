// The conversion dialog inside Writer: one per document window, modeless.
#pragma once

#include <array>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <functional>
#include <string>

#include "dialog/frmaddin.h"

namespace host_uno {

// The conversion run the dialog's OK starts: on the window's document, with the boxes'
// values; `label` shows a progress text in the dialog, `message` a message box. Returns the
// status label's last text.
using RunFn =
    std::function<std::string(const css::uno::Reference<css::frame::XFrame>& frame,
                              const std::array<int, dialog::kOptionCount>& values,
                              const std::function<void(const std::string&)>& label,
                              const std::function<void(const std::string&, int)>& message)>;

// Shows the dialog of `frame`'s window, made with its defaults the first time, as it was
// left after that; brought forward when it is open already.
void ShowDialog(const css::uno::Reference<css::uno::XComponentContext>& context,
                const css::uno::Reference<css::frame::XFrame>& frame, RunFn run);

// Presses OK on the dialog of `frame`'s window, as a click does; false when it has none.
// `label`: the status label's text afterwards.
bool PressDialogOK(const css::uno::Reference<css::frame::XFrame>& frame, std::string& label);

}  // namespace host_uno
