// Finding Markdown table blocks: which lines make a table, where a block ends, and what the
// table step leaves in the document.
#include <gtest/gtest.h>

#include "convert/inline/emphasis.h"
#include "convert/literal.h"
#include "convert/table/tables.h"
#include "host/text.h"
#include "support/case_tables.h"
#include "support/fixture.h"
#include "support/whole_run.h"

namespace {

using Case = fixture::TextCase;

class TableStep : public fixture::OneRoutineCases<convert::ConvertMarkdownTablesToWordTables> {};

TEST_P(TableStep, Converts) { ExpectConverts(); }

INSTANTIATE_TEST_SUITE_P(
    Detection, TableStep,
    ::testing::Values(
        Case{"header_separator_row", "| a | b |\n|---|---|\n| 1 | 2 |", "| a | b |\n| 1 | 2 |\n\n"},
        Case{"between_text", "before\n| a | b |\n|---|---|\n| 1 | 2 |\nafter",
             "before\n| a | b |\n| 1 | 2 |\nafter\n"},
        Case{"no_outer_pipes", "a | b | c", "| a | b | c |\n\n"},
        Case{"single_pipe_closes", "| a |\nx | y\n| b |", "| a |\nx | y\n| b |\n\n"},
        // It opens nothing and is not in any block's span: it stays as it was.
        Case{"separator_without_header", "|---|---|\n| a | b |", "|---|---|\n| a | b |\n\n"},
        // Only the row under the header is the alignment row; dashes elsewhere are text.
        Case{"data_row_with_dashes_kept", "| a |\n| x | --- |\n| b |",
             "| a |  |\n| x | --- |\n| b |  |\n\n"},
        Case{"spaced_dashes_kept", "| a |\n|---|\n| - - - |", "| a |\n| - - - |\n\n"},
        Case{"dash_rows_after_the_alignment_row_kept",
             "| a | b |\n|---|---|\n| --- | x |\n|===|===|\n| 1 | 2 |",
             "| a | b |\n| --- | x |\n| === | === |\n| 1 | 2 |\n\n"},
        Case{"equals_dropped", "| a |\n|===|\n| b |", "| a |\n| b |\n\n"},
        Case{"alignment_row_dropped", "| a | b |\n|:-:|:-:|\n| 1 | 2 |",
             "| a | b |\n| 1 | 2 |\n\n"},
        Case{"short_dashes_dropped", "| a | b |\n|-|-|", "| a | b |\n\n"},
        // A blank line ends a table: the next table line starts another.
        Case{"one_blank_line_splits", "| a |\n|---|\n| 1 |\n\n| b |\n|---|\n| 2 |",
             "| a |\n| 1 |\n\n| b |\n| 2 |\n\n"},
        Case{"two_blank_lines_split", "| a |\n\n\n| b |", "| a |\n\n| b |\n\n"},
        Case{"text_between_splits", "| a |\ntext\n| b |", "| a |\ntext\n| b |\n\n"},
        Case{"blank_then_text", "| a |\n\ntext", "| a |\ntext\n"},
        Case{"ends_in_blank_line", "| a |\n", "| a |\n\n"},
        Case{"no_table_lines", "plain\ntext | one\n\n", "plain\ntext | one\n\n\n"},
        Case{"leading_empty_items_go", "|| x |", "| x |\n\n"},
        // An indented table (a list item's) opens no empty first column.
        Case{"indented_table_has_no_empty_cell", " | a | b |", "| a | b |\n\n"},
        Case{"no_closing_pipe", "| a | b\n| 1 | 2 |", "| a | b |\n| 1 | 2 |\n\n"},
        // An escaped bar is a "|" in its cell (EscapedBarsAndCodeStayInTheirCells reads it).
        Case{"escaped_bar_divides_nothing", "| a \\| b | c |", "| a | b | c |\n\n"},
        Case{"escaped_backslash_then_bar_divides", "| a \\\\| b |", "| a \\\\ | b |\n\n"},
        Case{"spaces_only_cell", "| a |   | b |", "| a |  | b |\n\n"},
        Case{"spaces_before_mark_stay", "| a | b   ", "| a | b    |\n\n"},
        Case{"fewer_cells_padded", "| a | b | c |\n| 1 |", "| a | b | c |\n| 1 |  |  |\n\n"},
        Case{"more_cells_kept", "| a |\n| 1 | 2 | 3 |", "| a |  |  |\n| 1 | 2 | 3 |\n\n"},
        Case{"chinese", "| 名称 | 数量 |\n| --- | --- |\n| 苹果 | 3 |",
             "| 名称 | 数量 |\n| 苹果 | 3 |\n\n"},
        Case{"code_fence_lines_too", "```\n| a | b |\n```", "```\n| a | b |\n```\n"},
        // The tidy removes a last row that reads as empty: one cell, no text.
        Case{"empty_last_row_removed", "| a |\n| |", "| a |\n\n"},
        // A wider empty row has a mark per cell and stays.
        Case{"wide_empty_last_row_kept", "| a | b |\n| | |", "| a | b |\n|  |  |\n\n"},
        // A table that is one empty cell is removed whole, without any message.
        Case{"lone_empty_table", "||", "\n"},
        Case{"lone_empty_table_between", "x\n||\ny", "x\ny\n"}),
    fixture::CaseName);

TEST(TableDetection, IsSeparatorLine) {
  struct {
    const char16_t* text;
    bool separator;
  } cases[] = {
      {u"|---|---|\r", true}, {u"|:---:|\r", true},   {u"|===|\r", true},   {u"|x|---|\r", false},
      {u"---\r", true},       {u"|:-:|:-:|\r", true}, {u"|-|-|\r", true},   {u"|--|--|\r", true},
      {u"|a|b|\r", false},    {u"|==|\r", true},      {u"\r", false},       {u"|::|\r", false},
      {u"|-:-|\r", false},    {u"|-=|\r", false},     {u"|---||\r", false}, {u"|:--|--:|", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convert::IsSeparatorLine(c.text), c.separator) << host::Utf8(c.text);
}

TEST(TableDetection, ColumnAlignments) {
  using V = std::vector<int>;
  struct {
    const char16_t* text;
    V want;
  } cases[] = {
      {u"|:---|:---:|---:|---|\r", V{0, 1, 2, convert::kNoAlignment}},
      {u":-:|-\r", V{1, convert::kNoAlignment}},
      {u"|===|\r", V{convert::kNoAlignment}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convert::ColumnAlignments(c.text), c.want) << host::Utf8(c.text);
}

TEST(TableDetection, EscapedBarsAndCodeStayInTheirCells) {
  struct {
    const char* in;
    const char* cells;
  } cases[] = {
      {"| a \\| b | c |", "a | b c"},
      {"| x\\|y\\|z | c |\n|---|---|\n| 1 | 2 |", "x|y|z c/1 2"},
      // In code the backslash is the code's own.
      {"| `a \\| b` | c |", "`a \\| b` c"},
      {"| `a | b` | c |", "`a | b` c"},
      // Two backslashes escape each other: the bar divides.
      {"| a\\\\| b |", "a\\\\ b"},
  };
  for (const auto& c : cases) {
    fixture::Bench b(c.in);
    convert::MarkCode(*b.hostDoc, b.ctx);
    convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
    EXPECT_EQ(b.Messages(), "");
    EXPECT_EQ(fixture::FirstTableCells(*b.hostDoc), c.cells) << c.in;
  }
}

TEST(TableDetection, TheSeparatorStaysABar) {
  fixture::Bench b("| a | b |");
  EXPECT_EQ(b.app.DefaultTableSeparator(), u"\t");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.app.DefaultTableSeparator(), u"|");
}

TEST(TableDetection, LaterStepsWorkInsideCells) {
  fixture::Bench b("| **a** | *b* |\n|---|---|\n| `c` | ~~d~~ |");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  for (auto step : {convert::ConvertBold, convert::ConvertStrikeThrough, convert::ConvertItalic,
                    convert::ConvertInlineCode})
    step(*b.hostDoc, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc), "| {b}a{/b} | {i}b{/i} |\n| {w150}c{/w150} | {s}d{/s} |\n\n");
  EXPECT_EQ(b.Messages(), "");
}

TEST(TableDetection, TheRunConvertsTablesFirstAndLaterStepsWorkInTheirCells) {
  fixture::WholeRun r("intro\n| **x** | a<br>b |\n|---|---|\n| ~~y~~ | `c` |\nend");
  r.Run();
  EXPECT_EQ(r.Dump(), "intro\n| {b}x{/b} | a\\nb |\n| {s}y{/s} | {w150}c{/w150} |\nend\n");
  EXPECT_EQ(r.app.DefaultTableSeparator(), u"|");
  EXPECT_TRUE(r.services.boxes.empty());
}

TEST(TableDetection, CellsOfDashesStayTextThroughTheRun) {
  // Neither the rule step nor the underlined headings take a cell's dashes or equals signs.
  fixture::WholeRun r("| a | b |\n|---|---|\n| x | y |\n| --- | === |\n| ----- | z |\nend");
  r.Run();
  EXPECT_EQ(r.Dump(), "| a | b |\n| x | y |\n| --- | === |\n| ----- | z |\nend\n");
  EXPECT_TRUE(r.services.boxes.empty());
}

TEST(TableDetection, ManyTablesConvert) {
  // Far more tables and paragraphs than a 16-bit counter holds.
  const int kTables = 2000;
  std::string text;
  for (int i = 0; i < kTables; ++i) {
    std::string n = std::to_string(i);
    text += "Table " + n + "\n| name | value |\n|---|---|\n";
    for (int r = 0; r < 8; ++r) text += "| row" + std::to_string(r) + " | " + n + " |\n";
    text += "\n";
  }
  fixture::Bench b(text);
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  auto tables = b.hostDoc->Tables();
  ASSERT_EQ(tables->Count(), kTables);
  auto last = tables->Item(kTables);
  EXPECT_EQ(last->Rows()->Count(), 9);
  EXPECT_EQ(host::Utf8(last->Cell(9, 2)->Range()->GetText()), "1999\r\a");
  auto lines = b.Lines();
  // Each table: its title, the header row and eight rows; the blank line after it went
  // with the block. The document's last paragraph follows.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kTables) * 10 + 1);
  EXPECT_EQ(lines[lines.size() - 2], "| row7 | 1999 |");
  EXPECT_EQ(lines[lines.size() - 11], "Table 1999");
}

TEST(TableDetection, ALineWithMoreBarsThanA16BitCountConverts) {
  std::string line;
  for (int i = 0; i < 33000; ++i) line += "|x";
  line += "|";
  fixture::Bench b(line);
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  auto t = b.hostDoc->Tables()->Item(1);
  EXPECT_EQ(t->Columns()->Count(), 33000);
  EXPECT_EQ(t->Rows()->Count(), 1);
}

}  // namespace
