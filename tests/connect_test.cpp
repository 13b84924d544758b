// The add-in's connection against the stand-in host's command bars, and those bars' text
// form that keeps them between starts.
#include <gtest/gtest.h>

#include "addin/connect.h"
#include "model/command_bars.h"
#include "model/host_impl.h"
#include "support/recording_services.h"

namespace {

// The dialog's instance as a front end would keep it, reduced to what the connection sees.
struct FakeForm : dialog::FormInstance {
  // `created` counts only the shows that found no instance, `shows` counts them all. Two shows
  // without an unload between them give created 1 and shows 2.
  int created = 0, shows = 0, unloads = 0;
  bool exists = false;
  bool failUnload = false;
  void Show() override {
    if (!exists) ++created;
    exists = true;
    ++shows;
  }
  void Unload() override {
    // Counted before the throw, so a failed unload still shows as an attempt, and `exists` stays
    // true after it.
    ++unloads;
    if (failUnload) throw host::Error("窗体已卸载。");
    exists = false;
  }
};

// `connect` takes references to `services` and `form`, so it must be declared after them: members
// are built in this order and destroyed in reverse.
struct ConnectBench {
  model::Application app;
  platform::RecordingServices services;
  FakeForm form;
  addin::Connect connect{services, form};
  model::CommandBarSet& bars() { return *app.commandBarSet(); }
};

// Bar and buttons as one line each: "Name visible position" and "  style faceId caption|tip".
std::string Describe(model::CommandBarSet& bars) {
  // Bars and controls are both numbered from 1, as in the host's own collections, hence the loops
  // up to and including Count().
  std::string out;
  for (long i = 1; i <= bars.Count(); ++i) {
    auto bar = bars.Item(i);
    out += bar->Name() + " " + std::to_string(bar->Visible()) + " " +
           std::to_string(bar->Position()) + "\n";
    auto controls = bar->Controls();
    for (long k = 1; k <= controls->Count(); ++k) {
      auto b = controls->Item(k);
      out += "  " + std::to_string(b->Style()) + " " + std::to_string(b->FaceId()) + " " +
             b->Caption() + "|" + b->TooltipText() + "\n";
    }
  }
  return out;
}

// In Describe's form: visible 1 and position 1, then a button with style 3, face 59, its caption
// and its tip.
const char* const kOurBar = "Vantrel 1 1\n  3 59 Vantrel|转换markdown标记为Word格式\n";

TEST(Connect, ConnectionPutsOneBarWithOneButton) {
  ConnectBench b;
  b.connect.AddinInstance_OnConnection(&b.app);
  EXPECT_EQ(b.connect.wdApp, &b.app);
  EXPECT_EQ(Describe(b.bars()), kOurBar);
  EXPECT_TRUE(b.services.boxes.empty());
}

TEST(Connect, StaleBarIsReplacedOthersStay) {
  ConnectBench b;
  auto other = b.bars().Add("Mine");
  other->Controls()->Add(1)->SetCaption("x");
  auto stale = b.bars().Add("Vantrel");
  stale->Controls()->Add(1);
  stale->Controls()->Add(1);
  b.connect.AddinInstance_OnConnection(&b.app);
  // "Mine" keeps its place and the values a bar and button have when nothing sets them. The old
  // "Vantrel" bar with its two buttons is gone, and the new one stands last with a single button.
  EXPECT_EQ(Describe(b.bars()), std::string("Mine 0 4\n  0 0 x|\n") + kOurBar);
}

TEST(Connect, ApplicationWithoutTheInterfaceFailsToTheHost) {
  ConnectBench b;
  EXPECT_THROW(b.connect.AddinInstance_OnConnection(nullptr), host::Error);
  // The failed connection must leave nothing half done: no bar added and no application kept.
  EXPECT_EQ(b.bars().Count(), 0);
  EXPECT_EQ(b.connect.wdApp, nullptr);
}

TEST(Connect, ClickYieldsThenShowsTheOneDialog) {
  ConnectBench b;
  b.connect.AddinInstance_OnConnection(&b.app);
  int yieldsAtShow = -1;
  // Each yield overwrites the value with the number of shows so far. The first click yields at 0
  // and the second at 1; showing before yielding would leave 2.
  b.services.onDoEvents = [&] { yieldsAtShow = b.form.shows; };
  auto button = b.bars().Item("Vantrel")->Controls()->Item(1);
  button->Execute();
  button->Execute();
  EXPECT_EQ(yieldsAtShow, 1);  // the second click yielded after the first had shown it
  EXPECT_EQ(b.services.yields, 2);
  EXPECT_EQ(b.form.shows, 2);
  EXPECT_EQ(b.form.created, 1);
}

TEST(Connect, DisconnectionCleansUpAndToleratesWhatIsGone) {
  struct Case {
    const char* name;
    bool dialogShown;
    bool barDeletedByUser;
    bool unloadFails;
  };
  // Each case gets a fresh bench, so a failed unload or a deleted bar cannot affect the next one.
  for (const Case& c : {Case{"never shown", false, false, false}, Case{"shown", true, false, false},
                        Case{"bar removed by the user", false, true, false},
                        Case{"dialog fails to close", true, false, true}}) {
    SCOPED_TRACE(c.name);
    ConnectBench b;
    b.connect.AddinInstance_OnConnection(&b.app);
    if (c.dialogShown) b.bars().Item("Vantrel")->Controls()->Item(1)->Execute();
    if (c.barDeletedByUser) b.bars().Item("Vantrel")->Delete();
    b.form.failUnload = c.unloadFails;
    // Neither a missing bar nor a throwing Unload may reach the host or keep the remaining cleanup
    // from running.
    EXPECT_NO_THROW(b.connect.AddinInstance_OnDisconnection());
    EXPECT_EQ(b.bars().Count(), 0);
    // Unload is called once even when the dialog was never shown, so a form must accept it without
    // an instance.
    EXPECT_EQ(b.form.unloads, 1);
    EXPECT_EQ(b.connect.wdApp, nullptr);
    EXPECT_TRUE(b.services.boxes.empty());
  }
}

TEST(Connect, ButtonOfADroppedConnectionDoesNothing) {
  // The application, services and form outlive the connection here, so the bar's button can still
  // be clicked after the connection is destroyed.
  model::Application app;
  platform::RecordingServices services;
  FakeForm form;
  {
    addin::Connect connect(services, form);
    connect.AddinInstance_OnConnection(&app);
  }  // the host ended without disconnecting: the bar stays
  app.commandBarSet()->Item("Vantrel")->Controls()->Item(1)->Execute();
  EXPECT_EQ(form.shows, 0);
}

TEST(CommandBars, MissingAndDeletedObjectsRaise) {
  auto bars = std::make_shared<model::CommandBarSet>();
  EXPECT_THROW(bars->Item("Vantrel"), host::Error);
  // The long literal selects lookup by position; the line above looks up by name. Both raise on an
  // empty set instead of returning null.
  EXPECT_THROW(bars->Item(1L), host::Error);
  auto bar = bars->Add("Vantrel");
  EXPECT_THROW(bars->Add("Vantrel"), host::Error);
  EXPECT_THROW(bar->Controls()->Add(10), host::Error);  // a popup: not offered
  EXPECT_THROW(bar->SetPosition(7), host::Error);
  auto button = bar->Controls()->Add(1);
  // `bar` and `button` are still held here, but deleting the bar ends the use of both: each later
  // call on either must raise, a second Delete included.
  bar->Delete();
  EXPECT_THROW(bar->Delete(), host::Error);
  EXPECT_THROW(bar->SetVisible(true), host::Error);
  EXPECT_THROW(button->SetCaption("x"), host::Error);
  EXPECT_THROW(button->Execute(), host::Error);
}

TEST(CommandBars, TextFormKeepsBarsAndButtons) {
  auto bars = std::make_shared<model::CommandBarSet>();
  // The name and the tip below contain tabs, a backslash and a line break, the characters that
  // shape the text form, so they come back intact only if escaped.
  auto bar = bars->Add("Tab\there\\ and\nline");
  bar->SetVisible(true);
  bar->SetPosition(host::msoBarLeft);
  auto b = bar->Controls()->Add(1);
  b->SetStyle(3);
  b->SetFaceId(59);
  b->SetCaption("转换");
  b->SetTooltipText("a\tb\\c");
  // A bar without buttons must survive the round trip too.
  bars->Add("Empty");
  auto again = std::make_shared<model::CommandBarSet>();
  int changes = 0;
  again->onChanged = [&] { ++changes; };
  again->Load(bars->Save());
  EXPECT_EQ(again->Save(), bars->Save());
  EXPECT_EQ(Describe(*again), Describe(*bars));
  // Loading reports one change for the whole set, not one for each bar or button.
  EXPECT_EQ(changes, 1);
}

TEST(CommandBars, DamagedTextFormIsReadAsFarAsItMakesSense) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // In the third case only bar A and its one complete button survive. A button with a non-numeric
  // style or a missing field is dropped alone. Bar B (visible 2), bar C (position 99) and the
  // second A are refused, and buttons after a refused bar go with it instead of joining the last
  // good one.
  const Case cases[] = {
      {"empty", "", ""},
      {"foreign file", "[General]\nbar\tX\t1\t1\n", ""},
      {"bad fields skipped",
       "vantrel-commandbars 1\r\nbar\tA\t1\t1\r\nbutton\tx\t59\tc\tt\nbutton\t3\t59\tc\n"
       "button\t3\t59\tc\tt\nbar\tB\t2\t1\nbutton\t1\t1\torphan\t\nbar\tC\t0\t99\n"
       "bar\tA\t0\t0\nbutton\t1\t2\tdup\t\ngarbage\n\n",
       "A 1 1\n  3 59 c|t\n"},
      {"number out of range", "vantrel-commandbars 1\nbar\tA\t1\t99999999999\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bars = std::make_shared<model::CommandBarSet>();
    // Load replaces the set even when it can read nothing: "Old" must be gone in every case, also
    // for empty or foreign text.
    bars->Add("Old");
    bars->Load(c.text);
    EXPECT_EQ(Describe(*bars), c.expected);
  }
}

}  // namespace
