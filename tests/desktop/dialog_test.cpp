// The conversion dialog: its boxes and defaults, its buttons, and its lifetime around a run.
#include "desktop_fixture.h"

namespace desktop_test {

// Qt Test runs the private slots in the order they are declared. Each builds its own Host, with
// its own folder, window and dialog, so no test depends on what another left behind.
class DialogTest : public QObject {
  Q_OBJECT

 private slots:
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
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->size(), QSize(w->Px(6930), w->Px(5790)));  // with the second group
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
    // The label holds rich text, so the markup is stripped before comparing; toPlainText also
    // turns non-breaking spaces into plain ones.
    QCOMPARE(QTextDocumentFragment::fromHtml(w->Label1()->text()).toPlainText(),
             QString("    限于技术原因 部分功能不是很完美，甚至有可能出错，请备份后再转换！"));
    QCOMPARE(w->Label1()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(w->Label1()->geometry(), Px(w, lay::kLabel1));
    {  // the whole warning stays in view: its last line is not cut off
      // Lays the same HTML out again in the label's font and width and compares heights. The
      // margin is set to 0 because a text document's default one would add to the height and
      // narrow the lines.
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
    // The extras continue the numbering of the first group, so the option index runs on from
    // kBoxCount, while kExtraBox starts at 0 and needs the difference.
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
    // By default every box of the first group is ticked except 6, so inverting must leave 6 as the
    // only one ticked.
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
    // Grayed is the third state, kept as 2 in the form. Inverting sends 2 to 0 and then 0 to 1, so
    // box 3 can't return to 2, while box 0 goes 0, 1, 0 and is restored.
    w->Chk_Type(3)->setCheckState(Qt::PartiallyChecked);  // grayed, from the program
    QCOMPARE(w->form().Chk_Type[3], 2);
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
    // A run is made first so that the status label has a text other than its starting one; that
    // text and the cleared box 0 show below whether the dialog kept its state.
    w->OKButton()->click();
    QCOMPARE(h.ClickVantrel(), w);  // a click while it is open
    QVERIFY(w->isVisible());
    QCOMPARE(VisibleDialogs(), 1);
    w->CancelButton()->click();
    QVERIFY(!w->isVisible());
    // Cancel must hide the dialog in the form's state as well as on screen, without destroying it:
    // the next click has to return the same pointer.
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
    // QPointer turns null when the dialog is deleted, which the plain pointer w can't show; w must
    // not be used after that.
    QPointer<FrmaddinWindow> old(w);
    QVERIFY(w->close());
    QVERIFY(h.window->frmaddin().window() == nullptr);
    // Deletion by deleteLater waits for a return to the event loop, which doesn't happen inside a
    // test, so the deferred deletes are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    FrmaddinWindow* fresh = h.ClickVantrel();
    QVERIFY(fresh && fresh->isVisible());
    // The inverted boxes went with the old dialog, so the new one starts from the defaults, unlike
    // after Cancel.
    QCOMPARE(Values(fresh), Defaults());
    QCOMPARE(fresh->Labtip()->text(), QString("就绪"));
  }

  void okRunsTheRunOnTheOpenDocument() {
    Host h;
    QString md = h.WriteFile("a.md", "**粗体** 与 ~~删除~~\r\n第二行\n");
    QVERIFY(h.window->OpenFile(md));
    // Each line of the file becomes a paragraph ended by a single "\r", whether it ended in "\r\n"
    // or "\n".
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
    // A cursor's charFormat describes the character before its position, so 1 reads the first
    // character. The strikeout check adds 1 for the same reason: "删" is at index 5 and is read
    // from position 6.
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    c.setPosition(d->firstBlock().text().indexOf("删") + 1);
    QVERIFY(c.charFormat().fontStrikeOut());
  }

  void dialogStaysLiveWhileTheRunYields() {
    Host h;
    h.window->OpenFile(h.WriteFile("b.md", "**b**"));
    FrmaddinWindow* w = h.ClickVantrel();
    struct Seen {
      // These start as true, the opposite of what is expected, so the checks fail if the hook
      // never runs.
      bool okEnabled = true, previewPainting = true, fileActionsEnabled = true;
      QString labtip, status;
    } seen;
    int yields = 0;
    // Called from inside the OK click below, when the run yields. It records the dialog's state
    // first and only then acts as the user, so its own clicks don't alter what was seen.
    h.services.onDoEvents = [&] {
      ++yields;
      seen.okEnabled = w->OKButton()->isEnabled();
      seen.previewPainting = h.window->preview()->viewport()->updatesEnabled();
      seen.labtip = w->Labtip()->text();
      seen.status = h.window->statusText()->text();
      // The user unticks bold and italic while the run waits, and presses OK again.
      w->Chk_Type(2)->click();
      w->Chk_Type(4)->click();
      // OK is disabled by now, and click() does nothing on a disabled button; yields staying at 1
      // confirms that no nested run began.
      w->OKButton()->click();
      QCoreApplication::processEvents();
    };
    w->OKButton()->click();
    QCOMPARE(yields, 1);  // no second run
    QVERIFY(!seen.okEnabled);
    QVERIFY(!seen.previewPainting);
    QCOMPARE(seen.labtip, QString("即将开始查找转换，请稍候...."));
    QCOMPARE(seen.status, QString("请等待……"));
    // Bold was unticked during the yield, so the asterisks survive: the run takes the boxes as
    // they stand after it, not as they were when OK was pressed.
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
    // Both closes arrive while the run is still on the stack, so neither window may be destroyed
    // until OK's click has returned.
    h.services.onDoEvents = [&] {
      w->close();         // the dialog's close box while the run yields
      h.window->close();  // and the host window's
      QCoreApplication::processEvents();
    };
    w->OKButton()->click();
    QVERIFY(!guard.isNull());  // the run has returned into a live window
    QCOMPARE(w->Labtip()->text(), QString("所有转换结束，请检查"));
    // The add-in has already let go of the dialog although the object still exists; the deletion
    // itself comes later, from the event loop.
    QVERIFY(h.window->frmaddin().window() == nullptr);
    // QTRY_VERIFY keeps processing events until the condition holds or its timeout passes, which
    // gives the postponed deletion and the host's postponed close their chance to happen.
    QTRY_VERIFY(guard.isNull());
    QTRY_VERIFY(!h.window->isVisible());
    QVERIFY(!h.window->connected());
    // The only question: whether to keep the converted document.
    QCOMPARE(h.services.boxes.size(), size_t(1));
    QVERIFY(h.services.boxes[0].prompt.find("Save the changes") != std::string::npos);
  }
};

// qExec returns 0 when all tests pass and otherwise counts the failures, so the results of several
// classes can be added into one exit code.
int RunDialogTest(int argc, char** argv) {
  DialogTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace desktop_test

#include "dialog_test.moc"
