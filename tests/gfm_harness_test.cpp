// The GFM conformance harness's own parts (tests/support/gfm_*.h): a pass there must mean
// the document is right, and a failure that it is wrong, so each reading and each
// tolerance is pinned here on small cases.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "support/case_tables.h"
#include "support/gfm_blocks.h"
#include "support/gfm_document.h"
#include "support/gfm_examples.h"
#include "support/gfm_html.h"
#include "support/temp_files.h"
#include "support/whole_run.h"

namespace {

using gfm::Block;
using gfm::Blocks;

// --- the expected side: cmark-gfm's HTML read into blocks

struct HtmlCase {
  const char* name;
  std::string html;
  std::string markdown;
  std::string blocks;  // Describe's lines
};

void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.name; }

class ReadsHtml : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(ReadsHtml, Into) {
  const HtmlCase& c = GetParam();
  EXPECT_EQ(gfm::Describe(gfm::ReadHtml(c.html, c.markdown)), c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Gfm, ReadsHtml,
    ::testing::Values(
        HtmlCase{"SoftBreakSplitsParagraph", "<p>a\nb</p>\n", "a\nb\n",
                 "paragraph: \"a\"\nparagraph: \"b\"\n"},
        HtmlCase{"HardBreakSplitsHeadingIntoHeadings", "<h2>a<br />\nb</h2>\n", "",
                 "heading 2: \"a\"\nheading 2: \"b\"\n"},
        HtmlCase{"ItemsLaterLineIsNoItem", "<ul>\n<li>a\nb</li>\n</ul>\n", "",
                 "bullet item level 1: \"a\"\nparagraph: \"b\"\n"},
        HtmlCase{"QuotedLinesKeepTheirDepth",
                 "<blockquote>\n<blockquote>\n<p>a\n<em>b</em></p>\n</blockquote>\n</blockquote>\n",
                 "", "paragraph in quote 2: \"a\"\nparagraph in quote 2: \"{i}b{/i}\"\n"},
        HtmlCase{"OrderedNumbersFromStartAndNesting",
                 "<ol start=\"3\">\n<li>a</li>\n<li>b\n<ol>\n<li>c</li>\n</ol>\n</li>\n</ol>\n", "",
                 "ordered item 3 level 1: \"a\"\nordered item 4 level 1: \"b\"\nordered item 1 "
                 "level 2: \"c\"\n"},
        HtmlCase{"LooseItemsParagraphs",
                 "<ul>\n<li>\n<p>a</p>\n<p>b</p>\n</li>\n<li>\n<p>c</p>\n</li>\n</ul>\n", "",
                 "bullet item level 1: \"a\"\nparagraph: \"b\"\nbullet item level 1: \"c\"\n"},
        HtmlCase{"ItemOpeningWithCodeIsAnEmptyLineFirst",
                 "<ul>\n<li>\n<pre><code>x\n</code></pre>\n</li>\n<li></li>\n</ul>\n", "",
                 "bullet item level 1: \"\"\ncode block: \"x\"\nbullet item level 1: \"\"\n"},
        HtmlCase{"ItemOpeningWithHeading", "<ul>\n<li>\n<h1>a</h1>\n</li>\n</ul>\n", "",
                 "bullet item level 1 heading 1: \"a\"\n"},
        HtmlCase{"CodeBlockLinesAndLanguage",
                 "<pre><code class=\"language-py\">x\n\n&lt;y&gt;\n</code></pre>\n", "",
                 "code block [py]: \"x\\n\\n<y>\"\n"},
        HtmlCase{"EmptyCodeBlockHasNoLines", "<pre><code></code></pre>\n", "",
                 "code block: \"\"\n"},
        HtmlCase{"EntitiesDecoded", "<p>&lt;&amp;&quot;&#x41;&#66;\xC2\xA0</p>\n", "",
                 "paragraph: \"<&\"AB\xC2\xA0\"\n"},
        HtmlCase{"TagTypedInTheMarkdownIsText", "<p><a href=\"x\">y &amp;ouml;</p>\n",
                 "<a href=\"x\">y &ouml;\n", "paragraph: \"<a href=\"x\">y &ouml;\"\n"},
        HtmlCase{"SameTagMadeByTheMarkdownIsALink", "<p><a href=\"x\">y</a></p>\n", "[y](x)\n",
                 "paragraph: \"{a=x}y{/a}\"\n"},
        HtmlCase{"TagNoMarkdownMakesIsText", "<p>a <span>b</span></p>\n", "",
                 "paragraph: \"a <span>b</span>\"\n"},
        HtmlCase{"RawBrBreaksTheLine", "<p>a<br>b</p>\n", "a<br>b\n",
                 "paragraph: \"a\"\nparagraph: \"b\"\n"},
        HtmlCase{"RawHtmlBlockOutsideParagraphs", "<!-- c -->\n<p>d</p>\n", "<!-- c -->\n\nd\n",
                 "paragraph: \"<!-- c -->\"\nparagraph: \"d\"\n"},
        HtmlCase{"RawTagAcrossLines", "<p>x <a\nb=\"c\"> y</p>\n", "x <a\nb=\"c\"> y\n",
                 "paragraph: \"x <a\"\nparagraph: \"b=\"c\"> y\"\n"},
        HtmlCase{"LinkAddressDecodedWithTitle",
                 "<p><a href=\"/f%C3%B6?a&amp;b\" title=\"t &quot;q&quot;\">x</a> <a "
                 "href=\"\">e</a></p>\n",
                 "", "paragraph: \"{a=/fö?a&b|t \"q\"}x{/a} {a=}e{/a}\"\n"},
        HtmlCase{"NestedEmphasisAndCode",
                 "<p><strong><em>a</em> <code>b</code></strong><del>c</del></p>\n", "",
                 "paragraph: \"{b}{i}a{/i} {code}b{/code}{/b}{s}c{/s}\"\n"},
        HtmlCase{"TaskBoxes",
                 "<ul>\n<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> a</li>\n"
                 "<li><input disabled=\"\" type=\"checkbox\"> b</li>\n</ul>\n",
                 "", "task item level 1: \"\u25A0 a\"\ntask item level 1: \"\u25A1 b\"\n"},
        HtmlCase{
            "TableCellsAndAlignment",
            "<table>\n<thead>\n<tr>\n<th align=\"center\">a</th>\n<th>b</th>\n</tr>\n</thead>\n"
            "<tbody>\n<tr>\n<td align=\"center\"><em>c</em></td>\n<td "
            "align=\"right\"></td>\n</tr>\n</tbody>\n</table>\n",
            "", "table: | a {center} | b | | {i}c{/i} {center} |  {right} |\n"},
        HtmlCase{"Image", "<p>x <img src=\"a.png\" alt=\"b c\" title=\"t\" /></p>\n", "",
                 "paragraph: \"x {img a.png alt=b c}\"\n"},
        HtmlCase{"RuleInQuote", "<blockquote>\n<hr />\n</blockquote>\n", "", "rule in quote 1\n"}),
    fixture::CaseName);

// --- the comparison and its tolerances

gfm::Style Code() {
  gfm::Style s;
  s.code = true;
  return s;
}

Block Para(const std::string& text, const gfm::Style& style = {}) {
  Block b;
  gfm::AppendText(b.pieces, text, style);
  return b;
}

Blocks CodeLines(std::initializer_list<const char*> lines) {
  Blocks out;
  for (const char* l : lines) {
    Block b;
    b.kind = gfm::Kind::Code;
    b.lines = {l};
    out.push_back(b);
  }
  return out;
}

Block Table(std::vector<std::vector<std::pair<std::string, gfm::Align>>> rows) {
  Block b;
  b.kind = gfm::Kind::Table;
  for (auto& r : rows) {
    b.rows.emplace_back();
    for (auto& [text, align] : r) {
      gfm::Cell c;
      gfm::AppendText(c.pieces, text, {});
      c.align = align;
      b.rows.back().push_back(c);
    }
  }
  return b;
}

constexpr auto L = gfm::Align::Left;
constexpr auto C = gfm::Align::Center;
constexpr auto R = gfm::Align::Right;

const char* const kTable =
    "<table>\n<thead>\n<tr>\n<th>a</th>\n<th align=\"center\">b</th>\n</tr>\n</thead>\n"
    "<tbody>\n<tr>\n<td>1.5</td>\n<td align=\"center\">x</td>\n</tr>\n</tbody>\n</table>\n";

struct CompareCase {
  const char* name;
  std::string html;
  Blocks actual;
  std::string difference;  // empty: they agree
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class Compares : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Compares, Blocks) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(gfm::FirstDifference(gfm::ReadHtml(c.html, ""), c.actual), c.difference)
      << gfm::Describe(c.actual);
}

