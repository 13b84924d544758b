// Reading documents other producers wrote: what becomes text and formatting, what is kept
// as objects or beside paragraphs, and that whatever the model does not change is written
// back where it stood.
#include <gtest/gtest.h>

#include <functional>

#include "docx/docx.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

constexpr const char* kHyperlinkRel =
    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/hyperlink\" Target=\"https://x.org/\" TargetMode=\"External\"/>";

struct ReadCase {
  const char* name;
  std::string body;                                 // inside w:body
  std::string dump;                                 // the model read
  std::function<void(model::Doc&)> edit = nullptr;  // then changed by the model
  std::vector<std::string> savedHas = {};           // in word/document.xml once saved
  std::vector<std::string> savedLacks = {};
};

class ReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCases, ReadsAndKeeps) {
  const ReadCase& c = GetParam();
  std::string dir = pkg::ScratchDir(std::string("read-") + c.name);
  pkg::WriteZip(dir + "/in.docx", pkg::MinimalPackage(c.body, {}, kHyperlinkRel));
  auto doc = docx::Load(dir + "/in.docx");
  EXPECT_EQ(fixture::Dump(*doc), c.dump);
  if (c.edit) c.edit(*doc);
  docx::Save(*doc, dir + "/out.docx");
  std::string xml = pkg::Entry(dir + "/out.docx", "word/document.xml");
  for (const auto& want : c.savedHas)
    EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
  for (const auto& not_ : c.savedLacks)
    EXPECT_EQ(xml.find(not_), std::string::npos) << not_ << "\n" << xml;
}

void SplitFirstParagraphAfter(model::Doc& d, long pos) { d.ReplaceText(pos, pos, u"\r"); }

