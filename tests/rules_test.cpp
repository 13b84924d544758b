// Horizontal rules, bar paragraphs and "<br>": each routine alone, with the steps they meet
// in the run, their failures and documents larger than a 16-bit counter.
#include <gtest/gtest.h>

#include "convert/block/headings.h"
#include "convert/block/quotes.h"
#include "convert/block/rules.h"
#include "convert/inline/emphasis.h"
#include "host/text.h"
#include "support/case_tables.h"
#include "support/fixture.h"
#include "support/missing_styles.h"
#include "support/whole_run.h"

namespace {

using convert::Routine;

// The box-drawing character takes three bytes in UTF-8, so it is appended as a string and not as a
// char. The result has 39 characters but 117 bytes, in the same encoding as the dumps it is
// compared with.
std::string Rule() {
  std::string r;
  for (int i = 0; i < 39; ++i) r += "─";
  return r;
}

using Case = fixture::RoutineCase;

// One-step lists shared by the tables below. A case that depends on an earlier step, or on the
// same step run again, spells out its own list.
const std::vector<Routine> kDashes = {convert::FindStandaloneDashes};
const std::vector<Routine> kBars = {convert::MarkBarParagraphs};
const std::vector<Routine> kBreaks = {convert::Convertbrnewpara};

// Three tables instantiate this one suite. Their prefixes keep the test names apart, so
// "leading_spaces" may occur under both Rules and Bars, while a name must stay unique within one
// table.
class RuleCases : public fixture::RoutineCases {};

TEST_P(RuleCases, Converts) { ExpectConverts(); }

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleCases,
    ::testing::Values(
        // Under a line of text "---" underlines it (GFM example 51): a rule stands apart.
        Case{"three_dashes", kDashes, "a\n\n---\nb", "a\n\n" + Rule() + "\nb\n"},
        Case{"under_text_it_is_an_underline", kDashes, "a\n---\nb", "a\n---\nb\n"},
        Case{"leading_spaces", kDashes, "a\n\n   ---\nb", "a\n\n" + Rule() + "\nb\n"},
        Case{"first_and_last_paragraph", kDashes, "---\nx\n\n---", Rule() + "\nx\n\n" + Rule() + "\n"},
        // Any run of three or more, spaces between and after (GFM examples 13-21).
        Case{"four_dashes", kDashes, "----", Rule() + "\n"},
        Case{"space_after", kDashes, "--- ", Rule() + "\n"},
        Case{"stars", kDashes, "***", Rule() + "\n"},
        Case{"underscores", kDashes, "___", Rule() + "\n"},
        Case{"spaced_stars", kDashes, "* * *", Rule() + "\n"},
        Case{"two_stay", kDashes, "--", "--\n"},
        Case{"tab_before_stays", kDashes, "\t---", "\\t---\n"},
        Case{"dashes_in_text_stay", kDashes, "a --- b", "a --- b\n"},
        // A rule underlines nothing (GFM example 52): "=====" after it is text.
        Case{"no_underline_under_a_rule",
             {convert::ConvertEqualLinesToHeading, convert::FindStandaloneDashes},
             "---\n=====\nx",
             Rule() + "\n=====\nx\n"},
        Case{"rules_between_headings",
             {convert::ConvertEqualLinesToHeading, convert::FindStandaloneDashes},
             "A\n=====\n---\nB\n-----\n---",
             "[标题 1] A\n" + Rule() + "\n[标题 2] B\n" + Rule() + "\n"}),
    fixture::CaseName);

INSTANTIATE_TEST_SUITE_P(
    Bars, RuleCases,
    ::testing::Values(
        Case{"pipe_row", kBars, "| a | b |", "{hl=16}{bdr}| a | b |{/bdr}{/hl}\n"},
        Case{"second_run_removes_border",
             {convert::MarkBarParagraphs, convert::MarkBarParagraphs},
             "| a | b |",
             "{hl=16}| a | b |{/hl}\n"},
        Case{"third_run_boxes_again",
             {convert::MarkBarParagraphs, convert::MarkBarParagraphs, convert::MarkBarParagraphs},
             "| x",
             "{hl=16}{bdr}| x{/bdr}{/hl}\n"},
        Case{"leading_spaces", kBars, "  | x", "{hl=16}{bdr}  | x{/bdr}{/hl}\n"},
        Case{"pipe_inside_text", kBars, "a | b", "a | b\n"},
        Case{"only_bar_paragraphs", kBars, "x\n|y\n\nz", "x\n{hl=16}{bdr}|y{/bdr}{/hl}\n\nz\n"},
        // A "|" after a quote's marker is a bar once the quote step has taken the marker;
        // a marker left in place, a line after a line break and a code line are no bars.
        Case{"after_a_quotes_marker",
             {convert::ConvertMarkdownQuotes, convert::MarkBarParagraphs},
             "> | x",
             "[引用] {hl=16}{bdr}| x{/bdr}{/hl}\n"},
        Case{"marker_left_in_place", kBars, "> | x", "> | x\n"},
        Case{"after_a_line_break", kBars, "a\v| b", "a\\v| b\n"},
        // A "<br>" makes the text after it a paragraph of its own, which may be a bar.
        Case{"after_a_br",
             {convert::Convertbrnewpara, convert::MarkBarParagraphs},
             "a<br>| b<br> x | y",
             "a\n{hl=16}{bdr}| b{/bdr}{/hl}\n x | y\n"},
        Case{"code_line", kBars, "```\n| x\n```\n    | y", "```\n| x\n```\n    | y\n"}),
    fixture::CaseName);

