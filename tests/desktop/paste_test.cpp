// Bringing a copied answer in: Paste, New from Clipboard and text dropped on the window, then
// the road to a saved file; what the status bar and an empty window say along the way.
#include <QClipboard>

#include "app/common/batch.h"
#include "desktop_fixture.h"
#include "docx/package.h"

namespace desktop_test {

namespace {

QString Answer(const char* name) {
  QFile f(QString(VANTREL_SOURCE_DIR "/tests/data/answers/") + name);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The document as the model holds it: each line a paragraph, each ending with its mark.
std::string Paragraphs(QString text) {
  text.replace("\r\n", "\n").replace('\r', '\n');
  if (text.endsWith('\n')) text.chop(1);
  return text.replace('\n', '\r').toStdString() + "\r";
}

std::string Part(const QString& docx, const std::string& name) {
  QFile f(docx);
  if (!f.open(QIODevice::ReadOnly)) return {};
  auto bytes = std::make_shared<const std::string>(f.readAll().toStdString());
  docx::ZipIn zip(bytes, docx.toStdString());
  for (const docx::InPart& p : zip.parts())
    if (p.name == name) return zip.Read(p);
  return {};
}

// The texts the status bar shows: one label, and no message of the bar's own beside it.
QStringList StatusTexts(desktop::MainWindow& w) {
  QStringList out;
  if (!w.statusBar()->currentMessage().isEmpty()) out << w.statusBar()->currentMessage();
  for (QLabel* l : w.statusBar()->findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) out << l->text();
  return out;
}

}  // namespace

class PasteTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+V on the window, the defaults converted, taken back, converted again and saved:
  // the file equals what the command makes of the same text saved as a .md file.
  void pastedAnswerConvertsAndSavesAsTheCommandDoes() {
    Host h;
    QString answer = Answer("physics_zh.md");
    QVERIFY(!answer.isEmpty());
    // A chat window copies its answer as plain text and as HTML: the plain text is the
    // Markdown.
    auto* mime = new QMimeData;
    mime->setText(answer);
    mime->setHtml("<p>rendered <b>HTML</b></p>");
    QGuiApplication::clipboard()->setMimeData(mime);
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QTest::keyClick(h.window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.Text(), Paragraphs(answer));
    QVERIFY(h.window->modified());
    QVERIFY(h.window->filePath().isEmpty());
    QVERIFY(h.window->windowTitle().startsWith("自由落体与能量守恒"));
    QVERIFY(h.window->preview()->placeholderText().isEmpty());

    FrmaddinWindow* w = h.ClickVantrel();
    w->OKButton()->click();
    std::string converted = h.Text();
    QVERIFY(converted != Paragraphs(answer));
    h.window->undoAction()->trigger();
    QCOMPARE(h.Text(), Paragraphs(answer));
    QVERIFY(h.window->modified());  // still never saved
    w->OKButton()->click();
    QCOMPARE(h.Text(), converted);
    QString saved = h.dir.filePath("answer.docx");
    QVERIFY(h.window->SaveTo(saved));
    QVERIFY(!h.window->modified());
    QVERIFY(h.services.boxes.empty());

    QString md = h.WriteFile("answer.md", answer);
    QString byCommand = h.dir.filePath("command.docx");
    cli::Options o = cli::ParseConvert({"-q", md.toStdString(), "-o", byCommand.toStdString()});
    cli::Result r = cli::ConvertFile(o, md.toStdString(), {});
    QCOMPARE(r.exit, int(cli::kOk));
    std::string mine = Part(saved, "word/document.xml");
    QVERIFY(!mine.empty());
    QCOMPARE(mine, Part(byCommand, "word/document.xml"));
    QCOMPARE(Part(saved, "word/numbering.xml"), Part(byCommand, "word/numbering.xml"));
  }

