#include "main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "addin/registration.h"
#include "face_icons.h"
#include "file_errors.h"
#include "host/ignoring.h"
#include "open_file.h"

namespace desktop {

namespace {

constexpr const char* kTitle = "Vantrel";

// Paths go out in the file system's own encoding, while Std gives UTF-8 for names and messages;
// mixing the two up would break non-ASCII file names where the encodings differ.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string Std(const QString& s) { return s.toStdString(); }

bool IsDocx(const QString& path) { return path.endsWith(".docx", Qt::CaseInsensitive); }

// The name a pasted text goes by until it is saved: its first line with something to say,
// without Markdown's markers or characters a file name cannot hold, as the word processor
// suggests the first line when a new document is saved.
QString NameFromText(const QString& text) {
  static const QRegularExpression kMarker(R"(^(\s*([#>]+|[-*+]|\d+[.)])\s+)+)");
  static const QRegularExpression kUnfit(R"([*_~`\[\]()|<>:"/\\?\x00-\x1F$]+)");
  for (QStringView line : QStringView(text).split(u'\n')) {
    QString name = line.toString().remove(kMarker).replace(kUnfit, " ").simplified();
    if (name.isEmpty()) continue;
    if (name.size() > 40) name = name.left(40).trimmed();
    return name;
  }
  return MainWindow::tr("Pasted text");
}

}  // namespace

MainWindow::MainWindow(DesktopApplication& app, platform::Services& services,
                       QString commandBarsFile)
    : app_(app), services_(services), runServices_(services, [this] { return DocumentFolder(); }) {
  setWindowIcon(VantrelIcon());
  setAcceptDrops(true);
  resize(960, 680);

  preview_ = new PreviewView(this);
  setCentralWidget(preview_);
  statusText_ = new QLabel(this);
  statusText_->setObjectName("StatusBarText");
  statusBar()->addWidget(statusText_, 1);
  hostStatus_ = DefaultStatusText();
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  connect(noticeTimer_, &QTimer::timeout, this, [this] {
    notice_.clear();
    ShowStatus();
  });
  ShowStatus();
  app_.onStatusBar = [this](const std::string& text) {
    // The add-in gives the status bar back by setting it to False, as the word processor
    // understands it: its own text returns. The host's newer text replaces any message.
    hostStatus_ = text == "False" ? DefaultStatusText() : QString::fromStdString(text);
    notice_.clear();
    noticeTimer_->stop();
    ShowStatus();
    statusText_->repaint();  // the run does not yield between its progress texts
  };
  // With screen updating off the document view is not repainted, as in the word processor.
  app_.onScreenUpdating = [this](bool on) { preview_->viewport()->setUpdatesEnabled(on); };

  BuildMenus();
  bars_ = new CommandBarView(this, app_.commandBarSet(), std::move(commandBarsFile), services_);
  frmaddin_ = std::make_unique<FrmaddinInstance>(app_, runServices_, this);
  connect(frmaddin_.get(), &FrmaddinInstance::runStarted, this, [this] { RunStarted(); });
  connect(frmaddin_.get(), &FrmaddinInstance::runFinished, this,
          [this](bool cancelled) { RunFinished(cancelled); });
  connect_ = std::make_unique<addin::Connect>(services_, *frmaddin_);

  NewBlankDocument();
  ConnectAddin();
}

// After a normal close the add-in is already disconnected and the first call does nothing. The
// callbacks capture this window and the application object outlives it, so they are cleared here.
MainWindow::~MainWindow() {
  DisconnectAddin();
  app_.onStatusBar = nullptr;
  app_.onScreenUpdating = nullptr;
}

QString MainWindow::DefaultStatusText() { return tr("Ready"); }

void MainWindow::Notify(const QString& text, int ms) {
  notice_ = text;
  if (ms > 0)
    noticeTimer_->start(ms);
  else
    noticeTimer_->stop();
  ShowStatus();
}

void MainWindow::ShowStatus() { statusText_->setText(notice_.isEmpty() ? hostStatus_ : notice_); }