INSTANTIATE_TEST_SUITE_P(
    Docx, ReadCases,
    ::testing::Values(
        ReadCase{"runs",
                 "<w:p><w:r><w:t xml:space=\"preserve\">Hello </w:t></w:r><w:r><w:rPr><w:b/>"
                 "</w:rPr><w:t>world</w:t></w:r><w:r><w:t>!</w:t></w:r></w:p>",
                 "Hello {b}world{/b}!\n"},
        ReadCase{"breaks_and_tabs",
                 "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/>"
                 "<w:br w:type=\"textWrapping\"/><w:br w:type=\"page\"/><w:t>d</w:t></w:r></w:p>",
                 "a\\tb\\vc\\v\\v\\fd\n",
                 nullptr,
                 {"<w:br w:type=\"page\"/>"}},
        // A field's code is kept as objects; its result stays text.
        ReadCase{"field",
                 "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
                 "xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar "
                 "w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r><w:r><w:fldChar "
                 "w:fldCharType=\"end\"/></w:r></w:p>",
                 "{obj}{obj}{obj}7{obj}\n",
                 nullptr,
                 {"<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText xml:space=\"preserve\"> "
                  "PAGE </w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>7</w:t>"
                  "<w:fldChar w:fldCharType=\"end\"/></w:r>"}},
        ReadCase{"markers_and_controls",
                 "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"here\"/><w:r><w:t>a</w:t></w:r>"
                 "<w:proofErr w:type=\"spellStart\"/><w:sdt><w:sdtContent><w:r><w:t>in</w:t></w:r>"
                 "</w:sdtContent></w:sdt><w:bookmarkEnd w:id=\"0\"/></w:p>",
                 "{obj}a{obj}{obj}{obj}\n",
                 nullptr,
                 {"<w:p><w:bookmarkStart w:id=\"0\" w:name=\"here\"/><w:r><w:t>a</w:t></w:r>"
                  "<w:proofErr w:type=\"spellStart\"/><w:sdt>"}},
        ReadCase{"hyperlink",
                 "<w:p><w:hyperlink r:id=\"rId9\" w:tooltip=\"tip\" w:history=\"1\"><w:r><w:t>link"
                 "</w:t></w:r></w:hyperlink></w:p>",
                 "{a=https://x.org/|tip}link{/a}\n",
                 nullptr,
                 {"<w:hyperlink r:id=\"rId9\" w:tooltip=\"tip\" w:history=\"1\"><w:r><w:t>link"}},
        // Properties the model does not know survive, in schema order; toggles keep their form.
        ReadCase{
            "unknown_properties",
            "<w:p><w:pPr><w:keepNext/><w:pStyle w:val=\"Missing\"/></w:pPr><w:r><w:rPr>"
            "<w:color w:val=\"FF0000\"/><w:b w:val=\"true\"/><w:i w:val=\"0\"/></w:rPr><w:t>x"
            "</w:t></w:r></w:p>",
            "{b}{c=FF0000}x{/c}{/b}\n",
            nullptr,
            {"<w:pPr><w:pStyle w:val=\"Missing\"/><w:keepNext/></w:pPr>",
             "<w:rPr><w:b w:val=\"true\"/><w:i w:val=\"0\"/><w:color w:val=\"FF0000\"/></w:rPr>"}},
        // A changed font replaces the theme fonts that would hide it.
        ReadCase{
            "theme_fonts",
            "<w:p><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\" "
            "w:eastAsiaTheme=\"minorEastAsia\" w:hint=\"eastAsia\"/></w:rPr><w:t>ls</w:t></w:r>"
            "</w:p>",
            "ls\n",
            [](model::Doc& d) {
              d.EditChars(0, 2, [](model::CharFormat& f) {
                f.font = u"Courier New";
                f.fontEastAsia = u"Courier New";
              });
            },
            {"<w:rFonts w:hint=\"eastAsia\" w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" "
             "w:eastAsia=\"Courier New\"/>"},
            {"Theme"}},
        // Section properties stay with the paragraph that ends the section, even when the
        // model splits it.
        ReadCase{"section_break_split",
                 "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr>"
                 "<w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>c</w:t></w:r></w:p><w:sectPr/>",
                 "ab\nc\n",
                 [](model::Doc& d) { SplitFirstParagraphAfter(d, 1); },
                 {"<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:sectPr><w:pgSz"}},
        // When the paragraph that ends a section is merged with the next, the section ends
        // after the merged paragraph rather than vanishing.
        ReadCase{"section_break_merge",
                 "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr>"
                 "<w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p><w:sectPr/>",
                 "a\nb\n",
                 [](model::Doc& d) { d.ReplaceText(1, 2, u""); },
                 {"<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr>"
                  "<w:r><w:t>ab</w:t></w:r></w:p><w:sectPr/>"}},
        // Paragraph identities are not repeated when a paragraph is split.
        ReadCase{
            "paragraph_ids_split",
            "<w:p xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
            "w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00A1\"><w:r><w:t>ab</w:t>"
            "</w:r></w:p>",
            "ab\n",
            [](model::Doc& d) { SplitFirstParagraphAfter(d, 1); },
            {"w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00A1\"><w:r><w:t>a<",
             "w:rsidR=\"00A1\"><w:r><w:t>b<"}},
        // Blocks the model does not hold stay between the same paragraphs.
        ReadCase{"kept_blocks",
                 "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>"
                 "<w:sdt><w:sdtContent><w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt>"
                 "<w:p><w:r><w:t>b</w:t></w:r></w:p><w:bookmarkEnd w:id=\"1\"/><w:sectPr/>",
                 "a\nb\n",
                 nullptr,
                 {"<w:t>a</w:t></w:r></w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:sdt>"
                  "<w:sdtContent><w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p>"
                  "<w:r><w:t>b</w:t></w:r></w:p><w:bookmarkEnd w:id=\"1\"/><w:sectPr/></w:body>"}},
        // A body of kept blocks only (here a bookmark, then a content control): the model
        // gets the paragraph every document has, after them, not before; it is not written
        // while it stays empty, so the body comes back as it was.
        ReadCase{"kept_blocks_only",
                 "<w:bookmarkStart w:id=\"0\" w:name=\"top\"/><w:sdt><w:sdtContent><w:p><w:r>"
                 "<w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt><w:bookmarkEnd w:id=\"0\"/>"
                 "<w:sectPr/>",
                 "\n",
                 nullptr,
                 {"<w:body><w:bookmarkStart w:id=\"0\" w:name=\"top\"/><w:sdt><w:sdtContent>"
                  "<w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt><w:bookmarkEnd "
                  "w:id=\"0\"/><w:sectPr/></w:body>"}},
        // Text typed into that paragraph makes it the document's: it is written.
        ReadCase{"kept_blocks_only_typed_into",
                 "<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><w:sectPr/>",
                 "\n",
                 [](model::Doc& d) { d.ReplaceText(0, 0, u"x"); },
                 {"</w:sdt><w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr/></w:body>"}},
        // A removed paragraph's kept blocks go before the next paragraph's own, both kept.
        ReadCase{"kept_blocks_of_removed_paragraph",
                 "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:bookmarkStart w:id=\"1\" w:name=\"m\"/>"
                 "<w:p><w:r><w:t>b</w:t></w:r></w:p><w:sdt><w:sdtContent><w:p><w:r><w:t>toc"
                 "</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p><w:r><w:t>c</w:t></w:r></w:p>"
                 "<w:bookmarkEnd w:id=\"1\"/><w:sectPr/>",
                 "a\nb\nc\n",
                 [](model::Doc& d) { d.ReplaceText(2, 4, u""); },
                 {"<w:t>a</w:t></w:r></w:p><w:bookmarkStart w:id=\"1\" w:name=\"m\"/><w:sdt>"
                  "<w:sdtContent><w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p>"
                  "<w:r><w:t>c</w:t></w:r></w:p><w:bookmarkEnd w:id=\"1\"/>"},
                 {"<w:t>b</w:t>"}},
        // A table: a cell of two paragraphs, a nested table kept whole, markup beside rows.
        ReadCase{
            "table",
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:jc w:val=\"center\"/></w:tblPr>"
            "<w:tblGrid><w:gridCol w:w=\"100\"/><w:gridCol w:w=\"200\"/></w:tblGrid>"
            "<w:tr w:rsidR=\"0001\"><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>"
            "<w:vAlign w:val=\"center\"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p>"
            "<w:r><w:t>b</w:t></w:r></w:p></w:tc><w:tc><w:tbl><w:tblPr/><w:tblGrid/><w:tr>"
            "<w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc>"
            "<w:bookmarkEnd w:id=\"3\"/></w:tr></w:tbl><w:p/>",
            "| a\\nb |  |\n\n",
            [](model::Doc& d) {
              d.EditTable(1, [](model::TableInfo& t) { t.rowAlignment = 2; });
              d.EditCell(1, [](model::CellInfo& c) { c.preferredWidth = 50; });
            },
            {"<w:tblPr><w:tblStyle w:val=\"Grid\"/><w:jc w:val=\"right\"/></w:tblPr><w:tblGrid>"
             "<w:gridCol w:w=\"100\"/><w:gridCol w:w=\"200\"/></w:tblGrid><w:tr w:rsidR=\"0001\">"
             "<w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/><w:vAlign w:val=\"center\"/>"
             "</w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>"
             "</w:tc><w:tc><w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p><w:r><w:t>inner</w:t>"
             "</w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc><w:bookmarkEnd w:id=\"3\"/></w:tr>"
             "</w:tbl><w:p/>"}},
        // A paragraph split inside a cell stays in the cell.
        ReadCase{"table_cell_split",
                 "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc><w:p>"
                 "<w:r><w:t>ab</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>",
                 "| ab |\n\n",
                 [](model::Doc& d) { SplitFirstParagraphAfter(d, 1); },
                 {"<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>"
                  "</w:tc></w:tr>"}},
        // A table without properties or grid keeps its rows.
        ReadCase{
            "table_without_properties",
            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>",
            "| x |\n\n",
            nullptr,
            {"<w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"}},
        // The host always has a paragraph after a table: the model gets one, not written
        // while it stays empty; a paragraph the body has there is written as it came.
        ReadCase{"table_last",
                 "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>",
                 "|  |\n\n",
                 nullptr,
                 {"</w:tbl></w:body>"}},
        ReadCase{"table_last_typed_after",
                 "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>",
                 "|  |\n\n",
                 [](model::Doc& d) {
                   d.ReplaceText(d.story().Length() - 1, d.story().Length() - 1, u"x");
                 },
                 {"</w:tbl><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body>"}},
        ReadCase{"table_then_empty_paragraph",
                 "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>",
                 "|  |\n\n",
                 nullptr,
                 {"</w:tbl><w:p/></w:body>"}},
        ReadCase{"empty_body", "", "\n", nullptr, {"<w:body></w:body>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Producers name the namespace as they like: any prefix, a default namespace, or the Strict
// namespace; what counts is the namespace.
TEST(DocxRead, MatchesElementsByNamespaceNotPrefix) {
  struct Case {
    const char* name;
    std::string document;
    std::string relsType;
  } cases[] = {
      {"ns0",
       "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<ns0:body><ns0:p><ns0:r><ns0:rPr><ns0:b/></ns0:rPr><ns0:t>x</ns0:t></ns0:r></ns0:p>"
       "</ns0:body></ns0:document>",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"},
      {"default",
       "<document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><body><p>"
       "<r><rPr><b/></rPr><t>x</t></r></p></body></document>",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"},
      {"strict",
       "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body><w:p>"
       "<w:r><w:rPr><w:b w:val=\"true\"/></w:rPr><w:t>x</w:t></w:r></w:p></w:body></w:document>",
       "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto entries = pkg::MinimalPackage("");
    entries[1].data =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        c.relsType +
        "\" Target=\"word/document.xml\"/>"
        "</Relationships>";
    entries[2].data = c.document;
    std::string dir = pkg::ScratchDir(std::string("read-ns-") + c.name);
    pkg::WriteZip(dir + "/in.docx", entries);
    auto doc = docx::Load(dir + "/in.docx");
    EXPECT_EQ(fixture::Dump(*doc), "{b}x{/b}\n");
    // Written back, the model's own markup is bound to the same namespace.
    doc->ReplaceText(1, 1, u"y");
    docx::Save(*doc, dir + "/out.docx");
    EXPECT_EQ(fixture::Dump(*docx::Load(dir + "/out.docx")), "{b}xy{/b}\n");
  }
}

// A document from a Chinese-language host names its styles "a", "1", "2"...; the model finds
// them by name and adds a missing heading under the same convention.
TEST(DocxRead, ChineseStyleIds) {
  std::string styles =
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/>"
      "</w:style><w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/>"
      "<w:basedOn w:val=\"a\"/></w:style></w:styles>";
  std::string rels =
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/styles\" Target=\"styles.xml\"/>";
  std::string dir = pkg::ScratchDir("read-chinese-styles");
  pkg::WriteZip(dir + "/in.docx",
                pkg::MinimalPackage("<w:p><w:pPr><w:pStyle w:val=\"1\"/></w:pPr><w:r><w:t>T</w:t>"
                                    "</w:r></w:p><w:p><w:r><w:t>S</w:t></w:r></w:p>",
                                    {{"word/styles.xml", styles, {}}}, rels));
  auto doc = docx::Load(dir + "/in.docx");
  EXPECT_EQ(fixture::Dump(*doc), "[标题 1] T\nS\n");
  model::Application app;
  app.Open(doc);
  app.ActiveDocument()->Paragraphs()->Item(2)->Range()->SetStyle(u"标题 2");
  docx::Save(*doc, dir + "/out.docx");
  std::string out = pkg::Entry(dir + "/out.docx", "word/styles.xml");
  EXPECT_NE(out.find("<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"heading 2\"/>"
                     "<w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/>"),
            std::string::npos)
      << out;
  EXPECT_EQ(fixture::Dump(*docx::Load(dir + "/out.docx")), "[标题 1] T\n[标题 2] S\n");
}

}  // namespace

namespace {

// Markup nested far deeper than any producer writes neither exhausts the stack nor is lost.
TEST(DocxRead, DeepNesting) {
  const int depth = 100000;
  std::string links, blocks;
  for (int i = 0; i < depth; ++i) links += "<w:hyperlink w:anchor=\"a\">";
  links += "<w:r><w:t>x</w:t></w:r>";
  for (int i = 0; i < depth; ++i) links += "</w:hyperlink>";
  for (int i = 0; i < depth; ++i) blocks += "<w:customXml w:element=\"e\">";
  for (int i = 0; i < depth; ++i) blocks += "</w:customXml>";
  std::string dir = pkg::ScratchDir("read-deep");
  pkg::WriteZip(dir + "/in.docx", pkg::MinimalPackage("<w:p>" + links + "</w:p>" + blocks));
  auto doc = docx::Load(dir + "/in.docx");
  docx::Save(*doc, dir + "/out.docx");
  std::string xml = pkg::Entry(dir + "/out.docx", "word/document.xml");
  EXPECT_NE(xml.find("<w:t>x</w:t>"), std::string::npos);
  size_t n = 0;
  for (size_t p = xml.find("<w:customXml "); p != std::string::npos;
       p = xml.find("<w:customXml ", p + 1))
    ++n;
  EXPECT_EQ(n, static_cast<size_t>(depth));
}

}  // namespace

namespace {

// A main part left without its content type is read, and written back with it.
TEST(DocxRead, MainPartWithoutItsContentType) {
  auto entries = pkg::MinimalPackage("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  entries[0].data =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
  std::string dir = pkg::ScratchDir("read-no-main-type");
  pkg::WriteZip(dir + "/in.docx", entries);
  auto doc = docx::Load(dir + "/in.docx");
  EXPECT_EQ(fixture::Dump(*doc), "x\n");
  docx::Save(*doc, dir + "/out.docx");
  EXPECT_NE(pkg::Entry(dir + "/out.docx", "[Content_Types].xml")
                .find("<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"),
            std::string::npos);
}

}  // namespace

namespace {

// Lists as read: the levels the model can use, instances with their start overrides; the
// markup itself goes back unchanged.
TEST(DocxRead, Numbering) {
  std::string abstractNum =
      "<w:abstractNum w:abstractNumId=\"4\"><w:nsid w:val=\"12345678\"/><w:lvl w:ilvl=\"0\">"
      "<w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\uF0B7\"/>"
      "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"
      "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr></w:lvl><w:lvl "
      "w:ilvl=\"1\"><w:start w:val=\"3\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlRestart "
      "w:val=\"0\"/><w:suff w:val=\"space\"/><w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum>";
  std::string num =
      "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"4\"/><w:lvlOverride w:ilvl=\"0\">"
      "<w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>";
  std::string numbering =
      "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
      abstractNum + num + "</w:numbering>";
  std::string rels =
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/numbering\" Target=\"numbering.xml\"/>";
  std::string dir = pkg::ScratchDir("read-numbering");
  pkg::WriteZip(dir + "/in.docx",
                pkg::MinimalPackage("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId "
                                    "w:val=\"7\"/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
                                    {{"word/numbering.xml", numbering, {}}}, rels));
  auto doc = docx::Load(dir + "/in.docx");
  const model::Numbering& n = doc->numbering();
  ASSERT_EQ(n.defs.size(), 1u);
  ASSERT_EQ(n.instances.size(), 1u);
  const model::ListLevelDef& l0 = n.defs[0].levels[0];
  EXPECT_EQ(l0.numberStyle, 23);
  EXPECT_EQ(l0.numberFormat, u"\uF0B7");
  EXPECT_EQ(l0.font, u"Symbol");
  EXPECT_FLOAT_EQ(l0.textPosition, 36);
  EXPECT_FLOAT_EQ(l0.numberPosition, 18);
  const model::ListLevelDef& l1 = n.defs[0].levels[1];
  EXPECT_EQ(l1.numberStyle, 4);
  EXPECT_EQ(l1.startAt, 3);
  EXPECT_EQ(l1.trailingCharacter, 1);
  EXPECT_EQ(l1.resetOnHigher, 0);
  EXPECT_EQ(l1.numberFormat, u"%2)");
  EXPECT_EQ(n.instances[0].numId, 7);
  EXPECT_EQ(n.instances[0].def, 0);
  EXPECT_EQ(n.instances[0].startOverride, 5);
  EXPECT_EQ(doc->paraFormats().Get(doc->story().MarkAt(0).para).numId, 7);
  EXPECT_EQ(doc->paraFormats().Get(doc->story().MarkAt(0).para).ilvl, 1);

  docx::Save(*doc, dir + "/out.docx");
  std::string out = pkg::Entry(dir + "/out.docx", "word/numbering.xml");
  EXPECT_NE(out.find(abstractNum + num), std::string::npos) << out;
}

}  // namespace
