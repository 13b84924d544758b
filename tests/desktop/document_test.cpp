// The open document around the runs: opening, undo and cancel, pictures beside the document,
// and the app's own language.
#include <sys/stat.h>
#include <unistd.h>

#include "desktop_fixture.h"
#include "platform/http.h"
#include "support/local_http.h"

namespace desktop_test {

class DocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void openFailsWithAMessageAndDropsOpen() {
    Host h;
    QVERIFY(!h.window->OpenFile(h.dir.filePath("missing.md")));
    QCOMPARE(h.services.boxes.size(), size_t(1));
    QCOMPARE(h.services.boxes[0].buttons, int(platform::vbCritical));
    QString md = h.WriteFile("dropped.md", "dropped");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(md)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.window.get(), &drop);
    QCOMPARE(h.Text(), std::string("dropped\r"));
    QCOMPARE(h.window->filePath(), QFileInfo(md).absoluteFilePath());
  }

  // Files that cannot be opened or saved: the message names the file once and says in words
  // what is wrong, in the user's language only.
  void fileErrorsNameTheFileOnceInWords() {
    struct Case {
      const char* name;
      std::function<QString(Host&)> make;  // the path to open, or to save to when it is
      bool save;
      const char* says;
    };
    auto truncated = [](Host& h) {
      QString whole = h.dir.filePath("whole.docx");
      [&] { QVERIFY(h.window->SaveTo(whole)); }();
      QFile f(whole);
      [&] { QVERIFY(f.open(QIODevice::ReadOnly)); }();
      return h.WriteFile("cut short.docx", QString::fromLatin1(f.read(f.size() / 2)));
    };
    const Case cases[] = {
        {"missing", [](Host& h) { return h.dir.filePath("missing.md"); }, false,
         "there is no such file"},
        {"empty docx", [](Host& h) { return h.WriteFile("empty.docx", ""); }, false,
         "the file is empty"},
        {"truncated docx", truncated, false, "the file is incomplete"},
        {"text named docx", [](Host& h) { return h.WriteFile("notes.docx", "# not a zip"); }, false,
         "it is not a .docx document"},
        {"folder",
         [](Host& h) {
           QDir(h.dir.path()).mkdir("folder.md");
           return h.dir.filePath("folder.md");
         },
         false, "it is a folder, not a file"},
        {"no such folder", [](Host& h) { return h.dir.filePath("gone/out.docx"); }, true,
         "the folder it would be saved in does not exist"},
        // A named pipe no program writes to is refused after a second, not waited for.
        {"pipe",
         [](Host& h) {
           QString p = h.dir.filePath("answer.md");
           [&] { QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }();
           return p;
         },
         false, "it is not an ordinary file"},
    };
    for (bool chinese : {false, true}) {
      std::unique_ptr<desktop::Translations> zh;
      if (chinese) zh = std::make_unique<desktop::Translations>(QLocale(QLocale::Chinese));
      for (const Case& c : cases) {
        Host h;
        QString path = c.make(h);
        QVERIFY(c.save ? !h.window->SaveTo(path) : !h.window->OpenFile(path));
        QCOMPARE(h.services.boxes.size(), size_t(1));
        QCOMPARE(h.services.boxes[0].buttons, int(platform::vbCritical));
        QString prompt = QString::fromStdString(h.services.boxes[0].prompt);
        QVERIFY2(prompt.count(QFileInfo(path).fileName()) == 1, qPrintable(prompt));
        QVERIFY2(prompt.contains(path), qPrintable(prompt));
        QString words = QString(prompt).remove(path);
        if (chinese) {
          // Nothing English is left once the path and the formats' names are taken out.
          words.remove(QRegularExpression(R"(\.?(docx|doc|md|txt|UTF-8|UTF-16|GB18030))"));
          QVERIFY2(!words.contains(QRegularExpression("[A-Za-z]{2,}")), qPrintable(prompt));
        } else {
          QVERIFY2(words.contains(c.says), qPrintable(prompt));
        }
      }
    }
  }

  // A document saved over a file with another name (a hard link) is a new file: the other
  // name keeps the document as it was, and the user is told so.
  void savingOverAHardLinkSaysTheOtherNameKeepsTheOldDocument() {
    Host h;
    QString saved = h.dir.filePath("report.docx"), other = h.dir.filePath("copy.docx");
    QVERIFY(h.window->SaveTo(saved));
    QVERIFY(h.services.boxes.empty());
    QCOMPARE(::link(QFile::encodeName(saved).constData(), QFile::encodeName(other).constData()),
             0);
    QByteArray before = [&] {
      QFile f(other);
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }();
    QVERIFY(h.window->NewFromText("# Title\n\nchanged"));
    QVERIFY(h.window->SaveTo(saved));
    QCOMPARE(h.services.boxes.size(), size_t(1));
    QCOMPARE(h.services.boxes[0].buttons, int(platform::vbInformation));
    QString prompt = QString::fromStdString(h.services.boxes[0].prompt);
    QVERIFY2(prompt.contains(saved) && prompt.contains("1 other name"), qPrintable(prompt));
    QFile f(other);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
  }

  // Each run is taken back in turn, down to the document as opened; the title's mark of
  // change follows; saving works on the restored document.
  void undoTakesRunsBackOneByOne() {
    Host h;
    QString md = h.WriteFile("u.md", "**a** ~~b~~");
    QString docx = h.dir.filePath("u.docx");
    QVERIFY(h.window->OpenFile(md));
    QVERIFY(h.window->SaveTo(docx));
    QVERIFY(h.window->OpenFile(docx));
    QVERIFY(!h.window->undoAction()->isEnabled());
    FrmaddinWindow* w = h.ClickVantrel();
    OnlyBoxes(w, {2});  // bold
    w->OKButton()->click();
    QCOMPARE(h.Text(), std::string("a ~~b~~\r"));
    OnlyBoxes(w, {3});  // strikethrough
    w->OKButton()->click();
    QCOMPARE(h.Text(), std::string("a b\r"));
    QVERIFY(h.window->modified());
    QVERIFY(h.window->undoAction()->isEnabled());
    QCOMPARE(h.window->undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));

    h.window->undoAction()->trigger();
    QCOMPARE(h.Text(), std::string("a ~~b~~\r"));
    QCOMPARE(h.window->preview()->toPlainText(), QString("a ~~b~~"));
    QVERIFY(h.window->modified());
    // Saved here: the file holds the first run's result.
    QVERIFY(h.window->SaveTo(docx));
    QVERIFY(!h.window->modified());

    h.window->undoAction()->trigger();
    QCOMPARE(h.Text(), std::string("**a** ~~b~~\r"));
    QVERIFY(h.window->modified());  // differs from what was saved last
    QVERIFY(!h.window->undoAction()->isEnabled());
    QVERIFY(!h.window->UndoConversion());
    QVERIFY(h.window->SaveTo(docx));
    QVERIFY(h.window->OpenFile(docx));
    QCOMPARE(h.Text(), std::string("**a** ~~b~~\r"));
    QVERIFY(h.services.boxes.empty());
  }

  // Cancel while a step works: that step ends, no later one starts, the label says so, and
  // Undo restores the whole document.
  void cancelDuringARunStopsAfterTheStep() {
    Host h;
    QVERIFY(h.window->OpenFile(h.WriteFile("c.md", "**a** ~~b~~")));
    FrmaddinWindow* w = h.ClickVantrel();
    std::vector<int> steps;
    w->form().onStep = [&](const dialog::Step& step) {
      steps.push_back(step.number);
      if (step.number == 3) w->CancelButton()->click();  // during bold
    };
    w->OKButton()->click();
    QCOMPARE(steps, (std::vector<int>{20, 21, 22, 1, 2, 3}));  // the extras' first steps lead
    QCOMPARE(h.Text(), std::string("a ~~b~~\r"));
    QVERIFY(w->isVisible());
    QCOMPARE(w->Labtip()->text(), QString("转换已取消"));
    QVERIFY(h.window->statusText()->text().contains("cancelled"));
    QVERIFY(h.window->undoAction()->isEnabled());
    h.window->undoAction()->trigger();
    QCOMPARE(h.Text(), std::string("**a** ~~b~~\r"));
    // Once the run is over, Cancel hides the dialog again and the next run goes through.
    w->form().onStep = nullptr;
    w->OKButton()->click();
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    QCOMPARE(h.Text(), std::string("a b\r"));
    w->CancelButton()->click();
    QVERIFY(!w->isVisible());
  }

  // A picture server that never finishes: while the download waits the window is served
  // (its timers fire, Cancel can be pressed), and Cancel ends the download it waits on and
  // fetches none of the pictures after it; the run ends as cancelled, the markup kept.
  void cancelDuringADownloadStopsTheRemainingPicturesAtOnce() {
    fixture::LocalHttpServer server;
    QString md;
    for (const char* n : {"a", "b", "c"}) {
      std::string route = std::string("/") + n + ".png";
      server.Route(route, fixture::LocalHttpServer::Stall(1000, 10));
      md += QString("![%1](%2)\n").arg(n, QString::fromStdString(server.Url(route)));
    }
    Host h;
    platform::CurlHttpClient curl;  // the limits users get: far longer than this test takes
    h.services.http = &curl;
    h.services.folder = h.dir.filePath("data").toStdString();
    QVERIFY(h.window->OpenFile(h.WriteFile("p.md", md)));
    FrmaddinWindow* w = h.ClickVantrel();
    OnlyBoxes(w, {10});
    int ticks = 0, ticksAtCancel = -1;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
      // The first download has been asked for and waits: the window is served meanwhile.
      if (++ticks == 5 && server.Requests().size() == 1) {
        ticksAtCancel = ticks;
        w->CancelButton()->click();
      }
    });
    clock.start(20);
    w->OKButton()->click();
    clock.stop();
    QCOMPARE(ticksAtCancel, 5);
    QCOMPARE(server.Requests().size(), size_t{1});
    QCOMPARE(w->Labtip()->text(), QString("转换已取消"));
    QVERIFY(h.Text().find("![a](") != std::string::npos);
    QVERIFY(!QDir(h.dir.filePath("data/images")).exists() ||
            QDir(h.dir.filePath("data/images")).entryList(QDir::Files).isEmpty());
  }

  // Nothing to convert: the document stays unmodified with nothing to undo. Another
  // document starts with the dialog's label at "就绪" and its view at the top.
  void aRunThatChangesNothingAndANewDocument() {
    Host h;
    QString longText;
    for (int i = 0; i < 300; ++i) longText += QString("line %1\n").arg(i);
    QVERIFY(h.window->OpenFile(h.WriteFile("plain.md", longText)));
    FrmaddinWindow* w = h.ClickVantrel();
    w->OKButton()->click();
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    QVERIFY(!h.window->modified());
    QVERIFY(!h.window->isWindowModified());
    QVERIFY(!h.window->undoAction()->isEnabled());

    QScrollBar* bar = h.window->preview()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QVERIFY(h.window->OpenFile(h.WriteFile("other.md", longText)));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(w->Labtip()->text(), QString("就绪"));
  }

  // A desktop launcher starts the app in some other folder: relative pictures are still
  // looked for beside the document.
  void relativePicturesResolveBesideTheDocument() {
    Host h;
    QDir().mkpath(h.dir.filePath("doc/pics"));
    Host::Write(h.dir.filePath("doc/pics/p.png"), Png(Picture(6, 4, Qt::green)));
    QString md = h.WriteFile("doc/d.md", "![p](pics/p.png)");
    QTemporaryDir elsewhere;
    QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    QVERIFY(h.window->OpenFile(md));
    FrmaddinWindow* w = h.ClickVantrel();
    w->OKButton()->click();
    QDir::setCurrent(before);
    QVERIFY(h.services.boxes.empty());
    QVERIFY(h.Text().find("\xEF\xBF\xBC") != std::string::npos);  // the picture's object
    QTextCursor c(h.window->preview()->document());
    c.movePosition(QTextCursor::End);
    QVERIFY(c.charFormat().isImageFormat());
  }

  // The app's own menus and messages follow the locale; the dialog keeps its captions.
  void menusAndMessagesFollowTheLocale() {
    auto menuTitles = [](desktop::MainWindow& win) {
      QStringList out;
      for (QAction* a : win.menuBar()->actions()) out << a->text();
      return out;
    };
    {
      Host h;
      QCOMPARE(menuTitles(*h.window), (QStringList{"&File", "&Edit", "&View", "&Help"}));
      QCOMPARE(h.window->undoAction()->text(), QString("&Undo Conversion"));
    }
    desktop::Translations zh(QLocale(QLocale::Chinese, QLocale::China));
    QVERIFY(zh.appTranslated());
    Host h;
    QCOMPARE(menuTitles(*h.window), (QStringList{"文件(&F)", "编辑(&E)", "视图(&V)", "帮助(&H)"}));
    QCOMPARE(h.window->undoAction()->text(), QString("撤销转换(&U)"));
    QCOMPARE(h.window->statusText()->text(), QString("就绪"));
    QVERIFY(!h.window->OpenFile(h.dir.filePath("missing.md")));
    QVERIFY(QString::fromStdString(h.services.boxes.at(0).prompt).startsWith("无法打开"));
    FrmaddinWindow* w = h.ClickVantrel();
    QCOMPARE(w->OKButton()->text(), QString("确定(&O)"));
    QCOMPARE(w->Chk_Type(0)->text(), QString("表格(&0)"));
  }
};

int RunDocumentTest(int argc, char** argv) {
  DocumentTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace desktop_test

#include "document_test.moc"
