// A converted table saved as .docx: the grid style, widths, centring and alignment reach the
// file, and the table reads back with the same cells.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "convert/table/tables.h"
#include "docx/docx.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

using host::Utf8;

// The texts of every cell of the document's first table, row by row: "a b/1 2".
std::string Cells(host::Document& doc) {
  auto t = doc.Tables()->Item(1);
  std::string out;
  long rows = t->Rows()->Count(), cols = t->Columns()->Count();
  for (long i = 1; i <= rows; ++i) {
    if (i > 1) out += "/";
    for (long j = 1; j <= cols; ++j)
      out += (j > 1 ? " " : "") + Utf8(host::CellContent(t->Cell(i, j)->Range()->GetText()));
  }
  return out;
}

std::vector<std::string> Values(const pugi::xml_node& root, const char* xpath) {
  std::vector<std::string> out;
  for (const auto& n : root.select_nodes(xpath)) out.push_back(n.attribute().value());
  return out;
}

TEST(TableDocx, AConvertedTableSavesAndReadsBack) {
  fixture::Bench b(
      "before\n| name | 数量 |\n|---|---|\n| 四个汉字 | 12 |\n| abcd | 1,234.5 |\nafter");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  ASSERT_EQ(b.Messages(), "");
  std::string path = pkg::ScratchDir("table_docx") + "/table.docx";
  docx::Save(*b.doc, path);

  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(pkg::Entry(path, "word/document.xml").c_str()));
  auto body = xml.child("w:document").child("w:body");
  ASSERT_EQ(body.select_nodes("w:tbl").size(), 1u);
  auto tbl = body.child("w:tbl");

  // The grid style, by the id the styles part gives "Table Grid".
  auto style = Values(tbl, "w:tblPr/w:tblStyle/@w:val");
  ASSERT_EQ(style.size(), 1u);
  pugi::xml_document styles;
  ASSERT_TRUE(styles.load_string(pkg::Entry(path, "word/styles.xml").c_str()));
  std::string q = "//w:style[@w:styleId='" + style[0] + "']/w:name/@w:val";
  EXPECT_EQ(Values(styles, q.c_str()), std::vector<std::string>{"Table Grid"});

  // Rows centred on the page; every cell centred vertically; widths in twips per column:
  // "name" weighs 4 and "四个汉字" 2 (35 pt), "数量" 2 and "1,234.5" 7 (50 pt).
  EXPECT_EQ(Values(tbl, "w:tblPr/w:jc/@w:val"), std::vector<std::string>{"center"});
  EXPECT_EQ(Values(tbl, "w:tr/w:tc/w:tcPr/w:vAlign/@w:val"), std::vector<std::string>(6, "center"));
  EXPECT_EQ(Values(tbl, "w:tr/w:tc/w:tcPr/w:tcW/@w:w"),
            (std::vector<std::string>{"700", "1000", "700", "1000", "700", "1000"}));
  EXPECT_EQ(Values(tbl, "w:tr/w:tc/w:tcPr/w:tcW/@w:type"), std::vector<std::string>(6, "dxa"));
  // Numbers align right.
  EXPECT_EQ(Values(tbl, "w:tr/w:tc/w:p/w:pPr/w:jc/@w:val"),
            (std::vector<std::string>{"right", "right"}));

  auto back = docx::Load(path);
  model::Application app;
  app.Open(back);
  auto doc = app.ActiveDocument();
  EXPECT_EQ(Cells(*doc), "name 数量/四个汉字 12/abcd 1,234.5");
  EXPECT_EQ(fixture::Dump(*back), fixture::Dump(*b.doc));
  auto t = doc->Tables()->Item(1);
  EXPECT_EQ(t->Rows()->Alignment(), host::wdAlignRowCenter);
  EXPECT_EQ(t->Columns()->Item(2)->PreferredWidth(), 50);
  EXPECT_EQ(t->Cell(3, 1)->VerticalAlignment(), host::wdCellAlignVerticalCenter);
  const model::TableInfo& info = back->tables.back();
  ASSERT_TRUE(info.style.has_value());
  EXPECT_EQ(back->styles.LocalName(*info.style), "网格型");
  EXPECT_TRUE(info.autoFitContent);
}

}  // namespace
