// Column fitting: cell weights, the widths they give, and what the fitting leaves on a
// converted table.
#include <gtest/gtest.h>

#include "convert/table/tables.h"
#include "host/text.h"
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
  EXPECT_TRUE(b.doc->tables.back().autoFitContent);
}

TEST(TableFitting, AHugeCellOnlyCapsItsColumn) {
  // A cell weight far past 16 bits: the column simply gets the widest width.
  std::string big(40000, 'x');
  fixture::Bench b("| a | " + big + " |");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  EXPECT_EQ(Widths(*b.hostDoc->Tables()->Item(1)), "20 100");
}

}  // namespace
