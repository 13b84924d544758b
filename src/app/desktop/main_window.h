// The host window: the open document as a read-only preview, the host's command bars with
// the add-in's toolbar, the status bar, and opening and saving files. The add-in is
// connected when the window is made and disconnected when it closes.
#pragma once

#include <QMainWindow>
#include <memory>

#include "addin/connect.h"
#include "command_bar_view.h"
#include "desktop_application.h"
#include "frmaddin_window.h"
#include "preview.h"

class QAction;
class QLabel;

namespace desktop {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `commandBarsFile`: where the command bars are kept between starts (empty: not kept).
  MainWindow(DesktopApplication& app, platform::Services& services, QString commandBarsFile);
  ~MainWindow() override;

  // Both report failures in a message box and return false.
  bool OpenFile(const QString& path);
  bool SaveTo(const QString& path);
  void RefreshPreview();

  addin::Connect& connection() { return *connect_; }
  bool connected() const { return connected_; }
  FrmaddinInstance& frmaddin() { return *frmaddin_; }
  CommandBarView& commandBars() { return *bars_; }
  PreviewView* preview() const { return preview_; }
  QLabel* statusText() const { return statusText_; }
  const QString& filePath() const { return path_; }
  bool modified() const { return modified_; }

  // The add-in's load and unload, as the host does them at start and at exit.
  void ConnectAddin();
  void DisconnectAddin();

  // The toolbars' context menu: show, hide or delete each command bar.
  QMenu* createPopupMenu() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void BuildMenus();
  void NewBlankDocument();
  void Open();
  bool Save();
  bool SaveAs();
  bool MayDiscard();
  void UpdateTitle();
  void SetRunUnderWay(bool on);
  void Report(const std::string& text);

  DesktopApplication& app_;
  platform::Services& services_;
  std::shared_ptr<model::Doc> doc_;
  QString path_;
  bool modified_ = false;
  bool connected_ = false;
  bool closeAfterRun_ = false;
  PreviewView* preview_ = nullptr;
  QLabel* statusText_ = nullptr;
  QList<QAction*> fileActions_;  // disabled while a run works on the document
  CommandBarView* bars_ = nullptr;
  std::unique_ptr<FrmaddinInstance> frmaddin_;
  std::unique_ptr<addin::Connect> connect_;  // after the dialog: it goes first
};

}  // namespace desktop
