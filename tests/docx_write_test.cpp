// Writing what the model holds: each kind of formatting as the markup it becomes, and read
// back into the same model. Documents made in memory take the built-in template.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "docx/docx.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/package_files.h"
#include "support/showcase.h"

namespace {

// One row of the table below: the text becomes a document, the edit formats it, and the saved file
// is checked both as markup and as a model read back. The markup strings are plain substrings,
// each looked for on its own, so their order in a list means nothing; a case that cares about the
// order of elements puts them into one string.
struct WriteCase {
  const char* name;
  std::string text;
  std::function<void(fixture::Bench&)> edit;
  std::vector<std::string> documentHas;     // in word/document.xml
  std::string dump;                         // the document read back
  std::vector<std::string> partsHave = {};  // "part name: text in it"
};

// Offsets count from the start of the story with the end excluded, and a paragraph mark takes one
// place: in "Title\nSub" the mark is at 5 and "Sub" starts at 6.
std::shared_ptr<host::Range> At(fixture::Bench& b, long start, long end) {
  return b.hostDoc->Range(start, end);
}

class WriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteCases, WritesAndReadsBack) {
  const WriteCase& c = GetParam();
  fixture::Bench b(c.text);
  // A case without an edit passes nullptr, which leaves the function empty; calling it then would
  // throw std::bad_function_call.
  if (c.edit) c.edit(b);
  std::string path = pkg::ScratchDir(std::string("write-") + c.name) + "/out.docx";
  docx::Save(*b.doc, path);
  auto parts = pkg::Entries(path);
  // Indexing a name the package does not hold yields an empty string, so a part that was not
  // written shows up as a failed search below rather than as a crash.
  const std::string& xml = parts["word/document.xml"];
  for (const auto& want : c.documentHas)
    EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
  for (const auto& want : c.partsHave) {
    // The first ": " ends the part name. In "word/styles.xml: <w:name ..." it is at 15, so the
    // name is the first 15 characters and the wanted text starts at 17. Colons inside element
    // names have no space after them and come later anyway.
    size_t colon = want.find(": ");
    const std::string& part = parts[want.substr(0, colon)];
    EXPECT_NE(part.find(want.substr(colon + 2)), std::string::npos) << want << "\n" << part;
  }
  // The dump is taken from the file loaded anew, not from the document in memory, so markup that
  // is written but not understood by the reader fails here even if the searches above succeed.
  EXPECT_EQ(fixture::Dump(*docx::Load(path)), c.dump);
}

