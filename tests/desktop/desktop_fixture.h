// What the desktop app's tests share: a host window over a fresh settings folder, and
// small helpers for the dialog's boxes and for pictures.
#pragma once

#include <QBuffer>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "dialog/layout.h"
#include "docx/source.h"
#include "host/text.h"
#include "main_window.h"
#include "model/command_bars.h"
#include "support/recording_services.h"
#include "translations.h"

namespace desktop_test {

using desktop::FrmaddinWindow;
using desktop::OptionBox;

// A host window over a fresh settings folder; message boxes are recorded, never shown.
struct Host {
  // A null barsText writes no file, so the window starts without saved bars; any other text, even
  // an empty one, is on disk before the window is built with that path.
  explicit Host(const QString& barsText = {}) {
    if (!barsText.isNull()) Write(BarsFile(), barsText.toUtf8());
    window = std::make_unique<desktop::MainWindow>(app, services, BarsFile());
    window->show();
    // Handles the events that show() posted, so a test sees the window laid out and on screen.
    QCoreApplication::processEvents();
  }
  // The window was built on app and services, so it goes first, while they and the folder still
  // exist. Its place as the last member gives the same order.
  ~Host() { window.reset(); }

  QString BarsFile() const { return dir.filePath("config/commandbars"); }
  // Gives a null string when the file can't be opened, so a check that some text is absent also
  // passes when there is no file.
  QString ReadBars() const {
    QFile f(BarsFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Makes the parent folder first, since a fresh temporary folder has no "config" in it. QVERIFY
  // here returns from Write alone: the test is marked failed, but its caller runs on.
  static void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The file is not opened in text mode, so line ends such as "\r\n" reach the disk as given.
  QString WriteFile(const QString& name, const QString& text) const {
    QString path = dir.filePath(name);
    Write(path, text.toUtf8());
    return path;
  }

  QToolBar* VantrelBar() const {
    for (QToolBar* t : window->commandBars().toolBars())
      if (t->windowTitle() == "Vantrel") return t;
    return nullptr;
  }
  // Call it only while the bar is up with its button, as at(0) needs one. The pointer returned is
  // the add-in's current dialog; the caller doesn't own it.
  FrmaddinWindow* ClickVantrel() {
    desktop::CommandBarView::Buttons(VantrelBar()).at(0)->click();
    QCoreApplication::processEvents();
    return window->frmaddin().window();
  }
  std::string Text() { return host::Utf8(app.ActiveDocument()->Content()->GetText()); }
  model::CommandBarSet& bars() { return *app.commandBarSet(); }

  QTemporaryDir dir;
  platform::RecordingServices services;
  desktop::DesktopApplication app;
  std::unique_ptr<desktop::MainWindow> window;
};

// Reads the first kBoxCount boxes, not the extras after them. A mismatch with the form's state is
// only logged, and the widget's value is the one returned.
inline std::array<int, dialog::kBoxCount> Values(FrmaddinWindow* w) {
  std::array<int, dialog::kBoxCount> v{};
  for (int i = 0; i < dialog::kBoxCount; ++i) {
    v[size_t(i)] = OptionBox::ValueOf(w->Chk_Type(i)->checkState());
    // The widget and the state the run reads never differ.
    if (v[size_t(i)] != w->form().Chk_Type[size_t(i)])
      qWarning("box %d: widget %d, state %d", i, v[size_t(i)], w->form().Chk_Type[size_t(i)]);
  }
  return v;
}

inline std::array<int, dialog::kBoxCount> Defaults() {
  std::array<int, dialog::kBoxCount> v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = dialog::Boxes()[i].defaultValue;
  return v;
}

// Ticks exactly the boxes given.
inline void OnlyBoxes(FrmaddinWindow* w, std::initializer_list<int> ticked) {
  // Sets states directly instead of clicking, so the result doesn't depend on what a box held
  // before, grayed included. The extra boxes keep their state.
  for (int i = 0; i < dialog::kBoxCount; ++i)
    w->Chk_Type(i)->setCheckState(std::count(ticked.begin(), ticked.end(), i) ? Qt::Checked
                                                                              : Qt::Unchecked);
}

inline QImage Picture(int w, int h, QColor color) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  return img;
}

// The buffer is not opened here because save() opens a closed device for writing itself.
inline QByteArray Png(const QImage& img) {
  QByteArray png;
  QBuffer buf(&png);
  img.save(&buf, "PNG");
  return png;
}

// Converts through the dialog's own Px, so the expected geometry follows its scale instead of
// fixed pixel numbers.
inline QRect Px(FrmaddinWindow* w, const dialog::TwipsRect& r) {
  return QRect(w->Px(r.left), w->Px(r.top), w->Px(r.width), w->Px(r.height));
}

// Counts over the whole application, not one Host; a dialog that is hidden but still alive is left
// out.
inline int VisibleDialogs() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<FrmaddinWindow*>(w) && w->isVisible()) ++n;
  return n;
}

// The test classes, each run by desktop_test.cpp's main.
int RunCommandBarsTest(int argc, char** argv);
int RunDialogTest(int argc, char** argv);
int RunDocumentTest(int argc, char** argv);
int RunPasteTest(int argc, char** argv);
int RunPreviewTest(int argc, char** argv);

}  // namespace desktop_test
