// Syntax colours of code blocks: tokens coloured by kind in the languages answers hold, by
// their names and aliases; an unknown language stays uncoloured.
#include <gtest/gtest.h>

#include "convert/block/codeblocks.h"
#include "convert/block/highlight.h"
#include "host/text.h"
#include "support/fixture.h"

namespace {

const long kKeyword = host::RGB(0, 51, 179);
const long kString = host::RGB(163, 21, 21);
const long kComment = host::RGB(0, 120, 0);

// The colour of the characters of `token` (its first occurrence) in the converted block; -1
// when they differ, 0 when none is set.
long ColourOf(const model::Doc& doc, const std::u16string& token) {
  const std::u16string all = doc.story().GetText(0, doc.story().Length());
  size_t at = all.find(token);
  if (at == std::u16string::npos) return -2;
  std::optional<long> first;
  for (size_t p = at; p < at + token.size(); ++p) {
    auto c = doc.charFormats().Get(doc.story().FormatAt(static_cast<long>(p))).color;
    if (p > at && c != first) return -1;
    first = c;
  }
  return first.value_or(0);
}

struct TokenCase {
  const char* language;
  std::string code;
  std::u16string keyword, string, comment, plain;
};

class BlockColours : public ::testing::TestWithParam<TokenCase> {};

TEST_P(BlockColours, KeywordStringAndCommentEachTheirColour) {
  if (!convert::HasSyntaxColours()) GTEST_SKIP() << "built without a highlighter";
  const TokenCase& c = GetParam();
  fixture::Bench b("```" + std::string(c.language) + "\n" + c.code + "\n```");
  b.ctx.codeStyle = true;
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  ASSERT_EQ(b.Messages(), "");
  EXPECT_EQ(ColourOf(*b.doc, c.keyword), kKeyword);
  EXPECT_EQ(ColourOf(*b.doc, c.string), kString);
  EXPECT_EQ(ColourOf(*b.doc, c.comment), kComment);
  EXPECT_EQ(ColourOf(*b.doc, c.plain), 0);
}

INSTANTIATE_TEST_SUITE_P(
    CodeStyle, BlockColours,
    ::testing::Values(TokenCase{"python",
                                "def load(path):\n    return open(path, \"rb\")  # 读取文件",
                                u"def", u"\"rb\"", u"# 读取文件", u"path"},
                      TokenCase{"c", "/* entry */\nint main(void) { puts(\"hi\"); return 0; }",
                                u"return", u"\"hi\"", u"/* entry */", u"main"},
                      TokenCase{"js", "const total = items.length; // 合计\nlet s = 'a';", u"const",
                                u"'a'", u"// 合计", u"total"}),
    [](const auto& info) { return std::string(info.param.language); });

// The languages answers hold, by the names fences give them: each is coloured. A name no
// definition knows, and no name, leave the code as it is.
TEST(CodeStyle, FenceNamesAndAliasesFindTheirLanguage) {
  if (!convert::HasSyntaxColours()) GTEST_SKIP() << "built without a highlighter";
  const std::pair<const char*, const char*> named[] = {
      {"Python", "import os"},
      {"py", "import os"},
      {"C", "int x; // c"},
      {"cpp", "auto x = 1; // c"},
      {"c++", "auto x = 1; // c"},
      {"C#", "var x = 1; // c"},
      {"csharp", "var x = 1; // c"},
      {"java", "public class A {}"},
      {"JavaScript", "const a = 1;"},
      {"ts", "let a: number = 1;"},
      {"typescript", "let a = 1;"},
      {"go", "func main() {}"},
      {"golang", "func main() {}"},
      {"rust", "fn main() {}"},
      {"rs", "fn main() {}"},
      {"bash", "echo \"hi\""},
      {"sh", "echo \"hi\""},
      {"shell", "if true; then echo; fi"},
      {"powershell", "Write-Host \"hi\""},
      {"ps1", "$a = \"hi\""},
      {"sql", "SELECT 1 FROM t"},
      {"json", "{\"a\": 1}"},
      {"yaml", "a: 1 # c"},
      {"yml", "a: 1 # c"},
      {"xml", "<a b=\"c\"/>"},
      {"html", "<p class=\"c\">x</p>"},
      {"css", "a { color: red; }"},
      {"Dockerfile", "FROM debian:12"},
      {"docker", "RUN make"},
      {"diff", "--- a\n+++ b\n-x\n+y"},
  };
  for (const auto& [name, code] : named)
    EXPECT_FALSE(convert::SyntaxColours(host::Utf16(name), host::Utf16(code)).empty()) << name;
  for (const char* name : {"", "mylang", "text", "output"})
    EXPECT_TRUE(convert::SyntaxColours(host::Utf16(name), u"if x: return \"y\" # z").empty())
        << name;
}

// Spans are in order and never overlap, across lines and a line break inside a line.
TEST(CodeStyle, ColourSpansAreOrderedAndApart) {
  if (!convert::HasSyntaxColours()) GTEST_SKIP() << "built without a highlighter";
  auto spans = convert::SyntaxColours(u"python", u"x = 1  # a\rdef f():\v  return 'b'\r\"c\"");
  ASSERT_GE(spans.size(), 4u);
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].end, spans[i].start);
}

}  // namespace
