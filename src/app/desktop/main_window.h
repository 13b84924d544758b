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
class QMimeData;
class QTimer;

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
  // A new document holding `text`, one paragraph per line, as pasting it into an empty
  // document of the word processor makes it; unsaved, named after its first line. Asks to
  // save the changes of the document shown first; false when the user keeps it.
  bool NewFromText(const QString& text);
  // Paste and New from Clipboard: the clipboard's text (the plain text of rich content)
  // becomes a new document; a file copied in a file manager is opened.
  bool PasteClipboard();
  // The text a clipboard or a drop carries: its plain text, or the plain text of its HTML.
  static QString PlainTextOf(const QMimeData& mime);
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
  QAction* pasteAction() const { return paste_; }
  QAction* saveAsAction() const { return saveAs_; }
  // A message of the app's own, shown in place of the host's status text for `ms`
  // milliseconds (0: until the next one or the next text of the host's). The status bar
  // shows one text at a time, always in this one label.
  void Notify(const QString& text, int ms = 5000);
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
  void ShowStatus();
  // The hint an empty window shows: how to bring a document in.
  void UpdateHint();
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
  QString hostStatus_;  // the status bar text the host shows: the add-in's, or "Ready"
  QString notice_;      // the app's own message, shown over it while it lasts
  QTimer* noticeTimer_ = nullptr;
  QString undoUnavailable_;      // why the last run cannot be undone; empty when it can
  QList<QAction*> fileActions_;  // disabled while a run works on the document
  QAction* undo_ = nullptr;
  QAction* paste_ = nullptr;
  QAction* saveAs_ = nullptr;
  CommandBarView* bars_ = nullptr;
  DocumentServices runServices_;  // before the dialog, which keeps a reference
  std::unique_ptr<FrmaddinInstance> frmaddin_;
  std::unique_ptr<addin::Connect> connect_;  // after the dialog: it goes first
};

}  // namespace desktop
