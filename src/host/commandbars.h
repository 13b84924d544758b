// The host's command bars as the add-in's connection sees them: toolbars found and added by
// name, their buttons, and a button's click event. Free of any toolkit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/host.h"

namespace host {

// Office constants the connection uses.
enum : int {
  msoBarLeft = 0,
  msoBarTop = 1,
  msoBarRight = 2,
  msoBarBottom = 3,
  msoBarFloating = 4,
  msoControlButton = 1,
  msoButtonAutomatic = 0,
  msoButtonIcon = 1,
  msoButtonCaption = 2,
  msoButtonIconAndCaption = 3,
  msoButtonIconAndWrapCaption = 7,
  msoButtonIconAndCaptionBelow = 11,
  msoButtonWrapCaption = 14,
  msoButtonIconAndWrapCaptionBelow = 15,
};

// Texts here are UTF-8. Every member raises host::Error once its bar or button was deleted.
class CommandBarButton {
 public:
  // The click event: the button clicked, and CancelDefault, which a handler may set to keep
  // the host from running the button's own action (our host's buttons have none).
  using ClickHandler = std::function<void(CommandBarButton& ctrl, bool& cancelDefault)>;

  virtual ~CommandBarButton() = default;
  virtual int Style() = 0;
  virtual void SetStyle(int v) = 0;
  virtual std::string Caption() = 0;
  virtual void SetCaption(const std::string& v) = 0;
  virtual int FaceId() = 0;
  virtual void SetFaceId(int v) = 0;
  virtual std::string TooltipText() = 0;
  virtual void SetTooltipText(const std::string& v) = 0;
  // One handler per button, as a class that declares the button WithEvents holds it; an empty
  // handler unhooks it.
  virtual void SetClickHandler(ClickHandler handler) = 0;
  // Clicks the button, as the user does.
  virtual void Execute() = 0;
};

class CommandBarControls {
 public:
  virtual ~CommandBarControls() = default;
  virtual long Count() = 0;
  // Adds a control at the end; type 1 (msoControlButton) is the only type this host offers.
  virtual std::shared_ptr<CommandBarButton> Add(int type = msoControlButton) = 0;
  virtual std::shared_ptr<CommandBarButton> Item(long index) = 0;  // from 1
};

class CommandBar {
 public:
  virtual ~CommandBar() = default;
  virtual std::string Name() = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool v) = 0;
  virtual int Position() = 0;
  virtual void SetPosition(int v) = 0;
  virtual std::shared_ptr<CommandBarControls> Controls() = 0;
  virtual void Delete() = 0;
};

class CommandBars {
 public:
  virtual ~CommandBars() = default;
  virtual long Count() = 0;
  // The bar of that name; raises host::Error when there is none.
  virtual std::shared_ptr<CommandBar> Item(const std::string& name) = 0;
  virtual std::shared_ptr<CommandBar> Item(long index) = 0;  // from 1
  // A new bar, kept between starts of the host; raises when the name is taken.
  virtual std::shared_ptr<CommandBar> Add(const std::string& name) = 0;
};

}  // namespace host
