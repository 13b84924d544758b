// A converted table saved as .docx: the grid style, widths, centring and alignment reach the
// file, and the table reads back with the same cells.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "convert/table/tables.h"
#include "docx/docx.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/package_files.h"
#include "support/whole_run.h"

namespace {

using host::Utf8;

std::vector<std::string> Values(const pugi::xml_node& root, const char* xpath) {
  std::vector<std::string> out;
  for (const auto& n : root.select_nodes(xpath)) out.push_back(n.attribute().value());
  return out;
}

TEST(TableDocx, AConvertedTableSavesAndReadsBack) {
  fixture::Bench b(
      "before\n| name | 数量 |\n|---|---|\n| 四个汉字 | 12 |\n| abcd | 1,234.5 |\n\nafter");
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

  // Rows centred on the page; every cell centred vertically; widths in twips per column,
  // fitted to the text when written: wider than the preferred widths the conversion set
  // ("name" weighs 4 and "四个汉字" 2: 35 pt; "数量" 2 and "1,234.5" 7: 50 pt), which do
  // not hold the cell margins.
  EXPECT_EQ(Values(tbl, "w:tblPr/w:jc/@w:val"), std::vector<std::string>{"center"});
  EXPECT_EQ(Values(tbl, "w:tr/w:tc/w:tcPr/w:vAlign/@w:val"), std::vector<std::string>(6, "center"));
  auto widths = Values(tbl, "w:tr/w:tc/w:tcPr/w:tcW/@w:w");
  ASSERT_EQ(widths.size(), 6u);
  EXPECT_EQ(Values(tbl, "w:tblGrid/w:gridCol/@w:w"),
            (std::vector<std::string>{widths[0], widths[1]}));
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(widths[i], widths[i % 2]);
    EXPECT_GT(std::stol(widths[i]), i % 2 ? 1000 : 700);
  }
  EXPECT_EQ(Values(tbl, "w:tr/w:tc/w:tcPr/w:tcW/@w:type"), std::vector<std::string>(6, "dxa"));
  // Numbers align right.
  EXPECT_EQ(Values(tbl, "w:tr/w:tc/w:p/w:pPr/w:jc/@w:val"),
            (std::vector<std::string>{"right", "right"}));

  auto back = docx::Load(path);
  model::Application app;
  app.Open(back);
  auto doc = app.ActiveDocument();
  EXPECT_EQ(fixture::FirstTableCells(*doc), "name 数量/四个汉字 12/abcd 1,234.5");
  EXPECT_EQ(fixture::Dump(*back), fixture::Dump(*b.doc));
  auto t = doc->Tables()->Item(1);
  EXPECT_EQ(t->Rows()->Alignment(), host::wdAlignRowCenter);
  EXPECT_EQ(t->Columns()->Item(2)->PreferredWidth(), std::stof(widths[1]) / 20);
  EXPECT_EQ(t->Cell(3, 1)->VerticalAlignment(), host::wdCellAlignVerticalCenter);
  const model::TableInfo& info = back->tables().back();
  ASSERT_TRUE(info.style.has_value());
  EXPECT_EQ(back->styles().LocalName(*info.style), "网格型");
  EXPECT_TRUE(info.autoFitContent);
}

// Chat answers' comparison tables, converted by the whole run and saved.
const char* kAnswer =
    "## 云服务对比\n\n"
    "| 厂商 | 产品 | 价格 | 说明 |\n"
    "|:---|:---:|---:|---|\n"
    "| 阿里云 | 轻量应用服务器 | ¥1,299.00 | "
    "适合个人网站、小程序后端和开发测试环境，按年付费更便宜 |\n"
    "| 腾讯云 | 云服务器CVM | ¥2,499.00 | 企业级应用，支持弹性伸缩与负载均衡，提供多地域部署 |\n"
    "| 华为云 | 弹性云服务器ECS | ¥999.00 | 政企客户常用，安全合规认证齐全 |\n"
    "\n"
    "| Protocol | Type | Reliability | Typical use |\n"
    "|---|---|---|---|\n"
    "| TCP | Connection-oriented | Guaranteed delivery with retransmission | "
    "Web pages, `file_name` transfers, e-mail |\n"
    "| UDP | Connectionless | Best effort, no acknowledgement | "
    "Streaming, DNS lookups, online games |\n"
    "| QUIC | Connectionless | Guaranteed per stream, over **UDP** | "
    "HTTP/3 and [modern browsers](https://example.com/quic), 1,299.00 a year |\n";