// The run's services call this through a lambda, so the folder follows the current path after an
// open or a Save As.
std::string MainWindow::DocumentFolder() const {
  return path_.isEmpty() ? std::string() : LocalPath(QFileInfo(path_).absolutePath());
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QAction* newDoc = file->addAction(style()->standardIcon(QStyle::SP_FileIcon), tr("&New"),
                                    QKeySequence::New, this, [this] {
                                      if (MayDiscard()) NewBlankDocument();
                                    });
  QAction* fromClipboard = file->addAction(FaceIcon(kPasteFaceId), tr("New from &Clipboard"), this,
                                           [this] { PasteClipboard(); });
  fromClipboard->setObjectName("NewFromClipboard");
  QAction* open = file->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                  tr("&Open..."), QKeySequence::Open, this, [this] { Open(); });
  QAction* save = file->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("&Save"),
                                  QKeySequence::Save, this, [this] { Save(); });
  // Not every platform's key set names a Save As key: the word processors' own is fixed.
  saveAs_ = file->addAction(tr("Save &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                            [this] { SaveAs(); });
  file->addSeparator();
  file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  undo_ = edit->addAction(tr("&Undo Conversion"), QKeySequence::Undo, this,
                          [this] { UndoConversion(); });
  undo_->setObjectName("UndoConversion");
  undo_->setEnabled(false);
  edit->addSeparator();
  // The app views and converts, it does not edit: what is pasted becomes a new document.
  paste_ = edit->addAction(FaceIcon(kPasteFaceId), tr("&Paste"), QKeySequence::Paste, this,
                           [this] { PasteClipboard(); });
  paste_->setObjectName("Paste");
  paste_->setToolTip(tr("Paste a copied answer as a new document (Ctrl+V)"));
  fileActions_ = {newDoc, fromClipboard, open, save, saveAs_, paste_};

  QMenu* view = menuBar()->addMenu(tr("&View"));
  QAction* top = view->addAction(tr("Go to &Beginning"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                                 this, [this] { preview_->GoTo(false); });
  top->setObjectName("GoToBeginning");
  QAction* end = view->addAction(tr("Go to &End"), QKeySequence(Qt::CTRL | Qt::Key_End), this,
                                 [this] { preview_->GoTo(true); });
  end->setObjectName("GoToEnd");
  view->addSeparator();
  QMenu* bars = view->addMenu(tr("&Toolbars"));
  connect(bars, &QMenu::aboutToShow, this, [this, bars] {
    bars->clear();
    FillToolbarMenu(bars);
  });

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About"), this, [this] {
    const auto& r = addin::kRegistration;
    QMessageBox::about(
        this, tr("About Vantrel"),
        tr("<b>Vantrel</b> %1<br>Turns the Markdown written in a document into the "
           "document's own formatting.<br>A viewer with conversion, not an editor: open a "
           "document, convert it, check it, save it.<br><br>Add-in: %2 (%3), %4")
            .arg(r.version, r.friendlyName, r.description, r.progId));
  });

  QToolBar* standard = addToolBar(tr("Standard"));
  standard->setObjectName("Standard");
  standard->setMovable(false);
  standard->addActions({newDoc, open, save, paste_});
  // The paste button carries its caption: it is the way in for a copied answer.
  if (auto* b = qobject_cast<QToolButton*>(standard->widgetForAction(paste_)))
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void MainWindow::ConnectAddin() {
  if (connected_) return;
  // Load behaviour 3: loaded and connected when the host starts.
  if ((addin::kRegistration.loadBehavior & addin::kLoadAtStartup) == 0) return;
  try {
    connect_->AddinInstance_OnConnection(&app_, addin::ext_cm_Startup);
    connected_ = true;
  } catch (const std::exception& e) {
    Report(tr("The add-in “%1” could not be connected: %2")
               .arg(addin::kRegistration.friendlyName, CauseOf(e.what(), {}, FileTask::Other)));
  }
}

void MainWindow::DisconnectAddin() {
  if (!connected_) return;
  connected_ = false;
  try {
    connect_->AddinInstance_OnDisconnection(addin::ext_dm_HostShutdown);
  } catch (const std::exception& e) {
    Report(tr("The add-in “%1” could not be disconnected: %2")
               .arg(addin::kRegistration.friendlyName, CauseOf(e.what(), {}, FileTask::Other)));
  }
}

// Replaces the document without asking, so callers check MayDiscard first. The empty path makes
// Save ask for a file name, and the name set here becomes the suggestion.
void MainWindow::NewBlankDocument() {
  auto doc = desktop::NewDocument();
  doc->SetName(Std(tr("Document1")));
  path_.clear();
  ShowNewDocument(std::move(doc));
}

void MainWindow::ShowNewDocument(std::shared_ptr<model::Doc> doc) {
  doc_ = std::move(doc);
  app_.Open(doc_);
  undoStack_.Clear();
  state_ = savedState_ = ++lastState_;
  modified_ = false;
  UpdateTitle();
  RefreshPreview(false);
  undo_->setEnabled(false);
  undoUnavailable_.clear();
  // The dialog's label told of the last document's run.
  frmaddin_->ResetLabtip();
  UpdateHint();
}

void MainWindow::UpdateHint() {
  // Only a window with nothing brought in yet: an empty file opened is what the user chose.
  bool blank = path_.isEmpty() && !modified_ && doc_->story().Length() <= 1;
  preview_->setPlaceholderText(
      blank ? tr("To begin, bring in a document:\n\n"
                 "• paste an answer copied from a chat (Ctrl+V, or the Paste button),\n"
                 "• drop a file or text on this window, or\n"
                 "• open a .docx, .md or .txt file (Ctrl+O).\n\n"
                 "Then press Vantrel, choose what to convert and press OK.")
            : QString());
}

QString MainWindow::PlainTextOf(const QMimeData& mime) {
  if (mime.hasText()) return mime.text();
  if (mime.hasHtml()) return QTextDocumentFragment::fromHtml(mime.html()).toPlainText();
  return {};
}

bool MainWindow::PasteClipboard() {
  if (frmaddin_->runUnderWay()) return false;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  QMimeData none;
  if (!mime) mime = &none;
  // A file copied in a file manager: its address comes with it as text, the file is meant.
  if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile() &&
      !QFileInfo(mime->urls().first().toLocalFile()).isDir()) {
    if (!MayDiscard()) return false;
    return OpenFile(mime->urls().first().toLocalFile());
  }
  QString text = PlainTextOf(*mime);
  if (text.trimmed().isEmpty()) {
    Notify(tr("The clipboard holds no text to paste"));
    return false;
  }
  return NewFromText(text);
}