INSTANTIATE_TEST_SUITE_P(
    Gfm, Compares,
    ::testing::Values(
        CompareCase{
            "TrailingSpacesAreNotCompared", "<p>a<br />\nb</p>\n", {Para("a  "), Para("b ")}, ""},
        CompareCase{"LeadingSpacesAre",
                    "<p>a\nb</p>\n",
                    {Para("a"), Para("  b")},
                    "block 2 (paragraph): expected \"b\", got \"  b\""},
        CompareCase{"CodeSpansSpacesAreText",
                    "<p><code>a </code></p>\n",
                    {Para("a", Code())},
                    "block 1 (paragraph): expected \"{code}a {/code}\", got \"{code}a{/code}\""},
        CompareCase{"LookIsCompared",
                    "<p><em>a</em></p>\n",
                    {Para("a")},
                    "block 1 (paragraph): expected \"{i}a{/i}\", got \"a\""},
        CompareCase{"ShapeIsCompared",
                    "<h1>a</h1>\n",
                    {Para("a")},
                    "block 1: expected heading 1, got paragraph"},
        CompareCase{"MissingBlock",
                    "<p>a</p>\n<p>b</p>\n",
                    {Para("a")},
                    "block 2: expected paragraph, got nothing"},
        CompareCase{"ExtraBlock",
                    "<p>a</p>\n",
                    {Para("a"), Para("b")},
                    "block 2: expected nothing, got paragraph: \"b\""},
        CompareCase{"CodeWithFenceLinesAndTabs",
                    "<pre><code class=\"language-py\">x\n  y\n</code></pre>\n",
                    CodeLines({"\tpy {.cls}", "\tx", "\t  y", "\t"}), ""},
        CompareCase{"CodeAsItsLinesAlone", "<pre><code>x\n\ty\n</code></pre>\n",
                    CodeLines({"x", "\ty"}), ""},
        CompareCase{"CodeTabOnSomeLinesOnly", "<pre><code>x\ny\n</code></pre>\n",
                    CodeLines({"\tx", "y"}),
                    "block 1 (code block): expected \"x\\ny\", got \"\\tx\\ny\""},
        CompareCase{"CodeInfoLineOfAnotherLanguage",
                    "<pre><code class=\"language-py\">x\n</code></pre>\n",
                    CodeLines({"\tjs", "\tx", "\t"}),
                    "block 1 (code block): expected \"x\", got \"\\tjs\\n\\tx\\n\\t\""},
        CompareCase{"CodeLineMissing", "<pre><code>x\ny\n</code></pre>\n",
                    CodeLines({"\t", "\tx", "\t"}),
                    "block 1 (code block): expected \"x\\ny\", got \"\\t\\n\\tx\\n\\t\""},
        CompareCase{"TwoCodeBlocksInARow",
                    "<pre><code>a\n</code></pre>\n<pre><code>b\n</code></pre>\n",
                    CodeLines({"\t", "\ta", "\t", "\t", "\tb", "\t"}), ""},
        CompareCase{"ExtraCellsKept",
                    kTable,
                    {Table({{{"a", L}, {"b", C}, {"", L}}, {{"1.5", R}, {"x", C}, {"z", L}}})},
                    ""},
        CompareCase{"CellMissing",
                    kTable,
                    {Table({{{"a", L}, {"b", C}}, {{"1.5", L}}})},
                    "block 1 (table): row 2: expected 2 cells, got 1"},
        CompareCase{"TextSetRightWhereANumberMayBe",
                    kTable,
                    {Table({{{"a", R}, {"b", C}}, {{"1.5", R}, {"x", C}}})},
                    "block 1 (table): row 1 cell 1: expected left aligned, got right"},
        CompareCase{"AlignmentLost",
                    kTable,
                    {Table({{{"a", L}, {"b", L}}, {{"1.5", L}, {"x", C}}})},
                    "block 1 (table): row 1 cell 2: expected center aligned, got left"}),
    fixture::CaseName);

