// Emphasis and inline code: each routine alone and the five in the run's order.
#include <gtest/gtest.h>

#include "convert/block/headings.h"
#include "convert/inline/emphasis.h"
#include "convert/inline/escapes.h"
#include "convert/inline/math.h"
#include "support/case_tables.h"
#include "support/fixture.h"

namespace {

using convert::Routine;

using Case = fixture::RoutineCase;

// The order matters to the cases below: each routine reads the text its predecessors left, with
// their markers already gone. The table and the large-document test share this list, so a change
// here reaches both.
const std::vector<Routine> kAll = {convert::ConvertBoldAndItalic, convert::ConvertBold,
                                   convert::ConvertStrikeThrough, convert::ConvertItalic,
                                   convert::ConvertInlineCode};

// The empty subclass gives this table a suite name of its own. GoogleTest runs a table against
// each TEST_P of its suite, so sharing a fixture class would mix these cases with the escape
// cases.
class InlineCases : public fixture::RoutineCases {};

TEST_P(InlineCases, Converts) { ExpectConverts(); }

// A case holds its name, the routines to run in order, the input and the expected dump. The dump
// ends each paragraph with a newline, even when the input has none at its end. Formatting is
// closed and reopened at a paragraph end, so "a *b\nc* d" gives two italic pieces. In code spans
// one padding blank goes from each side and a line end turns into a blank.
INSTANTIATE_TEST_SUITE_P(
    Emphasis, InlineCases,
    ::testing::Values(
        Case{"bold_italic",
             {convert::ConvertBoldAndItalic},
             "a ***x*** b ___y___",
             "a {b}{i}x{/i}{/b} b {b}{i}y{/i}{/b}\n"},
        Case{"bold", {convert::ConvertBold}, "**x** and __y__", "{b}x{/b} and {b}y{/b}\n"},
        Case{"strike", {convert::ConvertStrikeThrough}, "~~x~~ ~y~", "{s}x{/s} {s}y{/s}\n"},
        Case{"italic", {convert::ConvertItalic}, "*x* _y_", "{i}x{/i} {i}y{/i}\n"},
        Case{"inline_code",
             {convert::ConvertInlineCode},
             "run `ls` now",
             "run {w150}ls{/w150} now\n"},
        Case{"nested", kAll, "**bold *inner* bold**", "{b}bold {i}inner{/i} bold{/b}\n"},
        // "_" never marks inside a word; "*" does, as CommonMark has it.
        Case{"inside_words", kAll, "file_name_here 2*3*4", "file_name_here 2{i}3{/i}4\n"},
        Case{"four_stars_are_text", {convert::ConvertBold}, "a****b", "a****b\n"},
        Case{"across_a_line_end", kAll, "a *b\nc* d", "a {i}b{/i}\n{i}c{/i} d\n"},
        Case{"several_per_paragraph",
             {convert::ConvertBold},
             "**a** **b** **c**",
             "{b}a{/b} {b}b{/b} {b}c{/b}\n"},
        Case{"triple_without_bold_italic_step",
             {convert::ConvertBold, convert::ConvertItalic},
             "***x***",
             "{b}{i}x{/i}{/b}\n"},
        Case{"code_block_left_for_its_step", kAll, "```sql\nselect `x`\n```",
             "```sql\nselect `x`\n```\n"},
        Case{"code_next_to_fence", {convert::ConvertInlineCode}, "`a` ```", "{w150}a{/w150} ```\n"},
        Case{"chinese", kAll, "这是**粗体**和*斜体*", "这是{b}粗体{/b}和{i}斜体{/i}\n"},
        Case{"code_span_padding_and_line_end",
             {convert::ConvertInlineCode},
             "`` `a` `` and ``b\nc``",
             "{w150}`a`{/w150} and {w150}b c{/w150}\n"},
        Case{"escaped_markers_stay_text", kAll, "\\*not\\* *yes*", "\\*not\\* {i}yes{/i}\n"},
        Case{"runs_of_four_pair", kAll, "****x**** a****b", "{b}x{/b} a****b\n"}),
    fixture::CaseName);

// What the renderer reads and never shows: the escapes step alone, after the emphasis steps.
class EscapeCases : public fixture::RoutineCases {};

TEST_P(EscapeCases, Converts) { ExpectConverts(); }

// Italic has to come first: it needs the backslashes to tell \*a\* from emphasis. With the escapes
// gone earlier, it would meet a bare *a* and format it.
const std::vector<Routine> kThenEscapes = {convert::ConvertItalic, convert::ConvertEscapes};

// A backslash goes only before a character it can escape, so C:\x keeps its own. Unknown
// references such as &nope; stay as typed, while &#0; becomes U+FFFD. The code cases keep their
// backticks and indent because no code step runs here.
INSTANTIATE_TEST_SUITE_P(
    Escapes, EscapeCases,
    ::testing::Values(Case{"backslash_goes_character_stays", kThenEscapes,
                           "\\*a\\* \\_b\\_ \\[c] 1\\. C:\\x", "*a* _b_ [c] 1. C:\\x\n"},
                      Case{"hard_break_backslash", kThenEscapes, "foo\\\nbar\\", "foo\nbar\\\n"},
                      Case{"references", kThenEscapes,
                           "&amp; &copy; &#35; &#x4E2D; &#0; &nope; &#10;x",
                           "& \u00a9 # \u4e2d \ufffd &nope; \\vx\n"},
                      Case{"not_in_code", kThenEscapes, "`\\* &amp;`\n\n    \\* &amp;",
                           "`\\* &amp;`\n\n    \\* &amp;\n"},
                      Case{"escaped_brackets_are_no_formula",
                           {convert::ConvertMarkdownMath, convert::ConvertEscapes},
                           "\\[\\\\\\] and \\(x\\)",
                           "[\\] and {obj}\n"},
                      Case{"heading_line_ends",
                           {convert::ConvertEqualLinesToHeading, convert::ConvertEscapes},
                           "Foo *bar\nbaz*\t\n====\npara\t",
                           "[标题 1] Foo *bar\n[标题 1] baz*\npara\\t\n"},
                      Case{"indents", kThenEscapes, "   a\n     *b*\n>   c\n- d\n   e",
                           "a\n{i}b{/i}\n> c\n- d\ne\n"}),
    fixture::CaseName);

TEST(Inline, SpanFormattingFromEarlierStepsIsKept) {
  // Only the markers go, so the strike set inside the span stays.
  fixture::Bench b("*a ~~b~~ c*");
  convert::ConvertStrikeThrough(*b.hostDoc, b.ctx);
  // The italic step now reads "*a b c*", the tildes being gone, and must delete two stars without
  // rewriting the text between them.
  convert::ConvertItalic(*b.hostDoc, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc), "{i}a {s}b{/s} c{/i}\n");
}

TEST(Inline, ManyParagraphsConvert) {
  // Far past what a 16-bit counter could hold.
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "p **b** *i*\n";
  fixture::Bench b(text);
  for (Routine r : kAll) r(*b.hostDoc, b.ctx);
  auto lines = b.Lines();
  // The text ends in a newline, so an empty paragraph follows the 40,000 filled ones. This is an
  // ASSERT because the next check indexes the vector.
  ASSERT_EQ(lines.size(), 40001u);
  // The last filled paragraph shows that the steps reached the end with their positions still
  // right.
  EXPECT_EQ(lines[39999], "p {b}b{/b} {i}i{/i}");
  EXPECT_EQ(b.Messages(), "");
}

}  // namespace
