// Finding Markdown table blocks: which lines make a table, where a block ends, and what the
// table step leaves in the document.
#include <gtest/gtest.h>

#include "convert/inline/emphasis.h"
#include "convert/literal.h"
#include "convert/reading/reading.h"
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
        Case{"between_text", "before\n| a | b |\n|---|---|\n| 1 | 2 |\n\nafter",
             "before\n| a | b |\n| 1 | 2 |\nafter\n"},
        // A line without a pipe goes on with the table (GFM 202).
        Case{"text_line_is_a_row", "| a | b |\n|---|---|\n| 1 | 2 |\nafter",
             "| a | b |\n| 1 | 2 |\n| after |  |\n\n"},
        // No pipe at either end (GFM 199).
        Case{"no_outer_pipes", "a | b | c\n--- | --- | ---", "| a | b | c |\n\n"},
        // No delimiter row, or one of another cell count, no table (GFM 203).
        Case{"no_delimiter_row", "| a | b |\n| 1 | 2 |", "| a | b |\n| 1 | 2 |\n"},
        Case{"delimiter_row_too_short", "| a | b |\n| --- |\n| 1 |", "| a | b |\n| --- |\n| 1 |\n"},
        Case{"separator_without_header", "|---|---|\n| a | b |", "|---|---|\n| a | b |\n"},
        // Only the row under the header is the delimiter row; dashes elsewhere are text.
        Case{"data_row_with_dashes_kept", "| a |\n|---|\n| x | --- |\n| b |",
             "| a |  |\n| x | --- |\n| b |  |\n\n"},
        Case{"spaced_dashes_kept", "| a |\n|---|\n| - - - |", "| a |\n| - - - |\n\n"},
        Case{"dash_rows_after_the_alignment_row_kept",
             "| a | b |\n|---|---|\n| --- | x |\n|===|===|\n| 1 | 2 |",
             "| a | b |\n| --- | x |\n| === | === |\n| 1 | 2 |\n\n"},
        Case{"alignment_row_dropped", "| a | b |\n|:-:|:-:|\n| 1 | 2 |",
             "| a | b |\n| 1 | 2 |\n\n"},
        Case{"header_only", "| a | b |\n|---|---|", "| a | b |\n\n"},
        // A blank line ends a table: the next table line starts another.
        Case{"one_blank_line_splits", "| a |\n|---|\n| 1 |\n\n| b |\n|---|\n| 2 |",
             "| a |\n| 1 |\n\n| b |\n| 2 |\n\n"},
        Case{"two_blank_lines_split", "| a |\n|---|\n\n\n| b |\n|---|", "| a |\n\n| b |\n\n"},
        // A table may follow a paragraph's line directly.
        Case{"after_a_paragraph_line", "text\nmore\n| a |\n|---|\n| 1 |",
             "text\nmore\n| a |\n| 1 |\n\n"},
        Case{"blank_then_text", "| a |\n|---|\n\ntext", "| a |\ntext\n"},
        Case{"ends_in_blank_line", "| a |\n|---|\n", "| a |\n\n"},
        Case{"no_table_lines", "plain\ntext | one\n\n", "plain\ntext | one\n\n\n"},
        // An empty first cell is a cell.
        Case{"leading_empty_cell", "|| x |\n|---|---|", "|  | x |\n\n"},
        // An indented table (a list item's) opens no empty first column.
        Case{"indented_table_has_no_empty_cell", " | a | b |\n |---|---|", "| a | b |\n\n"},
        Case{"no_closing_pipe", "| a | b\n|---|---\n| 1 | 2 |", "| a | b |\n| 1 | 2 |\n\n"},
        // An escaped bar is a "|" in its cell (EscapedBarsAndCodeStayInTheirCells reads it).
        Case{"escaped_bar_divides_nothing", "| a \\| b | c |\n|---|---|", "| a | b | c |\n\n"},
        Case{"escaped_backslash_then_bar_divides", "| a \\\\| b |\n|---|---|",
             "| a \\\\ | b |\n\n"},
        Case{"spaces_only_cell", "| a |   | b |\n|---|---|---|", "| a |  | b |\n\n"},
        Case{"spaces_before_mark_stay", "| a | b   \n|---|---|", "| a | b    |\n\n"},
        Case{"fewer_cells_padded", "| a | b | c |\n|---|---|---|\n| 1 |",
             "| a | b | c |\n| 1 |  |  |\n\n"},
        Case{"more_cells_kept", "| a |\n|---|\n| 1 | 2 | 3 |", "| a |  |  |\n| 1 | 2 | 3 |\n\n"},
        Case{"chinese", "| 名称 | 数量 |\n| --- | --- |\n| 苹果 | 3 |",
             "| 名称 | 数量 |\n| 苹果 | 3 |\n\n"},
        Case{"code_fence_lines_too", "```\n| a | b |\n|---|---|\n```",
             "```\n| a | b |\n|---|---|\n```\n"},
        // The tidy removes a last row that reads as empty: one cell, no text.
        Case{"empty_last_row_removed", "| a |\n|---|\n| |", "| a |\n\n"},
        // A wider empty row has a mark per cell and stays.
        Case{"wide_empty_last_row_kept", "| a | b |\n|---|---|\n| | |", "| a | b |\n|  |  |\n\n"},
        // A table that is one empty cell is removed whole, without any message.
        Case{"lone_empty_table", "||\n|---|", "\n"},
        Case{"lone_empty_table_between", "x\n\n||\n|---|\n\ny", "x\n\ny\n"}),
    fixture::CaseName);