// --- pictures

gfm::Piece Picture(const std::string& link = "") {
  gfm::Piece p;
  p.kind = gfm::PieceKind::Picture;
  p.style.linked = !link.empty();
  p.style.link = link;
  return p;
}

struct PictureCase {
  const char* name;
  std::string html;
  std::vector<std::string> reported;
  Blocks actual;
  std::string difference;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class SettlesPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(SettlesPictures, AndCompares) {
  const PictureCase& c = GetParam();
  Blocks expected = gfm::ReadHtml(c.html, "");
  gfm::SettleImages(expected, c.reported);
  EXPECT_EQ(gfm::FirstDifference(expected, c.actual), c.difference) << gfm::Describe(expected);
}

Block WithPicture(const std::string& before, const std::string& link, const std::string& after) {
  Block b = Para(before);
  b.pieces.push_back(Picture(link));
  gfm::AppendText(b.pieces, after, {});
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Gfm, SettlesPictures,
    ::testing::Values(
        PictureCase{"EmbeddedAfterItsCaption",
                    "<p>a <img src=\"p.png\" alt=\"b\" title=\"t\" /> c</p>\n",
                    {},
                    {Para("a t"), WithPicture("", "", " c")},
                    ""},
        PictureCase{"EmbeddedWithoutCaptionInPlace",
                    "<p>a <img src=\"p.png\" alt=\"\" /> c</p>\n",
                    {},
                    {WithPicture("a ", "", " c")},
                    ""},
        PictureCase{"LinkedPicture",
                    "<p><a href=\"/u\"><img src=\"p.png\" alt=\"b\" /></a></p>\n",
                    {},
                    {Para("b"), WithPicture("", "", "")},
                    "block 2 (paragraph): expected \"{a=/u}{picture}{/a}\", got \"{picture}\""},
        PictureCase{"NotEmbeddedNorReported",
                    "<p><img src=\"/p.png\" alt=\"b\" /></p>\n",
                    {},
                    {Para("![b](/p.png)")},
                    "block 1 (paragraph): expected \"b\", got \"![b](/p.png)\""},
        PictureCase{"ReportedMarkupAsTyped",
                    "<p>a <img src=\"/my%20p.png\" alt=\"b\" /> c</p>\n",
                    {" </my p.png> "},
                    {Para("a ![b *x*](</my p.png> \"t\") c")},
                    ""},
        PictureCase{"ReportedButMarkupGone",
                    "<p>a <img src=\"/p.png\" alt=\"b\" /> c</p>\n",
                    {"/p.png"},
                    {Para("a b c")},
                    "block 1 (paragraph): expected \"a {markup of img /p.png, reported} c\", got "
                    "\"a b c\""},
        PictureCase{"ReportOfAnotherPicture",
                    "<p><img src=\"/p.png\" alt=\"\" /></p>\n",
                    {"/q.png"},
                    {Para("![](/p.png)")},
                    "block 1 (paragraph): expected \"{picture}\", got \"![](/p.png)\""}),
    fixture::CaseName);

// --- the document side: the marks a whole run leaves, read back

struct DocumentCase {
  const char* name;
  std::string markdown;
  std::string blocks;
};

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class ReadsDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ReadsDocument, AfterAWholeRun) {
  const DocumentCase& c = GetParam();
  fixture::WholeRun run(c.markdown);
  run.RunEveryStepInThePlainCodeLook();
  EXPECT_EQ(gfm::Describe(gfm::ReadDocument(*run.doc)), c.blocks) << run.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Gfm, ReadsDocument,
    ::testing::Values(
        DocumentCase{"HeadingAndBlankLines", "### h\n\n\na",
                     "heading 3: \"h\"\nparagraph: \"a\"\n"},
        DocumentCase{"QuoteDepthFromIndent", "> a\n> > b",
                     "paragraph in quote 1: \"a\"\nparagraph in quote 2: \"b\"\n"},
        DocumentCase{"BulletLevels", "- a\n  - b",
                     "bullet item level 1: \"a\"\nbullet item level 2: \"b\"\n"},
        DocumentCase{"OrderedLevelsAndNumbers", "3. a\n4. b\n   1. c",
                     "ordered item 3 level 1: \"a\"\nordered item 4 level 1: \"b\"\nordered item 1 "
                     "level 2: \"c\"\n"},
        DocumentCase{"TaskItemsNested", "- [ ] a\n  - [x] b",
                     "task item level 1: \"\u25A1 a\"\ntask item level 2: \"\u25A0 b\"\n"},
        DocumentCase{"CodeLines", "```js\nx\n```",
                     "code block: \"\\tjs\"\ncode block: \"\\tx\"\ncode block: \"\\t\"\n"},
        DocumentCase{"Rule", "a\n\n---", "paragraph: \"a\"\nrule\n"},
        DocumentCase{"InlineLook", "**a** *b* ~~c~~ `d` [e](/u \"t\")",
                     "paragraph: \"{b}a{/b} {i}b{/i} {s}c{/s} {code}d{/code} {a=/u|t}e{/a}\"\n"},
        DocumentCase{"TableAlignment", "| a | b |\n| :-: | --: |\n| x | 1 |",
                     "table: | a {center} | b {right} | | x {center} | 1 {right} |\n"}),
    fixture::CaseName);

