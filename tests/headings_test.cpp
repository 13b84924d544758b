// Headings: the underlined form, the "#" form, both in the run's order, missing styles and
// documents larger than a 16-bit counter.
#include <gtest/gtest.h>

#include "convert/block/headings.h"
#include "host/text.h"
#include "support/case_tables.h"
#include "support/fixture.h"
#include "support/missing_styles.h"

namespace {

using convert::Routine;

using Case = fixture::RoutineCase;

// Each case names one of these lists, so a single test body serves a step on its own as well as
// both in sequence. The order inside kBoth matters: the later routine sets its style over the
// earlier one's.
const std::vector<Routine> kUnderline = {convert::ConvertEqualLinesToHeading};
const std::vector<Routine> kHash = {convert::ConvertMarkdownHeadings_Corrected};
const std::vector<Routine> kBoth = {convert::ConvertEqualLinesToHeading,
                                    convert::ConvertMarkdownHeadings_Corrected};

class HeadingCases : public fixture::RoutineCases {};

TEST_P(HeadingCases, Converts) { ExpectConverts(); }

INSTANTIATE_TEST_SUITE_P(
    Underlined, HeadingCases,
    ::testing::Values(
        Case{"equals", kUnderline, "Title\n=====\nnext", "[标题 1] Title\nnext\n"},
        // An underline holds nothing else (GFM example 56).
        Case{"three_equals_and_more_text", kUnderline, "Title\n=== x\nnext",
             "Title\n=== x\nnext\n"},
        Case{"leading_spaces", kUnderline, "Title\n   =====\nnext", "[标题 1] Title\nnext\n"},
        Case{"five_dashes", kUnderline, "Title\n-----\nnext", "[标题 2] Title\nnext\n"},
        // Any length underlines (GFM examples 50, 51).
        Case{"three_dashes", kUnderline, "Title\n---\nnext", "[标题 2] Title\nnext\n"},
        Case{"one_equals", kUnderline, "Title\n=\nnext", "[标题 1] Title\nnext\n"},
        // Every line of the heading takes its style (GFM example 50: a heading of two lines).
        Case{"two_lines", kUnderline, "Foo *bar\nbaz*\n====", "[标题 1] Foo *bar\n[标题 1] baz*\n"},
        Case{"space_among_equals", kUnderline, "Title\n== =\nnext", "Title\n== =\nnext\n"},
        Case{"tab_before_equals", kUnderline, "Title\n\t===\nnext", "Title\n\\t===\nnext\n"},
        Case{"last_paragraph_underlines_too", kUnderline, "Title\n=====", "[标题 1] Title\n"},
        // No heading without text (GFM example 63).
        Case{"no_empty_heading", kUnderline, "\n===\nnext", "\n===\nnext\n"},
        Case{"heading_text_untouched", kUnderline, "**T**  \n=====\nx", "[标题 1] **T**  \nx\n"},
        Case{"several", kUnderline, "A\n===\nB\n-----\nC\n=====\nend",
             "[标题 1] A\n[标题 2] B\n[标题 1] C\nend\n"},
        Case{"paragraph_after_underline_is_next_candidate", kUnderline, "A\n===\n===\nx",
             "[标题 1] A\n===\nx\n"}),
    fixture::CaseName);

// A marker is one to six "#" and a space, after at most three spaces. A closing run goes together
// with the space before it, so "## C# tips ##" leaves "C# tips", where the "#" of "C#" is neither
// at the start nor at the end.
INSTANTIATE_TEST_SUITE_P(
    Hash, HeadingCases,
    ::testing::Values(
        Case{"text_starts_at_its_first_character", kHash, "# Title", "[标题 1] Title\n"},
        Case{"levels_1_to_6", kHash, "# a\n## b\n### c\n#### d\n##### e\n###### f\nplain",
             "[标题 1] a\n[标题 2] b\n[标题 3] c\n[标题 4] d\n[标题 5] e\n[标题 6] f\n"
             "plain\n"},
        Case{"no_space_no_heading", kHash, "#Title", "#Title\n"},
        Case{"hash_inside_a_line_is_text", kHash, "Use C# here", "Use C# here\n"},
        Case{"marker_only_at_line_start", kHash, "see ## this #1", "see ## this #1\n"},
        Case{"closing_hashes_go", kHash, "## C# tips ##", "[标题 2] C# tips\n"},
        Case{"inner_hashes_stay", kHash, "### A ## B", "[标题 3] A ## B\n"},
        Case{"seven_is_text", kHash, "####### Title", "####### Title\n"},
        Case{"up_to_three_spaces_before", kHash, "   ## Title\n    ## code", "[标题 2] Title\n    ## code\n"},
        Case{"formatting_inside_stays", kHash, "## **Bold** and *it*", "[标题 2] **Bold** and *it*\n"},
        Case{"marker_only", kHash, "# \nx", "[标题 1] \nx\n"},
        Case{"only_the_marked_paragraph", kHash, "a\n# b\nc", "a\n[标题 1] b\nc\n"},
        Case{"chinese", kHash, "## 第一章", "[标题 2] 第一章\n"},
        Case{"table_cell_is_no_heading", kHash, "| # x | ## y |\n# z",
             "| # x | ## y |\n[标题 1] z\n"}),
    fixture::CaseName);

INSTANTIATE_TEST_SUITE_P(
    RunOrder, HeadingCases,
    ::testing::Values(
        // The "#" step runs second, so its level wins.
        // A "#" heading is one line: "=====" under it underlines nothing (GFM example 61).
        Case{"hash_heading_takes_no_underline", kBoth, "## A\n=====\nx", "[标题 2] A\n=====\nx\n"},
        Case{"mixed", kBoth, "Doc\n===\n# One\nText\n## Two\nMore\n-----\nend",
             "[标题 1] Doc\n[标题 1] One\nText\n[标题 2] Two\n[标题 2] More\nend\n"}),
    fixture::CaseName);

// A picture or field in a heading line keeps its identity: only the "#" characters go.
TEST(Headings, InlineObjectInHeadingLineSurvives) {
  // The three escaped bytes are one character in the document. It stands at index 7, after "#", a
  // space, "Logo" and another space.
  fixture::Bench b("# Logo \xEF\xBF\xBC #");
  long pos = 7;
  ASSERT_EQ(b.doc->story().CharAt(pos), host::kObjectChar);
  model::ObjectInfo field;
  field.xml = "<w:fldSimple/>";
  // The character is tied to its object only by the id in its format, so retyping the line's text
  // instead of deleting the markers would lose the object.
  uint32_t id = b.doc->AddObject(field);
  b.doc->EditChars(pos, pos + 1, [&](model::CharFormat& f) { f.object = id; });

  convert::ConvertMarkdownHeadings_Corrected(*b.hostDoc, b.ctx);

  EXPECT_EQ(fixture::Dump(*b.doc), "[标题 1] Logo {obj}\n");
  // The position is looked up again because deleting the leading "# " moves the object from 7 to
  // 5.
  size_t at = b.doc->story().GetText(0, b.doc->story().Length()).find(host::kObjectChar);
  ASSERT_NE(at, std::u16string::npos);
  // The dump shows just that some object is there; comparing ids proves it is the same one.
  EXPECT_EQ(b.doc->charFormats().Get(b.doc->story().FormatAt(static_cast<long>(at))).object, id);
  EXPECT_EQ(b.Messages(), "");
}

struct MissingCase {
  const char* name;
  Routine routine;
  std::string in;
  std::string out;
  std::string message;
};

class MissingStyle : public ::testing::TestWithParam<MissingCase> {};

// A host without "标题 1" stops each routine at its first level-1 heading with the
// HandleError text; what was converted before stays.
TEST_P(MissingStyle, StopsAtTheFirstHeadingAndReports) {
  const MissingCase& c = GetParam();
  fixture::Bench b(c.in);
  // The routine works through a host that lacks the style, yet its edits land in b.doc, which is
  // what gets dumped.
  auto doc = fixture::WithoutStyles(b.hostDoc, {u"标题 1"});
  c.routine(*doc, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc), c.out);
  // Exactly one box: the routine gives up at the first failure and doesn't report again for later
  // headings. The assertion also guards the indexing below.
  ASSERT_EQ(b.services.boxes.size(), 1u);
  EXPECT_EQ(b.services.boxes[0].prompt, c.message);
  EXPECT_EQ(b.services.boxes[0].buttons, platform::vbCritical);
  EXPECT_EQ(b.services.boxes[0].title, "Vantrel");
}

