// The desktop host on the offscreen platform: the add-in's toolbar as the user meets it,
// the conversion dialog's controls and lifetime, a run started with OK, and the preview.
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

namespace {

using desktop::FrmaddinWindow;
using desktop::OptionBox;

// A host window over a fresh settings folder; message boxes are recorded, never shown.
struct Host {
  // A null barsText, the default, leaves the settings file unwritten. Any other text, even an
  // empty one, is written before the window is built, because the window takes the file's path at
  // construction and the bars left in it have to be there by then.
  explicit Host(const QString& barsText = {}) {
    if (!barsText.isNull()) Write(BarsFile(), barsText.toUtf8());
    window = std::make_unique<desktop::MainWindow>(app, services, BarsFile());
    window->show();
    QCoreApplication::processEvents();
  }
  // The window goes first, while the app, the services and the folder it was built with still
  // exist. Keep it the last member as well: members are destroyed in reverse order of declaration.
  ~Host() { window.reset(); }

  // The config folder does not exist in a fresh temporary folder. Write makes it when a test
  // supplies a bars text; otherwise it is left to the app.
  QString BarsFile() const { return dir.filePath("config/commandbars"); }
  // A file that cannot be opened reads as a null string, so a check that the text does not contain
  // a bar also holds when there is no file.
  QString ReadBars() const {
    QFile f(BarsFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Has to return void, because QVERIFY leaves the enclosing function with a bare return. Missing
  // folders on the path are made first, so a name such as "doc/d.md" works. Static, so that tests
  // can write raw bytes such as pictures too.
  static void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString WriteFile(const QString& name, const QString& text) const {
    QString path = dir.filePath(name);
    Write(path, text.toUtf8());
    return path;
  }

  // Searches the toolbars on screen by title, not the model's bars; null once the bar has been
  // deleted.
  QToolBar* VantrelBar() const {
    for (QToolBar* t : window->commandBars().toolBars())
      if (t->windowTitle() == "Vantrel") return t;
    return nullptr;
  }
  // Needs the Vantrel bar to be on screen. The click runs its handler before it returns, and the
  // events it posted are then processed. The result is the host's current dialog, so two calls
  // give the same pointer as long as that dialog is kept.
  FrmaddinWindow* ClickVantrel() {
    desktop::CommandBarView::Buttons(VantrelBar()).at(0)->click();
    QCoreApplication::processEvents();
    return window->frmaddin().window();
  }
  // The whole document as UTF-8, each paragraph ending in \r, the last one included: a file
  // holding "**b**" reads "**b**\r".
  std::string Text() { return host::Utf8(app.ActiveDocument()->Content()->GetText()); }
  // The model's bars. The window's commandBars() holds the widgets drawn for them, and the tests
  // compare the two.
  model::CommandBarSet& bars() { return *app.commandBarSet(); }

  QTemporaryDir dir;
  platform::RecordingServices services;
  desktop::DesktopApplication app;
  std::unique_ptr<desktop::MainWindow> window;
};

// Takes the first kBoxCount boxes from the widgets; the extras, numbered from kBoxCount up, are
// not in the result. A widget that disagrees with the form's state prints a warning and does not
// fail the test.
std::array<int, dialog::kBoxCount> Values(FrmaddinWindow* w) {
  std::array<int, dialog::kBoxCount> v{};
  for (int i = 0; i < dialog::kBoxCount; ++i) {
    v[size_t(i)] = OptionBox::ValueOf(w->Chk_Type(i)->checkState());
    // The widget and the state the run reads never differ.
    if (v[size_t(i)] != w->form().Chk_Type[size_t(i)])
      qWarning("box %d: widget %d, state %d", i, v[size_t(i)], w->form().Chk_Type[size_t(i)]);
  }
  return v;
}

std::array<int, dialog::kBoxCount> Defaults() {
  std::array<int, dialog::kBoxCount> v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = dialog::Boxes()[i].defaultValue;
  return v;
}

// Ticks exactly the boxes given.
void OnlyBoxes(FrmaddinWindow* w, std::initializer_list<int> ticked) {
  // The extras lie beyond this range and keep their state, so a run after this call still goes
  // through the extras that are ticked. The state is set outright instead of clicked, which makes
  // the result independent of what was ticked before.
  for (int i = 0; i < dialog::kBoxCount; ++i)
    w->Chk_Type(i)->setCheckState(std::count(ticked.begin(), ticked.end(), i) ? Qt::Checked
                                                                              : Qt::Unchecked);
}

QImage Picture(int w, int h, QColor color) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  return img;
}

// Encodes in memory. The buffer is not opened here, since Qt's image writer opens a closed device
// itself.
QByteArray Png(const QImage& img) {
  QByteArray png;
  QBuffer buf(&png);
  img.save(&buf, "PNG");
  return png;
}

// Converts position and size through the window's own Px, so the expected geometry follows
// whatever scale the dialog uses.
QRect Px(FrmaddinWindow* w, const dialog::TwipsRect& r) {
  return QRect(w->Px(r.left), w->Px(r.top), w->Px(r.width), w->Px(r.height));
}

// Looks through the whole application's top-level widgets, where the dialog appears because it has
// no parent. A dialog hidden by Cancel still exists but is not counted.
int VisibleDialogs() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<FrmaddinWindow*>(w) && w->isVisible()) ++n;
  return n;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void connectionPutsOneBarWithOneButton() {
    Host h;
    // The same bar is checked three times: in the model, as widgets, and in the settings file. The
    // casts here and below give both sides of QCOMPARE one type.
    QCOMPARE(h.bars().Count(), 1L);
    auto bar = h.bars().Item("Vantrel");
    QVERIFY(bar->Visible());
    QCOMPARE(bar->Position(), int(host::msoBarTop));
    QCOMPARE(bar->Controls()->Count(), 1L);
    auto b = bar->Controls()->Item(1);
    QCOMPARE(b->Style(), int(host::msoButtonIconAndCaption));
    QCOMPARE(b->Caption(), std::string("Vantrel"));
    QCOMPARE(b->FaceId(), 59);
    QCOMPARE(b->TooltipText(), std::string("转换markdown标记为Word格式"));

    // On screen: one toolbar docked on top, one button with face, caption and tip.
    QCOMPARE(h.window->commandBars().toolBars().size(), size_t(1));
    QToolBar* t = h.VantrelBar();
    QVERIFY(t && t->isVisible());
    QCOMPARE(h.window->toolBarArea(t), Qt::TopToolBarArea);
    auto buttons = desktop::CommandBarView::Buttons(t);
    QCOMPARE(buttons.size(), size_t(1));
    QCOMPARE(buttons[0]->text(), QString("Vantrel"));
    QCOMPARE(buttons[0]->toolTip(), QString("转换markdown标记为Word格式"));
    QCOMPARE(buttons[0]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(!buttons[0]->icon().isNull());
    QVERIFY(h.services.boxes.empty());
    // Kept at once: an app that ends without disconnecting leaves the bar behind.
    QVERIFY(h.ReadBars().contains("bar\tVantrel\t1\t1"));
  }

  void staleBarIsReplaced() {
    // The stale bar comes first in the file, has two buttons, and ends in 0 where a fresh one is
    // written with 1. Mine stands for a bar that must survive.
    Host h(
        "vantrel-commandbars 1\n"
        "bar\tVantrel\t1\t0\nbutton\t3\t59\tVantrel\told\nbutton\t1\t2\tmore\t\n"
        "bar\tMine\t1\t3\nbutton\t2\t0\tmine\t\n");
    QCOMPARE(h.bars().Count(), 2L);
    // Mine has moved from second place to first: the old bar was removed and the new one added
    // behind it, not edited in place.
    QCOMPARE(h.bars().Item(1L)->Name(), std::string("Mine"));
    auto ours = h.bars().Item("Vantrel");
    QCOMPARE(ours->Controls()->Count(), 1L);
    QCOMPARE(ours->Position(), int(host::msoBarTop));
    QCOMPARE(h.window->commandBars().toolBars().size(), size_t(2));
    QCOMPARE(desktop::CommandBarView::Buttons(h.VantrelBar()).size(), size_t(1));
    QCOMPARE(h.ReadBars().count("bar\tVantrel"), 1);
    QVERIFY(h.services.boxes.empty());
  }

  void disconnectionReportsNothing() {
    // Three ways to reach the end of the session. Each gets a Host of its own in the loop, so
    // nothing carries over from one case to the next.
    struct Case {
      const char* name;
      bool dialogShown;
      bool barDeletedByUser;
    };
    for (const Case& c :
         {Case{"dialog never shown", false, false}, Case{"dialog open", true, false},
          Case{"bar deleted by the user", false, true}}) {
      Host h;
      if (c.dialogShown) QVERIFY(h.ClickVantrel());
      if (c.barDeletedByUser) {
        // createPopupMenu hands over a new menu that the caller owns. Its actions die with it, so
        // the menu must outlive the trigger below.
        std::unique_ptr<QMenu> menu(h.window->createPopupMenu());
        QAction* del = nullptr;
        for (QAction* a : menu->actions())
          if (a->text() == "Delete Toolbar “Vantrel”") del = a;
        QVERIFY2(del, c.name);
        del->trigger();
        QCoreApplication::processEvents();
        QVERIFY2(h.window->commandBars().toolBars().empty(), c.name);
        h.services.boxes.clear();  // the question before deleting
      }
      // Closing the window is what disconnects the add-in. Afterwards no box has been shown, no
      // dialog is left, and the bar is gone from both the model and the file.
      QVERIFY2(h.window->close(), c.name);
      QCoreApplication::processEvents();
      QVERIFY2(h.services.boxes.empty(), c.name);
      QVERIFY2(!h.window->connected(), c.name);
      QVERIFY2(h.window->frmaddin().window() == nullptr, c.name);
      QCOMPARE(VisibleDialogs(), 0);
      QCOMPARE(h.bars().Count(), 0L);
      QVERIFY2(!h.ReadBars().contains("Vantrel"), c.name);
    }
  }

  void dialogDefaults() {
    Host h;
    FrmaddinWindow* w = h.ClickVantrel();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Vantrel格式转换"));
    QVERIFY(!w->isModal());
    QVERIFY(w->parentWidget() == nullptr);  // no owner window
    Qt::WindowFlags f = w->windowFlags();
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint) && !(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(f & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes are what keep the dialog from being resized.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->size(), QSize(w->Px(6930), w->Px(5430)));  // with the second group
    QVERIFY(!w->windowIcon().isNull());

    namespace lay = dialog::layout;
    QCOMPARE(w->Frame1()->title(), QString("转换类型选择"));
    QCOMPARE(w->Frame1()->geometry(), Px(w, lay::kFrame1));
    QCOMPARE(w->OKButton()->text(), QString("确定(&O)"));
    QCOMPARE(w->OKButton()->geometry(), Px(w, lay::kOKButton));
    QCOMPARE(w->CancelButton()->text(), QString("取消(&C)"));
    QCOMPARE(w->CancelButton()->geometry(), Px(w, lay::kCancelButton));
    QCOMPARE(w->CmdSelectAll(0)->text(), QString("全选(&A)"));
    QCOMPARE(w->CmdSelectAll(1)->text(), QString("反选(&F)"));
    QCOMPARE(w->CmdSelectAll(1)->parentWidget(), w->Frame1());
    QCOMPARE(w->CmdSelectAll(1)->geometry(), Px(w, lay::kCmdSelectAll[1]));
    // The label holds rich text. Going through a document fragment strips the markup, so only the
    // words and their spaces are compared.
    QCOMPARE(QTextDocumentFragment::fromHtml(w->Label1()->text()).toPlainText(),
             QString("    限于技术原因 部分功能不是很完美，甚至有可能出错，请备份后再转换！"));
    QCOMPARE(w->Label1()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(w->Label1()->geometry(), Px(w, lay::kLabel1));
    {  // the whole warning stays in view: its last line is not cut off
      // Lays the warning out again with the label's font and width and compares the height it
      // needs with the height it has. The margin is set to 0 because a QTextDocument adds one by
      // default, which would count as text height.
      QTextDocument laid;
      laid.setDocumentMargin(0);
      laid.setDefaultFont(w->Label1()->font());
      laid.setTextWidth(w->Label1()->width());
      laid.setHtml(w->Label1()->text());
      QVERIFY(laid.size().height() <= w->Label1()->height());
    }
    QCOMPARE(w->Labtip()->text(), QString("就绪"));
    QCOMPARE(w->Labtip()->geometry(), Px(w, lay::kLabtip));
    for (int i = 0; i < dialog::kBoxCount; ++i) {
      QCOMPARE(w->Chk_Type(i)->text(), QString::fromUtf8(dialog::Boxes()[size_t(i)].caption));
      QCOMPARE(w->Chk_Type(i)->parentWidget(), w->Frame1());
      QCOMPARE(w->Chk_Type(i)->geometry(), Px(w, lay::kChkType[size_t(i)]));
    }
    QCOMPARE(Values(w), Defaults());
    QCOMPARE(Values(w)[6], 0);  // "有序列表(&6)" alone starts empty
    // The extras: in the second group, "更多", below the first, ticked.
    QCOMPARE(w->Frame2()->title(), QString("更多"));
    QCOMPARE(w->Frame2()->geometry(), Px(w, lay::kFrame2));
    // Box numbers run on from the first group while kExtraBox starts at 0, so box kBoxCount takes
    // kExtraBox[0].
    for (int i = dialog::kBoxCount; i < dialog::kOptionCount; ++i) {
      QCOMPARE(w->Chk_Type(i)->text(), QString::fromUtf8(dialog::Option(i).caption));
      QCOMPARE(w->Chk_Type(i)->parentWidget(), w->Frame2());
      QCOMPARE(w->Chk_Type(i)->geometry(), Px(w, lay::kExtraBox[size_t(i - dialog::kBoxCount)]));
      QCOMPARE(w->Chk_Type(i)->checkState(), Qt::Checked);
      QCOMPARE(w->form().Chk_Type[size_t(i)], 1);
    }
  }

  void selectAllAndInvert() {
    Host h;
    FrmaddinWindow* w = h.ClickVantrel();
    // By default every box but 6 is ticked, so inverting leaves 6 as the only one ticked.
    w->CmdSelectAll(1)->click();
    std::array<int, dialog::kBoxCount> onlyOrdered{};
    onlyOrdered[6] = 1;
    QCOMPARE(Values(w), onlyOrdered);

    w->CmdSelectAll(0)->click();
    std::array<int, dialog::kBoxCount> all;
    all.fill(1);
    QCOMPARE(Values(w), all);

    // Twice restores the choice, except that a grayed box ends ticked.
    w->Chk_Type(0)->click();                              // 1 -> 0
    w->Chk_Type(3)->setCheckState(Qt::PartiallyChecked);  // grayed, from the program
    QCOMPARE(w->form().Chk_Type[3], 2);
    // At this point box 0 is 0, box 3 is 2 and the rest are 1. The first inversion gives 1, 0 and
    // 0; the second gives 0, 1 and 1. Only box 3 differs from where it began, as its 2 cannot come
    // back.
    auto before = Values(w);
    w->CmdSelectAll(1)->click();
    QCOMPARE(Values(w)[3], 0);
    w->CmdSelectAll(1)->click();
    auto expected = before;
    expected[3] = 1;
    QCOMPARE(Values(w), expected);

    // A click on a grayed box ticks it; another clears it.
    w->Chk_Type(5)->setCheckState(Qt::PartiallyChecked);
    w->Chk_Type(5)->click();
    QCOMPARE(w->form().Chk_Type[5], 1);
    w->Chk_Type(5)->click();
    QCOMPARE(w->form().Chk_Type[5], 0);
  }

  void cancelKeepsStateAndClicksShowTheSameDialog() {
    Host h;
    FrmaddinWindow* w = h.ClickVantrel();
    w->Chk_Type(0)->click();
    w->OKButton()->click();
    // The same pointer means that the open dialog was shown again and no second one was made.
    QCOMPARE(h.ClickVantrel(), w);  // a click while it is open
    QVERIFY(w->isVisible());
    QCOMPARE(VisibleDialogs(), 1);
    // With no run going on, Cancel only hides the dialog. The object lives on, so w stays valid
    // and the next click shows it with box 0 still clear and the label of the last run.
    w->CancelButton()->click();
    QVERIFY(!w->isVisible());
    QVERIFY(!w->form().Visible());
    QCOMPARE(h.ClickVantrel(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->form().Chk_Type[0], 0);
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    QCOMPARE(VisibleDialogs(), 1);
  }

  void closeBoxDiscardsTheDialog() {
    Host h;
    FrmaddinWindow* w = h.ClickVantrel();
    w->CmdSelectAll(1)->click();
    w->OKButton()->click();
    // A QPointer turns null when its object is destroyed, which is how the test sees the deletion
    // without touching a dangling pointer.
    QPointer<FrmaddinWindow> old(w);
    QVERIFY(w->close());
    // The host forgets the dialog at once, while the widget itself is deleted later. Deferred
    // deletions are not carried out by plain event processing here, so the next line sends them
    // explicitly.
    QVERIFY(h.window->frmaddin().window() == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    FrmaddinWindow* fresh = h.ClickVantrel();
    QVERIFY(fresh && fresh->isVisible());
    QCOMPARE(Values(fresh), Defaults());
    QCOMPARE(fresh->Labtip()->text(), QString("就绪"));
  }

  void okRunsTheRunOnTheOpenDocument() {
    Host h;
    // Both kinds of line end are used: \r\n and \n each become one \r, and the newline at the end
    // of the file adds no empty paragraph.
    QString md = h.WriteFile("a.md", "**粗体** 与 ~~删除~~\r\n第二行\n");
    QVERIFY(h.window->OpenFile(md));
    QCOMPARE(h.Text(), std::string("**粗体** 与 ~~删除~~\r第二行\r"));
    QVERIFY(h.window->preview()->toPlainText().contains("**粗体**"));
    FrmaddinWindow* w = h.ClickVantrel();
    w->OKButton()->click();
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    QVERIFY(w->isVisible());
    QVERIFY(w->OKButton()->isEnabled());
    // StatusBar = False gives the status bar back to the app.
    QCOMPARE(h.app.StatusBar(), std::string("False"));
    QCOMPARE(h.window->statusText()->text(), desktop::MainWindow::DefaultStatusText());
    QCOMPARE(h.Text(), std::string("粗体 与 删除\r第二行\r"));
    QVERIFY(h.window->modified());
    // The preview shows the converted document.
    QTextDocument* d = h.window->preview()->document();
    QCOMPARE(d->firstBlock().text(), QString("粗体 与 删除"));
    QTextCursor c(d);
    // A cursor's charFormat is that of the character before it, so position 1 reads the first
    // character. The strikethrough check adds 1 to the found index for the same reason.
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    c.setPosition(d->firstBlock().text().indexOf("删") + 1);
    QVERIFY(c.charFormat().fontStrikeOut());
  }

  void dialogStaysLiveWhileTheRunYields() {
    Host h;
    h.window->OpenFile(h.WriteFile("b.md", "**b**"));
    FrmaddinWindow* w = h.ClickVantrel();
    // The flags start as true, the opposite of what is checked later, so the test also fails if
    // the hook never runs.
    struct Seen {
      bool okEnabled = true, previewPainting = true, fileActionsEnabled = true;
      QString labtip, status;
    } seen;
    int yields = 0;
    // Called from inside the run, while the first click on OK has not yet returned. What it
    // records is therefore the state of the windows in mid-run.
    h.services.onDoEvents = [&] {
      ++yields;
      seen.okEnabled = w->OKButton()->isEnabled();
      seen.previewPainting = h.window->preview()->viewport()->updatesEnabled();
      seen.labtip = w->Labtip()->text();
      seen.status = h.window->statusText()->text();
      // The user unticks bold and italic while the run waits, and presses OK again.
      w->Chk_Type(2)->click();
      w->Chk_Type(4)->click();
      // OK is disabled during the run, and a click on a disabled button does nothing; yields stays
      // at 1 for that reason.
      w->OKButton()->click();
      QCoreApplication::processEvents();
    };
    w->OKButton()->click();
    QCOMPARE(yields, 1);  // no second run
    QVERIFY(!seen.okEnabled);
    QVERIFY(!seen.previewPainting);
    QCOMPARE(seen.labtip, QString("即将开始查找转换，请稍候...."));
    QCOMPARE(seen.status, QString("请等待……"));
    // The bold box was ticked when the run started and cleared during the yield. The markers are
    // still there, so the boxes are read when their step comes and not copied at the start.
    QCOMPARE(h.Text(), std::string("**b**\r"));  // the steps read the boxes as changed
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    QVERIFY(w->OKButton()->isEnabled());
    QVERIFY(h.window->preview()->viewport()->updatesEnabled());
  }

  void closingDuringARunWaitsForIt() {
    Host h;
    QVERIFY(h.window->OpenFile(h.WriteFile("c.md", "**c**")));
    FrmaddinWindow* w = h.ClickVantrel();
    QPointer<FrmaddinWindow> guard(w);
    h.services.onDoEvents = [&] {
      // Both windows are asked to close in the middle of the run. Carrying it out at once would
      // destroy the dialog whose OK handler is still on the stack.
      w->close();         // the dialog's close box while the run yields
      h.window->close();  // and the host window's
      QCoreApplication::processEvents();
    };
    w->OKButton()->click();
    QVERIFY(!guard.isNull());  // the run has returned into a live window
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    // After the run the close requests take effect: the host has already let go of the dialog,
    // while its deletion and the hiding of the main window need the event loop, hence the QTRY
    // checks.
    QVERIFY(h.window->frmaddin().window() == nullptr);
    QTRY_VERIFY(guard.isNull());
    QTRY_VERIFY(!h.window->isVisible());
    QVERIFY(!h.window->connected());
    // The only question: whether to keep the converted document.
    QCOMPARE(h.services.boxes.size(), size_t(1));
    QVERIFY(h.services.boxes[0].prompt.find("Save the changes") != std::string::npos);
  }

  void openFailsWithAMessageAndDropsOpen() {
    Host h;
    QVERIFY(!h.window->OpenFile(h.dir.filePath("missing.md")));
    QCOMPARE(h.services.boxes.size(), size_t(1));
    QCOMPARE(h.services.boxes[0].buttons, int(platform::vbCritical));
    QString md = h.WriteFile("dropped.md", "dropped");
    // The drag events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(md)});
    // Sent straight to the window in the order Qt uses: a drop follows only when the enter event
    // was accepted.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.window.get(), &drop);
    QCOMPARE(h.Text(), std::string("dropped\r"));
    QCOMPARE(h.window->filePath(), QFileInfo(md).absoluteFilePath());
  }

  // Declared among the private slots so that Qt Test runs it; the body stands after the class.
  void previewRendersTheModel();

  // Each run is taken back in turn, down to the document as opened; the title's mark of
  // change follows; saving works on the restored document.
  void undoTakesRunsBackOneByOne() {
    Host h;
    QString md = h.WriteFile("u.md", "**a** ~~b~~");
    QString docx = h.dir.filePath("u.docx");
    QVERIFY(h.window->OpenFile(md));
    // Goes through a .docx before the first run, so that undo and the later saves work on a
    // document read from a package. Opening it must leave nothing to undo.
    QVERIFY(h.window->SaveTo(docx));
    QVERIFY(h.window->OpenFile(docx));
    QVERIFY(!h.window->undoAction()->isEnabled());
    FrmaddinWindow* w = h.ClickVantrel();
    // One kind of marker for each run gives two results that can be told apart: "a ~~b~~" after
    // the first and "a b" after the second.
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
    // The mark of change follows the saved state and not the number of runs left to undo. The file
    // holds the first run's result, so going back to the opened text counts as a change although
    // no run remains to be taken back.
    QVERIFY(h.window->modified());  // differs from what was saved last
    QVERIFY(!h.window->undoAction()->isEnabled());
    // With nothing left to undo the call returns false and shows no message box.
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
      // The list of steps proves where the run stopped: step 3 is the last one in it. The text
      // shows that this step was still finished, since the bold markers are gone and the
      // strikethrough ones remain.
      steps.push_back(step.number);
      if (step.number == 3) w->CancelButton()->click();  // during bold
    };
    w->OKButton()->click();
    QCOMPARE(steps, (std::vector<int>{20, 21, 22, 1, 2, 3}));  // the extras' first steps lead
    QCOMPARE(h.Text(), std::string("a ~~b~~\r"));
    QVERIFY(w->isVisible());
    QCOMPARE(w->Labtip()->text(), QString("转换已取消"));
    QVERIFY(h.window->statusBar()->currentMessage().contains("cancelled"));
    QVERIFY(h.window->undoAction()->isEnabled());
    h.window->undoAction()->trigger();
    QCOMPARE(h.Text(), std::string("**a** ~~b~~\r"));
    // Once the run is over, Cancel hides the dialog again and the next run goes through.
    w->form().onStep = nullptr;
    // The hook had to be removed first; otherwise step 3 would press Cancel in this run as well.
    w->OKButton()->click();
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    QCOMPARE(h.Text(), std::string("a b\r"));
    w->CancelButton()->click();
    QVERIFY(!w->isVisible());
  }

  // Nothing to convert: the document stays unmodified with nothing to undo. Another
  // document starts with the dialog's label at "就绪" and its view at the top.
  void aRunThatChangesNothingAndANewDocument() {
    Host h;
    // Enough lines to need scrolling. Both files get the same text, so a view at the top after the
    // second opening is not due to a shorter document.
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
    // Waits until the layout has given the scroll bar a range. Without one the bar would stay at 0
    // and the check after the second opening would prove nothing.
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
    // From here the working folder holds no pics folder, so the picture can only be found by
    // starting from the document's own folder. The path in md is absolute and still opens.
    QDir::setCurrent(elsewhere.path());
    QVERIFY(h.window->OpenFile(md));
    FrmaddinWindow* w = h.ClickVantrel();
    w->OKButton()->click();
    // Put back before the checks below, each of which returns from the test when it fails.
    QDir::setCurrent(before);
    QVERIFY(h.services.boxes.empty());
    QVERIFY(h.Text().find("\xEF\xBF\xBC") != std::string::npos);  // the picture's object
    QTextCursor c(h.window->preview()->document());
    // At the end the cursor follows the last character, which is the picture, so its format must
    // be an image format.
    c.movePosition(QTextCursor::End);
    QVERIFY(c.charFormat().isImageFormat());
  }

  // Deleting a toolbar asks first; the add-in's comes back under View › Toolbars, button
  // and all, and is kept as any change to the bars is.
  void deletedAddinBarComesBack() {
    Host h;
    std::unique_ptr<QMenu> menu(h.window->createPopupMenu());
    QAction* del = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == "Delete Toolbar “Vantrel”") del = a;
    QVERIFY(del);
    del->trigger();
    QCOMPARE(h.services.boxes.size(), size_t(1));
    QCOMPARE(h.services.boxes[0].buttons, 1 | 32);  // OK and Cancel, a question
    QCOMPARE(h.bars().Count(), 0L);
    QVERIFY(!h.ReadBars().contains("Vantrel"));

    // The menu is built again because its entries show the bars as they were when it was made. The
    // reset also destroys the first menu, and del with it.
    menu.reset(h.window->createPopupMenu());
    QAction* restore = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == "Vantrel") restore = a;
    QVERIFY(restore && restore->isCheckable() && !restore->isChecked());
    restore->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(h.bars().Count(), 1L);
    QVERIFY(h.ReadBars().contains("bar\tVantrel\t1\t1"));
    QVERIFY(h.VantrelBar());
    FrmaddinWindow* w = h.ClickVantrel();
    QVERIFY(w && w->isVisible());
    // Still the one box from the deletion: bringing the bar back asks nothing.
    QCOMPARE(h.services.boxes.size(), size_t(1));
  }

  // The app's own menus and messages follow the locale; the dialog keeps its captions.
  void menusAndMessagesFollowTheLocale() {
    auto menuTitles = [](desktop::MainWindow& win) {
      QStringList out;
      for (QAction* a : win.menuBar()->actions()) out << a->text();
      return out;
    };
    {
      // Built and destroyed before any translations are loaded, so this window shows the English
      // texts of the code.
      Host h;
      QCOMPARE(menuTitles(*h.window), (QStringList{"&File", "&Edit", "&View", "&Help"}));
      QCOMPARE(h.window->undoAction()->text(), QString("&Undo Conversion"));
    }
    // Made before the window, whose menus take their texts when it is built, and declared ahead of
    // it so that it also outlives it.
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

  // A picture read back from a saved package: the model keeps its relationship only, and
  // the preview finds its bytes in the package. Saving goes through the .docx layer.
  void savedPictureShowsAfterReopening() {
    Host h;
    QString md = h.WriteFile("pic.md", "see");
    QVERIFY(h.window->OpenFile(md));
    auto doc = h.app.ActiveDocument();
    QImage img(6, 5, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    img.save(&buf, "PNG");
    auto* d = dynamic_cast<model::DocumentHost*>(doc.get())->doc().get();
    model::ObjectInfo pic;
    pic.kind = model::ObjectKind::Picture;
    pic.mediaBytes = png.toStdString();
    pic.mediaExt = "png";
    pic.widthPx = 6;
    pic.heightPx = 5;
    d->objects.push_back(pic);
    // "see" fills positions 0 to 2, so the object character goes in at 3, just before the
    // paragraph mark. The next line ties it to the entry pushed last, whose index is size() - 1.
    d->ReplaceText(3, 3, u"\xFFFC");
    d->EditChars(3, 4, [&](model::CharFormat& f) { f.object = uint32_t(d->objects.size() - 1); });
    QString saved = h.dir.filePath("pic.docx");
    QVERIFY(h.window->SaveTo(saved));
    QVERIFY(h.services.boxes.empty());
    QVERIFY(h.window->OpenFile(saved));
    QTextDocument* out = h.window->preview()->document();
    QTextCursor c(out);
    c.setPosition(4);
    QVERIFY(c.charFormat().isImageFormat());
    // The image format carries only a name. The picture itself is a resource of the text document,
    // stored under that name.
    QImage shown =
        out->resource(QTextDocument::ImageResource, QUrl(c.charFormat().toImageFormat().name()))
            .value<QImage>();
    QCOMPARE(shown.size(), QSize(6, 5));
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(Qt::blue));
  }
};

// A document made through the model as the .docx reader and the conversions leave it.
void DesktopTest::previewRendersTheModel() {
  auto doc = std::make_shared<model::Doc>();
  // Offsets used below: "bold" is 6 to 10, "wide" 11 to 15 and "link" 16 to 20, ends excluded.
  // Paragraph marks count from 0: Title, the bold line, item, A0, A, B, the empty paragraph that
  // becomes the row's end, the picture's, and boxed as number 8.
  doc->ReplaceText(0, 0, u"Title\rbold wide link\ritem\rA0\rA\rB\r\rpic \xFFFC\rboxed");
  model::Story& st = doc->story;
  // Marks store the number of a shared format. The format is therefore copied, edited and interned
  // as its own entry; editing it in place would change each paragraph that uses it.
  auto para = [&](long k, auto edit) {
    model::ParaFormat f = doc->paraFormats.Get(st.MarkAt(k).para);
    edit(f);
    st.MarkAt(k).para = doc->paraFormats.Intern(f);
  };
  auto chars = [&](long s, long e, auto edit) { doc->EditChars(s, e, edit); };
  para(0, [&](model::ParaFormat& f) { f.style = *doc->styles.Resolve("标题 1"); });
  chars(6, 10, [](model::CharFormat& f) { f.bold = true; });
  chars(11, 15, [](model::CharFormat& f) { f.scaling = 150; });
  model::HyperlinkInfo link;
  link.address = u"https://example.com";
  link.screenTip = u"the tip";
  doc->hyperlinks.push_back(link);
  // Links, tables, rows, cells and objects are referred to by number here, and the first one added
  // is 1.
  chars(16, 20, [](model::CharFormat& f) { f.hyperlink = 1; });
  model::ListDef def;
  def.levels.resize(9);
  doc->numbering.defs.push_back(def);
  model::ListInstance list;
  // A paragraph names its list by numId, here 7, and not by its place among the instances. The def
  // field, in contrast, is an index into defs and counts from 0.
  list.numId = 7;
  list.def = 0;
  doc->numbering.instances.push_back(list);
  para(2, [](model::ParaFormat& f) { f.numId = 7; });
  // One table row of two cells, the first of two paragraphs: "A0" names its cell, "A" and "B"
  // end with cell marks, then the row's mark.
  model::TableInfo grid;
  grid.style = doc->styles.Resolve("网格型");
  doc->tables.push_back(grid);
  model::RowInfo row;
  row.table = 1;
  doc->rows.push_back(row);
  doc->cells.push_back({});
  doc->cells.push_back({});
  // What aux refers to depends on the kind of mark: the cell's number on a paragraph within a cell
  // and on a cell's end, but the row's number on a row's end. Marks 3 and 4 share cell 1, and mark
  // 5 closes cell 2.
  st.MarkAt(3).aux = 1;
  st.MarkAt(4).kind = model::MarkKind::CellEnd;
  st.MarkAt(4).aux = 1;
  st.MarkAt(5).kind = model::MarkKind::CellEnd;
  st.MarkAt(5).aux = 2;
  st.MarkAt(6).kind = model::MarkKind::RowEnd;
  st.MarkAt(6).aux = 1;
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray png;
  QBuffer buf(&png);
  img.save(&buf, "PNG");
  model::ObjectInfo pic;
  pic.kind = model::ObjectKind::Picture;
  pic.mediaBytes = png.toStdString();
  doc->objects.push_back(pic);
  long objPos = doc->story.GetText(0, doc->story.Length()).find(u'\xFFFC');
  chars(objPos, objPos + 1, [](model::CharFormat& f) { f.object = 1; });
  // One past the object comes its paragraph mark, and the next character starts "boxed". With this
  // text the object is at 38 and boxed at 40.
  long boxed = objPos + 2;
  chars(boxed, boxed + 5, [](model::CharFormat& f) { f.border = model::BorderFormat{1, 4, 0}; });

  QTextDocument out;
  desktop::RenderDocument(*doc, out);
  QTextBlock b = out.firstBlock();
  QCOMPARE(b.text(), QString("Title"));
  QTextCursor c(b);
  c.setPosition(b.position() + 1);
  QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
  QCOMPARE(c.charFormat().fontPointSize(), 22.0);

  b = b.next();
  c.setPosition(b.position() + 1);
  QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
  // The line begins "bold wide": position 7 reads the "i" of "wide". Position 12, further down,
  // reads the "i" of "link".
  c.setPosition(b.position() + 7);  // the format of the character before the position
  QCOMPARE(c.charFormat().fontStretch(), 150);
  c.setPosition(b.position() + 12);
  QVERIFY(c.charFormat().isAnchor());
  QCOMPARE(c.charFormat().anchorHref(), QString("https://example.com"));
  QCOMPARE(c.charFormat().toolTip(), QString("the tip"));

  b = b.next();
  // The number is not part of the block's text; it comes from the list that the block belongs to.
  QCOMPARE(b.text(), QString("item"));
  QVERIFY(b.textList());
  QCOMPARE(b.textList()->format().style(), QTextListFormat::ListDecimal);

  QTextTable* table = nullptr;
  QTextFrame* box = nullptr;
  // A QTextTable is itself a frame, so the cast tells the table from the box. One of each is
  // expected.
  for (QTextFrame* f : out.rootFrame()->childFrames()) {
    if (auto* t = qobject_cast<QTextTable*>(f))
      table = t;
    else
      box = f;
  }
  QVERIFY(table);
  QCOMPARE(table->rows(), 1);
  QCOMPARE(table->columns(), 2);
  QCOMPARE(table->format().borderBrush().color(), QColor(Qt::black));
  // Selects from the cell's first to its last position. Qt returns the breaks between paragraphs
  // as U+2029, so the two paragraphs of the first cell read "A0", that separator, "A".
  auto cellText = [&](int col) {
    QTextTableCell cell = table->cellAt(0, col);
    QTextCursor cc = cell.firstCursorPosition();
    cc.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cc.selectedText();
  };
  QCOMPARE(cellText(0), QString("A0") + QChar(QChar::ParagraphSeparator) + "A");
  QCOMPARE(cellText(1), QString("B"));

  // The picture: an image of its own bytes at the object's place.
  QTextBlock picBlock = out.findBlock(table->lastPosition() + 1);
  QCOMPARE(picBlock.text().left(4), QString("pic "));
  c.setPosition(picBlock.position() + 5);
  QVERIFY(c.charFormat().isImageFormat());
  QString name = c.charFormat().toImageFormat().name();
  QCOMPARE(out.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size(),
           QSize(4, 3));

  // A wholly bordered paragraph stands in a box of its own.
  QVERIFY(box);
  QCOMPARE(box->frameFormat().border(), 1.0);
  QCOMPARE(out.findBlock(box->firstPosition()).text(), QString("boxed"));
  // No empty paragraphs around the table or the box; Qt keeps one block after the last frame.
  QCOMPARE(out.blockCount(), 9);

  // A run's own colour rides among the properties the model does not interpret; "auto" is
  // the default colour. Highlight shows as the text's background.
  auto coloured = std::make_shared<model::Doc>();
  coloured->ReplaceText(0, 0, u"red auto");
  // Packs a fragment of run properties the way the .docx layer stores them; the blob's number then
  // goes into the run's extra field.
  uint32_t red = coloured->blobs.Add(docx::PackExtra("", "<w:color w:val=\"FF0000\"/>"));
  uint32_t automatic = coloured->blobs.Add(docx::PackExtra("", "<w:color w:val=\"auto\"/>"));
  coloured->EditChars(0, 3, [&](model::CharFormat& f) {
    f.extra = red;
    f.highlight = 7;  // yellow
  });
  coloured->EditChars(4, 8, [&](model::CharFormat& f) { f.extra = automatic; });
  QTextDocument shown;
  desktop::RenderDocument(*coloured, shown);
  QTextCursor cc(&shown);
  cc.setPosition(1);
  QCOMPARE(cc.charFormat().foreground().color(), QColor(255, 0, 0));
  QCOMPARE(cc.charFormat().background().color(), QColor(255, 255, 0));
  cc.setPosition(6);
  // No brush means that no foreground was set, so the text takes the view's default colour.
  // Position 6 reads the "u" of "auto".
  QCOMPARE(cc.charFormat().foreground().style(), Qt::NoBrush);
}

// Supplies main, which creates the QApplication and runs the private slots. Because the Q_OBJECT
// class is defined in a .cpp file, its generated moc code has to be included below.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