// What the reading finds of each table: per row its cells (">" after a closing pipe),
// rows joined by "/", then the columns' alignments (l, c, r, -).
std::string TablesRead(const std::string& md) {
  std::u16string text = host::Utf16(md);
  for (char16_t& c : text)
    if (c == u'\n') c = host::kParagraphMark;
  convert::Constructs read;
  convert::ReadMarkdown(text, 0, read);
  std::string out;
  auto row = [&](const convert::TableRow& r) {
    std::u16string cells;
    size_t e = 0;
    for (const convert::Span& c : r.cells) {
      cells += u"[";
      for (long p = c.start; p < c.end; ++p) {
        while (e < r.escapes.size() && r.escapes[e] < p) ++e;
        if (e < r.escapes.size() && r.escapes[e] == p) continue;  // the backslash goes
        cells += text[static_cast<size_t>(p)];
      }
      cells += u"]";
    }
    return host::Utf8(cells) + (r.closed ? ">" : "");
  };
  for (const auto& t : read.tables) {
    if (!out.empty()) out += " ; ";
    out += row(t.header);
    for (const auto& r : t.body) out += "/" + row(r);
    out += " ";
    for (convert::CellAlign a : t.aligns)
      out += a == convert::CellAlign::Left     ? "l"
             : a == convert::CellAlign::Center ? "c"
             : a == convert::CellAlign::Right  ? "r"
                                               : "-";
  }
  return out;
}

TEST(TableDetection, TheReadingFindsRowsCellsAndAlignments) {
  struct {
    const char* md;
    const char* tables;
  } cases[] = {
      {"| a | b |\n|:--|:-:|\n| 1 | 2 |", "[a][b]>/[1][2]> lc"},
      // No pipe is needed at either end (GFM 199), and the delimiter row's right alignment.
      {"| abc | defghi |\n:-: | -----------:\nbar | baz", "[abc][defghi]>/[bar][baz] cr"},
      // An escaped pipe is the cell's, in code too; a pipe in code divides nothing
      // (GFM 200).
      {"| f\\|oo  |\n| ------ |\n| b `\\|` az |\n| b **\\|** im |\n| `a | b` |",
       "[f|oo]>/[b `|` az]>/[b **|** im]>/[`a | b`]> -"},
      // Two backslashes escape each other: the pipe divides.
      {"| a\\\\| b |\n|---|---|", "[a\\\\][b]> --"},
      // A line without a pipe goes on with the table; a blank line ends it (GFM 202).
      {"| abc | def |\n| --- | --- |\n| bar | baz |\nbar\n\nbar",
       "[abc][def]>/[bar][baz]>/[bar] --"},
      // Another block ends it (GFM 201).
      {"| a |\n|---|\n| b |\n> c", "[a]>/[b]> -"},
      // The delimiter row must have the header's cell count (GFM 203).
      {"| abc | def |\n| --- |\n| bar |", ""},
      {"| a |\n| --- | --- |", ""},
      // No delimiter row, no table; "=" makes none either.
      {"| a | b |\n| 1 | 2 |", ""},
      {"| a |\n|===|\n| b |", ""},
      // Fewer cells than the header, and more: a row keeps them.
      {"| a | b |\n|---|---|\n| 1 |\n| 1 | 2 | 3 |", "[a][b]>/[1]>/[1][2][3]> --"},
      // Empty cells, blanks round the cells, a row that no pipe closes.
      {"|| x |\n|---|---|\n|   |  y|\n| z | w  ", "[][x]>/[][y]>/[z][w] --"},
      // In a list item and a quote; not in code.
      {"- | a | b |\n  |---|---|\n  | 1 | 2 |", "[a][b]>/[1][2]> --"},
      {"> | a |\n> |---|\n> | 1 |", "[a]>/[1]> -"},
      {"```\n| a |\n|---|\n```", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TablesRead(c.md), c.tables) << c.md;
}

TEST(TableDetection, EscapedBarsAndCodeStayInTheirCells) {
  struct {
    const char* in;
    const char* cells;
  } cases[] = {
      {"| a \\| b | c |\n|---|---|", "a | b c"},
      {"| x\\|y\\|z | c |\n|---|---|\n| 1 | 2 |", "x|y|z c/1 2"},
      // In code too an escaped pipe is the cell's "|" (GFM 200).
      {"| `a \\| b` | c |\n|---|---|", "`a | b` c"},
      {"| `a | b` | c |\n|---|---|", "`a | b` c"},
      // Two backslashes escape each other: the bar divides.
      {"| a\\\\| b |\n|---|---|", "a\\\\ b"},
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
  fixture::Bench b("| a | b |\n|---|---|");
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
  fixture::WholeRun r("intro\n| **x** | a<br>b |\n|---|---|\n| ~~y~~ | `c` |\n\nend");
  r.Run();
  EXPECT_EQ(
      r.Dump(),
      "intro\n| {b}x{/b} | a\\nb |\n| {s}y{/s} | {f=Courier New}{shd=F0F0F0}c{/shd}{/f} |\nend\n");
  EXPECT_EQ(r.app.DefaultTableSeparator(), u"|");
  EXPECT_TRUE(r.services.boxes.empty());
}

TEST(TableDetection, CellsOfDashesStayTextThroughTheRun) {
  // Neither the rule step nor the underlined headings take a cell's dashes or equals signs.
  fixture::WholeRun r("| a | b |\n|---|---|\n| x | y |\n| --- | === |\n| ----- | z |\n\nend");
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
  line += "|\n";
  for (int i = 0; i < 33000; ++i) line += "|---";
  line += "|";
  fixture::Bench b(line);
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  auto t = b.hostDoc->Tables()->Item(1);
  EXPECT_EQ(t->Columns()->Count(), 33000);
  EXPECT_EQ(t->Rows()->Count(), 1);
}

}  // namespace
