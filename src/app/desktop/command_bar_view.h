// The host's command bars on screen: each visible bar a toolbar of the main window, each
// button a tool button with its face, caption and tip. The bars are kept in a settings file
// between starts, as the word processor keeps its own.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "model/command_bars.h"
#include "platform/platform.h"

class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace desktop {

class CommandBarView : public QObject {
  Q_OBJECT
 public:
  // Reads `file` now (a missing or damaged file gives fewer bars, never a failure) and writes
  // it after every change; an empty name keeps nothing. Failures of a button's click
  // handler are reported with `services`.
  CommandBarView(QMainWindow* window, std::shared_ptr<model::CommandBarSet> bars, QString file,
                 platform::Services& services);
  ~CommandBarView() override;

  const std::vector<QToolBar*>& toolBars() const { return toolBars_; }
  // The tool buttons of one of those toolbars, in the bar's order.
  static std::vector<QToolButton*> Buttons(QToolBar* bar);
  // Rebuilds the toolbars now; changes otherwise show once the event loop runs.
  void Rebuild();
  // Adds an entry per bar: a check to show or hide it, and one to delete it.
  void FillMenu(QMenu* menu);

 private:
  void Changed();
  void Save();
  void Click(const std::shared_ptr<host::CommandBarButton>& button);

  QMainWindow* window_;
  std::shared_ptr<model::CommandBarSet> bars_;
  QString file_;
  platform::Services& services_;
  std::vector<QToolBar*> toolBars_;
  bool rebuildPending_ = false;
  int clicks_ = 0;  // click handlers on the stack: their toolbars must stay until they return
};

}  // namespace desktop
