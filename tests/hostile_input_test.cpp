// Input built to break the program: a document or a text file from a stranger. Whatever it
// holds, reading it ends either in one LoadError line naming the cause, or in a document that
// converts with every step on, keeps the text no step converted, and saves to a file that
// reads back to the same text. Nothing of a file the input names may reach the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dialog/frmaddin.h"
#include "docx/docx.h"
#include "host/text.h"
#include "model/host_impl.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

std::u16string Text(const model::Doc& doc) { return doc.story().GetText(0, doc.story().Length()); }

// The letters and digits of a text, in order: what no step may remove or reorder when the
// text holds no complete Markdown construct.
std::u16string Words(const std::u16string& t) {
  std::u16string out;
  for (char16_t c : t)
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
      out.push_back(c);
  return out;
}

// Runs every step on the document as OK does, saves it and reads it back, which must give the
// same text. Returns the text after the run.
std::u16string ConvertAndReload(const std::shared_ptr<model::Doc>& doc, const std::string& name) {
  model::Application app;
  app.Open(doc);
  platform::RecordingServices services;
  services.folder = "/nonexistent-vantrel-hostile";
  dialog::Frmaddin form(app, services);
  form.Chk_Type.fill(1);
  form.OKButton_Click();
  // The run itself never fails; a step may only report the unpaired code fence it leaves.
  for (const auto& box : services.boxes)
    EXPECT_NE(box.prompt.find("ConvertMarkdownCodeBlocksToWordFormat"), std::string::npos)
        << box.prompt;
  std::u16string after = Text(*doc);
  std::string dir = pkg::ScratchDir("hostile-" + name);
  docx::Save(*doc, dir + "/out.docx");
  EXPECT_EQ(Text(*docx::Load(dir + "/out.docx")), after) << "the saved file reads back otherwise";
  std::filesystem::remove_all(dir);
  return after;
}

std::string Repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out.append(s);
  return out;
}

// ---------------------------------------------------------------------------------------------
// .docx packages

struct DocxCase {
  const char* name;
  std::function<std::vector<pkg::ZipEntry>()> package;
  std::string cause;  // the load fails with this cause; empty: it loads
  std::string text;   // the text read (paragraphs end in "\n"), when it loads
  bool slow = false;  // takes seconds: runs only with the slow tests
};

// Loads `path`. A refusal must be one line that starts with the file's path and names
// `cause` (and a cause must be expected); then the result is null.
std::shared_ptr<model::Doc> LoadOrRefuse(const std::string& path, const std::string& cause) {
  try {
    return docx::LoadAny(path);
  } catch (const docx::LoadError& e) {
    std::string what = e.what();
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
    EXPECT_FALSE(cause.empty()) << what;
    EXPECT_NE(what.find(cause), std::string::npos) << what;
    return nullptr;
  }
}

class HostileDocx : public ::testing::TestWithParam<DocxCase> {};

TEST_P(HostileDocx, FailsCleanlyOrConvertsAndReloads) {
  const DocxCase& c = GetParam();
  if (c.slow && pkg::SlowTestsOff()) GTEST_SKIP() << "slow tests are off (VANTREL_SLOW_TESTS=0)";
  std::string dir = pkg::ScratchDir(std::string("hostile-docx-") + c.name);
  std::string path = dir + "/input.docx";
  pkg::WriteZip(path, c.package());
  std::shared_ptr<model::Doc> doc = LoadOrRefuse(path, c.cause);
  std::filesystem::remove_all(dir);
  if (!doc) return;
  ASSERT_TRUE(c.cause.empty()) << "loaded; expected: " << c.cause;
  EXPECT_EQ(fixture::PlainText(*doc), c.text);
  std::u16string after = ConvertAndReload(doc, std::string("docx-") + c.name);
  EXPECT_EQ(host::Utf8(after).find("root:"), std::string::npos);
}

std::function<std::vector<pkg::ZipEntry>()> Body(std::function<std::string()> body) {
  return [body] { return pkg::MinimalPackage(body()); };
}
// The whole word/document.xml, as given.
std::function<std::vector<pkg::ZipEntry>()> Part(std::function<std::string()> xml) {
  return [xml] {
    auto v = pkg::MinimalPackage("");
    for (auto& e : v)
      if (e.name == "word/document.xml") e.data = xml();
    return v;
  };
}