bool MainWindow::NewFromText(const QString& text) {
  if (frmaddin_->runUnderWay() || !MayDiscard()) return false;
  QString name = NameFromText(text);
  std::shared_ptr<model::Doc> doc;
  try {
    doc = TextDocument(text.toStdString(), Std(name));
  } catch (const std::exception& e) {
    Report(tr("The pasted text cannot be shown: %1.").arg(CauseOf(e.what(), {}, FileTask::Other)));
    return false;
  }
  doc->SetName(Std(name));
  path_.clear();
  ShowNewDocument(std::move(doc));
  // Never saved: closing it or bringing in another asks to save it first.
  savedState_ = 0;
  modified_ = true;
  UpdateTitle();
  UpdateHint();
  Notify(tr("Pasted as a new document: press Vantrel and OK to convert it, then Save"), 10000);
  return true;
}

void MainWindow::Open() {
  if (!MayDiscard()) return;
  QString dir = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
  QString path = QFileDialog::getOpenFileName(
      this, tr("Open"), dir, tr("Documents (*.docx *.md *.markdown *.txt);;All files (*)"));
  if (!path.isEmpty()) OpenFile(path);
}

bool MainWindow::OpenFile(const QString& path) {
  std::shared_ptr<model::Doc> doc;
  try {
    doc = OpenDocument(LocalPath(path));
  } catch (const std::exception& e) {
    Report(OpenFailure(path, e.what()));
    return false;
  }
  doc->SetName(Std(QFileInfo(path).fileName()));
  path_ = QFileInfo(path).absoluteFilePath();
  ShowNewDocument(std::move(doc));
  Notify(tr("Opened %1").arg(QFileInfo(path).fileName()), 4000);
  return true;
}

