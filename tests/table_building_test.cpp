// Building a host table from a block of table lines: the table text, numbers, and the
// styling the builder gives the new table.
#include <gtest/gtest.h>

#include "convert/reading/reading.h"
#include "convert/table/tables.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/missing_styles.h"
#include "support/table_text.h"

namespace {

using host::Utf8;

TEST(TableBuilding, TableText) {
  struct {
    const char* name;
    std::vector<std::u16string> lines;
    std::u16string text;
  } cases[] = {
      {"two_rows", {u"| a | b |\r", u"| 1 | 2 |\r"}, u"a|b\v1|2\v"},
      {"no_outer_pipes", {u"a | b | c\r"}, u"a|b|c\v"},
      {"leading_empty_items", {u"|| x |\r"}, u"x\v"},
      {"leading_space", {u" | a |\r"}, u"|a\v"},
      {"no_closing_pipe", {u"| a | b\r"}, u"a|b\v"},
      {"spaces_before_mark_stay", {u"| a | b  \r"}, u"a|b  \v"},
      {"backslash_stays", {u"| a \\| b |\r"}, u"a \\|b\v"},
      {"spaces_only_cell", {u"| a |   | b |\r"}, u"a||b\v"},
      {"all_empty", {u"|   |\r"}, u"\v"},
      {"tabs_stay", {u"|\ta\t|\r"}, u"\ta\t\v"},
      {"full_width_space_stays", {u"|\u3000a |\r"}, u"\u3000a\v"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8(fixture::BuildTableText(c.lines)), Utf8(c.text)) << c.name;
}

TEST(TableBuilding, NumbersInTheLocale) {
  platform::NumberSeparators en;              // "." and ","
  platform::NumberSeparators de{u',', u'.'};  // "1.234,5"
  struct {
    const char16_t* text;
    bool en, de;
  } cases[] = {
      {u"12", true, true},       {u" 12 ", true, true},
      {u"-3.5", true, true},     {u"+1,234.5", true, false},
      {u"1.234,5", false, true}, {u"1e5", true, true},
      {u"1.5E-3", true, true},   {u".5", true, false},
      {u"5.", true, true},       {u"", false, false},
      {u"   ", false, false},    {u"abc", false, false},
      {u"1.2.3", false, true},   {u"1 2", false, false},
      {u".", false, false},      {u"e5", false, false},
      {u"1e", false, false},     {u"12%", true, true},
      {u"43.8%", true, true},    {u"\u00A599", true, true},  // ¥99
      {u"$5", true, true},       {u"-$1,299.00", true, false},
      {u"$ 5", false, false},    {u"%5", false, false},
      {u"$", false, false},      {u"5$", false, false},
      {u"12%%", false, false},   {u"\u20AC3,5", true, true},  // €3,5
      {u",5", false, true},      {u"\uFF11\uFF12", false, false},
      {u"1\r", false, false},    {u"-", false, false},
      {u"1-", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert::IsNumericText(c.text, en), c.en) << Utf8(c.text);
    EXPECT_EQ(convert::IsNumericText(c.text, de), c.de) << Utf8(c.text);
  }
}

TEST(TableBuilding, TheLocaleDefaultsToPointAndComma) {
  // The tests run in the C locale, which names no group separator.
  auto sep = platform::UserNumberSeparators();
  EXPECT_EQ(sep.decimal, u'.');
  EXPECT_EQ(sep.group, u',');
}

// The rows of the document's first table as the run's reading found them.
std::vector<convert::TableRow> RowsRead(fixture::Bench& b) {
  const auto& table = convert::ReadingOf(*b.hostDoc, b.ctx).found().tables.at(0);
  std::vector<convert::TableRow> rows{table.header};
  rows.insert(rows.end(), table.body.begin(), table.body.end());
  return rows;
}

// Alignment of every cell's paragraphs, row by row: "0 2 2/0 0 0".
std::string Alignments(host::Table& t) {
  std::string out;
  long rows = t.Rows()->Count(), cols = t.Columns()->Count();
  for (long i = 1; i <= rows; ++i) {
    if (i > 1) out += "/";
    for (long j = 1; j <= cols; ++j) {
      if (j > 1) out += " ";
      out += std::to_string(t.Cell(i, j)->Range()->ParagraphFormat()->Alignment());
    }
  }
  return out;
}

TEST(TableBuilding, TheNewTableIsStyledAndNumbersAlignRight) {
  fixture::Bench b(
      "before\n| item | qty | price |\n|---|---|---|\n| apple | 12 | 1,234.50 |\n"
      "| pear | -3 | 1e3 |\n| fig | 1.2.3 | 12 kg |\n\nafter");
  auto paras = b.hostDoc->Paragraphs();
  long start = paras->Item(2)->Range()->Start();
  long end = paras->Item(6)->Range()->End() - 1;  // before the last row's mark
  auto t = convert::ProcessAndConvertTable(*b.hostDoc, b.ctx, start, end, RowsRead(b), 3);
  ASSERT_TRUE(t);
  EXPECT_EQ(b.Messages(), "");
  EXPECT_EQ(fixture::Dump(*b.doc),
            "before\n| item | qty | price |\n| apple | 12 | 1,234.50 |\n| pear | -3 | 1e3 |\n"
            "| fig | 1.2.3 | 12 kg |\n\nafter\n");
  EXPECT_EQ(Alignments(*t), "0 0 0/0 2 2/0 2 2/0 0 0");
  EXPECT_EQ(t->Cell(1, 1)->VerticalAlignment(), host::wdCellAlignVerticalCenter);
  EXPECT_EQ(t->Cell(4, 3)->VerticalAlignment(), host::wdCellAlignVerticalCenter);
  const model::TableInfo& info = b.doc->tables().back();
  ASSERT_TRUE(info.style.has_value());
  EXPECT_EQ(b.doc->styles().LocalName(*info.style), "网格型");
  EXPECT_TRUE(info.allowAutoFit);
  EXPECT_TRUE(info.autoFitContent);
  EXPECT_EQ(b.app.DefaultTableSeparator(), u"|");
}

TEST(TableBuilding, AHostWithoutTheChineseStyleNameStillGetsAGridAndAFittedTable) {
  // An English host knows the grid style by its English name only; a host may know neither.
  // The style is the only thing that may go: the table is still whole, fitted and aligned.
  struct {
    const char* name;
    std::set<host::Text> missing;
    const char* style;
  } cases[] = {
      {"english_host", {u"网格型"}, "网格型"},
      {"no_grid_style", {u"网格型", u"Table Grid"}, ""},
  };
  for (const auto& c : cases) {
    fixture::Bench b("| a | 12 |\n|---|---|\n| b | 3 |");
    auto doc = fixture::WithoutStyles(b.hostDoc, c.missing);
    auto t = convert::ProcessAndConvertTable(*doc, b.ctx, 0, b.hostDoc->Content()->End() - 1,
                                             RowsRead(b), 2);
    ASSERT_TRUE(t) << c.name;
    EXPECT_EQ(b.Messages(), "") << c.name;
    EXPECT_EQ(t->Rows()->Count(), 2) << c.name;
    EXPECT_EQ(Alignments(*t), "0 2/0 2") << c.name;
    const model::TableInfo& info = b.doc->tables().back();
    EXPECT_EQ(info.style ? b.doc->styles().LocalName(*info.style) : "", c.style) << c.name;
    EXPECT_TRUE(info.autoFitContent) << c.name;
  }
}

TEST(TableBuilding, TheAlignmentRowAlignsItsColumns) {
  // Left, centre, right, none given (numbers right), and a column past the header's.
  struct {
    const char* in;
    const char* alignments;
  } cases[] = {
      {"| a | b | c | d |\n|:--|:-:|--:|---|\n"
       "| 12 | x | y | 12% | $5 |\n| ok | 1 | 2 | z | w |",
       "0 1 2 0 0/0 1 2 2 2/0 1 2 0 0"},
      {"| n | m |\n|---|---|\n| 43.8% | \u00A599 |", "0 0/2 2"},  // ¥99
      // Without an alignment, numbers only.
      {"| n | 1 |\n| --- | --- |\n| 2 | x |", "0 2/2 0"},
  };
  for (const auto& c : cases) {
    fixture::Bench b(c.in);
    convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
    EXPECT_EQ(b.Messages(), "");
    EXPECT_EQ(Alignments(*b.hostDoc->Tables()->Item(1)), c.alignments) << c.in;
  }
}

TEST(TableBuilding, PipeTextInsideAnExistingTableLeavesThatTableAlone) {
  // A table read from a file whose first cell holds a table line: converting it would nest
  // a table, which the model does not do. The enclosing table keeps its style and rows.
  fixture::Bench b("a\tx\v");
  b.hostDoc->Range(0, 4)->ConvertToTable({});  // at tabs
  b.hostDoc->Range(0, 1)->SetText(u"a|b|c\v---|---|---");
  b.ctx.reading.reset();  // read as the run finds the document
  ASSERT_EQ(b.Lines().front(), "| a|b|c\\v---|---|--- | x |");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  // The block's text is written, as whenever no table could be built.
  EXPECT_EQ(fixture::Dump(*b.doc), "| a|b|c\\v | x |\n|  |  |\n\n");
  const model::TableInfo& info = b.doc->tables().back();
  EXPECT_FALSE(info.style.has_value());
  EXPECT_FALSE(info.autoFitContent);
  EXPECT_EQ(b.doc->cells().at(1).verticalAlignment, std::nullopt);
  EXPECT_EQ(b.hostDoc->Tables()->Item(1)->Rows()->Count(), 2);
}

}  // namespace
