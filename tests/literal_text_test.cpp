// Nothing the writer typed is lost: code is literal to every step but the code steps,
// emphasis markers are markers only where a reader of Markdown takes them so, headings take
// only their marker, and a whole run over generated answers keeps the same visible text as a
// CommonMark renderer (cmark-gfm) shows for them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "convert/block/codeblocks.h"
#include "convert/block/headings.h"
#include "convert/block/lists.h"
#include "convert/block/rules.h"
#include "convert/inline/emphasis.h"
#include "convert/literal.h"
#include "convert/math/math.h"
#include "convert/media/links.h"
#include "convert/reading/reading.h"
#include "convert/table/tables.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/whole_run.h"

namespace {

// The rule the rule step makes: 39 box-drawing characters.
const std::string kRuleUtf8 = [] {
  std::string r;
  for (int i = 0; i < 39; ++i) r += "\u2500";
  return r;
}();

// Slices are cut by UTF-16 offsets and only then turned into UTF-8, so they compare with the
// narrow literals in the cases and print readably when a check fails.
std::string Str(std::u16string_view s) { return host::Utf8(s); }

// ---- Finding code --------------------------------------------------------------------

struct CodeCase {
  // Becomes the suffix of the GoogleTest test name, so it may hold only letters, digits and
  // underscores and must be unique within its suite.
  const char* name;
  const char* text;
  // The expected slices in document order, with their fences or back-ticks included and '\n'
  // between lines.
  std::vector<std::string> blocks, inlines;
  // True when a fence is left without a partner; the test checks only that one is reported, not
  // where.
  bool unpaired;
};

class FindCodeCases : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FindCodeCases, Finds) {
  const CodeCase& c = GetParam();
  std::u16string t = host::Utf16(c.text);
  // FindCode is given paragraphs ended by '\r', as the host holds them. The swap is one character
  // for one, so the offsets it returns fit the text as typed.
  for (char16_t& ch : t)
    if (ch == u'\n') ch = u'\r';
  convert::CodeSpans code = convert::FindCode(t);
  std::vector<std::string> blocks, inlines;
  // Each span is half-open: end is one past the last character, so end - start is its length.
  for (auto s : code.blocks)
    blocks.push_back(Str(std::u16string_view(t).substr(s.start, s.end - s.start)));
  for (auto s : code.inlines)
    inlines.push_back(Str(std::u16string_view(t).substr(s.start, s.end - s.start)));
  // Back to '\n' to match the cases. Inline spans need no such step, since they stay within one
  // paragraph and hold no paragraph mark.
  for (auto& b : blocks)
    for (char& ch : b)
      if (ch == '\r') ch = '\n';
  EXPECT_EQ(blocks, c.blocks);
  EXPECT_EQ(inlines, c.inlines);
  EXPECT_EQ(code.unpairedFence >= 0, c.unpaired);
}

