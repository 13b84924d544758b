// The extra conversions after the sixteen: quote blocks, web addresses, reference links, and
// formulas as a step of the run. Each step on its own, with the code marked as a run marks it,
// then the whole run, then the saved package.
#include <gtest/gtest.h>

#include <string>

#include "convert/block/quotes.h"
#include "convert/inline/autolinks.h"
#include "convert/inline/reference_links.h"
#include "convert/literal.h"
#include "dialog/frmaddin.h"
#include "docx/docx.h"
#include "support/fixture.h"
#include "support/package_files.h"
#include "support/whole_run.h"

namespace {

struct Case {
  const char* name;
  std::string in;
  std::string out;
};

// Runs one step as the run does: code found and marked literal first.
std::string Step(convert::Routine routine, const std::string& in, std::string* messages = nullptr) {
  fixture::Bench b(in);
  convert::MarkCode(*b.hostDoc, b.ctx);
  routine(*b.hostDoc, b.ctx);
  if (messages) *messages = b.Messages();
  return fixture::Dump(*b.doc);
}

class Quotes : public ::testing::TestWithParam<Case> {};
TEST_P(Quotes, Convert) {
  std::string messages;
  EXPECT_EQ(Step(convert::ConvertMarkdownQuotes, GetParam().in, &messages), GetParam().out);
  EXPECT_EQ(messages, "");
}
INSTANTIATE_TEST_SUITE_P(
    Extras, Quotes,
    ::testing::Values(
        Case{"marker_and_one_space_go", "> 引用的话\n\n正文", "[引用] 引用的话\n\n正文\n"},
        // A line of text after a quote's line goes on with its paragraph, in the quote, as
        // deep as the quote it continues (GFM examples 211, 225, 228, 229); a blank line ends
        // the quote (GFM example 226).
        Case{"lazy_line_is_the_quotes", "> 引用的话\n正文", "[引用] 引用的话\n[引用] 正文\n"},
        Case{"lazy_lines_as_deep_as_their_quote", "> > > foo\nbar\n>>baz\n\nout",
             "[引用] <ind=129.6> foo\n[引用] <ind=129.6> bar\n[引用] <ind=129.6> baz\n\nout\n"},
        Case{"no_space_after_marker", ">tight", "[引用] tight\n"},
        // However deep the nesting, no wider an indent than a word processor takes.
        Case{"deep_nesting_stops_at_the_widest_indent", std::string(1000, '>') + " deep",
             "[引用] <ind=1584> deep\n"},
        // Four spaces before ">" make no marker: the line goes on with the quote's paragraph.
        Case{"up_to_three_spaces_before", "   > three\n    > four",
             "[引用] three\n[引用]     > four\n"},
        // Only the one space after the marker is the marker's.
        Case{"second_space_stays", ">  two", "[引用]  two\n"},
        Case{"nested_indents_further", "> one\n> > two\n>>> three",
             "[引用] one\n[引用] <ind=86.4> two\n[引用] <ind=129.6> three\n"},
        Case{"lone_marker_is_an_empty_quote_paragraph", "> a\n>\n> b",
             "[引用] a\n[引用] \n[引用] b\n"},
        Case{"inner_markdown_stays_for_its_steps", "> **bold** and `x_y`\n> - item",
             "[引用] **bold** and `x_y`\n[引用] - item\n"},
        Case{"lines_after_line_breaks", "> a\v> b", "[引用] a\\vb\n"},
        Case{"not_at_the_start", "a > b\n-> c\n=> d", "a > b\n-> c\n=> d\n"},
        // Code is literal: a ">" in a code block or a code span stays.
        Case{"in_a_code_block", "```\n> not a quote\n```", "```\n> not a quote\n```\n"},
        Case{"in_a_code_span", "`> x` y", "`> x` y\n"},
        // A code block inside a quote: its lines' markers are the quote's, the rest is code.
        Case{"code_block_in_a_quote", "> ```\n> > x\n> ```\n> after\n> ```\nno",
             "[引用] ```\n[引用] > x\n[引用] ```\n[引用] after\n[引用] ```\nno\n"},
        // Indented code in a quote (GFM examples 214, 230, and 6 with its tab): the marker and
        // one blank go, the code's indentation stays for the code block step.
        Case{"indented_code_in_a_quote", ">     code\n\n>    not code\n>\t\tfoo",
             "[引用]     code\n\n[引用]    not code\n[引用] \\tfoo\n"},
        // A quote in a list item, and a list in a quote: only the ">" markers go.
        Case{"quote_in_a_list_item", "- > a\n  > b\n\n> - c\n>   > d",
             "[引用] - a\n[引用] b\n\n[引用] - c\n[引用] <ind=86.4> d\n"},
        // Lines of nothing but markers, and a link definition md4c reads without a word, are
        // the quote's to its last marker.
        Case{"marker_lines_after_the_text", "> a\n>\n> [x]: /u\n\nb",
             "[引用] a\n[引用] \n[引用] [x]: /u\n\nb\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class Autolinks : public ::testing::TestWithParam<Case> {};
TEST_P(Autolinks, Convert) {
  std::string messages;
  EXPECT_EQ(Step(convert::ConvertAutolinks, GetParam().in, &messages), GetParam().out);
  EXPECT_EQ(messages, "");
}
INSTANTIATE_TEST_SUITE_P(
    Extras, Autolinks,
    ::testing::Values(
        Case{"angle_brackets_go", "see <https://example.com/a?b=1> now",
             "see {a=https://example.com/a?b=1}https://example.com/a?b=1{/a} now\n"},
        Case{"angle_mailto", "<mailto:me@example.com>",
             "{a=mailto:me@example.com}mailto:me@example.com{/a}\n"},
        // Any scheme in brackets; not an autolink with a blank in it, but the bare address in
        // it still is one, as in GFM.
        Case{"angle_any_scheme", "<ftp://x.y> <x> <https://a.b c>",
             "{a=ftp://x.y}ftp://x.y{/a} <x> <{a=https://a.b}https://a.b{/a} c>\n"},
        Case{"bare_www_and_email", "see www.a.org/x, or me@b.org.",
             "see {a=http://www.a.org/x}www.a.org/x{/a}, or {a=mailto:me@b.org}me@b.org{/a}.\n"},
        Case{"bare", "go to https://example.com/x_y for",
             "go to {a=https://example.com/x_y}https://example.com/x_y{/a} for\n"},
        Case{"trailing_punctuation_outside", "see http://a.com/x. and https://b.org/?q=1, ok!",
             "see {a=http://a.com/x}http://a.com/x{/a}. and "
             "{a=https://b.org/?q=1}https://b.org/?q=1{/a}, ok!\n"},
        Case{"balanced_paren_inside", "(see https://w.org/A_(b))",
             "(see {a=https://w.org/A_(b)}https://w.org/A_(b){/a})\n"},
        Case{"unbalanced_paren_outside", "(https://w.org/x)",
             "({a=https://w.org/x}https://w.org/x{/a})\n"},
        Case{"entity_outside", "https://a.com/x&amp;",
             "{a=https://a.com/x}https://a.com/x{/a}&amp;\n"},
        Case{"fullwidth_punctuation_ends", "地址是https://a.cn/x，请看。再看（https://b.cn/y）",
             "地址是{a=https://a.cn/x}https://a.cn/x{/a}，请看。再看（{a=https://b.cn/y}https://"
             "b.cn/y{/a}）\n"},
        Case{"ends_at_cjk", "见https://a.cn/文档", "见{a=https://a.cn/}https://a.cn/{/a}文档\n"},
        Case{"no_host_no_link", "http:// and https://. and xhttp://a.com",
             "http:// and https://. and xhttp://a.com\n"},
        // Link markup the links step left is its own, and so is a definition.
        Case{"inside_link_markup", "[t](https://a.com/x)\n\n[d]: https://b.com",
             "[t](https://a.com/x)\n\n[d]: https://b.com\n"},
        Case{"in_a_code_span", "`https://a.com` and `<https://b.com>`",
             "`https://a.com` and `<https://b.com>`\n"},
        Case{"in_a_code_block", "```\ncurl https://a.com/x\n```",
             "```\ncurl https://a.com/x\n```\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Autolinks, AnAddressThatIsALinksTextAlreadyStays) {
  fixture::Bench b("x https://a.com y");
  b.hostDoc->Hyperlinks()->Add(b.hostDoc->Range(2, 15), u"https://other.org");
  convert::ConvertAutolinks(*b.hostDoc, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc), "x {a=https://other.org}https://a.com{/a} y\n");
}

class ReferenceLinks : public ::testing::TestWithParam<Case> {};
TEST_P(ReferenceLinks, Convert) {
  std::string messages;
  EXPECT_EQ(Step(convert::ConvertReferenceLinks, GetParam().in, &messages), GetParam().out);
  EXPECT_EQ(messages, "");
}
INSTANTIATE_TEST_SUITE_P(
    Extras, ReferenceLinks,
    ::testing::Values(
        Case{"full", "see [the docs][d]\n\n[d]: https://d.org \"Docs\"",
             "see {a=https://d.org|Docs}the docs{/a}\n\n"},
        Case{"collapsed_and_shortcut", "[D][] and [d]\n\n[d]: <https://d.org> 'T'",
             "{a=https://d.org|T}D{/a} and {a=https://d.org|T}d{/a}\n\n"},
        Case{"label_case_and_blanks", "[x][My  Ref]\n\n[my ref]: u (t)", "{a=u|t}x{/a}\n\n"},
        Case{"definition_before_use_no_title", "[a]: https://a.com\ntext [a] more",
             "text {a=https://a.com}a{/a} more\n"},
        // The first definition of a label counts; every definition goes, as GFM shows none.
        Case{"first_definition_wins", "[a]\n\n[a]: one\n[a]: two", "{a=one}a{/a}\n\n"},
        Case{"definitions_before", "[foo]: /url1\n\n[foo]: /url2\n\n[bar][foo]",
             "\n\n{a=/url1}bar{/a}\n"},
        Case{"definition_over_lines", "[a]\n\n[a]:\n  one\n  'T'\nnext",
             "{a=one|T}a{/a}\n\nnext\n"},
        Case{"undefined_stays", "[x][nope] [y] [z][]\n[d]: u", "[x][nope] [y] [z][]\n[d]: u\n"},
        Case{"unused_definition_goes", "[d]: u \"t\"\ntext", "text\n"},
        Case{"formatting_of_the_text_kept", "[`code` x][d]\n\n[d]: u", "{a=u}`code` x{/a}\n\n"},
        // Others' markup: inline links, pictures, footnotes, escaped brackets.
        Case{"others_markup", "[a](d) ![p][d] [^d] \\[d] [d]: x\n[d]: u\n[^1]: note",
             "[a](d) ![p][d] [^d] \\[d] [d]: x\n[d]: u\n[^1]: note\n"},
        Case{"not_a_definition", "[d]: u extra words\n[d]", "[d]: u extra words\n[d]\n"},
        // A definition cannot break into a paragraph: there it is text.
        Case{"inside_a_paragraph", "text\n[d]: u\n[d]", "text\n[d]: u\n[d]\n"},
        // Code is literal: a reference or a definition in code stays.
        Case{"in_a_code_span", "`[x][d]` and [x][d]\n\n[d]: u", "`[x][d]` and {a=u}x{/a}\n\n"},
        Case{"in_a_code_block", "```\n[x][d]\n[d]: u\n```\n[y][d]\n\n[d]: v",
             "```\n[x][d]\n[d]: u\n```\n{a=v}y{/a}\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The whole run --------------------------------------------------------------------

TEST(ExtrasRun, EachWhereItsWorkBelongs) {
  const Case cases[] = {
      // A quote's inner Markdown converts with the rest.
      // A heading in a quote: the quote's marker and the heading's go (GFM example 206; the
      // heading's style is the paragraph's).
      {"heading_in_a_quote", "> # 标题\n> 正文", "[标题 1] 标题\n[引用] 正文\n"},
      {"quote_inner", "> **注意**：`x_y` 和 *斜体*\n> 1. 第一",
       "[引用] {b}注意{/b}：{f=Courier New}{shd=F0F0F0}x_y{/shd}{/f} 和 {i}斜体{/i}\n"
       "[引用] <list=num1 #1> 第一\n"},
      // A code block in a quote becomes a code block, its lines without the quote's markers.
      {"code_block_in_a_quote", "> 代码：\n> ```\n> a_b = *p\n> ```",
       "[引用] 代码：\n"
       "[引用] <ind=36 before=6 after=6 line=0 shd=F0F0F0 nogrid> {f=Courier New}{sz=10}a_b = "
       "*p{/sz}{/f}\n"},
      // Addresses inside links stay the links' own; the bare one after them converts.
      {"links_first", "[站点](https://a.com/x_y) 与 https://b.com/p_q",
       "{a=https://a.com/x_y}站点{/a} 与 {a=https://b.com/p_q}https://b.com/p_q{/a}\n"},
      {"link_whose_text_is_an_address", "[https://a.com](https://a.com)",
       "{a=https://a.com}https://a.com{/a}\n"},
      // Formulas go first: the emphasis steps never see their underscores and stars.
      {"math_before_emphasis", "$x_1 + x_2$ 与 *a*", "{obj} 与 {i}a{/i}\n"},
      // Reference links before emphasis: the address keeps its underscores, the text its
      // emphasis.
      {"reference_then_emphasis", "[**粗** 文][r]\n\n[r]: https://a_b_c.com/x_y",
       "{a=https://a_b_c.com/x_y}{b}粗{/b} 文{/a}\n\n"},
      // The bar-paragraph step keeps its own texts and work.
      {"bar_paragraph_untouched", "| 不是表格", "{hl=16}{bdr}| 不是表格{/bdr}{/hl}\n"},
  };
  for (const Case& c : cases) {
    fixture::WholeRun r(c.in);
    r.RunEveryStep();
    EXPECT_EQ(fixture::Dump(*r.doc), c.out) << c.name;
    EXPECT_EQ(r.Messages(), "") << c.name;
  }
}

TEST(ExtrasRun, ProgressTextsOfTheirOwn) {
  auto doc = fixture::FromText("> q");
  model::Application app;
  app.Open(doc);
  platform::RecordingServices services;
  dialog::Frmaddin form(app, services);
  std::string labels;
  form.onLabtip = [&](const std::string& t) { labels += t + "\n"; };
  form.OKButton_Click();
  for (const char* t :
       {"正在转换公式....\n公式转换结束\n", "正在转换引用块....\n引用块转换结束\n",
        "正在转换引用式链接....\n引用式链接转换结束\n", "正在转换网址链接....\n网址链接转换结束\n",
        "正在转换引用....\n引用查找转换结束\n"})
    EXPECT_NE(labels.find(t), std::string::npos) << t;
  // Formulas first of all; web addresses last.
  EXPECT_EQ(labels.find("正在转换公式"), labels.find('\n') + 1);
  EXPECT_LT(labels.find("正在转换链接...."), labels.find("正在转换网址链接"));
}

TEST(ExtrasRun, Unticked) {
  auto doc = fixture::FromText("> q https://a.com $x_1$ [a][b]\n[b]: u");
  model::Application app;
  app.Open(doc);
  platform::RecordingServices services;
  dialog::Frmaddin form(app, services);
  form.Chk_Type.fill(0);
  for (int i = 0; i < dialog::kExtraCount; ++i)
    EXPECT_EQ(dialog::Extras()[static_cast<size_t>(i)].defaultValue, 1);
  form.OKButton_Click();
  EXPECT_EQ(fixture::Dump(*doc), "> q https://a.com $x_1$ [a][b]\n[b]: u\n");
}

// A step's failure is trapped and reported under its own name; the run goes on.
TEST(ExtrasRun, FailuresAreTrappedPerStep) {
  struct Refusing : model::DocumentHost {
    using model::DocumentHost::DocumentHost;
    std::shared_ptr<host::Hyperlinks> Hyperlinks() override { throw host::Error("拒绝"); }
  };
  fixture::Bench b("<https://a.com> [x][d]\n\n[d]: u");
  Refusing doc(b.doc, &b.app);
  convert::ConvertAutolinks(doc, b.ctx);
  convert::ConvertReferenceLinks(doc, b.ctx);
  EXPECT_EQ(b.Messages(),
            "在过程 ConvertAutolinks 中出错: 拒绝\n在过程 ConvertReferenceLinks 中出错: 拒绝\n");
}

// ---- The saved package ----------------------------------------------------------------

TEST(ExtrasDocx, QuoteStyleAndLinksInThePackage) {
  fixture::WholeRun r(
      "> 引用\n> > 嵌套\n见 <https://a.com/x> 与 [文档][d]\n\n[d]: https://d.org/g \"指南\"");
  r.RunEveryStep();
  std::string dir = pkg::ScratchDir("extras-docx");
  docx::Save(*r.doc, dir + "/out.docx");
  std::string styles = pkg::Entry(dir + "/out.docx", "word/styles.xml");
  std::string body = pkg::Entry(dir + "/out.docx", "word/document.xml");
  std::string rels = pkg::Entry(dir + "/out.docx", "word/_rels/document.xml.rels");
  // The quote style with its standard look: indented both sides, italic.
  size_t quote = styles.find("w:styleId=\"Quote\"");
  ASSERT_NE(quote, std::string::npos) << styles;
  std::string def = styles.substr(quote, styles.find("</w:style>", quote) - quote);
  for (const char* part : {"<w:name w:val=\"Quote\"/>", "<w:basedOn w:val=\"Normal\"/>",
                           "<w:ind w:left=\"864\" w:right=\"864\"/>", "<w:i/>"})
    EXPECT_NE(def.find(part), std::string::npos) << part << "\n" << def;
  size_t quotes = 0;
  for (size_t at = 0; (at = body.find("<w:pStyle w:val=\"Quote\"/>", at)) != std::string::npos;
       ++at)
    ++quotes;
  // The line after the nested quote goes on with its paragraph (GFM example 228).
  EXPECT_EQ(quotes, 3u);
  EXPECT_NE(body.find("<w:ind w:left=\"1728\"/>"), std::string::npos) << body;
  // Links with their targets, the reference one with its tip.
  EXPECT_NE(rels.find("Target=\"https://a.com/x\" TargetMode=\"External\""), std::string::npos)
      << rels;
  EXPECT_NE(rels.find("Target=\"https://d.org/g\" TargetMode=\"External\""), std::string::npos)
      << rels;
  EXPECT_NE(body.find("w:tooltip=\"指南\""), std::string::npos) << body;
  EXPECT_EQ(body.find("[d]:"), std::string::npos);
  // Read back: the same text, the style kept.
  auto again = docx::Load(dir + "/out.docx");
  EXPECT_EQ(fixture::Dump(*again), fixture::Dump(*r.doc));
}

}  // namespace

namespace {

// LibreOffice draws the quote indented, the nested one further, body text flush left.
TEST(ExtrasDocx, LibreOfficeIndentsTheQuotes) {
  if (pkg::SlowTestsOff() || !pkg::HaveTool("soffice") || !pkg::HaveTool("pdftotext"))
    GTEST_SKIP() << "LibreOffice test off";
  fixture::WholeRun r("Body text here.\n> Quoted text here.\n> > Nested text here.");
  r.RunEveryStep();
  std::string dir = pkg::ScratchDir("extras-lo");
  docx::Save(*r.doc, dir + "/q.docx");
  std::string log;
  ASSERT_EQ(pkg::Run("cd " + dir + " && timeout 300 soffice --headless --norestore " +
                         "-env:UserInstallation=file://" + dir + "/lo --convert-to pdf q.docx" +
                         " && pdftotext -layout q.pdf q.txt",
                     &log),
            0)
      << log;
  std::string text = pkg::ReadFile(dir + "/q.txt");
  auto indent = [&](const std::string& words) -> long {
    size_t at = text.find(words);
    if (at == std::string::npos) return -1;
    size_t line = text.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    return static_cast<long>(at - line);
  };
  long body = indent("Body text"), quote = indent("Quoted text"), nested = indent("Nested text");
  EXPECT_EQ(body, 0) << text;
  EXPECT_GT(quote, body) << text;
  EXPECT_GT(nested, quote) << text;
}

}  // namespace
