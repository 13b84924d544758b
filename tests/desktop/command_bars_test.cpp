// The add-in's toolbar as the user meets it: put up on connection, an old one replaced,
// left alone on disconnection, and brought back after the user deleted it.
#include "desktop_fixture.h"

namespace desktop_test {

class CommandBarsTest : public QObject {
  Q_OBJECT

 private slots:
  void connectionPutsOneBarWithOneButton() {
    Host h;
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
    Host h(
        "vantrel-commandbars 1\n"
        "bar\tVantrel\t1\t0\nbutton\t3\t59\tVantrel\told\nbutton\t1\t2\tmore\t\n"
        "bar\tMine\t1\t3\nbutton\t2\t0\tmine\t\n");
    QCOMPARE(h.bars().Count(), 2L);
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
    QCOMPARE(h.services.boxes.size(), size_t(1));
  }
};

int RunCommandBarsTest(int argc, char** argv) {
  CommandBarsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace desktop_test

#include "command_bars_test.moc"