INSTANTIATE_TEST_SUITE_P(
    Literal, FindCodeCases,
    ::testing::Values(
        CodeCase{"fences_pair_in_order",
                 "```\na\n```\nb `x`\n```py\nc\n```",
                 {"```\na\n```", "```py\nc\n```"},
                 {"`x`"},
                 false},
        // A fence left open runs to the end of the text (GFM example 96).
        CodeCase{"cut_off_last_block_runs_to_the_end",
                 "```\na\n```\n```\nb `c`",
                 {"```\na\n```", "```\nb `c`"},
                 {},
                 true},
        // A code span may run over a line end of its paragraph (GFM example 335).
        CodeCase{"spans_run_over_line_ends", "a `b\nc` d", {}, {"`b\rc`"}, false},
        CodeCase{"spans_stay_in_their_paragraph", "a `b\n\nc` d", {}, {}, false},
        CodeCase{"double_ticks_hold_a_tick", "``a ` b`` and `c`", {}, {"``a ` b``", "`c`"}, false},
        CodeCase{"stray_tick_is_text", "it`s `x` here", {}, {"`s `"}, false},
        CodeCase{"unmatched_opener_lets_later_pair", "`` a `b` c", {}, {"`b`"}, false},
        CodeCase{"no_spans_inside_blocks", "```\n`a` b\n```", {"```\n`a` b\n```"}, {}, false},
        // A fence closes only on a run at least as long as its own (GFM example 94).
        CodeCase{"four_ticks_close_four", "````\n```\n````", {"````\n```\n````"}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The whole run -------------------------------------------------------------------

struct RunCase {
  const char* name;
  std::string in;
  std::string out;  // the dump after a run with every option on but the code style
};

// Adds nothing of its own; TEST_P needs a class that carries the parameter type.
class LiteralRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(LiteralRun, KeepsWhatWasTyped) {
  const RunCase& c = GetParam();
  fixture::WholeRun r(c.in);
  r.RunEveryStepInThePlainCodeLook();
  EXPECT_EQ(r.Dump(), c.out) << c.in;
}

// A code block's dump: its paragraphs carry the block's look.
std::string Code(const std::string& line) {
  // Each line of a block is a paragraph of its own, and both fence lines stay as paragraphs too:
  // the opening one keeps the language name or is empty, the closing one is empty. A block of five
  // lines therefore dumps as seven of these. Callers spell the leading tab as a backslash and a t,
  // the way the dump writes it.
  return "<ind=36 before=6 after=6> {i}{f=Courier New}{sz=10}{shd=F0F0F0}" + line +
         "{/shd}{/sz}{/f}{/i}\n";
}

INSTANTIATE_TEST_SUITE_P(
    Literal, LiteralRun,
    ::testing::Values(
        // Code blocks: no step but the code step touches what is inside.
        RunCase{"python_in_a_block",
                "```python\n# comment\ndef __init__(self, *args, **kwargs):\n- x\ncat f | grep x | "
                "wc -l\n---\n```",
                Code("\\tpython") + Code("\\t# comment") +
                    Code("\\tdef __init__(self, *args, **kwargs):") + Code("\\t- x") +
                    Code("\\tcat f | grep x | wc -l") + Code("\\t---") + Code("\\t")},
        RunCase{"markup_in_a_block",
                "```\n<br> [a](http://x_y) [^1] 1. x\n| a | b |\n|---|---|\n```\n[^1]: note",
                Code("\\t") + Code("\\t<br> [a](http://x_y) [^1] 1. x") + Code("\\t| a | b |") +
                    Code("\\t|---|---|") + Code("\\t") + "[^1]: note\n"},
        // Code spans: the back-ticks go, nothing inside them does.
        RunCase{"span_keeps_underscores", "use `my_var_name` and `**kw**` here",
                "use {w150}my_var_name{/w150} and {w150}**kw**{/w150} here\n"},
        RunCase{"pipes_in_a_span_make_no_table", "run `cat f | grep x | wc -l` now",
                "run {w150}cat f | grep x | wc -l{/w150} now\n"},
        // Emphasis only where a reader sees it.
        RunCase{"identifiers", "my_report_final.docx snake_case x_1 + x_2 file_name_v2",
                "my_report_final.docx snake_case x_1 + x_2 file_name_v2\n"},
        RunCase{"arithmetic", "3 * 4 * 5 = 60 and a * b", "3 * 4 * 5 = 60 and a * b\n"},
        RunCase{"form_blanks", "姓名：________ 日期：____年__月__日",
                "姓名：________ 日期：____年__月__日\n"},
        // "***" and "___" are rules as much as "---" (GFM examples 13, 15).
        RunCase{"star_and_underscore_rules", "a\n\n***\n\n___\n",
                "a\n\n" + std::string(kRuleUtf8) + "\n\n" + kRuleUtf8 + "\n\n"},
        RunCase{"address_underscores",
                "see https://example.com/a_b_c/file_name.html and C:\\Users\\me\\_data_\\x",
                "see {a=https://example.com/a_b_c/file_name.html}https://example.com/a_b_c/"
                "file_name.html{/a} and C:\\Users\\me_data_\\x\n"},
        RunCase{"link_address_underscores", "[doc](https://e.com/a_b_c/d_e.html)",
                "{a=https://e.com/a_b_c/d_e.html}doc{/a}\n"},
        RunCase{"cjk_emphasis", "**注意：**内容，本季度的**关键成果**如下，**“引号”**后面",
                "{b}注意：{/b}内容，本季度的{b}关键成果{/b}如下，{b}“引号”{/b}后面\n"},
        RunCase{"emphasis_still_converts", "***both*** **bold** *it* _it_ ~~gone~~ 2*3*4",
                "{b}{i}both{/i}{/b} {b}bold{/b} {i}it{/i} {i}it{/i} {s}gone{/s} 2{i}3{/i}4\n"},
        RunCase{
            "bullet_star_is_no_italic", "* one *two*\n* three",
            "<ind=18 after=6 list=bullet1> one {i}two{/i}\n<ind=18 after=6 list=bullet1> three\n"},
        RunCase{"empty_span_is_text", "a ** ** b", "a ** ** b\n"},
        // Headings: only the marker goes.
        RunCase{"hashes_in_text", "C# 和 F#\n工单 #1234\n编号 # 5\n#include <x>\n#hashtag",
                "C# 和 F#\n工单 #1234\n编号 # 5\n#include <x>\n#hashtag\n"},
        RunCase{"heading_text_and_formatting", "## Use **C#** and `x_y` ##\n   # Spaced",
                "[标题 2] Use {b}C#{/b} and {w150}x_y{/w150}\n[标题 1] Spaced\n"},
        RunCase{"seven_hashes_are_text", "####### seven", "####### seven\n"},
        RunCase{"heading_in_a_table_line_stays", "# a | b", "[标题 1] a | b\n"},
        // A fence opened on a heading's line: the code's trailing blanks are no closing run.
        // Back-ticks inside a heading's line open no block (GFM examples 62, 89); the fence
        // after "code" opens one that nothing closes.
        RunCase{"ticks_on_a_heading_line_are_its_text", "## A ```x  \ncode\n```",
                "[标题 2] A ```x\ncode\n" + Code("\\t")}),
    [](const auto& info) { return std::string(info.param.name); });

// A fence nothing closes runs to the end, as a GFM renderer shows it (example 96): what
// follows it is code, not headings, and nothing is reported.
TEST(LiteralRun, UnclosedLastFenceRunsToTheEnd) {
  fixture::WholeRun r("```\n# a\n```\ntext\n```\n# b");
  r.RunEveryStepInThePlainCodeLook();
  EXPECT_EQ(r.Dump(),
            Code("\\t") + Code("\\t# a") + Code("\\t") + "text\n" + Code("\\t") + Code("\\t# b"));
  EXPECT_EQ(r.Messages(), "");
}

TEST(LiteralRun, MarksAreGoneAfterTheRun) {
  fixture::WholeRun r("`a` and\n```\nb\n```");
  r.RunEveryStep();
  auto hostDoc = r.app.ActiveDocument();
  // Asked in two ways: through the host's range query over the whole story, then in the stored
  // format of character 0, which was inside the back-ticks.
  EXPECT_FALSE(hostDoc->HasLiteral(0, r.doc->story().Length()));
  EXPECT_EQ(r.doc->charFormats().Get(r.doc->story().FormatAt(0)).literal, false);
}

TEST(LiteralRun, MarksFollowEdits) {
  fixture::Bench b("**x** `a*b*c` *y*");
  convert::ConvertBold(*b.hostDoc, b.ctx);  // two characters go before the span
  auto spans = b.hostDoc->LiteralSpans(0, b.doc->story().Length());
  // An assertion that ends the test, because the next line reads spans[0], which must not happen
  // on an empty vector.
  ASSERT_EQ(spans.size(), 1u);
  // The span with its two ticks covers 6 to 13 in the typed text. The bold step removes the four
  // stars around x, all of them before the span, so it moves to 2 to 9 and keeps its length of 7.
  EXPECT_EQ(spans[0], (std::pair<long, long>{2, 9}));
  // Italic has to run while the span is still marked: "*b*" inside it has the same shape as the
  // one that converts in "2*3*4".
  convert::ConvertItalic(*b.hostDoc, b.ctx);
  convert::ConvertInlineCode(*b.hostDoc, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc), "{b}x{/b} {w150}a*b*c{/w150} {i}y{/i}\n");
}

TEST(LiteralRun, SpansAreFoundWhereverTheEditsLeftTheBuffer) {
  // Marked stretches with other formats inside and beside them, read through windows that
  // cut them, after edits that leave the text's and the formats' gaps mid-document.
  fixture::Bench b("0123456789abcdefghij0123456789");
  auto doc = b.hostDoc;
  // Offsets are half-open, so this marks characters 2 to 5.
  doc->MarkLiteral(2, 6);
  doc->MarkLiteral(10, 20);
  doc->MarkLiteral(28, 30);
  doc->Range(12, 14)->Font()->SetBold(true);  // a second format inside a span
  doc->Range(7, 9)->Font()->SetItalic(true);  // and one between spans
  doc->Range(16, 16)->InsertAfter(u"");       // moves nothing, touches the middle
  doc->Range(25, 26)->Delete();               // the gaps now stand at 25
  using Spans = std::vector<std::pair<long, long>>;
  long len = b.doc->story().Length();
  // The bold stretch at 12 to 14 splits the formats inside the second span, yet it must come back
  // as one piece. Deleting character 25 moves the last span from 28-30 to 27-29.
  EXPECT_EQ(doc->LiteralSpans(0, len), (Spans{{2, 6}, {10, 20}, {27, 29}}));
  // Spans are clipped to the window that is asked for: 2-6 starts at 4 and 10-20 ends at 15.
  EXPECT_EQ(doc->LiteralSpans(4, 15), (Spans{{4, 6}, {10, 15}}));
  EXPECT_EQ(doc->LiteralSpans(22, len), (Spans{{27, 29}}));
  // The window runs from the end of one span to the start of the next. Touching at either edge
  // does not count as overlap.
  EXPECT_EQ(doc->LiteralSpans(6, 10), Spans{});
  // Character 19 is the last one of the second span, so a window of 19 to 21 meets it, while 20 to
  // 27 starts just past it and stops just before the third.
  EXPECT_TRUE(doc->HasLiteral(19, 21));
  EXPECT_FALSE(doc->HasLiteral(20, 27));
}

// ---- The same visible text as a CommonMark renderer ----------------------------------

std::string Cmark(const std::string& md) {
  // One file per process: ctest runs the tests of this file side by side.
  std::filesystem::path in = std::filesystem::temp_directory_path() /
                             ("vantrel-cmark-in-" + std::to_string(getpid()) + ".md");
  {
    // The inner scope closes the stream, so the whole text is on disk before the command reads it.
    // Binary mode keeps the line ends as they are.
    std::ofstream f(in, std::ios::binary);
    f << md;
  }
  // Tables and strikethrough are extensions that cmark-gfm leaves off unless asked; the generated
  // documents use both.
  std::string cmd = "cmark-gfm -e table -e strikethrough '" + in.string() + "'";
  std::string out;
  // If the command cannot be started the result is an empty string, which then shows up as a
  // mismatch in the caller.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  // With an error code the removal does not throw, so a leftover temporary file cannot fail a
  // test.
  std::error_code ignored;
  std::filesystem::remove(in, ignored);
  return out;
}

void ReplaceAll(std::string& s, const std::string& a, const std::string& b) {
  // The search goes on after the inserted text, so a replacement that contains the pattern is not
  // replaced again. The pattern must not be empty: find would match at every position and the loop
  // would not end.
  for (size_t i = s.find(a); i != std::string::npos; i = s.find(a, i + b.size()))
    s.replace(i, a.size(), b);
}

// The visible text of cmark's HTML, without white space, with the differences the
// conversions make on purpose applied: a code block's language name is its first line, and
// CJK emphasis next to full-width punctuation converts.
std::string VisibleFromHtml(std::string html) {
  // The opening tag up to "language-" is 22 characters long. The whole tag is swapped for the name
  // that follows, so `<code class="language-python"># comment` becomes `python# comment`, in line
  // with the run, which keeps the name as the block's first paragraph. This must come before the
  // tags are stripped, or the name would go with them.
  for (size_t i = html.find("<code class=\"language-"); i != std::string::npos;
       i = html.find("<code class=\"language-", i)) {
    size_t q = html.find('"', i + 22);
    std::string lang = html.substr(i + 22, q - i - 22);
    html.replace(i, html.find('>', q) + 1 - i, lang);
  }
  std::string text;
  // A '<' that belongs to the text arrives as an entity, so a bare one opens a tag. The jump lands
  // on the '>' and the loop's own step passes it.
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      i = html.find('>', i);
      continue;
    }
    text.push_back(html[i]);
  }
  ReplaceAll(text, "&lt;", "<");
  ReplaceAll(text, "&gt;", ">");
  ReplaceAll(text, "&quot;", "\"");
  ReplaceAll(text, "&#39;", "'");
  // The ampersand comes last. A typed "&lt;" arrives as "&amp;lt;"; decoding the ampersand first
  // would make it "&lt;" and then wrongly "<".
  ReplaceAll(text, "&amp;", "&");
  // By CommonMark's flanking rule, "**" after punctuation and right before a letter cannot close,
  // so cmark shows these stars while the run makes the phrase bold. Another phrase of this kind in
  // the word list would need its own replacement here.
  ReplaceAll(text, "**注意：**", "注意：");
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out.push_back(c);
  return out;
}