  // Every way text comes in makes the same new document; rich content without plain text
  // gives its plain text; a document with changes is offered for saving first.
  void clipboardAndDropsBecomeNewDocuments() {
    struct Case {
      const char* name;
      std::function<void(QMimeData&)> fill;
      std::string text;
    };
    const Case cases[] = {
        {"plain", [](QMimeData& m) { m.setText("# 标题\r\n- 一\r\n- 二"); },
         "# 标题\r- 一\r- 二\r"},
        {"html only", [](QMimeData& m) { m.setHtml("<p>**a** and&nbsp;b</p><p>`c`</p>"); },
         "**a** and b\r`c`\r"},
    };
    for (const Case& c : cases) {
      for (bool drop : {false, true}) {
        Host h;
        QVERIFY(h.window->OpenFile(h.WriteFile("x.md", "**x**")));
        h.ClickVantrel()->OKButton()->click();
        QVERIFY(h.window->modified());
        auto* mime = new QMimeData;
        c.fill(*mime);
        if (drop) {
          QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton,
                                Qt::NoModifier);
          QApplication::sendEvent(h.window.get(), &enter);
          QVERIFY2(enter.isAccepted(), c.name);
          QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
          QApplication::sendEvent(h.window.get(), &dropped);
          delete mime;
        } else {
          QGuiApplication::clipboard()->setMimeData(mime);
          QAction* fromClipboard = h.window->findChild<QAction*>("NewFromClipboard");
          QVERIFY(fromClipboard);
          fromClipboard->trigger();
        }
        QCOMPARE(h.Text(), c.text);
        QCOMPARE(h.services.boxes.size(), size_t(1));  // save the changes to x.md?
        QVERIFY(h.services.boxes[0].prompt.find("x.md") != std::string::npos);
        QVERIFY(!h.window->undoAction()->isEnabled());
        QVERIFY(h.window->filePath().isEmpty());
      }
    }
    // Nothing to paste: the document stays, and the status bar says why.
    Host h;
    QGuiApplication::clipboard()->clear();
    QVERIFY(!h.window->PasteClipboard());
    QCOMPARE(h.Text(), std::string("\r"));
    QCOMPARE(StatusTexts(*h.window), QStringList{"The clipboard holds no text to paste"});
  }

  // An empty window says how to begin; the paste button shows its caption.
  void emptyWindowShowsTheWaysIn() {
    Host h;
    QString hint = h.window->preview()->placeholderText();
    QVERIFY(hint.contains("Ctrl+V"));
    QVERIFY(hint.contains("drop"));
    QVERIFY(hint.contains("Ctrl+O"));
    QToolBar* standard = h.window->findChild<QToolBar*>("Standard");
    auto* button = qobject_cast<QToolButton*>(standard->widgetForAction(h.window->pasteAction()));
    QVERIFY(button);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(h.window->OpenFile(h.WriteFile("empty.md", "")));
    QVERIFY(h.window->preview()->placeholderText().isEmpty());
  }

  // A run that finds nothing says so, and so does one cancelled; the bar shows one text.
  void statusBarTellsHowARunEnded() {
    Host h;
    QVERIFY(h.window->OpenFile(h.WriteFile("plain.md", "plain text")));
    FrmaddinWindow* w = h.ClickVantrel();
    w->OKButton()->click();
    QCOMPARE(StatusTexts(*h.window),
             QStringList{"Nothing was converted: the document holds no Markdown of the kinds "
                         "ticked."});
    QVERIFY(h.window->OpenFile(h.WriteFile("c.md", "**a** ~~b~~")));
    w->form().onStep = [&](const dialog::Step& step) {
      if (step.number == 3) w->CancelButton()->click();
    };
    w->OKButton()->click();
    w->form().onStep = nullptr;
    QStringList texts = StatusTexts(*h.window);
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts[0].startsWith("Conversion cancelled: the steps done before stay"));
    // The next run's progress replaces the message.
    w->OKButton()->click();
    QCOMPARE(StatusTexts(*h.window), QStringList{"Ready"});
  }

  void keysReachTheDocumentsEndsAndSaveAs() {
    Host h;
    QString lines;
    for (int i = 0; i < 400; ++i) lines += QString("line %1\n").arg(i);
    QVERIFY(h.window->OpenFile(h.WriteFile("long.md", lines)));
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QScrollBar* bar = h.window->preview()->verticalScrollBar();
    QTest::keyClick(h.window.get(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(bar->value() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(h.window.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(h.window->saveAsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  }
};

int RunPasteTest(int argc, char** argv) {
  PasteTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace desktop_test

#include "paste_test.moc"
