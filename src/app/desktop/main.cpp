// vantrel-desktop [FILE]: the host window with the add-in connected.
#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>

#include "addin/registration.h"
#include "main_window.h"
#include "platform/memory.h"
#include "qt_services.h"
#include "translations.h"

// Starts the Qt application, reads the command line, then builds the host window over its services
// and application object and runs the event loop until it ends.
int main(int argc, char** argv) {
  platform::TuneHeap();
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("vantrel");
  QApplication::setApplicationDisplayName("Vantrel");
  QApplication::setApplicationVersion(addin::kRegistration.version);

  desktop::Translations translations(QLocale::system());

  QCommandLineParser args;
  args.setApplicationDescription(QCoreApplication::translate(
      "main", "Vantrel: Markdown in a document becomes its own formatting."));
  args.addHelpOption();
  args.addVersionOption();
  args.addPositionalArgument(
      "file", QCoreApplication::translate("main", "A .docx, .md or .txt file to open."), "[FILE]");
  args.process(qapp);

  // Both objects must outlive the window, which keeps references to them and whose destructor
  // still uses them; locals are destroyed in reverse order, so they are declared first.
  desktop::QtServices services;
  desktop::DesktopApplication app;
  QString bars =
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/commandbars";
  desktop::MainWindow window(app, services, bars);
  window.show();
  // The window is already shown with a blank document, so a failed open leaves that one in place.
  if (!args.positionalArguments().isEmpty()) window.OpenFile(args.positionalArguments().first());
  return qapp.exec();
}
