// The desktop host's tests on the offscreen platform, one test class after another: the
// add-in's toolbar, the conversion dialog, the document around the runs, pasting, and the
// preview.
#include "desktop_fixture.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  int failed = 0;
  for (auto run :
       {desktop_test::RunCommandBarsTest, desktop_test::RunDialogTest,
        desktop_test::RunDocumentTest, desktop_test::RunPasteTest, desktop_test::RunPreviewTest})
    failed += run(argc, argv);
  return failed;
}