INSTANTIATE_TEST_SUITE_P(
    Breaks, RuleCases,
    ::testing::Values(Case{"br", kBreaks, "one<br>two", "one\ntwo\n"},
                      Case{"any_case", kBreaks, "a<BR>b<Br>c<bR>d", "a\nb\nc\nd\n"},
                      Case{"self_closing_stays", kBreaks, "a<br/>b<br />c", "a<br/>b<br />c\n"},
                      Case{"alone", kBreaks, "<br>", "\n\n"},
                      Case{"adjacent", kBreaks, "x<br><br>y\nz<br>", "x\n\ny\nz\n\n"},
                      // Raw HTML as a renderer reads it: in an HTML block's lines too; not in
                      // code, a comment, or escaped.
                      Case{"html_block", kBreaks, "<div>\nx<br>y\n</div>", "<div>\nx\ny\n</div>\n"},
                      Case{"not_html", kBreaks, "`<br>` <!-- <br> --> \\<br>\n\n    <br>",
                           "`<br>` <!-- <br> --> \\<br>\n\n    <br>\n"},
                      // Both halves keep the paragraph's style and the characters' formatting.
                      Case{"halves_keep_formatting",
                           {convert::ConvertBold, convert::ConvertEqualLinesToHeading,
                            convert::Convertbrnewpara},
                           "**one<br>two**\n=====\nz",
                           "[标题 1] {b}one{/b}\n[标题 1] {b}two{/b}\nz\n"}),
    fixture::CaseName);

// The dump shows a border only as {bdr}, so its line style, width and color have to be read from
// the character format itself.
TEST(Bars, BorderTakesTheHostDefaults) {
  fixture::Bench b("| a |");
  convert::MarkBarParagraphs(*b.hostDoc, b.ctx);
  const auto& f = b.doc->charFormats().Get(b.doc->story().FormatAt(0));
  // Stops the test here if no border was set, since the next lines dereference the optional.
  ASSERT_TRUE(f.border.has_value());
  EXPECT_EQ(f.border->lineStyle, host::wdLineStyleSingle);
  EXPECT_EQ(f.border->lineWidth, host::wdLineWidth050pt);
  EXPECT_EQ(f.border->color, host::wdColorAutomatic);
  EXPECT_EQ(f.highlight, host::wdGray25);
}

TEST(Rules, MissingBodyStyleReportsUnderTheRoutinesName) {
  fixture::Bench b("---\nx");
  // The routine works through the document returned here, while the dump below reads the model in
  // b.doc.
  auto doc = fixture::WithoutStyles(b.hostDoc, {u"正文"});
  convert::FindStandaloneDashes(*doc, b.ctx);
  // The dashes are still there: a missing style must not leave a half-converted paragraph behind.
  EXPECT_EQ(fixture::Dump(*b.doc), "---\nx\n");
  ASSERT_EQ(b.services.boxes.size(), 1u);
  EXPECT_EQ(b.services.boxes[0].prompt,
            "在过程 FindStandaloneDashes 中出错: 请求的集合成员不存在。");
  EXPECT_EQ(b.services.boxes[0].buttons, platform::vbCritical);
}

TEST(Bars, FailureReportsUnderTheRuleRoutinesName) {
  // A document outside any application has no border defaults to offer; the last bar
  // paragraph is reached first and fails before anything is changed.
  fixture::Bench b("| a\n| b");
  // Shares the bench's model but has no application, so the dump of b.doc below would show any
  // change made through it.
  model::DocumentHost loose(b.doc, nullptr);
  convert::MarkBarParagraphs(loose, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc), "| a\n| b\n");
  ASSERT_EQ(b.services.boxes.size(), 1u);
  // Searching from position 0 tests for a prefix only, which leaves the wording of the error
  // itself open.
  EXPECT_EQ(b.services.boxes[0].prompt.rfind("在过程 FindStandaloneDashes 中出错: ", 0), 0u);
}

TEST(Rules, MoreParagraphsThanA16BitCounterHolds) {
  std::string text;
  // "***": a "---" under a line of text would underline it (GFM example 51).
  for (int i = 0; i < 20000; ++i) text += "***\n| x\n";
  text += "end";
  fixture::Bench b(text);
  convert::FindStandaloneDashes(*b.hostDoc, b.ctx);
  convert::MarkBarParagraphs(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  auto lines = b.Lines();
  ASSERT_EQ(lines.size(), 40001u);
  for (size_t i : {size_t{0}, size_t{39998}}) {
    EXPECT_EQ(lines[i], Rule());
    EXPECT_EQ(lines[i + 1], "{hl=16}{bdr}| x{/bdr}{/hl}");
  }
  EXPECT_EQ(lines[40000], "end");
}

TEST(Rules, StepsOfTheRun) {
  // Headings, rules, line breaks and bar paragraphs through the dialog's step table.
  fixture::WholeRun r("Title\n=====\n## Sub\n---\none<br>two\n| bar\nend");
  // Boxes start out ticked for nearly all steps, so they are cleared first to keep other
  // conversions out of the result.
  r.form.Chk_Type.fill(0);
  for (int box : {5, 8, 13, 15}) r.form.Chk_Type[static_cast<size_t>(box)] = 1;
  r.Run();
  // The "---" directly below "## Sub" has to come out as a rule and not be used up as a heading
  // underline.
  EXPECT_EQ(r.Dump(), "[标题 1] Title\n[标题 2] Sub\n" + Rule() +
                          "\none\ntwo\n{hl=16}{bdr}| bar{/bdr}{/hl}\nend\n");
  EXPECT_TRUE(r.services.boxes.empty());
}

}  // namespace
