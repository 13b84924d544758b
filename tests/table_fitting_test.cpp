// Column fitting: cell weights, the widths they give, and what the fitting leaves on a
// converted table.
#include <gtest/gtest.h>

#include "convert/table/tables.h"
#include "host/text.h"
#include "model/table_fit.h"
#include "support/fixture.h"

namespace {

using host::Utf8;

TEST(TableFitting, CharacterBytesInTheCodePage) {
  struct {
    char32_t c;
    int bytes;
  } cases[] = {
      {U'a', 1},  {U' ', 1}, {U'中', 2}, {U'，', 2},  // full-width comma
      {U'Ａ', 2}, {U'α', 2}, {U'─', 2},  {U'é', 2},   // pinyin letters are in GBK
      {U'ÿ', 1},  {U'ก', 1}, {U'€', 1},  {U'😀', 1},   // written as "?" or one byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::AnsiCharBytes(c.c), c.bytes) << static_cast<long>(c.c);
  EXPECT_EQ(platform::AnsiByteCount(u"ab中文😀"), 2 + 4 + 1);
}

TEST(TableFitting, CellWeights) {
  struct {
    std::u16string text;
    long weight;
  } cases[] = {
      // clang-format off
      {u"abcd", 4},
      {u"四个汉字", 2},   // 4 + (4 - 8) / 2
      {u"三个字", 2},     // 3 + (3 - 6) / 2, truncated toward zero
      {u"a中", 2},        // 2 + (2 - 3) / 2
      {u"", 0},
      {u"  \r\n ", 0},
      {u" ab \r", 2},
      {u"a b", 3},
      {u"😀", 2},         // two code units, one "?" byte
      {u"\u3000a", 2},    // the full-width space is not trimmed: 2 + (2 - 3) / 2
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(convert::CellWeight(c.text), c.weight) << Utf8(c.text);
}

TEST(TableFitting, WidthsRunFrom20To100InStepsOf5) {
  struct {
    long weight;
    float width;
  } cases[] = {{0, 20},   {1, 20},   {2, 25},     {3, 30},      {4, 35},          {16, 95},
               {17, 100}, {18, 100}, {6551, 100}, {40000, 100}, {2000000000, 100}};
  for (const auto& c : cases)
    EXPECT_EQ(convert::ColumnWidthForWeight(c.weight), c.width) << c.weight;
}

std::string Widths(host::Table& t) {
  std::string out;
  auto cols = t.Columns();
  for (long j = 1; j <= cols->Count(); ++j) {
    if (j > 1) out += " ";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(cols->Item(j)->PreferredWidth()));
    out += buf;
  }
  return out;
}

TEST(TableFitting, ConvertedTablesGetWidthsAndCentredRows) {
  fixture::Bench b("| abcd | x | 四个汉字 |\n|---|---|---|\n| 三个字 |  | a very long cell text |");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  auto t = b.hostDoc->Tables()->Item(1);
  EXPECT_EQ(Widths(*t), "35 20 100");
  EXPECT_EQ(t->Rows()->Alignment(), host::wdAlignRowCenter);
  EXPECT_TRUE(t->AllowAutoFit());
  EXPECT_TRUE(b.doc->tables().back().autoFitContent);
}

TEST(TableFitting, AHugeCellOnlyCapsItsColumn) {
  // A cell weight far past 16 bits: the column simply gets the widest width.
  std::string big(40000, 'x');
  fixture::Bench b("| a | " + big + " |\n|---|---|");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  EXPECT_EQ(Widths(*b.hostDoc->Tables()->Item(1)), "20 100");
}

// Words and lines as the fitting measures them, in twips at 10.5 pt, margins included.
model::ColumnExtent Measure(const std::string& text) {
  fixture::Bench b(text);
  model::ColumnExtent e;
  model::MeasureCellText(*b.doc, 0, b.doc->story().Length() - 1, e);
  return e;
}

TEST(TableFitting, TheLongestWordIsMeasuredWhole) {
  auto one = Measure("Connectionless");
  auto two = Measure("a Connectionless b");
  EXPECT_EQ(one.word, two.word);
  EXPECT_GT(two.line, two.word);
  // A short CJK run is a word; a sentence breaks beside each character, but for the
  // punctuation held to it; a clause ends after its punctuation.
  EXPECT_EQ(Measure("阿里云").word, Measure("阿里云").line);
  EXPECT_EQ(Measure("适合个人网站和小程序后端").word, Measure("端").word);
  EXPECT_EQ(Measure("适合个人网站和小程序后端。").word, Measure("端。").word);
  EXPECT_EQ(Measure("阿里云，腾讯云").word, Measure("阿里云，").word);
  EXPECT_GT(Measure("阿里云，").word, Measure("阿里云").word);
  // A number, a file name and a code-like word hold together.
  EXPECT_GT(Measure("1,299.00").word, Measure("1,299").word);
  EXPECT_EQ(Measure("file_name").word, Measure("file_name").line);
  // A hyphen between letters ends a word; one before a digit does not.
  EXPECT_EQ(Measure("Connection-oriented").word, Measure("Connection-").word);
  EXPECT_EQ(Measure("UTF-8").word, Measure("UTF-8").line);
  // Lines end at line breaks.
  EXPECT_EQ(Measure("abc\vdefgh").line, Measure("defgh").line);
  // Larger and bolder type is wider.
  fixture::Bench b("word");
  model::ColumnExtent plain, bold;
  model::MeasureCellText(*b.doc, 0, 4, plain);
  b.hostDoc->Range(0, 4)->Font()->SetBold(true);
  model::MeasureCellText(*b.doc, 0, 4, bold);
  EXPECT_GT(bold.word, plain.word);
}

TEST(TableFitting, ColumnsShareTheTextWidth) {
  using V = std::vector<long>;
  struct {
    const char* name;
    std::vector<model::ColumnExtent> columns;  // word, line, preferred
    long textWidth;
    V widths;
  } cases[] = {
      {"all_lines_fit", {{500, 900, 400}, {300, 300, 1000}}, 8000, V{900, 1000}},
      // Words whole, the rest by the text still to wrap: 1000 spare, wanted 3000 and 1000.
      {"words_fit", {{1000, 4000, 0}, {500, 1500, 0}}, 2500, V{1750, 750}},
      {"words_just_fit", {{1000, 4000, 0}, {500, 1500, 0}}, 1500, V{1000, 500}},
      // Too long a word: the short ones stay whole, the longest take what is left.
      {"one_word_too_long",
       {{600, 600, 0}, {9000, 9000, 0}, {700, 800, 0}},
       5000,
       V{600, 3700, 700}},
      {"every_word_too_long", {{6000, 6000, 0}, {9000, 9000, 0}}, 5000, V{2500, 2500}},
      {"no_columns", {}, 5000, V{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(model::FitColumns(c.columns, c.textWidth), c.widths) << c.name;
}

}  // namespace
