// The document model's tables: converting text, rows, columns and cells, and finding a
// table again after edits around it.
#include <gtest/gtest.h>

#include <functional>

#include "host/text.h"
#include "support/fixture.h"

namespace {

using host::Utf16;
using host::Utf8;

std::string Text(host::Range& r) { return Utf8(r.GetText()); }

host::ConvertToTableArgs Bars() {
  host::ConvertToTableArgs a;
  a.Separator = u'|';
  return a;
}

// Converts [start, end) of a fresh document at "|" and returns the table.
struct Converted {
  Converted(const std::string& text, long start, long end, host::ConvertToTableArgs args = Bars())
      : b(text) {
    range = b.hostDoc->Range(start, end);
    table = range->ConvertToTable(args);
  }
  fixture::Bench b;
  std::shared_ptr<host::Range> range;
  std::shared_ptr<host::Table> table;
};

struct ConvertCase {
  const char* name;
  std::string in;  // '\v' is a line break
  long start, end;
  std::string out;
};

class ConvertToTableCases : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertToTableCases, Builds) {
  const ConvertCase& c = GetParam();
  Converted t(c.in, c.start, c.end);
  EXPECT_EQ(fixture::Dump(*t.b.doc), c.out);
  // The range covers the new table exactly.
  auto whole = t.table->Range();
  EXPECT_EQ(t.range->Start(), whole->Start());
  EXPECT_EQ(t.range->End(), whole->End());
  ASSERT_EQ(t.range->Tables()->Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Model, ConvertToTableCases,
    ::testing::Values(
        // Rows end at line breaks; the paragraph mark after the text closes the empty last
        // row, so the paragraph after the table is the one that followed.
        ConvertCase{"line_breaks", "a|b\v1|2\v\nafter", 0, 8,
                    "| a | b |\n| 1 | 2 |\n|  |  |\nafter\n"},
        // The document's last mark stays after the table.
        ConvertCase{"at_document_end", "a|b\v", 0, 4, "| a | b |\n|  |  |\n\n"},
        // Whole paragraphs: each mark ends a row, with no extra row.
        ConvertCase{"paragraphs", "a|b\nc|d\nafter", 0, 8, "| a | b |\n| c | d |\nafter\n"},
        // The paragraphs the range touches are converted whole, as the host does.
        ConvertCase{"partial_range", "before\nxa|b\vc\nafter", 8, 10,
                    "before\n| xa | b |\n| c |  |\nafter\n"},
        // No cell is dropped: the grid is as wide as the widest row.
        ConvertCase{"ragged", "a|b|c\vd\v", 0, 7, "| a | b | c |\n| d |  |  |\n|  |  |  |\n\n"},
        ConvertCase{"empty_cells", "|a||\v", 0, 5, "|  | a |  |  |\n|  |  |  |  |\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableModel, NumColumnsAndNumRowsNeverDropCells) {
  host::ConvertToTableArgs a = Bars();
  a.NumColumns = 1;
  a.NumRows = 1;
  Converted t("a|b|c\vd|e\v", 0, 10, a);
  EXPECT_EQ(t.table->Rows()->Count(), 3);
  EXPECT_EQ(t.table->Columns()->Count(), 3);
  EXPECT_EQ(fixture::Dump(*t.b.doc), "| a | b | c |\n| d | e |  |\n|  |  |  |\n\n");
}

TEST(TableModel, SeparatorComesFromTheArgumentOrTheApplication) {
  fixture::Bench b("a\tb,c\v");
  auto r = b.hostDoc->Range(0, 6);
  r->ConvertToTable({});  // the application's default separator: a tab
  EXPECT_EQ(b.Lines().front(), "| a | b,c |");

  fixture::Bench c("a\tb,c\v");
  c.app.SetDefaultTableSeparator(u",");
  c.hostDoc->Range(0, 6)->ConvertToTable({});
  EXPECT_EQ(c.Lines().front(), "| a\\tb | c |");
}

TEST(TableModel, CharactersKeepTheirFormatting) {
  fixture::Bench b("a|bold\v");
  b.hostDoc->Range(2, 6)->Font()->SetBold(true);
  b.hostDoc->Range(0, 7)->ConvertToTable(Bars());
  EXPECT_EQ(b.Lines().front(), "| a | {b}bold{/b} |");
}

TEST(TableModel, TextInsideATableIsNotConvertedAgain) {
  Converted t("a|b\v", 0, 4);
  std::string before = fixture::Dump(*t.b.doc);
  auto cell = t.table->Cell(1, 2)->Range();
  EXPECT_THROW(cell->ConvertToTable(Bars()), host::Error);
  EXPECT_THROW(t.b.hostDoc->Content()->ConvertToTable(Bars()), host::Error);
  EXPECT_EQ(fixture::Dump(*t.b.doc), before);
}

TEST(TableModel, CellTextEndsWithTheCellMarkAndRowTextOneMarkPerCell) {
  Converted t("12|x\v|\v", 0, 7);
  // Rows: "12","x" / "","" / "","" (the last from the closing line break). A cell's text
  // ends with its end mark read as CR BEL, as the host's does; its content is a number.
  EXPECT_EQ(host::CellContent(t.table->Cell(1, 1)->Range()->GetText()), u"12");
  EXPECT_EQ(Text(*t.table->Cell(1, 1)->Range()), "12\r\a");
  EXPECT_EQ(Text(*t.table->Cell(1, 2)->Range()), "x\r\a");
  EXPECT_EQ(Text(*t.table->Rows()->Item(1)->Range()), "12\rx\r\r");
  EXPECT_EQ(Text(*t.table->Rows()->Item(2)->Range()), "\r\r\r");

  // A one-column row: empty it reads as two characters, with text as more.
  Converted one("x\v", 0, 2);
  EXPECT_EQ(Text(*one.table->Rows()->Item(1)->Range()), "x\r\r");
  EXPECT_EQ(Text(*one.table->Rows()->Item(2)->Range()), "\r\r");
  EXPECT_THROW(one.table->Cell(1, 2), host::Error);
  EXPECT_THROW(one.table->Rows()->Item(3), host::Error);
}

TEST(TableModel, RowsDeleteWithTheirTextAndTheLastRowTakesTheTable) {
  Converted t("a\vb\vc", 0, 5);
  ASSERT_EQ(t.table->Rows()->Count(), 3);
  auto middle = t.table->Rows()->Item(2);
  middle->Delete();
  EXPECT_EQ(fixture::Dump(*t.b.doc), "| a |\n| c |\n\n");
  EXPECT_THROW(middle->Range(), host::Error);
  t.table->Rows()->Item(2)->Delete();
  t.table->Rows()->Item(1)->Delete();
  EXPECT_EQ(fixture::Dump(*t.b.doc), "\n");
  EXPECT_EQ(t.b.hostDoc->Tables()->Count(), 0);
  EXPECT_THROW(t.table->Rows(), host::Error);
}

TEST(TableModel, ColumnsAndCellsCarryWidthsAndAlignment) {
  Converted t("a|b\vc|d\v", 0, 8);
  auto cols = t.table->Columns();
  ASSERT_EQ(cols->Count(), 2);
  cols->Item(2)->SetPreferredWidth(35);
  EXPECT_EQ(cols->Item(2)->PreferredWidth(), 35);
  auto cells = cols->Item(2)->Cells();
  ASSERT_EQ(cells->Count(), 3);
  EXPECT_EQ(Text(*cells->Item(2)->Range()), "d\r\a");
  EXPECT_EQ(t.b.doc->cells().at(1).preferredWidth, std::nullopt);  // column 1 untouched

  // The cells of a range: all of the table's, or those of one row.
  auto all = t.range->Cells();
  EXPECT_EQ(all->Count(), 6);
  all->SetVerticalAlignment(host::wdCellAlignVerticalCenter);
  EXPECT_EQ(t.table->Cell(3, 2)->VerticalAlignment(), host::wdCellAlignVerticalCenter);
  EXPECT_EQ(t.table->Rows()->Item(2)->Range()->Cells()->Count(), 2);
  EXPECT_EQ(t.table->Cell(1, 1)->Range()->Cells()->Count(), 1);

  t.table->Rows()->SetAlignment(host::wdAlignRowCenter);
  EXPECT_EQ(t.table->Rows()->Alignment(), host::wdAlignRowCenter);
  t.table->AutoFitBehavior(host::wdAutoFitContent);
  EXPECT_TRUE(t.table->AllowAutoFit());
  EXPECT_THROW(t.table->AutoFitBehavior(7), host::Error);
}

TEST(TableModel, StyleResolvesByItsChineseName) {
  Converted t("a\v", 0, 2);
  t.table->SetStyle(u"网格型");
  const auto& info = t.b.doc->tables().back();
  ASSERT_TRUE(info.style.has_value());
  EXPECT_EQ(t.b.doc->styles().At(*info.style).name, "Table Grid");
  EXPECT_THROW(t.table->SetStyle(u"没有这个样式"), host::Error);
}

TEST(TableModel, TheTableIsFoundAgainAfterEditsAroundIt) {
  Converted t("top\na|b\v\nbottom", 4, 8);
  t.b.hostDoc->Range(0, 0)->SetText(u"new first\r");
  t.b.hostDoc->Range(0, 3)->SetText(u"NEW");
  long end = t.b.hostDoc->Content()->End() - 1;  // before the last paragraph's mark
  t.b.hostDoc->Range(end, end)->SetText(u" more");
  EXPECT_EQ(Text(*t.table->Cell(1, 2)->Range()), "b\r\a");
  EXPECT_EQ(t.table->Range()->Start(), 14);
  // Text written into the first cell stays in it.
  t.table->Cell(1, 1)->Range()->SetText(u"x");
  t.b.hostDoc->Range(14, 14)->SetText(u"<");
  EXPECT_EQ(Text(*t.table->Cell(1, 1)->Range()), "<x\r\a");
  EXPECT_EQ(t.table->Range()->Start(), 14);
  EXPECT_EQ(t.b.Lines(),
            (std::vector<std::string>{"NEW first", "top", "| <x | b |", "|  |  |", "bottom more"}));
}

TEST(TableModel, ParagraphsMadeInsideACellStayInIt) {
  Converted t("before\na|b\vc|d\v", 7, 15);
  // Split the first cell and the last cell of row 2 into two paragraphs each.
  t.table->Cell(1, 1)->Range()->SetText(u"x\ry");
  t.table->Cell(2, 2)->Range()->SetText(u"p\rq");
  EXPECT_EQ(fixture::Dump(*t.b.doc), "before\n| x\\ny | b |\n| c | p\\nq |\n|  |  |\n\n");
  EXPECT_EQ(Text(*t.table->Cell(1, 1)->Range()), "x\ry\r\a");
  EXPECT_EQ(t.table->Range()->Start(), 7);
  // The paragraph before the table is outside it; the first cell's paragraphs are inside.
  EXPECT_EQ(t.b.hostDoc->Range(2, 2)->Tables()->Count(), 0);
  EXPECT_EQ(t.b.hostDoc->Range(7, 7)->Tables()->Count(), 1);
  EXPECT_EQ(t.b.hostDoc->Range(7, 7)->Cells()->Count(), 1);
  // Merging them back leaves the cell whole.
  t.table->Cell(1, 1)->Range()->SetText(u"xy");
  EXPECT_EQ(t.b.Lines()[1], "| xy | b |");
}

TEST(TableModel, ACellReadsItsTextAsItsRangeDoes) {
  // Cells with text, empty ones, one of two paragraphs, after a row was deleted and the
  // table found again: every cell's own read gives what its range reads.
  Converted t("before\na|bc\v|d\v\v", 7, 17);
  t.table->Cell(2, 2)->Range()->SetText(u"p\rq");
  t.table->Rows()->Item(3)->Delete();
  host::Text own, ranged;
  long rows = t.table->Rows()->Count(), cols = t.table->Columns()->Count();
  ASSERT_EQ(rows * cols, 6);
  for (long i = 1; i <= rows; ++i) {
    for (long j = 1; j <= cols; ++j) {
      auto cell = t.table->Cell(i, j);
      cell->ReadText(own);
      cell->host::Cell::ReadText(ranged);
      EXPECT_EQ(Utf8(own), Utf8(ranged)) << i << "," << j;
    }
  }
  t.table->Cell(1, 2)->ReadText(own);
  EXPECT_EQ(Utf8(own), "bc\r\a");
}

TEST(TableModel, TextAtARowEndStaysInTheRow) {
  Converted t("a|b\vc|d\v", 0, 8);
  auto row = t.table->Rows()->Item(1)->Range();
  long rowEnd = row->End() - 1;  // the row end mark
  t.b.hostDoc->Range(rowEnd, rowEnd)->SetText(u"s\rt");
  EXPECT_EQ(t.table->Rows()->Count(), 3);
  EXPECT_EQ(Text(*t.table->Rows()->Item(1)->Range()), "a\rb\rs\rt\r");
  EXPECT_EQ(Text(*t.table->Cell(2, 1)->Range()), "c\r\a");
  t.table->Rows()->Item(1)->Delete();
  EXPECT_EQ(fixture::Dump(*t.b.doc), "| c | d |\n|  |  |\n\n");
}

TEST(TableModel, TextLaidOverARowEndJoinsTheLastCell) {
  // One row "a", "b", then a paragraph; the new text has one piece per stretch between the
  // marks, the third for the place between the last cell end and the row end.
  Converted t("a|b\nafter", 0, 3);
  long end = t.b.hostDoc->Content()->End() - 1;
  t.b.hostDoc->Range(0, end)->SetText(u"A\rB\rS\rAFTER");
  EXPECT_EQ(t.table->Rows()->Count(), 1);
  EXPECT_EQ(Text(*t.table->Cell(1, 2)->Range()), "B\rS\r\a");
  EXPECT_EQ(fixture::Dump(*t.b.doc), "| A | B\\nS |\nAFTER\n");
}

TEST(TableModel, TextEditsCannotRemoveTableMarks) {
  Converted t("a|b\v", 0, 4);
  EXPECT_THROW(t.b.hostDoc->Range(0, 3)->SetText(u"zz"), host::Error);
  t.b.hostDoc->Content()->Delete();  // clears the cells, keeps the grid
  EXPECT_EQ(fixture::Dump(*t.b.doc), "|  |  |\n|  |  |\n\n");
  EXPECT_EQ(t.table->Rows()->Count(), 2);
}

TEST(TableModel, DocumentTablesInOrder) {
  fixture::Bench b("a\v\nmid\nb|c\v\nend");
  b.hostDoc->Range(0, 2)->ConvertToTable(Bars());
  auto paras = b.hostDoc->Paragraphs();
  auto second = paras->Item(paras->Count() - 1)->Range();  // "b|c\v"
  second->ConvertToTable(Bars());
  auto tables = b.hostDoc->Tables();
  ASSERT_EQ(tables->Count(), 2);
  EXPECT_EQ(Text(*tables->Item(1)->Cell(1, 1)->Range()), "a\r\a");
  EXPECT_EQ(Text(*tables->Item(2)->Cell(1, 2)->Range()), "c\r\a");
  EXPECT_EQ(b.Lines(),
            (std::vector<std::string>{"| a |", "|  |", "mid", "| b | c |", "|  |  |", "end"}));
}

// What a table, its rows, a cell, a range's tables and cells and the document's paragraphs
// answered before an edit must not be what they answer after it.
struct EditBetweenCase {
  const char* name;
  std::function<void(Converted&)> edit;
  long rows;           // rows of the table, through objects made before the edit
  std::string cell;    // the text of the cell made before the edit ("d")
  long rangeCells;     // cells of the range the table was made from
  long paragraphs;     // paragraphs of the document
};

class EditBetweenCalls : public ::testing::TestWithParam<EditBetweenCase> {};

TEST_P(EditBetweenCalls, AnswersFollowTheEdit) {
  const EditBetweenCase& c = GetParam();
  Converted t("a|b\vc|d\v", 0, 8);
  auto rows = t.table->Rows();
  auto cell = t.table->Cell(2, 2);
  auto tables = t.range->Tables();
  auto paras = t.b.hostDoc->Paragraphs();
  ASSERT_EQ(rows->Count(), 3);
  ASSERT_EQ(Text(*cell->Range()), "d\r\a");
  ASSERT_EQ(tables->Item(1)->Rows()->Count(), 3);
  ASSERT_EQ(t.range->Cells()->Count(), 6);
  ASSERT_EQ(paras->Count(), 10);

  c.edit(t);
  EXPECT_EQ(rows->Count(), c.rows);
  EXPECT_EQ(Text(*cell->Range()), c.cell + "\r\a");
  EXPECT_EQ(tables->Item(1)->Rows()->Count(), c.rows);
  EXPECT_EQ(t.range->Cells()->Count(), c.rangeCells);
  EXPECT_EQ(paras->Count(), c.paragraphs);
}

INSTANTIATE_TEST_SUITE_P(
    Model, EditBetweenCalls,
    ::testing::Values(
        // The cell moves up a row: where it was last seen is wrong now.
        EditBetweenCase{"row_above_deleted",
                        [](Converted& t) { t.table->Rows()->Item(1)->Delete(); }, 2, "d", 4, 7},
        EditBetweenCase{"paragraph_made_in_a_cell",
                        [](Converted& t) { t.table->Cell(1, 1)->Range()->SetText(u"x\ry"); },
                        3, "d", 6, 11},
        EditBetweenCase{"paragraph_added_before",
                        [](Converted& t) { t.b.hostDoc->Range(0, 0)->SetText(u"top\r"); }, 3,
                        "d", 6, 11},
        EditBetweenCase{"cell_text_rewritten",
                        [](Converted& t) { t.table->Cell(2, 2)->Range()->SetText(u"dd"); }, 3,
                        "dd", 6, 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