// Both inputs open with a level-2 heading, whose style exists, to show that finished work is not
// rolled back when level 1 fails.
INSTANTIATE_TEST_SUITE_P(
    Headings, MissingStyle,
    ::testing::Values(
        // The underline stays; the later level-2 heading is not reached.
        MissingCase{"underline", convert::ConvertEqualLinesToHeading,
                    "A\n-----\nB\n===\nC\n-----\nx", "[标题 2] A\nB\n===\nC\n-----\nx\n",
                    "在过程 ConvertEqualLinesToHeading 中出错: 请求的集合成员不存在。"},
        // Headings go in document order; the one whose style is missing keeps its markers.
        MissingCase{"hash", convert::ConvertMarkdownHeadings_Corrected, "## two\n# one #",
                    "[标题 2] two\n# one #\n",
                    "在过程 ConvertMarkdownHeadings_Corrected 中出错: 请求的集合成员不存在。"}),
    fixture::CaseName);

TEST(Headings, MoreParagraphsThanA16BitCounterHolds) {
  // 40,002 paragraphs before the conversion: the count no longer overflows.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "T" + std::to_string(i) + "\n=====\n";
  // "# end" also keeps the dashes from being the last paragraph, where they would not count as an
  // underline.
  text += "last\n-----\n# end";
  fixture::Bench b(text);
  convert::ConvertEqualLinesToHeading(*b.hostDoc, b.ctx);
  convert::ConvertMarkdownHeadings_Corrected(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  auto lines = b.Lines();
  // Each of the 20,001 underlines is gone, which leaves 20,000 titles, "last" and "end".
  ASSERT_EQ(lines.size(), 20002u);
  EXPECT_EQ(lines[0], "[标题 1] T0");
  EXPECT_EQ(lines[19999], "[标题 1] T19999");
  EXPECT_EQ(lines[20000], "[标题 2] last");
  EXPECT_EQ(lines[20001], "[标题 1] end");
}

}  // namespace