// The name of a case serves twice, as its scratch directory and as the suffix of the test's name,
// so it must be unique and hold only letters, digits and underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Docx, WriteCases,
    ::testing::Values(
        WriteCase{"bold",
                  "a b c",
                  [](auto& b) { At(b, 2, 3)->Font()->SetBold(true); },
                  {"<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t>b</w:t></w:r>"},
                  "a {b}b{/b} c\n"},
        WriteCase{"italic_strike",
                  "ab",
                  [](auto& b) {
                    At(b, 0, 1)->Font()->SetItalic(true);
                    At(b, 1, 2)->Font()->SetStrikeThrough(true);
                  },
                  {"<w:i/><w:iCs/>", "<w:strike/>"},
                  "{i}a{/i}{s}b{/s}\n"},
        WriteCase{"inline_code",
                  "run ls now",
                  [](auto& b) {
                    auto r = At(b, 4, 6);
                    r->Font()->SetName(u"Courier New");
                    // Scaling is a percentage of the normal character width and goes into w:w
                    // unchanged.
                    r->Font()->SetScaling(150);
                  },
                  {"<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" "
                   "w:eastAsia=\"Courier New\"/><w:w w:val=\"150\"/>"},
                  "run {w150}{f=Courier New}ls{/f}{/w150} now\n"},
        WriteCase{"size",
                  "x",
                  [](auto& b) { At(b, 0, 1)->Font()->SetSize(14); },
                  {"<w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/>"},
                  "{sz=14}x{/sz}\n"},
        WriteCase{"bar_paragraph",
                  "| quote",
                  [](auto& b) {
                    // The text is seven characters long, so this range stops just short of the
                    // paragraph mark and the border and highlight are expected as run formatting.
                    auto r = At(b, 0, 7);
                    auto border = r->Font()->Borders(1);
                    border->SetLineStyle(1);
                    // The width is in eighths of a point, the unit of w:sz on a border, so 4 is
                    // half a point and is written as it stands.
                    border->SetLineWidth(4);
                    border->SetColor(host::wdColorAutomatic);
                    r->SetHighlightColorIndex(16);
                  },
                  {"<w:highlight w:val=\"lightGray\"/><w:bdr w:val=\"single\" w:sz=\"4\" "
                   "w:space=\"0\" w:color=\"auto\"/>"},
                  "{hl=16}{bdr}| quote{/bdr}{/hl}\n"},
        WriteCase{"character_shading",
                  "ab",
                  [](auto& b) {
                    // Only one of the two characters is covered, so the shading belongs in the
                    // run's properties; the closing w:rPr in the expected text pins that down. 240
                    // is F0 in hexadecimal.
                    At(b, 0, 1)->Shading()->SetBackgroundPatternColor(host::RGB(240, 240, 240));
                  },
                  {"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F0F0F0\"/></w:rPr>"},
                  "{shd=F0F0F0}a{/shd}b\n"},
        WriteCase{"paragraph_format",
                  "code",
                  [](auto& b) {
                    // The four letters and the paragraph mark at offset 4. With the whole
                    // paragraph covered, the same shading call as in the case before is expected
                    // in w:pPr instead of w:rPr.
                    auto p = At(b, 0, 5);
                    p->ParagraphFormat()->SetAlignment(1);
                    // Points become twips, twenty to the point: 21 gives 420, and the spacing of 6
                    // and 6.5 below gives 120 and 130. The half point shows that the value is not
                    // rounded to whole points first.
                    p->ParagraphFormat()->SetLeftIndent(21);
                    p->ParagraphFormat()->SetSpaceBefore(6);
                    p->ParagraphFormat()->SetSpaceAfter(6.5f);
                    // Rule 0 is single spacing, which the markup states as 240 with the rule
                    // "auto", that is 240ths of a line.
                    p->ParagraphFormat()->SetLineSpacingRule(0);
                    p->Shading()->SetBackgroundPatternColor(host::RGB(240, 240, 240));
                  },
                  {"<w:pPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F0F0F0\"/>"
                   "<w:spacing w:before=\"120\" w:after=\"130\" w:line=\"240\" "
                   "w:lineRule=\"auto\"/><w:ind w:left=\"420\"/><w:jc w:val=\"center\"/></w:pPr>"},
                  "<jc=1 ind=21 before=6 after=6.5 line=0 shd=F0F0F0> code\n"},
        WriteCase{"heading_styles",
                  "Title\nSub",
                  [](auto& b) {
                    // One character is enough: a paragraph style applies to the whole paragraph
                    // that the range touches.
                    At(b, 0, 1)->SetStyle(u"标题 1");
                    // The outline level in the markup counts from 0, so the sixth heading is
                    // expected with w:outlineLvl 5.
                    At(b, 6, 7)->SetStyle(u"标题 6");
                  },
                  {"<w:pStyle w:val=\"Heading1\"/>", "<w:pStyle w:val=\"Heading6\"/>"},
                  "[标题 1] Title\n[标题 6] Sub\n",
                  {"word/styles.xml: <w:name w:val=\"heading 1\"/>",
                   "word/styles.xml: <w:outlineLvl w:val=\"5\"/>",
                   "word/styles.xml: <w:rFonts w:eastAsia=\"黑体\"/>"}},
        WriteCase{"tabs_breaks_spaces",
                  " a\tb\vc  d ",
                  nullptr,
                  {"<w:t xml:space=\"preserve\"> a</w:t><w:tab/><w:t>b</w:t><w:br/>"
                   "<w:t xml:space=\"preserve\">c  d </w:t>"},
                  " a\\tb\\vc  d \n"},
        // Characters XML cannot carry are dropped rather than making the part unreadable.
        WriteCase{"illegal_characters",
                  "a\x01"
                  "b\x1b"
                  "c",
                  nullptr,
                  {"<w:t>abc</w:t>"},
                  "abc\n"},
        WriteCase{
            "external_link",
            "see site now",
            [](auto& b) {
              // The address is escaped twice, for different reasons. The space, the quotes and the
              // Chinese character are percent-encoded, the last as its three UTF-8 bytes, while ?,
              // = and & stay; then the & becomes &amp; because the target is an XML attribute. The
              // dump shows the address after the XML escape is undone, so only the percent signs
              // remain.
              showcase::Link(*b.doc, {4, 8}, "https://example.com/a b?q=1&r=\"中\"", "tip & more");
            },
            {"<w:hyperlink r:id=\"rId3\" w:tooltip=\"tip &amp; more\" w:history=\"1\">"
             "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>site</w:t></w:r>"
             "</w:hyperlink>"},
            "see {a=https://example.com/a%20b?q=1&r=%22%E4%B8%AD%22|tip & more}site{/a} now\n",
            {"word/_rels/document.xml.rels: Target=\"https://example.com/a%20b?q=1&amp;"
             "r=%22%E4%B8%AD%22\" TargetMode=\"External\""}},
        WriteCase{"internal_link",
                  "go ^1",
                  [](auto& b) {
                    // An empty address with an anchor makes a link inside the document, written as
                    // w:anchor without a relationship id. The dump shows the tooltip but not the
                    // anchor, so the markup string is what checks the anchor.
                    showcase::Link(*b.doc, {3, 5}, "", "note text", "fn1");
                  },
                  {"<w:hyperlink w:anchor=\"fn1\" w:tooltip=\"note text\" w:history=\"1\">"},
                  "go {a=|note text}^1{/a}\n"},
        WriteCase{"lists",
                  "one\ntwo\nthree",
                  [](auto& b) {
                    // The order of these two calls decides the ids expected below: the bullets get
                    // w:numId 1, the numbers 2.
                    int bullets = showcase::AddList(*b.doc, true);
                    // The start value 3 is expected as a w:startOverride on level 0 of the w:num,
                    // while the definition itself keeps w:start 1.
                    int numbers = showcase::AddList(*b.doc, false, 3);
                    b.doc->ResolveStyle("标题 1");
                    // The last definition is the one the numbered list just added, so the edit
                    // leaves the bullets alone.
                    b.doc->EditListDef(b.doc->numbering().defs.size() - 1, [](model::ListDef& def) {
                      def.name = u"步骤";
                      // Written as w:lvlRestart 0, which means that the second level goes on
                      // counting when a higher level moves on.
                      def.levels[1].resetOnHigher = 0;
                      def.levels[0].linkedStyle = u"标题 1";
                    });
                    // "one", "two" and their two marks fill offsets 0 to 7, so 8 is where "three"
                    // begins and the next range takes over.
                    b.doc->EditParas(0, 8, [&](model::ParaFormat& f) { f.numId = bullets; });
                    b.doc->EditParas(8, 13, [&](model::ParaFormat& f) {
                      f.numId = numbers;
                      // Levels count from 0, so this is the second one.
                      f.ilvl = 1;
                    });
                  },
                  {"<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>",
                   "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/></w:numPr>"},
                  "<list=bullet> one\n<list=bullet> two\n<list=num:1 #1> three\n",
                  {"word/numbering.xml: <w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\uF0B7\"/>",
                   "word/numbering.xml: <w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"",
                   "word/numbering.xml: <w:ind w:left=\"360\" w:hanging=\"360\"/>",
                   "word/numbering.xml: <w:multiLevelType w:val=\"hybridMultilevel\"/>"
                   "<w:name w:val=\"步骤\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                   "<w:numFmt w:val=\"decimal\"/><w:pStyle w:val=\"Heading1\"/>",
                   "word/numbering.xml: <w:numFmt w:val=\"decimal\"/><w:lvlRestart w:val=\"0\"/>",
                   "word/numbering.xml: <w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/>"
                   "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"3\"/>",
                   "[Content_Types].xml: /word/numbering.xml"}},
        WriteCase{"table",
                  "before\nafter",
                  [](auto& b) {
                    showcase::Fill(b.doc, {"before", "|名称|数量|", "|苹果|12|", "after"});
                    auto grid = b.doc->ResolveStyle("网格型");
                    // The table just filled in is the last in the list, hence the index.
                    b.doc->EditTable(static_cast<uint32_t>(b.doc->tables().size() - 1),
                                     [&](model::TableInfo& t) {
                                       t.style = grid;
                                       t.rowAlignment = 1;
                                       t.autoFitContent = true;
                                     });
                    // Cells are numbered from 1, row by row, so 1 is the cell "名称" and 4 the cell
                    // "12". The 90 points become 1800 twips, and the second grid column gets the
                    // rest of the text width: 8306 - 1800 = 6506.
                    b.doc->EditCell(1, [](model::CellInfo& c) { c.preferredWidth = 90; });
                    // This cell has no preferred width, so its w:tcPr is expected to hold the
                    // alignment alone, with no w:tcW.
                    b.doc->EditCell(4, [](model::CellInfo& c) { c.verticalAlignment = 1; });
                  },
                  {"<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" "
                   "w:type=\"auto\"/><w:jc w:val=\"center\"/><w:tblLayout w:type=\"autofit\"/>"
                   "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1800\"/><w:gridCol w:w=\"6506\"/>"
                   "</w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"1800\" w:type=\"dxa\"/></w:tcPr>"
                   "<w:p><w:r><w:t>名称</w:t></w:r></w:p></w:tc>",
                   "<w:tc><w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr><w:p><w:r><w:t>12</w:t>"},
                  "before\n| 名称 | 数量 |\n| 苹果 | 12 |\nafter\n",
                  {"word/styles.xml: <w:name w:val=\"Table Grid\"/>"}},
        WriteCase{
            "linked_picture",
            "x",
            [](auto& b) {
              // The width is cut to 8306 twips, at 635 EMU each 5274310, and the height shrinks
              // with it to keep the 2:1 shape: 2637155.
              showcase::Picture(b.doc, 0, 1000, 500);
              // The picture takes one character, at offset 0, and pushes the "x" to 1, so this
              // range links the picture alone.
              showcase::Link(*b.doc, {0, 1}, "https://example.com/p.png", "");
            },
            // No wider than the text: A4 less the 1800-twip margins, 8306 twips.
            {"<wp:extent cx=\"5274310\" cy=\"2637155\"/>", "<a:hlinkClick", "r:embed=\"rId4\""},
            "{a=https://example.com/p.png}{obj}{/a}x\n",
            {"[Content_Types].xml: <Default Extension=\"png\" ContentType=\"image/png\"/>",
             "word/_rels/document.xml.rels: Target=\"media/image1.png\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both pictures have the same bytes, yet each is expected in a media part of its own. The drawing
// ids must differ as well, since they identify the objects within the document.
TEST(DocxWrite, PicturesGetTheirOwnMediaPartsAndDrawingIds) {
  fixture::Bench b("a\nb");
  showcase::Picture(b.doc, 0, 10, 10);
  // Offset 1 is just behind the first picture, which now takes up offset 0.
  showcase::Picture(b.doc, 1, 20, 20);
  std::string path = pkg::ScratchDir("write-two-pictures") + "/out.docx";
  docx::Save(*b.doc, path);
  auto parts = pkg::Entries(path);
  EXPECT_EQ(parts["word/media/image1.png"], showcase::TinyPng());
  EXPECT_EQ(parts["word/media/image2.png"], showcase::TinyPng());
  const std::string& xml = parts["word/document.xml"];
  EXPECT_NE(xml.find("<wp:docPr id=\"1\""), std::string::npos);
  EXPECT_NE(xml.find("<wp:docPr id=\"2\""), std::string::npos);
}

// The expected dump comes from the document in memory, so anything in the showcase that the writer
// or the reader drops appears as a difference.
TEST(DocxWrite, ShowcaseReadsBackUnchanged) {
  auto doc = showcase::Build();
  std::string path = pkg::ScratchDir("write-showcase") + "/showcase.docx";
  docx::Save(*doc, path);
  auto back = docx::Load(path);
  std::string want = fixture::Dump(*doc);
  // Addresses come back as written: percent-encoded.
  size_t at = want.find("a b?x=1&y=中");
  // Stops the test here if the showcase no longer holds this address; replacing at npos would
  // throw std::out_of_range.
  ASSERT_NE(at, std::string::npos);
  // The length is in bytes, as the dump is UTF-8: ten ASCII characters and three bytes for the
  // last one make 13.
  want.replace(at, std::string("a b?x=1&y=中").size(), "a%20b?x=1&y=%E4%B8%AD");
  EXPECT_EQ(fixture::Dump(*back), want);
}

// A failed save leaves neither a partial file nor a temporary one.
TEST(DocxWrite, FailedSaveLeavesNoFile) {
  fixture::Bench b("text");
  std::string dir = pkg::ScratchDir("write-fails");
  // One path whose parent directory does not exist and one that is itself a directory. The whole
  // message is compared, so both the path and the cause must be in it.
  struct Case {
    std::string path;
    std::string cause;
  } cases[] = {{dir + "/missing/out.docx", "No such file or directory"},
               {dir + "/folder", "it is a folder: nothing was written"}};
  std::filesystem::create_directory(dir + "/folder");
  for (const auto& c : cases) {
    try {
      docx::Save(*b.doc, c.path);
      ADD_FAILURE() << "saved " << c.path;
    } catch (const docx::SaveError& e) {
      std::string what = e.what();
      EXPECT_EQ(what, "cannot save " + c.path + ": " + c.cause);
    }
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    left.push_back(e.path().filename());
  // The folder made by the test is all that may be left, which also shows that the save did not
  // create the missing parent directory.
  EXPECT_EQ(left, std::vector<std::string>{"folder"});
}

// A save over a document that stops half-way (here the file size limit stops the write after
// a few kilobytes) leaves the document byte for byte as it was, and no temporary beside it.
TEST(DocxWrite, SaveCutShortKeepsTheOriginal) {
  std::string dir = pkg::ScratchDir("write-cut-short");
  std::string path = dir + "/doc.docx";
  std::string words;
  // Pseudo-random numbers, the same on every run, because the package is compressed: repeated text
  // could shrink below the 4096-byte limit and the save would then succeed. The unsigned product
  // wraps around by definition, and a line ends after every twelfth number.
  for (unsigned i = 0, x = 1; i < 20000; ++i, x = x * 1103515245 + 12345)
    words += std::to_string(x % 100000) + (i % 12 ? " " : "\n");
  docx::Save(*fixture::FromText("original"), path);
  std::string before = pkg::ReadFile(path);
  auto doc = docx::Load(path);
  doc->ReplaceText(0, 0, host::Utf16(words));
  // Lowering the hard limit cannot be undone by an ordinary process, and it would cut short the
  // files of later tests, so the save runs in a child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the limit and the failure stay in this process
    // By default SIGXFSZ kills the process at the limit. Once it is ignored, the write fails with
    // EFBIG instead, and the save can clean up and report it.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      docx::Save(*doc, path);
    } catch (const docx::SaveError& e) {
      // _exit ends the child at once, without running the exit handlers or flushing the buffers it
      // inherited from the test runner. The status carries the result back: 0 is the expected
      // error.
      _exit(std::string(e.what()) == "cannot save " + path + ": File too large" ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit status to read, so that is ruled out first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved in spite of the limit; 2: another message";
  EXPECT_EQ(pkg::ReadFile(path), before);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"doc.docx"});
}

// The second text is the shorter one on purpose: if the file were overwritten without being cut to
// length, the end of the first package would remain behind the new one.
TEST(DocxWrite, SavingOverAFileReplacesItWhole) {
  std::string path = pkg::ScratchDir("write-replace") + "/doc.docx";
  docx::Save(*fixture::FromText("first version, longer than the second"), path);
  docx::Save(*fixture::FromText("second"), path);
  EXPECT_EQ(fixture::Dump(*docx::Load(path)), "second\n");
}

}  // namespace

namespace {

// Saving a loaded document over its own file: the parts copied come from the file as read,
// and the file keeps its permissions.
TEST(DocxWrite, SavingInPlace) {
  std::string path = pkg::ScratchDir("write-in-place") + "/doc.docx";
  // The save goes to a copy, so the corpus file stays as it is for the other tests.
  std::filesystem::copy_file(pkg::CorpusDir() + "/pandoc_lists.docx", path);
  // A mode that a newly created file would not get under the usual umask of 022 (that gives 0644),
  // so permissions that were not carried over are noticed.
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  auto doc = docx::Load(path);
  std::string before = fixture::Dump(*doc);
  // Read before the save, because the file it comes from is about to be replaced.
  auto images = pkg::Entries(path);
  docx::Save(*doc, path);
  EXPECT_EQ(fixture::Dump(*docx::Load(path)), before);
  EXPECT_EQ(pkg::Entries(path)["word/theme/theme1.xml"], images["word/theme/theme1.xml"]);
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

}  // namespace
