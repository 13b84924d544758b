// Text files as new documents, and the built-in template a new document starts from.
#include <gtest/gtest.h>

#include "docx/docx.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

struct TextCase {
  const char* name;
  std::string bytes;
  std::string dump;
};

class TextFiles : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFiles, BecomeOneParagraphPerLine) {
  const TextCase& c = GetParam();
  std::string path = pkg::ScratchDir(std::string("text-") + c.name) + "/in.md";
  pkg::WriteFile(path, c.bytes);
  auto doc = docx::ImportText(path);
  EXPECT_EQ(fixture::Dump(*doc), c.dump);
  EXPECT_EQ(doc->name(), path);
  EXPECT_EQ(fixture::Dump(*docx::LoadAny(path)), c.dump);
}

INSTANTIATE_TEST_SUITE_P(
    Docx, TextFiles,
    ::testing::Values(
        TextCase{"utf8", "# 标题\n正文 **粗体**\n", "# 标题\n正文 **粗体**\n"},
        TextCase{"utf8_bom", "\xEF\xBB\xBFone\ntwo", "one\ntwo\n"},
        TextCase{"line_ends", "a\r\nb\rc\nd\r\n\r\ne", "a\nb\nc\nd\n\ne\n"},
        TextCase{"blank_lines_kept", "a\n\n\nb\n\n", "a\n\n\nb\n\n"}, TextCase{"empty", "", "\n"},
        TextCase{"tabs_and_controls",
                 "a\tb\x01"
                 "c\x0B"
                 "d",
                 "a\\tbc\\vd\n"},
        // Plain ASCII is read eight bytes at a time: line ends and control characters at
        // every place in such a group, and one split across two groups.
        TextCase{"ascii_groups",
                 "0123456\r\n89abcdef\x01ghijklm\x02\rop\nqrstuvwxyz0123456789\x1F!",
                 "0123456\n89abcdefghijklm\nop\nqrstuvwxyz0123456789!\n"},
        TextCase{"noncharacters_and_astral",
                 "ab\xEF\xBF\xBF"
                 "cd\xF0\x9F\x98\x80"
                 "ef\xEF\xBF\xBEgh",
                 "abcd😀efgh\n"},
        // GB18030 (what a Chinese-language system writes): "中文" and "𠀀" (four bytes).
        TextCase{"gb18030", "\xD6\xD0\xCE\xC4\r\n\x95\x32\x82\x36", "中文\n𠀀\n"},
        TextCase{"utf16le",
                 std::string("\xFF\xFE"
                             "a\0\n\0-N",
                             8),
                 "a\n中\n"},
        TextCase{"utf16be",
                 std::string("\xFE\xFF\0a\0\n"
                             "N-",
                             8),
                 "a\n中\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxText, NeitherUtf8NorGb18030) {
  std::string path = pkg::ScratchDir("text-bad") + "/in.txt";
  pkg::WriteFile(path, "ok\n\xFF\xFF\n");
  try {
    docx::ImportText(path);
    ADD_FAILURE();
  } catch (const docx::LoadError& e) {
    EXPECT_EQ(std::string(e.what()),
              path +
                  ": not UTF-8 text: the byte 0xFF at offset 3 (line 2) is not part of a "
                  "UTF-8 character, nor does the text read as GB18030");
  }
}

TEST(DocxText, ALargeFileIsLinear) {
  // One paragraph per line, built in one edit: 100 000 lines load at once.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string path = pkg::ScratchDir("text-large") + "/in.txt";
  pkg::WriteFile(path, text);
  auto doc = docx::ImportText(path);
  EXPECT_EQ(doc->story().MarkCount(), 100000);
}

// A new document has the built-in styles the conversions ask for by name, with East Asian
// fonts, so none needs to be added.
TEST(DocxTemplate, HoldsTheStylesTheConversionsUse) {
  auto doc = docx::NewDocument();
  size_t before = doc->styles().Count();
  for (const char* name : {"正文", "标题 1", "标题 2", "标题 3", "标题 4", "标题 5", "标题 6",
                           "网格型", "超链接", "列表段落"}) {
    auto i = doc->ResolveStyle(name);
    ASSERT_TRUE(i) << name;
    EXPECT_FALSE(doc->styles().At(*i).added) << name;
  }
  EXPECT_EQ(doc->styles().Count(), before);
  EXPECT_EQ(fixture::Dump(*doc), "\n");

  std::string path = pkg::ScratchDir("template") + "/new.docx";
  docx::Save(*doc, path);
  std::string styles = pkg::Entry(path, "word/styles.xml");
  EXPECT_NE(styles.find("w:eastAsia=\"宋体\""), std::string::npos);
  EXPECT_NE(styles.find("<w:rFonts w:eastAsia=\"黑体\"/>"), std::string::npos);
  std::string settings = pkg::Entry(path, "word/settings.xml");
  EXPECT_NE(settings.find("compatibilityMode"), std::string::npos);
}

}  // namespace

namespace {

// By extension; a file with another name is read as a package when it is a zip archive.
TEST(DocxText, LoadAnyChoosesTheReader) {
  std::string dir = pkg::ScratchDir("text-load-any");
  pkg::WriteFile(dir + "/notes", "**x**\n");
  EXPECT_EQ(fixture::Dump(*docx::LoadAny(dir + "/notes")), "**x**\n");
  docx::Save(*fixture::FromText("packed"), dir + "/doc.bin");
  EXPECT_EQ(fixture::Dump(*docx::LoadAny(dir + "/doc.bin")), "packed\n");
  pkg::WriteFile(dir + "/fake.DOCX", "not a zip");
  EXPECT_THROW(docx::LoadAny(dir + "/fake.DOCX"), docx::LoadError);
}

}  // namespace