// Ours, the same way: rules' "─" and white space left out.
std::string VisibleFromRun(const std::string& plain) {
  std::string out;
  for (size_t i = 0; i < plain.size(); ++i) {
    char c = plain[i];
    // The rule character takes three bytes in UTF-8: two are skipped here and the third by the
    // loop. cmark's rule is a tag without text, so nothing stands against it on the other side.
    if (plain.compare(i, 3, "─") == 0) {
      i += 2;
      continue;
    }
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out.push_back(c);
  }
  return out;
}

// No piece holds a pipe, which keeps the generated table rows at two cells. "*args" and "**kwargs"
// open without closing and may meet markers in later pieces. Adding or removing an entry changes
// which documents the fixed seed produces.
const char* const kInline[] = {
    "the",
    "value",
    "数据",
    "处理结果",
    "answer",
    "**bold text**",
    "*italic*",
    "_under_",
    "~~gone~~",
    "***both***",
    "`my_var_name`",
    "`**kw**`",
    "`a * b`",
    "my_report_final.docx",
    "snake_case_name",
    "x_1 + x_2",
    "3 * 4 * 5 = 60",
    "a * b",
    "C# 和 F#",
    "工单 #1234",
    "编号 # 5",
    "https://example.com/a_b_c/file_name.html",
    "[the docs](https://example.com/a_b/c_d.html)",
    "本季度的**关键成果**如下",
    "**注意：**内容",
    "__init__",
    "file_name_v2",
    "2024.06",
    "50%",
    "O(n*log n)",
    "*args",
    "**kwargs",
    "50%",
};
// Lines that would be markup outside a block. None may start with a fence, since that would close
// the block early.
const char* const kCode[] = {
    "# comment",
    "def __init__(self, *args, **kwargs):",
    "- x",
    "cat f | grep x | wc -l",
    "---",
    "x = a*b*c",
    "print(\"**not bold**\")",
    "<br>",
    "my_var_name = 1",
    "1. not a list",
    "| a | b |",
    "[link](http://x_y)",
    "    return x_1",
    "===",
    "## not a heading",
    "* star",
    "int main() { return a_b * c_d; }",
    "SELECT * FROM t WHERE a_b = 1;",
};
// The empty entry gives a fence without a language.
const char* const kLang[] = {"", "python", "bash", "cpp", "sql"};

