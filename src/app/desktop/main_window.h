// The host window: the open document as a read-only preview, the host's command bars with
// the add-in's toolbar, the status bar, opening and saving files, and taking conversions
// back. The add-in is connected when the window is made and disconnected when it closes.
#pragma once

#include <QMainWindow>
#include <memory>

#include "addin/connect.h"
#include "command_bar_view.h"
#include "conversion_undo.h"
#include "desktop_application.h"
#include "document_services.h"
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
  // Draws the document again; the view stays where it was (after a run or an undo) or goes
  // to the top (another document).
  void RefreshPreview(bool keepPosition = true);
  // Restores the document as it was before the last conversion run still to be undone.
  bool UndoConversion();

  addin::Connect& connection() { return *connect_; }
  bool connected() const { return connected_; }
  FrmaddinInstance& frmaddin() { return *frmaddin_; }
  CommandBarView& commandBars() { return *bars_; }
  PreviewView* preview() const { return preview_; }
  QLabel* statusText() const { return statusText_; }
  const QString& filePath() const { return path_; }
  bool modified() const { return modified_; }
  QAction* undoAction() const { return undo_; }
  // What the status bar shows when the add-in gives it back (StatusBar = False).
  static QString DefaultStatusText();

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
  void RunStarted();
  void RunFinished(bool cancelled);
  void Report(const QString& text);
  void FillToolbarMenu(QMenu* menu);
  // Where relative picture paths resolve: the open document's folder (empty: never saved).
  std::string DocumentFolder() const;
  // A document other than the one shown: a fresh state, nothing to undo.
  void ShowNewDocument(std::shared_ptr<model::Doc> doc);

  DesktopApplication& app_;
  platform::Services& services_;
  std::shared_ptr<model::Doc> doc_;
  QString path_;
  // The document's states are numbered: the one on screen, the one last saved (or opened);
  // a run that changes the document makes a new one, an undo goes back to an earlier one.
  int state_ = 0, savedState_ = 0, lastState_ = 0;
  bool modified_ = false;
  ConversionUndo undoStack_;
  uint64_t fingerprintBeforeRun_ = 0;
  bool snapshotTaken_ = false;
  bool connected_ = false;
  bool closeAfterRun_ = false;
  PreviewView* preview_ = nullptr;
  QLabel* statusText_ = nullptr;
  QList<QAction*> fileActions_;  // disabled while a run works on the document
  QAction* undo_ = nullptr;
  CommandBarView* bars_ = nullptr;
  DocumentServices runServices_;  // before the dialog, which keeps a reference
  std::unique_ptr<FrmaddinInstance> frmaddin_;
  std::unique_ptr<addin::Connect> connect_;  // after the dialog: it goes first
};

}  // namespace desktop
