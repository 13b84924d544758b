// Pictures and links in the written .docx: a converted picture is a media part with its
// relationship and content type, drawn inline; a link and a linked picture are hyperlinks to
// external targets, with the tip as tooltip. And LibreOffice draws and links them.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <regex>

#include "app/common/batch.h"
#include "docx/docx.h"
#include "support/fixture.h"
#include "support/local_http.h"
#include "support/package_files.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

const char* kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
const char* kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Converts `markdown`, stored as doc/a.md beside doc/pic.png (40 x 20), with every step
// ticked; returns the output's path.
std::string Convert(const fixture::TempDir& dir, const std::string& markdown,
                    cli::Result* result = nullptr) {
  fs::create_directories(dir / "doc");
  fs::create_directories(dir / "addin/images");
  fixture::WriteFile(dir / "doc/a.md", markdown);
  fixture::WriteFile(dir / "doc/pic.png", fixture::PngBytes(40, 20));
  cli::Options o;
  o.boxes.fill(1);
  o.quiet = true;
  o.addinFolder = dir / "addin";
  cli::Result r = cli::ConvertFile(o, dir / "doc/a.md", {});
  if (result) *result = r;
  return r.output;
}

struct Rel {
  std::string type, target, mode;
};

std::map<std::string, Rel> Relationships(const std::string& docx) {
  pugi::xml_document x;
  x.load_string(pkg::Entry(docx, "word/_rels/document.xml.rels").c_str());
  std::map<std::string, Rel> out;
  for (auto r : x.child("Relationships").children("Relationship"))
    out[r.attribute("Id").value()] = {r.attribute("Type").value(), r.attribute("Target").value(),
                                      r.attribute("TargetMode").value()};
  return out;
}

TEST(MediaDocx, PicturesAreEmbeddedAndLinksAreHyperlinks) {
  fixture::TempDir dir;
  cli::Result result;
  std::string out = Convert(dir,
                            "![图](pic.png \"标题\")\n"
                            "[![徽标](pic.png)](https://example.test/home)\n"
                            "见[主页](https://example.test/ \"主页提示\")。\n",
                            &result);
  ASSERT_EQ(result.exit, 0) << result.error;
  EXPECT_TRUE(result.messages.empty());

  auto entries = pkg::Entries(out);
  auto rels = Relationships(out);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(entries.at("word/document.xml").c_str()));

  // Two inline drawings, each embedding a media part that holds the picture's own bytes.
  auto blips = doc.select_nodes("//a:blip");
  ASSERT_EQ(blips.size(), 2u);
  for (const auto& b : blips) {
    const Rel& rel = rels.at(b.node().attribute("r:embed").value());
    EXPECT_EQ(rel.type, kImageType);
    EXPECT_EQ(entries.at("word/" + rel.target), fixture::PngBytes(40, 20));
  }
  EXPECT_EQ(doc.select_nodes("//wp:inline").size(), 2u);
  EXPECT_NE(entries.at("[Content_Types].xml").find("ContentType=\"image/png\""), std::string::npos);

  // The linked picture links to its address.
  auto drawings = doc.select_nodes("//w:drawing");
  ASSERT_EQ(drawings.size(), 2u);
  auto click = drawings[1].node().select_node(".//a:hlinkClick").node();
  auto around = drawings[1].node().select_node("ancestor::w:hyperlink").node();
  std::string linkId = click ? click.attribute("r:id").value() : around.attribute("r:id").value();
  ASSERT_FALSE(linkId.empty());
  EXPECT_EQ(rels.at(linkId).type, kHyperlinkType);
  EXPECT_EQ(rels.at(linkId).target, "https://example.test/home");
  EXPECT_EQ(rels.at(linkId).mode, "External");
  EXPECT_FALSE(drawings[0].node().select_node(".//a:hlinkClick"));
  EXPECT_FALSE(drawings[0].node().select_node("ancestor::w:hyperlink"));

  // The text link, with its tip as tooltip.
  auto link = doc.select_node("//w:hyperlink[w:r/w:t='主页']").node();
  ASSERT_TRUE(link);
  EXPECT_STREQ(link.attribute("w:tooltip").value(), "主页提示");
  EXPECT_EQ(rels.at(link.attribute("r:id").value()).target, "https://example.test/");
  EXPECT_EQ(rels.at(link.attribute("r:id").value()).mode, "External");

  // Read back, the document holds the same pictures and links.
  auto back = docx::Load(out);
  std::string dump = fixture::Dump(*back);
  EXPECT_NE(dump.find("{a=https://example.test/|主页提示}主页{/a}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{a=https://example.test/home}{obj}{/a}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("<jc=1> 标题\n<jc=1> {obj}\n"), std::string::npos) << dump;
}

TEST(MediaDocx, RelativePicturePathsAreTheDocumentsOwn) {
  // The test runs in another folder: the picture is found beside the document only.
  fixture::TempDir dir;
  ASSERT_NE(fs::current_path(), fs::path(dir / "doc"));
  std::string out = Convert(dir, "![](pic.png)\n");
  EXPECT_EQ(pkg::Entry(out, "word/media/image1.png"), fixture::PngBytes(40, 20));
}

TEST(MediaDocx, RemotePictureDownloadedAndEmbedded) {
  fixture::LocalHttpServer server;
  server.Route("/img/chart.png?v=2", fixture::LocalHttpServer::Fixed(200, fixture::PngBytes(8, 6)));
  fixture::TempDir dir;
  cli::Result result;
  std::string out = Convert(dir, "![chart](" + server.Url("/img/chart.png?v=2") + ")\n", &result);
  ASSERT_EQ(result.exit, 0) << result.error;
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0], "Vantrel: 需要下载图片，下载地址：" +
                                    server.Url("/img/chart.png?v=2") + "   \r\n保存地址：" +
                                    (dir / "addin/images/chart.png"));
  EXPECT_EQ(fixture::ReadFile(dir / "addin/images/chart.png"), fixture::PngBytes(8, 6));
  EXPECT_EQ(pkg::Entry(out, "word/media/image1.png"), fixture::PngBytes(8, 6));
}