std::string Para(const std::string& text) {
  return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// `depth` elements nested inside one another around `inner`.
std::string Nested(const std::string& open, const std::string& close, size_t depth,
                   const std::string& inner) {
  return Repeat(open, depth) + inner + Repeat(close, depth);
}

constexpr size_t kDeep = 1000000;

const std::string kStylesRel =
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/>";

INSTANTIATE_TEST_SUITE_P(
    Reader, HostileDocx,
    ::testing::Values(
        // Nesting: a reader that recurses (or frees a parsed tree recursively) runs out of
        // stack long before the nesting runs out.
        DocxCase{"deep_in_body", Body([] {
                   return Para("before") +
                          Nested("<x:e xmlns:x=\"urn:x\">", "</x:e>", kDeep, "lost?") +
                          Para("after");
                 }),
                 "", "before\nafter\n"},
        DocxCase{"deep_in_run", Body([] {
                   return "<w:p><w:r><w:t>a</w:t>" + Nested("<w:e>", "</w:e>", kDeep, "") +
                          "<w:t>b</w:t></w:r></w:p>";
                 }),
                 "", "a\uFFFCb\n"},
        DocxCase{"deep_in_paragraph", Body([] {
                   return "<w:p>" + Nested("<w:smartTag>", "</w:smartTag>", kDeep, "") +
                          "<w:r><w:t>text</w:t></w:r></w:p>";
                 }),
                 "", "\uFFFCtext\n"},
        DocxCase{"deep_in_run_properties", Body([] {
                   return "<w:p><w:r><w:rPr><w:i/>" +
                          Nested("<x:e xmlns:x=\"urn:x\">", "</x:e>", kDeep, "") +
                          "</w:rPr><w:t>**bold**</w:t></w:r></w:p>";
                 }),
                 "", "**bold**\n"},
        DocxCase{"deep_in_styles",
                 [] {
                   return pkg::MinimalPackage(
                       "<w:p><w:pPr><w:pStyle w:val=\"s\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
                       {{"word/styles.xml",
                         "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/"
                         "wordprocessingml/2006/main\"><w:style w:type=\"paragraph\" "
                         "w:styleId=\"s\"><w:name w:val=\"s\"/><w:rPr>" +
                             Nested("<w:e>", "</w:e>", kDeep, "") + "</w:rPr></w:style></w:styles>",
                         {}}},
                       kStylesRel);
                 },
                 "", "x\n"},
        DocxCase{"deep_links", Body([] {
                   return "<w:p>" +
                          Nested("<w:hyperlink w:anchor=\"a\">", "</w:hyperlink>", kDeep,
                                 "<w:r><w:t>link</w:t></w:r>") +
                          "</w:p>";
                 }),
                 "", "\uFFFC\n", true},  // links so deep are kept whole
        DocxCase{"deep_tables", Body([] {
                   return Nested("<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>", kDeep / 4,
                                 Para("cell")) +
                          Para("after");
                 }),
                 "", "\n\nafter\n"},  // one table; its cell holds the rest, kept whole
        // A part whose "w" names another namespace has its prefixes rewritten in one walk:
        // no recursion, and no lookup that takes longer the deeper it stands.
        DocxCase{"deep_with_w_bound_elsewhere", Part([] {
                   const std::string ns0 = "<ns0:p><ns0:r><ns0:t>";
                   return "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/"
                          "wordprocessingml/2006/main\" xmlns:w=\"urn:w\"><ns0:body>" +
                          ns0 + "before</ns0:t></ns0:r></ns0:p>" +
                          Nested("<w:e xmlns:w=\"urn:a\"><ns0:b/>", "</w:e>", kDeep, "") + ns0 +
                          "after</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>";
                 }),
                 "", "before\nafter\n"},
        // Huge values: kept as they are, without a copy per paragraph.
        DocxCase{"huge_attribute", Body([] {
                   return "<w:p><w:pPr><w:pStyle w:val=\"" + std::string(50u << 20, 'S') +
                          "\"/></w:pPr><w:r><w:t>styled</w:t></w:r></w:p>" + Para("**bold**");
                 }),
                 "", "styled\n**bold**\n", true},
        DocxCase{"huge_style_id",
                 [] {
                   std::string id(10u << 20, 'I');
                   return pkg::MinimalPackage(
                       "<w:p><w:pPr><w:pStyle w:val=\"" + id +
                           "\"/></w:pPr><w:r><w:t># heading</w:t></w:r></w:p>",
                       {{"word/styles.xml",
                         "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/"
                         "wordprocessingml/2006/main\"><w:style w:type=\"paragraph\" "
                         "w:styleId=\"" +
                             id + "\"><w:name w:val=\"" + id + "\"/></w:style></w:styles>",
                         {}}},
                       kStylesRel);
                 },
                 "", "# heading\n"},
        // Past the memory one document may take: refused as too large before the text is
        // decoded or the tree built, never left to run out of memory (a bomb of 500 MB of
        // text in one run, inside what an archive may unpack to, took gigabytes).
        DocxCase{"one_run_past_the_text_budget",
                 Body([] { return Para(std::string(101u << 20, 'a')); }),
                 "too large: word/document.xml holds more than 100 million characters of text", "",
                 true},
        DocxCase{"runs_past_the_text_budget",
                 Body([] { return Repeat(Para(std::string(1u << 20, 'a')), 101); }),
                 "too large: word/document.xml holds more than 100 million characters", "", true},
        DocxCase{"elements_past_the_budget", Body([] { return Repeat("<w:p/>", 20000001); }),
                 "too large: word/document.xml has more than 20 million XML elements", "", true},
        // Entities: no DTD is read, so none is expanded and no file is opened.
        DocxCase{
            "internal_entity", Part([] {
              return "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY e \"expanded\">]>" +
                     pkg::WordDocument(Para("&e;"));
            }),
            "has a DOCTYPE declaration", ""},
        DocxCase{"billion_laughs", Part([] {
                   std::string dtd = "<!ENTITY l0 \"lol\">";
                   for (int i = 1; i < 10; ++i)
                     dtd += "<!ENTITY l" + std::to_string(i) + " \"" +
                            Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
                   return "<?xml version=\"1.0\"?><!DOCTYPE w:document [" + dtd + "]>" +
                          pkg::WordDocument(Para("&l9;"));
                 }),
                 "has a DOCTYPE declaration", ""},
        DocxCase{"external_entity_in_styles",
                 [] {
                   return pkg::MinimalPackage(
                       Para("x"),
                       {{"word/styles.xml",
                         "<!DOCTYPE s [<!ENTITY p SYSTEM \"file:///etc/passwd\">]><w:styles "
                         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                         "main\"><w:style w:styleId=\"a\"><w:name w:val=\"&p;\"/></w:style>"
                         "</w:styles>",
                         {}}},
                       kStylesRel);
                 },
                 "word/styles.xml has a DOCTYPE declaration", ""},
        DocxCase{"doctype_inside_body", Body([] {
                   return "<!DOCTYPE p [<!ENTITY p SYSTEM \"file:///etc/passwd\">]>" + Para("&p;");
                 }),
                 "malformed XML in word/document.xml", ""},
        DocxCase{"undeclared_entity", Body([] { return Para("a &passwd; b"); }), "",
                 "a &passwd; b\n"},
        // Characters XML cannot carry: none cuts the text short, and what is read is what a
        // saved copy reads back.
        DocxCase{"reference_to_nul", Body([] { return Para("ab&#0;cd&#x0000;ef") + Para("gh"); }),
                 "", "abcdef\ngh\n"},
        DocxCase{"nul_reference_in_cdata", Body([] {
                   return "<w:p><w:r><w:t><![CDATA[&#0; as written]]></w:t></w:r></w:p>";
                 }),
                 "", "&#0; as written\n"},
        DocxCase{"references_to_surrogates",
                 Body([] { return Para("a&#xD800;b&#xDFFF;c&#xD83D;&#xDE00;d"); }), "",
                 "a\uFFFDb\uFFFDc\U0001F600d\n"},
        DocxCase{"references_to_non_characters",
                 Body([] { return Para("a&#xFFFE;b&#xFFFF;c&#x110000;d"); }), "", "abc\uFFFDd\n"},
        DocxCase{"control_characters", Body([] {
                   return Para(
                       "p\x01q&#1;r&#x1B;s\x1Et\x1Fu\x0Cv\x0Bw&#9;x&#10;y&#13;z\x7F.\uFFFC.");
                 }),
                 "", "pqrstuvw\tx y z\x7F.\uFFFC.\n"},
        DocxCase{"raw_nul", Body([] { return Para(std::string("ab\0cd", 5)); }),
                 "malformed XML in word/document.xml", ""},
        DocxCase{"invalid_utf8",
                 Body([] { return Para("p\xFFq\xC0\x80r\xED\xA0\x80s\xF4\x90\x80\x80t\xE4\xB8"); }),
                 "", "p\uFFFDq\uFFFDr\uFFFDs\uFFFDt\uFFFD\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Text files

struct TextCase {
  const char* name;
  std::string bytes;
  std::string cause;  // the import fails with this cause; empty: it imports
  std::string text;   // the text read (paragraphs end in "\n")
};

class HostileText : public ::testing::TestWithParam<TextCase> {};

TEST_P(HostileText, FailsCleanlyOrConvertsAndReloads) {
  const TextCase& c = GetParam();
  std::string path = pkg::ScratchDir(std::string("hostile-text-") + c.name) + "/input.md";
  pkg::WriteFile(path, c.bytes);
  std::shared_ptr<model::Doc> doc = LoadOrRefuse(path, c.cause);
  if (!doc) return;
  ASSERT_TRUE(c.cause.empty()) << "imported; expected: " << c.cause;
  EXPECT_EQ(fixture::PlainText(*doc), c.text);
  ConvertAndReload(doc, std::string("text-") + c.name);
}

std::string Utf16Le(std::u16string_view s) {
  std::string out = "\xFF\xFE";
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Import, HostileText,
    ::testing::Values(
        // Not UTF-8, and not the Chinese national encoding either: refused, never guessed at,
        // naming the first byte that is not UTF-8 where it stands in the file.
        TextCase{"latin1", "caf\xE9 au lait\n",
                 "not UTF-8 text: the byte 0xE9 at offset 3 (line 1) is not part of a UTF-8 "
                 "character, nor does the text read as GB18030",
                 ""},
        TextCase{"latin1_letters",
                 "line\nM\xFC"
                 "ller Stra\xDF"
                 "e gar\xE7on\n",
                 "the byte 0xFC at offset 6 (line 2)", ""},
        // UTF-8 but for one stray byte: never read as GB18030 (which would make every
        // Chinese character of it another one).
        TextCase{"utf8_with_a_stray_byte",
                 "# \u4E2D\u6587\u6807\u9898\n\n\u4E2D\u6587\u5185\u5BB9\u5F88\u591A\n\x81\x40\n",
                 "not UTF-8 text: the byte 0x81 at offset 35 (line 4) is not part of a UTF-8 "
                 "character",
                 ""},
        TextCase{"utf8_bom_with_a_stray_byte", "\xEF\xBB\xBFok\r\n\xD6\xD0\xCE\xC4\r\n",
                 "the byte 0xD6 at offset 7 (line 2) is not part of a UTF-8 character (the file "
                 "begins with the UTF-8 byte-order mark)",
                 ""},
        TextCase{"utf8_lines_in_gb18030", "\xD6\xD0\xCE\xC4\n\u4E2D\u6587\n",
                 "the byte 0xD6 at offset 0 (line 1)", ""},
        // Cut inside its last character: the place where that character begins.
        TextCase{"truncated_utf8_at_end", "**abc**\xE4",
                 "the file ends inside a character: the UTF-8 character begun at offset 7 (line "
                 "1) is cut short",
                 ""},
        TextCase{"truncated_utf8_after_lines", "\u4E2D\n\r\n\u6587\xE6\x96",
                 "the UTF-8 character begun at offset 9 (line 3) is cut short", ""},
        TextCase{"truncated_gb18030", "\xD6\xD0\xCE\xC4\n\xD6",
                 "the file ends inside a character: the GB18030 character begun at offset 5 "
                 "(line 2) is cut short",
                 ""},
        TextCase{"gb18030_with_a_stray_byte", "\xD6\xD0\xCE\xC4\n\xB1\xEA\xFF\xCC\xE2\n",
                 "read as GB18030 (as most of it reads), the byte 0xFF at offset 7 (line 2) is "
                 "not part of a character",
                 ""},
        // GB18030 read whole: two-byte, four-byte and ASCII lines.
        TextCase{"gb18030_lines", "# \xB1\xEA\xCC\xE2\n\xD5\xFD\xCE\xC4 **x**\n\x95\x32\x82\x36\n",
                 "", "# \u6807\u9898\n\u6B63\u6587 **x**\n\U00020000\n"},
        TextCase{"utf16_lone_surrogates", Utf16Le(u"p\xD800q\xDC00r\xD83D\xDE00s\xD83D"), "",
                 "p\uFFFDq\uFFFDr\U0001F600s\uFFFD\n"},
        TextCase{"utf16_odd_length", Utf16Le(u"ab") + "c", "", "ab\n"},
        TextCase{"utf16_nul_and_controls", Utf16Le(std::u16string(u"p\0q\x01r", 5)), "", "pqr\n"},
        TextCase{"nul_and_controls", std::string("p\0q\x01r\x1Bs\tt\x0Bu\x1Ev\x7Fw\n", 16), "",
                 "pqrs\tt\vuv\x7Fw\n"},
        TextCase{"form_feed", "page one\fpage two\n", "", "page one\fpage two\n"},
        TextCase{"bom_in_the_middle", "\uFEFFone\n\uFEFF# two\n", "", "one\n\uFEFF# two\n"},
        TextCase{"only_a_bom", "\uFEFF", "", "\n"},
        TextCase{"utf16_bom_in_the_middle", Utf16Le(u"one\n\xFEFFtwo"), "", "one\n\uFEFFtwo\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text file of more characters than one document may hold is refused before it is decoded.
TEST(HostileTextSize, PastTheTextBudgetIsTooLarge) {
  if (pkg::SlowTestsOff()) GTEST_SKIP() << "slow tests are off (VANTREL_SLOW_TESTS=0)";
  std::string path = pkg::ScratchDir("hostile-text-budget") + "/input.md";
  pkg::WriteFile(path, Repeat(std::string(999, 'a') + "\n", 100001));
  LoadOrRefuse(path, "too large: the text has more than 100 million characters");
  std::filesystem::remove(path);
}

// ---------------------------------------------------------------------------------------------
// Whole runs over text that is all edge

struct RunCase {
  const char* name;
  std::function<std::string()> text;
  bool unchanged;  // no step has anything to convert: the text must stay exactly as it was
};

class HostileRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(HostileRun, ConvertsKeepsTheWordsAndReloads) {
  const RunCase& c = GetParam();
  std::string path = pkg::ScratchDir(std::string("hostile-run-") + c.name) + "/input.md";
  pkg::WriteFile(path, c.text());
  auto doc = docx::LoadAny(path);
  std::u16string before = Text(*doc);
  std::u16string after = ConvertAndReload(doc, std::string("run-") + c.name);
  if (c.unchanged)
    EXPECT_TRUE(after == before) << "the text changed";
  else
    EXPECT_TRUE(Words(after) == Words(before)) << "letters were lost";
}

// Lines of `n` repetitions of `piece`, `perLine` to a line.
std::string Lines(std::string_view piece, size_t n, size_t perLine) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.append(piece);
    if ((i + 1) % perLine == 0) out.push_back('\n');
  }
  return out;
}

constexpr size_t kLong = 1000000;

INSTANTIATE_TEST_SUITE_P(
    Run, HostileRun,
    ::testing::Values(
        RunCase{"long_plain_paragraph", [] { return Repeat("lorem ipsum ", kLong / 12); }, true},
        RunCase{"long_paragraph_of_markers", [] { return Repeat("a*b_c`d**e__f``g", kLong / 16); },
                false},
        RunCase{"long_paragraph_of_one_marker", [] { return Repeat("*", kLong); }, false},
        RunCase{"long_paragraph_of_backticks", [] { return Repeat("`", kLong); }, false},
        RunCase{"empty_paragraphs", [] { return Repeat("\n", 100000); }, true},
        RunCase{"pipes", [] { return "a" + Repeat("|", 100000) + "b\n"; }, false},
        RunCase{"table_row_of_pipes",
                [] {
                  return Repeat("|a", 50000) + "|\n" + Repeat("|-", 50000) + "|\n" +
                         Repeat("|b", 50000) + "|\n";
                },
                false},
        RunCase{"unbalanced_markers_on_every_line",
                [] {
                  std::string s;
                  for (const char* m : {"**", "`", "[", "![", "~~", "$", "<br", "[^", "__", "_"})
                    s += Lines(std::string("word ") + m + " more ", 20000, 1);
                  return s;
                },
                false},
        RunCase{"unbalanced_markers_in_one_paragraph",
                [] {
                  std::string s;
                  for (const char* m : {"**", "`", "[", "![", "~~", "$", "<br", "[^", "__", "_"})
                    s += Repeat(std::string("w ") + m + " ", 20000);
                  return s;
                },
                false},
        RunCase{"brackets_and_parens",
                [] { return Repeat("[a](", 50000) + "\n" + Repeat("![b](c", 50000) + "\n"; },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
