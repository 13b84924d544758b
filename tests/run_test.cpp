// The conversion run behind OK: gating, progress texts, screen updating, failures.
#include <gtest/gtest.h>

#include "dialog/frmaddin.h"
#include "support/fixture.h"

namespace {

struct RunBench {
  explicit RunBench(const std::string& text, bool open = true) : doc(fixture::FromText(text)) {
    if (open) app.Open(doc);
    form.onLabtip = [this](const std::string& t) { labels.push_back(t); };
    form.onStep = [this](const dialog::Step& s) { steps.push_back(s.number); };
  }
  std::shared_ptr<model::Doc> doc;
  model::Application app;
  platform::RecordingServices services;
  dialog::Frmaddin form{app, services};
  std::vector<std::string> labels;
  std::vector<int> steps;
};

TEST(Run, DefaultsRunEveryStepButOrderedLists) {
  RunBench b("**bold**");
  b.form.OKButton_Click();
  // The extras (20 formulas, 21 quotes, 22 reference links first; 23 web addresses, then 24
  // escapes and indents last) are ticked by default too.
  std::vector<int> expected = {20, 21, 22};
  for (int i = 1; i <= 19; ++i)
    if (i != 11) expected.push_back(i);
  expected.push_back(23);
  expected.push_back(24);
  EXPECT_EQ(b.steps, expected);
  EXPECT_EQ(fixture::Dump(*b.doc), "{b}bold{/b}\n");
  EXPECT_EQ(b.form.Labtip(), "所有转换结束，请检查");
  EXPECT_EQ(b.app.StatusBar(), "False");
  EXPECT_TRUE(b.app.ScreenUpdating());
  EXPECT_EQ(b.labels.front(), "即将开始查找转换，请稍候....");
  EXPECT_EQ(b.services.yields, 1);
  EXPECT_EQ(b.form.AddinFolder, "/opt/vantrel/");
}

TEST(Run, LeavesTheHostsSearchPlainAndEmpty) {
  RunBench b("**bold** and [a link](https://example.com)");
  b.form.OKButton_Click();
  const model::FindSettings& f = b.doc->find();
  EXPECT_FALSE(f.matchWildcards);
  EXPECT_EQ(f.text, u"");
  EXPECT_EQ(f.replacement, u"");
  EXPECT_TRUE(f.forward);
}

TEST(Run, ProgressTextsOfTheBoldStepAndAfter) {
  RunBench b("x");
  b.form.Chk_Type.fill(0);
  b.form.Chk_Type[2] = 1;  // bold: no end text of its own
  b.form.Chk_Type[3] = 1;
  b.form.OKButton_Click();
  EXPECT_EQ(b.labels, (std::vector<std::string>{"即将开始查找转换，请稍候....",
                                                "正在查找转换粗体....", "正在查找转换删除线....",
                                                "删除线查找转换结束", "所有转换结束，请检查"}));
}

// The code style's box alone runs no step either: not even pasted lines are split.
TEST(Run, AllBoxesOffLeavesTheDocumentAlone) {
  for (bool codeStyle : {false, true}) {
    RunBench b("**x**\v- a\v- b");
    b.form.Chk_Type.fill(0);
    b.form.Chk_Type[dialog::kCodeStyleBox] = codeStyle ? 1 : 0;
    b.app.SetScreenUpdating(false);
    b.form.OKButton_Click();
    EXPECT_TRUE(b.steps.empty());
    EXPECT_EQ(fixture::Dump(*b.doc), "**x**\\v- a\\v- b\n") << codeStyle;
    EXPECT_TRUE(b.app.ScreenUpdating());  // switched on at the end whatever it was
    EXPECT_EQ(b.form.Labtip(), "所有转换结束，请检查");
  }
}

TEST(Run, GrayedBoxDoesNotRun) {
  RunBench b("**x**");
  b.form.Chk_Type.fill(0);
  b.form.Chk_Type[2] = 2;
  b.form.OKButton_Click();
  EXPECT_TRUE(b.steps.empty());
}

TEST(Run, NoDocumentReportsAndRestoresScreenUpdating) {
  RunBench b("x", /*open=*/false);
  b.app.SetScreenUpdating(false);
  b.form.OKButton_Click();
  ASSERT_EQ(b.services.boxes.size(), 1u);
  EXPECT_EQ(b.services.boxes[0].prompt.rfind("转换出错: ", 0), 0u);
  EXPECT_EQ(b.services.boxes[0].buttons, platform::vbCritical);
  EXPECT_EQ(b.services.boxes[0].title, "Vantrel");
  EXPECT_FALSE(b.app.ScreenUpdating());  // back to the saved value
  EXPECT_EQ(b.form.Labtip(), "即将开始查找转换，请稍候....");
  EXPECT_EQ(b.app.StatusBar(), "请等待……");
}

// An application whose document refuses one Content call (after `skip_` that succeed): the
// step that makes it fails inside, as a host failure would.
class FlakyApp : public model::Application {
 public:
  class Doc : public host::Document {
   public:
    Doc(std::shared_ptr<host::Document> d, int skip) : skip_(skip), d_(std::move(d)) {}
    host::Application& Application() override { return d_->Application(); }
    std::shared_ptr<host::Range> Content() override {
      if (skip_-- <= 0 && fail_-- > 0) throw host::Error("内容不可用");
      return d_->Content();
    }
    std::shared_ptr<host::Paragraphs> Paragraphs() override { return d_->Paragraphs(); }
    std::shared_ptr<host::Range> Range(long s, long e) override { return d_->Range(s, e); }
    std::shared_ptr<host::Hyperlinks> Hyperlinks() override { return d_->Hyperlinks(); }
    std::shared_ptr<host::Tables> Tables() override { return d_->Tables(); }