// Only a .docx is written back in place. A document opened from Markdown or text goes through Save
// As, so its source file is not overwritten with a package.
bool MainWindow::Save() {
  if (!path_.isEmpty() && IsDocx(path_)) return SaveTo(path_);
  return SaveAs();
}

bool MainWindow::SaveAs() {
  // The folder and the name up to the last dot are kept: notes.v2.md is suggested as
  // notes.v2.docx.
  QString suggested = path_.isEmpty() ? QString::fromStdString(doc_->name()) + ".docx"
                                      : QFileInfo(path_).path() + "/" +
                                            QFileInfo(path_).completeBaseName() + ".docx";
  QString path =
      QFileDialog::getSaveFileName(this, tr("Save As"), suggested, tr("Word documents (*.docx)"));
  if (path.isEmpty()) return false;
  if (!IsDocx(path)) path += ".docx";
  return SaveTo(path);
}

bool MainWindow::SaveTo(const QString& path) {
  long others = 0;
  try {
    others = SaveDocument(*doc_, LocalPath(path));
  } catch (const std::exception& e) {
    Report(SaveFailure(path, e.what()));
    return false;
  }
  // Said, so that nobody believes every name of the file now holds the converted document.
  if (others > 0)
    services_.MsgBox(Std(tr("“%1” has %n other name(s) (hard links) that still hold the "
                            "document as it was before this save.",
                            nullptr, static_cast<int>(others))
                             .arg(QDir::toNativeSeparators(path))),
                     platform::vbInformation, kTitle);
  path_ = QFileInfo(path).absoluteFilePath();
  doc_->SetName(Std(QFileInfo(path).fileName()));
  savedState_ = state_;
  modified_ = false;
  UpdateTitle();
  UpdateHint();
  Notify(tr("Saved %1").arg(QFileInfo(path).fileName()), 4000);
  return true;
}

// Returns true when the current document may be replaced or closed. Answering Yes is not enough by
// itself: a failed write or a cancelled file dialog makes Save return false, and the document
// stays. Answering No lets the changes go.
bool MainWindow::MayDiscard() {
  if (!modified_) return true;
  constexpr int vbYesNoCancel = 3, vbCancel = 2, vbYes = 6;
  int answer = services_.MsgBox(
      Std(tr("Save the changes to “%1”?").arg(QString::fromStdString(doc_->name()))),
      vbYesNoCancel | platform::vbExclamation, kTitle);
  if (answer == vbYes) return Save();
  return answer != vbCancel;
}

void MainWindow::UpdateTitle() {
  // Qt shows the [*] as its modified marker, or as nothing, according to setWindowModified.
  setWindowTitle(QString::fromStdString(doc_->name()) + "[*] - Vantrel");
  setWindowModified(modified_);
}

void MainWindow::RefreshPreview(bool keepPosition) { preview_->Show(*doc_, keepPosition); }

void MainWindow::SetRunUnderWay(bool on) {
  // The run took the document when it began: no other document may replace it meanwhile.
  for (QAction* a : fileActions_) a->setEnabled(!on);
  // Undo comes back only if a snapshot is left, so RunFinished drops a useless one before calling
  // this.
  undo_->setEnabled(!on && undoStack_.CanUndo());
}

// Before the run touches the document, it is written aside for Undo. A document that cannot
// be written aside is still converted: the user was warned to keep a copy, and is told.
void MainWindow::RunStarted() {
  SetRunUnderWay(true);
  fingerprintBeforeRun_ = Fingerprint(*doc_);
  snapshotTaken_ = false;
  undoUnavailable_.clear();
  try {
    undoStack_.Take(*doc_, state_);
    snapshotTaken_ = true;
  } catch (const std::exception& e) {
    // Told once the run is over: its progress texts take the status bar meanwhile.
    undoUnavailable_ =
        tr("This conversion cannot be undone: %1.").arg(CauseOf(e.what(), {}, FileTask::Save));
  }
}

