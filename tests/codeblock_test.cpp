// Fenced code blocks: fences paired from the end, a tab before every line, code formatting.
#include <gtest/gtest.h>

#include "convert/block/codeblocks.h"
#include "convert/table/tables.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/whole_run.h"

namespace {

// A paragraph of the converted block, as Dump shows it: `before` and `after` stand outside
// the block's range, `code` inside it.
std::string Code(const std::string& code, const std::string& before = "",
                 const std::string& after = "") {
  return "<ind=36 before=6 after=6> " + before + "{i}{f=Courier New}{sz=10}{shd=F0F0F0}" + code +
         "{/shd}{/sz}{/f}{/i}" + after;
}

struct Case {
  const char* name;
  std::string in;
  std::vector<std::string> out;
  std::string messages;
};

class CodeBlockCases : public ::testing::TestWithParam<Case> {};

TEST_P(CodeBlockCases, Converts) {
  const Case& c = GetParam();
  fixture::Bench b(c.in);
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Lines(), c.out);
  EXPECT_EQ(b.Messages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    CodeBlocks, CodeBlockCases,
    ::testing::Values(
        Case{"no_fence", "plain `text`\nmore", {"plain `text`", "more"}, ""},
        Case{"language_line_and_closing_tab",
             "```sql\nselect 1\n```",
             {Code("\\tsql"), Code("\\tselect 1"), Code("\\t")},
             ""},
        Case{"two_blocks_each_with_its_own_lines",
             "```a\n1\n```\nbetween\n```b\n2\n```\nafter",
             {Code("\\ta"), Code("\\t1"), Code("\\t"), "between", Code("\\tb"), Code("\\t2"),
              Code("\\t"), "after"},
             ""},
        Case{"empty_lines_and_no_language",
             "```\nx\n\ny\n```",
             {Code("\\t"), Code("\\tx"), Code("\\t"), Code("\\ty"), Code("\\t")},
             ""},
        // Three back-ticks on both sides inside a line are a code span, no block (GFM
        // example 342): the inline-code step's.
        Case{"fences_inside_one_paragraph", "a ```x``` b", {"a ```x``` b"}, ""},
        // Indentation: four columns go, a blank line keeps what lies past them, and a tab a
        // quote took part of shows as the columns left (GFM examples 6, 82, 111).
        // A list marker begins another item: a fence after it opens that item's code and
        // closes nothing of the item before (found by fuzzing).
        Case{"fence_after_a_list_marker_closes_nothing",
             "+ ```\n- ```\nx",
             {"<ind=36 before=6 after=6> + {i}{f=Courier "
              "New}{sz=10}{shd=F0F0F0}\\t{/shd}{/sz}{/f}{/i}",
              "<ind=36 before=6 after=6> - {i}{f=Courier "
              "New}{sz=10}{shd=F0F0F0}\\t{/shd}{/sz}{/f}{/i}",
              "x"},
             ""},
        Case{"indentation_the_block_takes",
             "    a\n      \n      b\n\n>\t\tc",
             {Code("\\ta"), Code("\\t  "), Code("\\t  b"), "", Code("\\t  c")},
             ""},
        // A tab the line itself begins with is the writer's and stays a tab (md4c hands it
        // over as the blanks it fills).
        Case{"a_tab_of_the_line_stays_a_tab",
             "```\n\tx = 1\n  \ty\n```",
             {Code("\\t"), Code("\\t\\tx = 1"), Code("\\t  \\ty"), Code("\\t")},
             ""},
        // A closing fence holds nothing after its run (GFM example 111): "``` tail" is code,
        // and the block runs to the end.
        Case{"text_after_the_closing_fence",
             "```\ncode\n``` tail",
             {Code("\\t"), Code("\\tcode"), Code("\\t``` tail")},
             ""},
        Case{"line_breaks_stay_inside_a_line",
             "```\na\vb\n```",
             {Code("\\t"), Code("\\ta\\vb"), Code("\\t")},
             ""},
        // "```a" closes nothing (GFM example 111): it is a line of the block the last fence
        // closes.
        Case{"fence_with_text_is_a_code_line",
             "```\nlone\n```a\nb\n```",
             {Code("\\t"), Code("\\tlone"), Code("\\t```a"), Code("\\tb"), Code("\\t")},
             ""},
        // Back-ticks inside a line open no block (GFM example 138).
        Case{"ticks_inside_a_line", "a ``` b", {"a ``` b"}, ""},
        // Four back-ticks hold two fences; a backward search takes the later three, so the
        // first back-tick of each run is left over: before the block and in its last line.
        Case{"four_backticks", "````\nx\n````", {Code("\\t"), Code("\\tx"), Code("\\t")}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The text of paragraph n (from 1) without its mark, and whether it is set as code.
std::u16string ParagraphText(host::Document& doc, long n) {
  std::u16string t = doc.Paragraphs()->Item(n)->Range()->GetText();
  return t.substr(0, t.size() - 1);
}
bool IsCode(host::Document& doc, long n) {
  auto r = doc.Paragraphs()->Item(n)->Range();
  return r->Font()->Name() == u"Courier New" && r->ParagraphFormat()->LeftIndent() == 36;
}

TEST(CodeBlocks, CodeIsLeftAlignedInAJustifiedBody) {
  fixture::Bench b("text\n```\nint a = 1;  // a long line that wraps\n```\nmore");
  b.hostDoc->Content()->ParagraphFormat()->SetAlignment(host::wdAlignParagraphJustify);
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  auto paras = b.hostDoc->Paragraphs();
  std::string alignments;
  for (long i = 1; i <= paras->Count(); ++i)
    alignments += std::to_string(paras->Item(i)->Range()->ParagraphFormat()->Alignment());
  EXPECT_EQ(alignments, "30003");  // text, the block's three lines, more
}

TEST(CodeBlocks, BlockFarBeyondSixteenBitLineCount) {
  const long lines = 40000;
  std::string text = "```\n";
  for (long i = 0; i < lines; ++i) text += "l" + std::to_string(i) + "\n";
  text += "```";
  fixture::Bench b(text);
  auto& doc = *b.hostDoc;
  convert::ConvertMarkdownCodeBlocksToWordFormat(doc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  ASSERT_EQ(doc.Paragraphs()->Count(), lines + 2);
  EXPECT_EQ(ParagraphText(doc, 1), u"\t");
  EXPECT_EQ(ParagraphText(doc, 2), u"\tl0");
  EXPECT_EQ(ParagraphText(doc, lines + 1), u"\tl39999");
  EXPECT_EQ(ParagraphText(doc, lines + 2), u"\t");
  for (long n : {1L, lines / 2, lines + 2}) EXPECT_TRUE(IsCode(doc, n)) << n;
}

TEST(CodeBlocks, ManyBlocks) {
  const long blocks = 5000;
  std::string text;
  for (long i = 0; i < blocks; ++i) text += "p" + std::to_string(i) + "\n```\nc\n```\n";
  text += "end";
  fixture::Bench b(text);
  auto& doc = *b.hostDoc;
  convert::ConvertMarkdownCodeBlocksToWordFormat(doc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  ASSERT_EQ(doc.Paragraphs()->Count(), 4 * blocks + 1);
  for (long i : {0L, blocks - 1}) {
    EXPECT_EQ(ParagraphText(doc, 4 * i + 1), u"p" + host::Utf16(std::to_string(i)));
    EXPECT_FALSE(IsCode(doc, 4 * i + 1));
    EXPECT_EQ(ParagraphText(doc, 4 * i + 3), u"\tc");
    EXPECT_TRUE(IsCode(doc, 4 * i + 3));
  }
}

// ---- The code style: one compact block, its language as a label line above it

// A paragraph of a compact block: `space` is its spacing before and after, all on one
// paragraph shading, the code itself in Courier New at 10 pt.
std::string Compact(const std::string& code, const std::string& space = "before=0 after=0") {
  return "<ind=36 " + space + " line=0 shd=F0F0F0 nogrid> " +
         (code.empty() ? "" : "{f=Courier New}{sz=10}" + code + "{/sz}{/f}");
}
std::string Label(const std::string& language) {
  return "<ind=36 before=6 after=0 line=0 nogrid> {f=Courier New}{sz=8}{c=6E6E6E}" + language +
         "{/c}{/sz}{/f}";
}

class CompactBlockCases : public ::testing::TestWithParam<Case> {};

TEST_P(CompactBlockCases, Converts) {
  const Case& c = GetParam();
  fixture::Bench b(c.in);
  b.ctx.codeStyle = true;
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Lines(), c.out);
  EXPECT_EQ(b.Messages(), c.messages);
}

// A language no highlighter knows ("mylang") keeps these blocks uncoloured.
INSTANTIATE_TEST_SUITE_P(
    CodeStyle, CompactBlockCases,
    ::testing::Values(
        // Every character of every line as typed: tabs, blanks at both ends, an empty line.
        Case{"label_then_the_lines_as_typed",
             "before\n```mylang attr=1\nint\ta;\n\n  b  \n```\nafter",
             {"before", Label("mylang"), Compact("int\\ta;"), Compact(""),
              Compact("  b  ", "before=0 after=6"), "after"},
             ""},
        Case{"no_language_no_label",
             "```\nx\ny\n```",
             {Compact("x", "before=6 after=0"), Compact("y", "before=0 after=6")},
             ""},
        Case{"one_line", "```\nx\n```", {Compact("x", "before=6 after=6")}, ""},
        // A label with nothing after it still stands over its (empty) block.
        Case{"empty_block_with_a_label",
             "```mylang\n```",
             {Label("mylang"), Compact("", "before=0 after=6")},
             ""},
        Case{"indented_block_has_no_label",
             "    a\n    b",
             {Compact("a", "before=6 after=0"), Compact("b", "before=0 after=6")},
             ""},
        // Nothing closes it: the block runs to the end, with no empty last line either.
        Case{"unclosed_fence",
             "```mylang\nx",
             {Label("mylang"), Compact("x", "before=0 after=6")},
             ""},
        Case{"line_breaks_stay_inside_a_line",
             "```\na\vb\n```",
             {Compact("a\\vb", "before=6 after=6")},
             ""},
        // The blank line on each side goes: the block's spacing stands for it. One only.
        Case{"blank_lines_around_go",
             "text\n\n```\nx\n```\n\n\nmore",
             {"text", Compact("x", "before=6 after=6"), "", "more"},
             ""},
        Case{"blank_first_and_last_paragraphs_go",
             "\n```\nx\n```\n",
             {Compact("x", "before=6 after=6")},
             ""},
        Case{"blank_between_two_blocks_goes_once",
             "```\na\n```\n\n```\nb\n```",
             {Compact("a", "before=6 after=6"), Compact("b", "before=6 after=6")},
             ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Beside a table the blank line stays: the marks before the block are the table's.
TEST(CodeStyle, BlankLineAfterATableStays) {
  fixture::Bench b("| a |\n|---|\n| b |\n\n```\nx\n```");
  b.ctx.codeStyle = true;
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  EXPECT_EQ(fixture::FirstTableCells(*b.hostDoc), "a/b");
  EXPECT_EQ(b.Lines().back(), Compact("x", "before=6 after=6"));
}

// Chinese in a comment keeps the document's own East Asian font: only the Latin font is
// set, and nothing is italic.
TEST(CodeStyle, EastAsianTextKeepsTheDocumentsFont) {
  fixture::Bench b("```mylang\nx = 1  # 中文注释\n```");
  b.ctx.codeStyle = true;
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  const model::Story& st = b.doc->story();
  for (long p = 0; p < st.Length(); ++p) {
    const model::CharFormat& f = b.doc->charFormats().Get(st.FormatAt(p));
    EXPECT_FALSE(f.fontEastAsia.has_value()) << p;
    EXPECT_FALSE(f.italic.value_or(false)) << p;
    EXPECT_FALSE(f.shading.has_value()) << p;  // the paragraphs carry the shading
  }
}

// The option set through the dialog: the default run uses it, and unticked the run gives
// the plain look.
TEST(CodeStyle, TheDialogsBoxChoosesTheLook) {
  for (int box : {1, 0}) {
    fixture::WholeRun r("`a` and\n```mylang\nb\n```");
    r.form.Chk_Type[dialog::kCodeStyleBox] = box;
    r.Run();
    EXPECT_EQ(r.Messages(), "");
    if (box == 1)
      EXPECT_EQ(r.Dump(), "{f=Courier New}{shd=F0F0F0}a{/shd}{/f} and\n" + Label("mylang") + "\n" +
                              Compact("b", "before=0 after=6") + "\n");
    else
      EXPECT_EQ(r.Dump(), "{w150}a{/w150} and\n" + Code("\\tmylang") + "\n" + Code("\\tb") + "\n" +
                              Code("\\t") + "\n");
  }
}

}  // namespace
