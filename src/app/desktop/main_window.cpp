#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "addin/registration.h"
#include "face_icons.h"
#include "open_file.h"

namespace desktop {

namespace {

constexpr const char* kTitle = "Vantrel";

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool IsDocx(const QString& path) { return path.endsWith(".docx", Qt::CaseInsensitive); }

}  // namespace

MainWindow::MainWindow(DesktopApplication& app, platform::Services& services,
                       QString commandBarsFile)
    : app_(app), services_(services) {
  setWindowIcon(VantrelIcon());
  setAcceptDrops(true);
  resize(960, 680);

  preview_ = new PreviewView(this);
  setCentralWidget(preview_);
  statusText_ = new QLabel(this);
  statusText_->setObjectName("StatusBarText");
  statusBar()->addWidget(statusText_, 1);
  app_.onStatusBar = [this](const std::string& text) {
    statusText_->setText(QString::fromStdString(text));
    statusText_->repaint();  // the run does not yield between its progress texts
  };
  // With screen updating off the document view is not repainted, as in the word processor.
  app_.onScreenUpdating = [this](bool on) { preview_->viewport()->setUpdatesEnabled(on); };

  BuildMenus();
  bars_ = new CommandBarView(this, app_.commandBarSet(), std::move(commandBarsFile), services_);
  frmaddin_ = std::make_unique<FrmaddinInstance>(app_, services_, this);
  connect(frmaddin_.get(), &FrmaddinInstance::runStarted, this, [this] { SetRunUnderWay(true); });
  connect(frmaddin_.get(), &FrmaddinInstance::runFinished, this, [this] {
    SetRunUnderWay(false);
    modified_ = true;
    UpdateTitle();
    RefreshPreview();
    if (closeAfterRun_) QTimer::singleShot(0, this, &QWidget::close);
  });
  connect_ = std::make_unique<addin::Connect>(services_, *frmaddin_);

  NewBlankDocument();
  ConnectAddin();
}

MainWindow::~MainWindow() {
  DisconnectAddin();
  app_.onStatusBar = nullptr;
  app_.onScreenUpdating = nullptr;
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("文件(&F)"));
  QAction* newDoc = file->addAction(style()->standardIcon(QStyle::SP_FileIcon), tr("新建(&N)"),
                                    QKeySequence::New, this, [this] {
                                      if (MayDiscard()) NewBlankDocument();
                                    });
  QAction* open = file->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                  tr("打开(&O)..."), QKeySequence::Open, this, [this] { Open(); });
  QAction* save = file->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                  tr("保存(&S)"), QKeySequence::Save, this, [this] { Save(); });
  QAction* saveAs =
      file->addAction(tr("另存为(&A)..."), QKeySequence::SaveAs, this, [this] { SaveAs(); });
  file->addSeparator();
  file->addAction(tr("退出(&X)"), QKeySequence::Quit, this, &QWidget::close);
  fileActions_ = {newDoc, open, save, saveAs};

  QMenu* view = menuBar()->addMenu(tr("视图(&V)"));
  QMenu* bars = view->addMenu(tr("工具栏(&T)"));
  connect(bars, &QMenu::aboutToShow, this, [this, bars] {
    bars->clear();
    bars_->FillMenu(bars);
  });

  QMenu* help = menuBar()->addMenu(tr("帮助(&H)"));
  help->addAction(tr("关于(&A)"), this, [this] {
    const auto& r = addin::kRegistration;
    QMessageBox::about(this, tr("关于 Vantrel"),
                       tr("<b>Vantrel</b> %1<br>把文档中的 Markdown 标记转换为文档自己的格式。"
                          "<br><br>加载项: %2 (%3), %4")
                           .arg(r.version, r.friendlyName, r.description, r.progId));
  });

  QToolBar* standard = addToolBar(tr("常用"));
  standard->setObjectName("Standard");
  standard->setMovable(false);
  standard->addActions({newDoc, open, save});
}

void MainWindow::ConnectAddin() {
  if (connected_) return;
  // Load behaviour 3: loaded and connected when the host starts.
  if ((addin::kRegistration.loadBehavior & addin::kLoadAtStartup) == 0) return;
  try {
    connect_->AddinInstance_OnConnection(&app_, addin::ext_cm_Startup);
    connected_ = true;
  } catch (const std::exception& e) {
    services_.MsgBox(
        std::string("加载项“") + addin::kRegistration.friendlyName + "”未能连接: " + e.what(),
        platform::vbCritical, kTitle);
  }
}

