// vantrel-desktop-bench FILE [RUNS]: the desktop app's road on one document, timed as a user
// meets it: opening it, the toolbar button and OK with the default choice (the snapshot for
// Undo, the steps, the converted document drawn), and Undo. The view lays a document out
// lazily, what is in sight first: each phase is timed until the document shows at its top,
// then until it is laid out whole. Prints the median of RUNS (default 5) in seconds, with
// the steps the dialog showed during a run. bench/desktop runs it.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "main_window.h"
#include "support/recording_services.h"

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

  std::map<std::string, std::vector<double>> times;
  QElapsedTimer t;
  // Shown: the event loop has drawn the window once. Laid out: the rest of the layout done.
  auto shown = [&](const char* what) {
    QCoreApplication::processEvents();
    times[std::string(what) + ", shown"].push_back(t.nsecsElapsed() / 1e9);
    window.preview()->document()->documentLayout()->documentSize();
    times[std::string(what) + ", laid out"].push_back(t.nsecsElapsed() / 1e9);
  };
  int steps = 0;
  for (int i = 0; i < runs; ++i) {
    t.start();
    if (!window.OpenFile(file)) return 1;
    shown("open");

    QToolBar* bar = window.commandBars().toolBars().at(0);
    desktop::CommandBarView::Buttons(bar).at(0)->click();
    desktop::FrmaddinWindow* dialog = window.frmaddin().window();
    steps = 0;
    dialog->form().onStep = [&](const dialog::Step&) { ++steps; };
    t.start();
    dialog->OKButton()->click();
    shown("convert (OK to converted document)");
    dialog->form().onStep = nullptr;

    t.start();
    if (!window.UndoConversion()) return 1;
    shown("undo");
  }
  std::printf("%s: median of %d runs, seconds\n", argv[1], runs);
  for (const auto& [what, v] : times) std::printf("  %-45s %.3f\n", what.c_str(), Median(v));
  std::printf("  steps shown in the dialog during a run: %d; message boxes: %zu\n", steps,
              services.boxes.size());
  return 0;
}
