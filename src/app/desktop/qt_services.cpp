/*
 * Turns the numeric message-box convention of the conversions into Qt calls and back, and passes
 * on event processing and the picture folder. A request's number is split into an icon part and a
 * button part, the box is shown, and the button pressed is mapped back to the convention's answer.
 * No state is kept between calls.
 */
#include "qt_services.h"

#include <QApplication>
#include <QMessageBox>

#include "app/common/picture_folder.h"

namespace desktop {

namespace {

// Message-box button sets and answers, as the add-in's convention numbers them.
enum : int {
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
};
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Zero and numbers not listed give a box with OK alone.
QMessageBox::StandardButtons ButtonsOf(int set) {
  switch (set) {
    case vbOKCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case vbAbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case vbYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case vbYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case vbRetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

// OK has no case of its own: it reaches the default, as would a value not listed here.
int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Cancel:
      return vbCancel;
    case QMessageBox::Abort:
      return vbAbort;
    case QMessageBox::Retry:
      return vbRetry;
    case QMessageBox::Ignore:
      return vbIgnore;
    case QMessageBox::Yes:
      return vbYes;
    case QMessageBox::No:
      return vbNo;
    default:
      return vbOK;
  }
}

}  // namespace

int QtServices::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The masks pick separate bits: 33 (1 | 32) gives 32 here, the question icon, and 1 under 0x0F,
  // OK and Cancel.
  switch (buttons & 0x70) {
    case platform::vbCritical:
      icon = QMessageBox::Critical;
      break;
    case 32:
      icon = QMessageBox::Question;
      break;
    case platform::vbExclamation:
      icon = QMessageBox::Warning;
      break;
    case platform::vbInformation:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(prompt),
                  ButtonsOf(buttons & 0x0F), QApplication::activeWindow());
  // exec() blocks the caller until the box is answered, while its own event loop keeps windows
  // painting.
  return AnswerOf(box.exec());
}

// User input is handled too, so slots can run before this returns to its caller.
void QtServices::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The program's folder is not writable once the app is installed: downloads go to the
// user's own data folder, as the command's do.
std::string QtServices::LibraryFolder() { return app::DefaultPictureFolder(); }

}  // namespace desktop