// Joins between lo and hi pieces, both ends included, with single blanks. lo must not exceed hi,
// and callers pass at least 1, so no heading, item or cell comes out empty.
std::string Pieces(std::mt19937& rng, int lo, int hi) {
  std::string s;
  int n = std::uniform_int_distribution<int>(lo, hi)(rng);
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kInline[std::uniform_int_distribution<size_t>(0, std::size(kInline) - 1)(rng)];
  }
  return s;
}

// Every choice is drawn from the one generator in a fixed order, so adding a draw anywhere changes
// all that follows, in this document and the later ones.
std::string Generate(std::mt19937& rng) {
  std::string md;
  int blocks = std::uniform_int_distribution<int>(3, 8)(rng);
  for (int b = 0; b < blocks; ++b) {
    switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
      case 0:
        md += Pieces(rng, 2, 8) + "\n";
        break;
      case 1:
        md += std::string(static_cast<size_t>(std::uniform_int_distribution<int>(1, 4)(rng)), '#') +
              " " + Pieces(rng, 1, 3) + "\n";
        break;
      case 2: {
        md += std::string("```") +
              kLang[std::uniform_int_distribution<size_t>(0, std::size(kLang) - 1)(rng)] + "\n";
        int lines = std::uniform_int_distribution<int>(1, 5)(rng);
        for (int i = 0; i < lines; ++i)
          md += std::string(
                    kCode[std::uniform_int_distribution<size_t>(0, std::size(kCode) - 1)(rng)]) +
                "\n";
        md += "```\n";
        break;
      }
      case 3: {
        // One marker serves the whole list, nested items included, because in CommonMark a change
        // of marker starts a new list.
        const char* marker = std::uniform_int_distribution<int>(0, 1)(rng) ? "- " : "* ";
        int items = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int i = 0; i < items; ++i) {
          md += marker + Pieces(rng, 1, 4) + "\n";
          // About one item in three gets a nested item below it.
          if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)  // nested by 2, 3 or 4
            md += std::string(static_cast<size_t>(std::uniform_int_distribution<int>(2, 4)(rng)),
                              ' ') +
                  marker + Pieces(rng, 1, 3) + "\n";
        }
        break;
      }
      case 4: {
        int items = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int i = 0; i < items; ++i)
          md += std::to_string(i + 1) + ". " + Pieces(rng, 1, 4) + "\n";
        break;
      }
      case 5: {
        md += "| 项目 | Value |\n|---|---|\n";
        int rows = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int i = 0; i < rows; ++i)
          md += "| " + Pieces(rng, 1, 2) + " | " + Pieces(rng, 1, 2) + " |\n";
        break;
      }
      case 6:
        md += std::uniform_int_distribution<int>(0, 1)(rng)
                  ? "---\n"
                  : "姓名：________ 日期：____年__月__日\n";
        break;
    }
    // The blank line keeps blocks apart. Without it a "---" right under a paragraph would make
    // that paragraph a heading instead of drawing a rule.
    md += "\n";
  }
  return md;
}