TEST(GfmDocument, LineBreakEndsALineAsAParagraphDoes) {
  auto doc = fixture::FromText("a\vb");
  EXPECT_EQ(gfm::Describe(gfm::ReadDocument(*doc)), "paragraph: \"a\"\nparagraph: \"b\"\n");
}

// --- the data files

TEST(GfmExamples, ReadsTheExamplesJson) {
  fixture::TempDir dir;
  fixture::WriteFile(dir / "e.json",
                     R"({"source": "x", "examples": [
                          {"example": 7, "section": "S \"q\"", "markdown": "a\tb\\ \u00e9\ud83d\ude00\n",
                           "html": "<p>x</p>\n", "extensions": [], "start_line": 1}]})");
  auto examples = gfm::LoadExamples(dir / "e.json");
  ASSERT_EQ(examples.size(), 1u);
  EXPECT_EQ(examples[0].number, 7);
  EXPECT_EQ(examples[0].section, "S \"q\"");
  EXPECT_EQ(examples[0].markdown, "a\tb\\ \xC3\xA9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(examples[0].html, "<p>x</p>\n");
}

TEST(GfmExamples, DamagedFilesAreNotReadShort) {
  fixture::TempDir dir;
  fixture::WriteFile(dir / "cut.json", R"({"examples": [{"example": 1, "section": "S")");
  EXPECT_THROW(gfm::LoadExamples(dir / "cut.json"), std::runtime_error);
  fixture::WriteFile(dir / "list.txt", "1\n\n3\n");
  EXPECT_EQ(gfm::ReadNumbers(dir / "list.txt"), (std::set<int>{1, 3}));
  for (const char* bad : {"1\nx\n", "2 3\n", "4x\n"}) {
    fixture::WriteFile(dir / "bad.txt", bad);
    EXPECT_THROW(gfm::ReadNumbers(dir / "bad.txt"), std::runtime_error) << bad;
  }
  EXPECT_EQ(gfm::NumbersText({3, 1}), "1\n3\n");
}

}  // namespace
