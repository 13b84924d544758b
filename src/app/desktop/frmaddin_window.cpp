#include "frmaddin_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "dialog/layout.h"
#include "face_icons.h"

namespace desktop {

namespace lay = dialog::layout;

// The dialog's values are 0 empty, 1 ticked, 2 grayed; Qt orders them Unchecked,
// PartiallyChecked, Checked.
int OptionBox::ValueOf(Qt::CheckState s) {
  return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
}

Qt::CheckState OptionBox::StateOf(int value) {
  return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// A grayed box that is clicked becomes ticked, as the platform's own check boxes do.
void OptionBox::nextCheckState() {
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

namespace {

// The red warning as rich text that fits its label whole. The label holds five lines of the
// classic 12-pixel face; a CJK face has a roomier line gap, so the lines are drawn closer,
// as close as it takes: the last line's full height counts too, and where a line breaks
// depends on the face.
QString WarningHtml(const QFont& font, int width, int height) {
  auto html = [](int lineHeight) {
    return QString("<div style=\"white-space:pre-wrap; line-height:%1%\">%2</div>")
        .arg(lineHeight)
        .arg(QString::fromUtf8(lay::kWarning).toHtmlEscaped());
  };
  QTextDocument doc;
  doc.setDocumentMargin(0);  // as a label lays out its text
  doc.setDefaultFont(font);
  doc.setTextWidth(width);
  int lineHeight = static_cast<int>(100.0 * (height / 5.0) / QFontMetricsF(font).lineSpacing());
  for (; lineHeight > 50; lineHeight -= 2) {
    doc.setHtml(html(lineHeight));
    if (doc.size().height() <= height) break;
  }
  return html(lineHeight);
}

}  // namespace

FrmaddinWindow::FrmaddinWindow(host::Application& app, platform::Services& services)
    : QDialog(nullptr), form_(app, services) {
  // No owner window: the dialog stands on its own, and the host stays usable (modeless).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(false);
  setObjectName("Frmaddin");
  setWindowTitle(QString::fromUtf8(lay::kCaption));
  setWindowIcon(VantrelIcon());
  scale_ = std::max(1.0, logicalDpiX() / 96.0);

  // The form's classic 9-point face; CJK first so that captions do not mix two fonts.
  QFont f = font();
  f.setFamilies({"Noto Sans CJK SC", "Noto Sans CJK", f.family()});
  f.setPointSizeF(9);
  setFont(f);

  BuildBoxes();
  ok_ = MakeButton(this, lay::kOKCaption, lay::kOKButton, "OKButton");
  connect(ok_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  cancel_ = MakeButton(this, lay::kCancelCaption, lay::kCancelButton, "CancelButton");
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });

  BuildLabels();
  // Progress must show while a step works without yielding: paint the label at once.
  form_.onLabtip = [this](const std::string& text) {
    labtip_->setText(QString::fromStdString(text));
    labtip_->repaint();
  };
  // Between steps the window lives: it repaints, and Cancel can be pressed. The document
  // view is not drawn meanwhile (screen updating is off), so this costs next to nothing.
  form_.cancelRequested = [this] {
    QCoreApplication::processEvents();
    cancelled_ = cancelRequested_;
    return cancelled_;
  };

  setFixedSize(Px(lay::kClientWidth), Px(lay::kClientHeight));
  ShowBoxes();
}

void FrmaddinWindow::Place(QWidget* w, const dialog::TwipsRect& r) {
  w->setGeometry(Px(r.left), Px(r.top), Px(r.width), Px(r.height));
}

QPushButton* FrmaddinWindow::MakeButton(QWidget* parent, const char* caption,
                                        const dialog::TwipsRect& r, const QString& name) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);  // Enter in a check box must not start a run
  Place(b, r);
  return b;
}

// The two frames: the conversions' boxes with Select all / Invert, and the extra options.
void FrmaddinWindow::BuildBoxes() {
  frame_ = new QGroupBox(QString::fromUtf8(lay::kFrameCaption), this);
  frame_->setObjectName("Frame1");
  Place(frame_, lay::kFrame1);
  for (int i = 0; i < 2; ++i) {
    select_[static_cast<size_t>(i)] =
        MakeButton(frame_, lay::kSelectCaptions[static_cast<size_t>(i)],
                   lay::kCmdSelectAll[static_cast<size_t>(i)], QString("CmdSelectAll(%1)").arg(i));
    connect(select_[static_cast<size_t>(i)], &QPushButton::clicked, this,
            [this, i] { CmdSelectAll_Click(i); });
  }
  frame2_ = new QGroupBox(QString::fromUtf8(lay::kFrame2Caption), this);
  frame2_->setObjectName("Frame2");
  Place(frame2_, lay::kFrame2);
  for (int i = 0; i < dialog::kOptionCount; ++i) {
    auto idx = static_cast<size_t>(i);
    bool extra = dialog::IsExtra(i);
    auto* box =
        new OptionBox(QString::fromUtf8(dialog::Option(i).caption), extra ? frame2_ : frame_);
    box->setObjectName(QString("Chk_Type(%1)").arg(i));
    Place(box, extra ? lay::kExtraBox[idx - dialog::kBoxCount] : lay::kChkType[idx]);
    boxes_[idx] = box;
    // The run reads each box when its step comes up, so a change made while the run
    // yields reaches the steps still to come.
    connect(box, &QCheckBox::stateChanged, this,
            [this, idx](int s) { form_.Chk_Type[idx] = OptionBox::ValueOf(Qt::CheckState(s)); });
  }
}