TEST(LiteralProperty, VisibleTextMatchesCommonMark) {
  if (std::system("command -v cmark-gfm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "cmark-gfm is not installed (scripts/install-deps installs it)";
  // The fixed seed gives the same documents on each run with the same standard library; how the
  // distributions map numbers may differ between libraries.
  std::mt19937 rng(20261214);
  int checked = 0;
  for (int n = 0; n < 150; ++n) {
    std::string md = Generate(rng);
    std::string expected = VisibleFromHtml(Cmark(md));
    // A generated document ends in two line breaks, the last block's own and the blank line's. One
    // is dropped for the run; cmark sees both, which makes no difference once white space is left
    // out.
    std::string text = md.substr(0, md.size() - 1);
    fixture::WholeRun r(text);
    r.RunEveryStep();
    std::string got = VisibleFromRun(r.Text());
    if (got != expected) {
      // Finds the first differing byte and prints 60 bytes from 20 before it: a difference at byte
      // 50 shows bytes 30 to 89. These are byte offsets, so a Chinese character may be cut at
      // either edge.
      size_t i = 0;
      while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
      ADD_FAILURE() << "document " << n << ":\n"
                    << md << "\ncmark: ..." << expected.substr(i > 20 ? i - 20 : 0, 60)
                    << "\nours:  ..." << got.substr(i > 20 ? i - 20 : 0, 60);
      // Stops at the first mismatch, which leaves checked below 150, so the final count fails as
      // well.
      break;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 150);
}

// The Markdown with each formula the formula step makes an equation replaced by the object
// character the equation stands on, as cmark should then see it.
std::string FormulasAsObjects(const std::string& md) {
  std::u16string text = host::Utf16(md);
  for (char16_t& c : text)
    if (c == u'\n') c = host::kParagraphMark;
  convert::Constructs read;
  convert::ReadMarkdown(text, 0, read);
  const auto& formulas = read.formulas;
  for (auto it = formulas.rbegin(); it != formulas.rend(); ++it) {
    std::u16string tex = text.substr(static_cast<size_t>(it->tex.start),
                                     static_cast<size_t>(it->tex.end - it->tex.start));
    for (char16_t& c : tex)
      if (c == host::kParagraphMark) c = u'\n';
    if (convert::math::LatexToOmml(tex, it->display,
                                   it->brackets ? convert::math::Delimiters::Brackets
                                                : convert::math::Delimiters::Dollars))
      text.replace(static_cast<size_t>(it->whole.start),
                   static_cast<size_t>(it->whole.end - it->whole.start), 1, host::kObjectChar);
  }
  for (char16_t& c : text)
    if (c == host::kParagraphMark) c = u'\n';
  return host::Utf8(text);
}

// Answers as they come from chat assistants: every character but the markers survives; a
// formula may become one equation object.
TEST(LiteralProperty, HeldAnswersKeepEveryCharacter) {
  if (std::system("command -v cmark-gfm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "cmark-gfm is not installed (scripts/install-deps installs it)";
  int seen = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(VANTREL_SOURCE_DIR "/tests/data/answers")) {
    if (entry.path().extension() != ".md") continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string md = ss.str();
    // Trailing line breaks are cut for the run. With nothing but line breaks the search gives
    // npos, and npos + 1 wraps to 0, so the text is empty.
    fixture::WholeRun r(md.substr(0, md.find_last_not_of('\n') + 1));
    r.RunEveryStep();
    EXPECT_EQ(VisibleFromRun(r.Text()), VisibleFromHtml(Cmark(FormulasAsObjects(md))))
        << entry.path();
    ++seen;
  }
  // Without a minimum the test would pass on an empty folder, having compared nothing.
  EXPECT_GE(seen, 5);
}

}  // namespace