// The showcase as LibreOffice renders it: every picture drawn, every link a PDF link.
TEST(MediaDocx, ShowcaseInLibreOffice) {
  if (pkg::SlowTestsOff() || !pkg::HaveTool("soffice")) GTEST_SKIP() << "LibreOffice test off";
  fixture::TempDir dir;
  for (const char* f : {"showcase.md", "showcase.png"})
    fs::copy_file(std::string(VANTREL_SOURCE_DIR) + "/examples/" + f, dir / f);
  cli::Options o;
  o.boxes.fill(1);
  o.quiet = true;
  o.addinFolder = dir.Path();
  cli::Result r = cli::ConvertFile(o, dir / "showcase.md", {});
  ASSERT_EQ(r.exit, 0) << r.error;
  std::string log;
  ASSERT_EQ(pkg::Run("cd " + dir.Path() + " && timeout 300 soffice --headless --norestore " +
                         "-env:UserInstallation=file://" + dir.Path() + "/lo " +
                         "--convert-to pdf --outdir " + dir.Path() + " " + r.output,
                     &log),
            0)
      << log;
  std::string pdf = fixture::ReadFile(dir / "showcase.pdf");
  ASSERT_FALSE(pdf.empty()) << log;

  auto count = [&](const std::string& pattern) {
    std::regex re(pattern);
    return std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), re), std::sregex_iterator());
  };
  // The picture is drawn: an image object of its own width (240 pixels); both uses of it
  // share that one object.
  EXPECT_GE(count(R"(/Subtype\s*/Image\s*/Width\s*240)"), 1);
  // The text links and the linked picture are PDF links to their addresses.
  EXPECT_EQ(count(R"(/URI\s*\(https://example\.com/docs\))"), 1);
  EXPECT_EQ(count(R"(/URI\s*\(https://example\.com/vantrel\))"), 2);
  EXPECT_GE(count(R"(/Subtype\s*/Link)"), 3);
}

// A picture wider than the text of its section is drawn as wide as that text: each
// section's own page width less its side margins.
TEST(MediaDocx, WidePicturesFitTheirSectionsTextWidth) {
  fixture::TempDir dir;
  fs::create_directories(dir / "doc");
  fs::create_directories(dir / "addin/images");
  fixture::WriteFile(dir / "doc/wide.png", fixture::PngBytes(1600, 400));  // 1200 x 300 pt
  fixture::WriteFile(dir / "doc/small.png", fixture::PngBytes(80, 40));
  auto para = [](const std::string& text, const std::string& pPr = "") {
    return "<w:p>" + pPr + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
  };
  // A narrow first section (8000 - 2 x 1000 twips = 300 pt), then Letter with half-inch
  // margins (12240 - 2 x 720 twips = 540 pt).
  std::string body =
      para("![](wide.png)") +
      para("end of the first section",
           "<w:pPr><w:sectPr><w:pgSz w:w=\"8000\" w:h=\"12000\"/><w:pgMar w:top=\"1000\" "
           "w:right=\"1000\" w:bottom=\"1000\" w:left=\"1000\"/></w:sectPr></w:pPr>") +
      para("![](wide.png)") + para("![](small.png)") +
      "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"720\" w:right=\"720\" "
      "w:bottom=\"720\" w:left=\"720\"/></w:sectPr>";
  pkg::WriteZip(dir / "doc/a.docx", pkg::MinimalPackage(body));
  cli::Options o;
  o.boxes.fill(1);
  o.quiet = true;
  o.addinFolder = dir / "addin";
  cli::Result r = cli::ConvertFile(o, dir / "doc/a.docx", {});
  ASSERT_EQ(r.exit, cli::kOk) << (r.messages.empty() ? "" : r.messages[0]);
  std::string xml = pkg::Entry(r.output, "word/document.xml");
  std::vector<std::string> extents;
  std::regex extent("<wp:extent cx=\"([0-9]+)\" cy=\"([0-9]+)\"/>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), extent), end; it != end; ++it)
    extents.push_back((*it)[1].str() + "x" + (*it)[2].str());
  EXPECT_EQ(extents, (std::vector<std::string>{"3810000x952500",     // 300 x 75 pt
                                               "6858000x1714500",    // 540 x 135 pt
                                               "762000x381000"}));   // as it was: 80 x 40 px
}

}  // namespace