void MainWindow::RunFinished(bool cancelled) {
  bool changed = Fingerprint(*doc_) != fingerprintBeforeRun_;
  if (changed) {
    state_ = ++lastState_;
  } else if (snapshotTaken_) {
    undoStack_.DropLast();  // nothing converted: nothing to take back, nothing to save
  }
  modified_ = state_ != savedState_;
  SetRunUnderWay(false);
  UpdateTitle();
  RefreshPreview();
  if (cancelled)
    Notify(changed ? tr("Conversion cancelled: the steps done before stay; "
                        "Edit › Undo Conversion restores the document.")
                   : tr("Conversion cancelled before anything was converted."),
           0);
  else if (!changed)
    Notify(tr("Nothing was converted: the document holds no Markdown of the kinds ticked."), 0);
  else if (!undoUnavailable_.isEmpty())
    Notify(undoUnavailable_, 0);
  if (closeAfterRun_) QTimer::singleShot(0, this, &QWidget::close);
}

bool MainWindow::UndoConversion() {
  if (frmaddin_->runUnderWay() || !undoStack_.CanUndo()) return false;
  ConversionUndo::Restored r;
  try {
    r = undoStack_.Undo();
  } catch (const std::exception& e) {
    Report(tr("Cannot undo the conversion: %1.").arg(CauseOf(e.what(), {}, FileTask::Open)));
    return false;
  }
  r.doc->SetName(doc_->name());
  doc_ = r.doc;
  app_.Open(doc_);
  state_ = r.state;
  modified_ = state_ != savedState_;
  UpdateTitle();
  RefreshPreview();
  undo_->setEnabled(undoStack_.CanUndo());
  Notify(tr("Conversion undone"), 4000);
  return true;
}

void MainWindow::Report(const QString& text) {
  services_.MsgBox(Std(text), platform::vbCritical, kTitle);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (frmaddin_->runUnderWay()) {
    // The run is on the stack below this event; the window closes once it has returned.
    closeAfterRun_ = true;
    Notify(tr("Closing once the conversion has finished"), 0);
    e->ignore();
    return;
  }
  closeAfterRun_ = false;
  if (!MayDiscard()) {
    e->ignore();
    return;
  }
  DisconnectAddin();
  e->accept();
}

namespace {

bool DropsAFile(const QMimeData& m) {
  return m.hasUrls() && !m.urls().isEmpty() && m.urls().first().isLocalFile();
}

}  // namespace

// A file dropped is opened; text dropped (a selection dragged from a browser or an editor)
// becomes a new document, as pasted text does.
void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  const QMimeData* m = e->mimeData();
  if (frmaddin_->runUnderWay()) return;
  if (DropsAFile(*m) || m->hasText() || m->hasHtml()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  const QMimeData* m = e->mimeData();
  if (frmaddin_->runUnderWay()) return;
  e->acceptProposedAction();
  if (DropsAFile(*m)) {
    QString path = m->urls().first().toLocalFile();
    if (MayDiscard()) OpenFile(path);
    return;
  }
  QString text = PlainTextOf(*m);
  if (!text.trimmed().isEmpty()) NewFromText(text);
}

// Qt asks for this menu on a right click on the tool bars; it gets the same entries as View >
// Toolbars.
QMenu* MainWindow::createPopupMenu() {
  auto* menu = new QMenu(this);
  FillToolbarMenu(menu);
  return menu;
}

// With the add-in disconnected, or its bar still present, the menu holds just the view's own
// entries.
void MainWindow::FillToolbarMenu(QMenu* menu) {
  bars_->FillMenu(menu);
  if (!connected_) return;
  if (host::Ignoring([&] { app_.CommandBars()->Item(addin::kBarName); })) return;  // still there
  // The add-in's bar was deleted: connecting the add-in again puts it back, as the word
  // processor does when an add-in is switched off and on.
  QAction* restore = new QAction(QString::fromUtf8(addin::kBarName), menu);
  restore->setCheckable(true);
  restore->setEnabled(!frmaddin_->runUnderWay());
  // Disconnecting comes first, since ConnectAddin returns at once while the add-in counts as
  // connected.
  connect(restore, &QAction::toggled, this, [this] {
    DisconnectAddin();
    ConnectAddin();
  });
  QList<QAction*> actions = menu->actions();
  // Puts the entry at the top; with a null position insertAction appends, which covers an empty
  // menu.
  menu->insertAction(actions.isEmpty() ? nullptr : actions.first(), restore);
}

}  // namespace desktop
