// vantrel-desktop-bench FILE [RUNS]: the desktop app's road on one document, timed as a user
// meets it: opening it (read and drawn), the toolbar button and OK with the default choice
// until the converted document is drawn (the snapshot for Undo, the steps, the drawing),
// and Undo. Prints the median of RUNS (default 5) for each, in seconds, with the number of
// progress texts the dialog's label showed during one run. bench/desktop runs it.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "main_window.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vantrel-desktop-bench FILE [RUNS]\n");
    return 1;
  }
  QString file = QString::fromLocal8Bit(argv[1]);
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  platform::RecordingServices services;  // offline; message boxes are counted, not shown
  services.onDoEvents = [] { QCoreApplication::processEvents(); };
  desktop::DesktopApplication app;
  desktop::MainWindow window(app, services, QString());
  window.resize(960, 800);
  window.show();
  QCoreApplication::processEvents();

  std::vector<double> open, run, undo;
  int labels = 0;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    if (!window.OpenFile(file)) return 1;
    QCoreApplication::processEvents();
    open.push_back(t.nsecsElapsed() / 1e9);

    QToolBar* bar = window.commandBars().toolBars().at(0);
    desktop::CommandBarView::Buttons(bar).at(0)->click();
    desktop::FrmaddinWindow* dialog = window.frmaddin().window();
    labels = 0;
    dialog->form().onStep = [&](const dialog::Step&) { ++labels; };
    t.restart();
    dialog->OKButton()->click();
    QCoreApplication::processEvents();
    run.push_back(t.nsecsElapsed() / 1e9);
    dialog->form().onStep = nullptr;

    t.restart();
    if (!window.UndoConversion()) return 1;
    QCoreApplication::processEvents();
    undo.push_back(t.nsecsElapsed() / 1e9);
  }
  std::printf("file\t%s\nopen\t%.3f\nrun\t%.3f\nundo\t%.3f\nsteps shown\t%d\nmessage boxes\t%zu\n",
              argv[1], Median(open), Median(run), Median(undo), labels,
              services.boxes.size() / size_t(runs));
  return 0;
}