std::string SavedAnswer(const std::string& folder) {
  fixture::WholeRun r(kAnswer);
  r.Run();
  EXPECT_TRUE(r.services.boxes.empty());
  std::string path = pkg::ScratchDir(folder) + "/answer.docx";
  docx::Save(*r.doc, path);
  return path;
}

TEST(TableDocx, FittedWidthsHoldEveryWordAndFillNoMoreThanThePage) {
  std::string path = SavedAnswer("table_docx_fit");
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(pkg::Entry(path, "word/document.xml").c_str()));
  auto body = xml.child("w:document").child("w:body");
  ASSERT_EQ(body.select_nodes("w:tbl").size(), 2u);
  for (const auto& t : body.select_nodes("w:tbl")) {
    auto grid = Values(t.node(), "w:tblGrid/w:gridCol/@w:w");
    long total = 0;
    for (const auto& w : grid) total += std::stol(w);
    // A4 less the margins: the long descriptions wrap, so each table fills the text width.
    EXPECT_LE(total, 8306);
    EXPECT_GE(total, 8306 - 10);
    // Each cell's width is its column's.
    auto cells = Values(t.node(), "w:tr/w:tc/w:tcPr/w:tcW/@w:w");
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], grid[i % grid.size()]);
  }
}

// LibreOffice's rendering of the saved answer: two tables, and no cell word broken across
// lines (a line may break after a hyphen, as in any paragraph).
TEST(TableDocx, LibreOfficeBreaksNoCellWord) {
  if (pkg::SlowTestsOff()) GTEST_SKIP() << "VANTREL_SLOW_TESTS=0";
  if (!pkg::HaveTool("soffice") || !pkg::HaveTool("pdftotext"))
    GTEST_SKIP() << "soffice or pdftotext is missing: install them with scripts/install-deps "
                    "--office to check LibreOffice's layout of converted tables";
  std::string path = SavedAnswer("table_docx_office");
  std::string dir = path.substr(0, path.rfind('/'));
  std::string office = "cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
                       "/profile --headless --norestore --convert-to ";
  std::string out;
  ASSERT_EQ(pkg::Run(office + "pdf --outdir '" + dir + "' answer.docx", &out), 0) << out;
  ASSERT_EQ(pkg::Run("pdftotext -layout '" + dir + "/answer.pdf' '" + dir + "/answer.txt'", &out),
            0)
      << out;
  std::string text = pkg::ReadFile(dir + "/answer.txt");
  for (const char* word :
       {"阿里云", "腾讯云", "华为云", "轻量应用服务器", "弹性云服务器", "¥1,299.00", "¥2,499.00",
        "Connectionless", "Connection-", "1,299.00", "file_name", "Reliability", "acknowledgement",
        "retransmission", "Protocol", "browsers"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " is broken or missing:\n" << text;
  // The blank line between the tables keeps them apart: LibreOffice's HTML shows two.
  ASSERT_EQ(pkg::Run(office + "html --outdir '" + dir + "' answer.docx", &out), 0) << out;
  std::string html = pkg::ReadFile(dir + "/answer.html");
  size_t tables = 0;
  for (size_t at = html.find("<table"); at != std::string::npos; at = html.find("<table", at + 1))
    ++tables;
  EXPECT_EQ(tables, 2u) << html;
}

}  // namespace