// The warning in red and the progress line.
void FrmaddinWindow::BuildLabels() {
  label1_ = new QLabel(WarningHtml(font(), Px(lay::kLabel1.width), Px(lay::kLabel1.height)), this);
  label1_->setObjectName("Label1");
  label1_->setTextFormat(Qt::RichText);
  label1_->setWordWrap(true);
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette red = label1_->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  label1_->setPalette(red);
  Place(label1_, lay::kLabel1);

  labtip_ = new QLabel(QString::fromStdString(form_.Labtip()), this);
  labtip_->setObjectName("Labtip");
  labtip_->setTextFormat(Qt::PlainText);
  labtip_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Place(labtip_, lay::kLabtip);
}

FrmaddinWindow::~FrmaddinWindow() {
  form_.onLabtip = nullptr;
  form_.cancelRequested = nullptr;
}

int FrmaddinWindow::Px(int twips) const {
  return static_cast<int>(std::lround(twips * scale_ / lay::kTwipsPerPixel));
}

void FrmaddinWindow::ShowBoxes() {
  for (size_t i = 0; i < boxes_.size(); ++i) {
    QSignalBlocker quiet(boxes_[i]);
    boxes_[i]->setCheckState(OptionBox::StateOf(form_.Chk_Type[i]));
  }
}

void FrmaddinWindow::CmdSelectAll_Click(int index) {
  form_.CmdSelectAll_Click(index);
  ShowBoxes();
}

// During a run Cancel stops it before its next step; the window stays, its label saying
// so. Otherwise it hides the dialog with its state.
void FrmaddinWindow::CancelButton_Click() {
  if (running_) {
    cancelRequested_ = true;
    return;
  }
  form_.CancelButton_Click();
  hide();
}

void FrmaddinWindow::ResetLabtip() {
  if (!running_) form_.SetLabtip(lay::kReady);
}

void FrmaddinWindow::reject() { CancelButton_Click(); }

// The run takes place here, on the UI thread; it yields to the event loop where the run
// does, so the dialog stays live. OK is disabled meanwhile: a second press while the run
// yields would start a nested run on the same document.
void FrmaddinWindow::OKButton_Click() {
  if (running_ || runLock_) return;
  running_ = true;
  cancelRequested_ = cancelled_ = false;
  ok_->setEnabled(false);
  emit runStarted();
  form_.OKButton_Click();
  running_ = false;
  bool cancelled = cancelled_;  // a Cancel after the last step cancels nothing
  cancelRequested_ = cancelled_ = false;
  ok_->setEnabled(!runLock_);
  emit runFinished(cancelled);
  if (discardAfterRun_) deleteLater();
}

void FrmaddinWindow::SetRunLock(bool locked) {
  runLock_ = locked;
  ok_->setEnabled(!locked && !running_);
}

void FrmaddinWindow::Discard() {
  hide();
  if (discarded_) return;
  discarded_ = true;
  emit discarded();
  // The run on the stack still needs this window; it goes once the run has returned.
  if (running_)
    discardAfterRun_ = true;
  else
    deleteLater();
}

// The close box discards the dialog: the next showing starts from the defaults.
void FrmaddinWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  Discard();
}

void FrmaddinWindow::showEvent(QShowEvent* e) {
  form_.Show();
  QDialog::showEvent(e);
}

FrmaddinInstance::FrmaddinInstance(host::Application& app, platform::Services& services,
                                   QWidget* centreOn)
    : app_(app), services_(services), centreOn_(centreOn) {}

FrmaddinInstance::~FrmaddinInstance() {
  if (window_ && !window_->running()) delete window_.data();
}

void FrmaddinInstance::Show() {
  if (!window_) {
    auto* w = new FrmaddinWindow(app_, services_);
    window_ = w;
    w->SetRunLock(runs_ > 0);
    connect(w, &FrmaddinWindow::discarded, this, [this, w] {
      if (window_ == w) window_ = nullptr;
    });
    connect(w, &FrmaddinWindow::runStarted, this, [this] {
      ++runs_;
      emit runStarted();
    });
    connect(w, &FrmaddinWindow::runFinished, this, [this](bool cancelled) {
      --runs_;
      if (window_) window_->SetRunLock(runs_ > 0);
      emit runFinished(cancelled);
    });
    // Shown without an owner: centred on the host's window when there is one in view.
    QRect area = centreOn_ && centreOn_->isVisible() ? centreOn_->frameGeometry()
                                                     : w->screen()->availableGeometry();
    w->move(area.center() - w->rect().center());
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void FrmaddinInstance::ResetLabtip() {
  if (window_) window_->ResetLabtip();
}

void FrmaddinInstance::Unload() {
  if (!window_) return;
  FrmaddinWindow* w = window_;
  window_ = nullptr;
  w->Discard();
}

}  // namespace desktop