void MainWindow::DisconnectAddin() {
  if (!connected_) return;
  connected_ = false;
  try {
    connect_->AddinInstance_OnDisconnection(addin::ext_dm_HostShutdown);
  } catch (const std::exception& e) {
    services_.MsgBox(
        std::string("加载项“") + addin::kRegistration.friendlyName + "”未能断开: " + e.what(),
        platform::vbCritical, kTitle);
  }
}

void MainWindow::NewBlankDocument() {
  doc_ = desktop::NewDocument();
  doc_->name = "文档1";
  app_.Open(doc_);
  path_.clear();
  modified_ = false;
  UpdateTitle();
  RefreshPreview();
}

void MainWindow::Open() {
  if (!MayDiscard()) return;
  QString dir = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
  QString path = QFileDialog::getOpenFileName(
      this, tr("打开"), dir, tr("文档 (*.docx *.md *.markdown *.txt);;所有文件 (*)"));
  if (!path.isEmpty()) OpenFile(path);
}

bool MainWindow::OpenFile(const QString& path) {
  std::shared_ptr<model::Doc> doc;
  try {
    doc = OpenDocument(LocalPath(path));
  } catch (const std::exception& e) {
    Report("无法打开“" + path.toStdString() + "”: " + e.what());
    return false;
  }
  doc->name = QFileInfo(path).fileName().toStdString();
  doc_ = doc;
  app_.Open(doc_);
  path_ = QFileInfo(path).absoluteFilePath();
  modified_ = false;
  UpdateTitle();
  RefreshPreview();
  statusBar()->showMessage(tr("已打开 %1").arg(QFileInfo(path).fileName()), 4000);
  return true;
}

bool MainWindow::Save() {
  if (!path_.isEmpty() && IsDocx(path_)) return SaveTo(path_);
  return SaveAs();
}

bool MainWindow::SaveAs() {
  QString suggested = path_.isEmpty() ? QString::fromStdString(doc_->name) + ".docx"
                                      : QFileInfo(path_).path() + "/" +
                                            QFileInfo(path_).completeBaseName() + ".docx";
  QString path =
      QFileDialog::getSaveFileName(this, tr("另存为"), suggested, tr("Word 文档 (*.docx)"));
  if (path.isEmpty()) return false;
  if (!IsDocx(path)) path += ".docx";
  return SaveTo(path);
}

bool MainWindow::SaveTo(const QString& path) {
  try {
    SaveDocument(*doc_, LocalPath(path));
  } catch (const std::exception& e) {
    Report("无法保存“" + path.toStdString() + "”: " + e.what());
    return false;
  }
  path_ = QFileInfo(path).absoluteFilePath();
  doc_->name = QFileInfo(path).fileName().toStdString();
  modified_ = false;
  UpdateTitle();
  statusBar()->showMessage(tr("已保存 %1").arg(QFileInfo(path).fileName()), 4000);
  return true;
}

bool MainWindow::MayDiscard() {
  if (!modified_) return true;
  constexpr int vbYesNoCancel = 3, vbCancel = 2, vbYes = 6;
  int answer = services_.MsgBox("是否保存对“" + doc_->name + "”的更改？",
                                vbYesNoCancel | platform::vbExclamation, kTitle);
  if (answer == vbYes) return Save();
  return answer != vbCancel;
}

void MainWindow::UpdateTitle() {
  setWindowTitle(QString::fromStdString(doc_->name) + "[*] - Vantrel");
  setWindowModified(modified_);
}

void MainWindow::RefreshPreview() {
  int at = preview_->verticalScrollBar()->value();
  preview_->Show(*doc_);
  preview_->verticalScrollBar()->setValue(at);
}

void MainWindow::SetRunUnderWay(bool on) {
  // The run took the document when it began: no other document may replace it meanwhile.
  for (QAction* a : fileActions_) a->setEnabled(!on);
}

void MainWindow::Report(const std::string& text) {
  services_.MsgBox(text, platform::vbCritical, kTitle);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (frmaddin_->runUnderWay()) {
    // The run is on the stack below this event; the window closes once it has returned.
    closeAfterRun_ = true;
    statusBar()->showMessage(tr("转换结束后关闭"));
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

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  const QMimeData* m = e->mimeData();
  if (m->hasUrls() && !m->urls().isEmpty() && m->urls().first().isLocalFile() &&
      !frmaddin_->runUnderWay())
    e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  QString path = e->mimeData()->urls().first().toLocalFile();
  e->acceptProposedAction();
  if (MayDiscard()) OpenFile(path);
}

QMenu* MainWindow::createPopupMenu() {
  auto* menu = new QMenu(this);
  bars_->FillMenu(menu);
  return menu;
}

}  // namespace desktop