    int skip_;

   private:
    std::shared_ptr<host::Document> d_;
    int fail_ = 1;
  };
  std::shared_ptr<host::Document> ActiveDocument() override {
    return std::make_shared<Doc>(model::Application::ActiveDocument(), skip);
  }
  int skip = 2;  // the run's own split of pasted lines and look for code come first
};

TEST(Run, AFailingStepReportsAndTheRunGoesOn) {
  auto doc = fixture::FromText("*a* `b`");
  FlakyApp app;
  app.Open(doc);
  platform::RecordingServices services;
  dialog::Frmaddin form(app, services);
  std::vector<std::string> labels;
  form.onLabtip = [&](const std::string& t) { labels.push_back(t); };
  form.Chk_Type.fill(0);
  form.Chk_Type[4] = 1;  // italic, then inline code
  form.OKButton_Click();
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].prompt, "在过程 ConvertItalic 中出错: 内容不可用");
  EXPECT_EQ(fixture::Dump(*doc), "*a* {w150}b{/w150}\n");
  EXPECT_EQ(labels,
            (std::vector<std::string>{"即将开始查找转换，请稍候....", "正在查找转换斜体....",
                                      "斜线查找转换结束", "正在查找转换字符缩放....",
                                      "字符缩放查找转换结束", "所有转换结束，请检查"}));
}

// Without knowing where the code is, no step can leave it alone: the run stops before any.
TEST(Run, ARefusedLookForCodeEndsTheRun) {
  auto doc = fixture::FromText("*a* `b`");
  FlakyApp app;
  app.skip = 1;  // after the split of pasted lines
  app.Open(doc);
  platform::RecordingServices services;
  dialog::Frmaddin form(app, services);
  form.OKButton_Click();
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].prompt, "转换出错: 内容不可用");
  EXPECT_EQ(fixture::Dump(*doc), "*a* `b`\n");
}

TEST(Run, BoxChangedWhileTheRunYieldsCounts) {
  RunBench b("~~b~~");
  b.form.Chk_Type.fill(0);
  b.services.onDoEvents = [&] { b.form.Chk_Type[3] = 1; };
  b.form.OKButton_Click();
  EXPECT_EQ(fixture::Dump(*b.doc), "{s}b{/s}\n");
}

TEST(Run, HandleErrorText) {
  EXPECT_EQ(convert::HandleError("ConvertBold", "boom"), "在过程 ConvertBold 中出错: boom");
}

TEST(Dialog, SelectAllAndInvert) {
  model::Application app;
  platform::RecordingServices s;
  dialog::Frmaddin form(app, s);
  form.CmdSelectAll_Click(1);
  for (int i = 0; i < dialog::kBoxCount; ++i)
    EXPECT_EQ(form.Chk_Type[static_cast<size_t>(i)], i == 6 ? 1 : 0);
  form.Chk_Type[3] = 2;
  form.CmdSelectAll_Click(1);
  form.CmdSelectAll_Click(1);
  EXPECT_EQ(form.Chk_Type[3], 1);  // a grayed box ends ticked
  form.CmdSelectAll_Click(0);
  for (int v : form.Chk_Type) EXPECT_EQ(v, 1);
}

}  // namespace
