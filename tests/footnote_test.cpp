// Footnotes: definitions removed and kept, references replaced from the end by hyperlinks
// that show "^" and the id, with the footnote text (and its paragraph mark) as screen tip.
#include <gtest/gtest.h>

#include "convert/block/codeblocks.h"
#include "convert/block/footnotes.h"
#include "convert/block/rules.h"
#include "host/text.h"
#include "support/case_tables.h"
#include "support/fixture.h"
#include "support/whole_run.h"

namespace {

using Case = fixture::TextCase;

class FootnoteCases
    : public fixture::OneRoutineCases<convert::ConvertMarkdownFootnotesToWordFootnotes> {};

TEST_P(FootnoteCases, Converts) { ExpectConverts(); }

// The last paragraph mark of a document cannot go: a definition in the last paragraph
// leaves an empty paragraph behind.
INSTANTIATE_TEST_SUITE_P(
    Footnotes, FootnoteCases,
    ::testing::Values(
        Case{"reference_and_definition", "Text[^1] more.\n[^1]: Note one.",
             "Text{a=1|Note one.\r}^1{/a} more.\n\n"},
        Case{"definition_first", "[^1]: Note one.\nText[^1] more.",
             "Text{a=1|Note one.\r}^1{/a} more.\n"},
        Case{"two_references_same_tip", "a[^1] b[^1]\n[^1]: N",
             "a{a=1|N\r}^1{/a} b{a=1|N\r}^1{/a}\n\n"},
        Case{"nearest_the_end_wins", "[^1]: first\nx[^1]\n[^1]: second",
             "x{a=1|second\r}^1{/a}\n\n"},
        // A note no reference uses is the writer's text: it stays as typed.
        Case{"definition_without_reference_stays", "text\n[^z]: kept `code`",
             "text\n[^z]: kept `code`\n"},
        Case{"references_without_definitions", "a[^1] b[^2]", "a[^1] b[^2]\n"},
        Case{"undefined_id_stays", "a[^1] b[^2]\n[^2]: two", "a[^1] b{a=2|two\r}^2{/a}\n\n"},
        Case{"leading_spaces_and_not_at_start", "  [^a]: x\nSee [^a]: y",
             "See {a=a|x\r}^a{/a}: y\n"},
        Case{"id_up_to_first_bracket", "r[^a]\n[^a]b]: t", "r{a=a|t\r}^a{/a}\n\n"},
        Case{"case_counts", "[^A] [^a]\n[^a]: low", "[^A] {a=a|low\r}^a{/a}\n\n"},
        Case{"width_counts", "[^\xEF\xBC\xA1] [^A]\n[^A]: half",
             "[^\xEF\xBC\xA1] {a=A|half\r}^A{/a}\n\n"},
        Case{"id_with_spaces", "x[^note 1]\n[^note 1]: n", "x{a=note 1|n\r}^note 1{/a}\n\n"},
        Case{"empty_id_and_unclosed_stay", "[^] [^1 c\nd] [^1]\n[^1]: t",
             "[^] [^1 c\nd] {a=1|t\r}^1{/a}\n\n"},
        Case{"reference_at_document_start", "[^1] start\n[^1]: t", "{a=1|t\r}^1{/a} start\n\n"},
        // The link's "^" never pairs with a "[" in front of it.
        Case{"bracket_before_reference", "x[[^1]\n[^1]: t", "x[{a=1|t\r}^1{/a}\n\n"},
        Case{"text_trimmed_of_spaces_only", "a[^n]\n[^n]:   \ttab  ", "a{a=n|\ttab  \r}^n{/a}\n\n"},
        // The first "]" after a reference that was replaced closes the one before it.
        Case{"closed_after_a_replaced_reference", "[^x [^1] y] z [^x]\n[^1]: t\n[^x ^1 y]: u",
             "{a=x ^1 y|u\r}^x ^1 y{/a} z [^x]\n\n"},
        Case{"adjacent_references", "[^1][^2][^1]\n[^1]: a\n[^2]: b",
             "{a=1|a\r}^1{/a}{a=2|b\r}^2{/a}{a=1|a\r}^1{/a}\n\n"},
        // A one-word definition is a link definition to a GFM reader, its references links
        // to it: still a footnote and its references.
        Case{"definition_read_as_a_link_definition", "x[^1] y\n[^1]: note",
             "x{a=1|note\r}^1{/a} y\n\n"},
        // Only text holds references: not code, a link's address or raw HTML.
        Case{"only_in_text", "x[^1] `[^1]` [a](u[^1]) <b title='[^1]'>\n[^1]: t",
             "x{a=1|t\r}^1{/a} `[^1]` [a](u[^1]) <b title='[^1]'>\n\n"},
        // A definition in code is the code's, and defines nothing.
        Case{"definition_in_code", "```\n[^1]: t\n```\n`a\n[^1]: t` x[^1]",
             "```\n[^1]: t\n```\n`a\n[^1]: t` x[^1]\n"}),
    fixture::CaseName);

// A "<br>" before the definition makes it a paragraph of its own.
TEST(Footnotes, DefinitionAfterABreak) {
  fixture::Bench b("x[^1]<br>[^1]: t\nend");
  convert::Convertbrnewpara(*b.hostDoc, b.ctx);
  convert::ConvertMarkdownFootnotesToWordFootnotes(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  EXPECT_EQ(fixture::Dump(*b.doc), "x{a=1|t\r}^1{/a}\nend\n");
}

// The scan's end must not depend on the wrap setting the last search left behind.
TEST(Footnotes, ScanEndsWhateverTheLastSearchLeft) {
  for (int wrap : {host::wdFindStop, host::wdFindContinue}) {
    fixture::Bench b("a[^1] b[^x] c[^1]\n[^1]: t");
    auto r = b.hostDoc->Content();
    auto f = r->Find();
    f->SetText(u"zzz");
    f->SetWrap(wrap);
    f->Execute();
    convert::ConvertMarkdownFootnotesToWordFootnotes(*b.hostDoc, b.ctx);
    EXPECT_EQ(fixture::Dump(*b.doc), "a{a=1|t\r}^1{/a} b[^x] c{a=1|t\r}^1{/a}\n\n") << wrap;
  }
}

TEST(Footnotes, AfterTheCodeBlockStep) {
  fixture::Bench b("```\n[^1]\n```\nx[^1]\n[^1]: t");
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  convert::ConvertMarkdownFootnotesToWordFootnotes(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  auto lines = b.Lines();
  ASSERT_EQ(lines.size(), 5u);
  // A reference inside code is the code's.
  EXPECT_EQ(
      lines[1],
      "<ind=36 before=6 after=6> {i}{f=Courier New}{sz=10}{shd=F0F0F0}\\t[^1]{/shd}{/sz}{/f}{/i}");
  EXPECT_EQ(lines[3], "x{a=1|t\r}^1{/a}");
}

// The whole run with its default boxes (the code style off): the inline steps come first, and leave
// the code block's text as typed.
TEST(Footnotes, InTheRunAfterCodeBlocks) {
  fixture::WholeRun r(
      "Intro with `code` and a note[^1].\n```sql\nselect `x` -- **b**\n```\n[^1]: The note.");
  r.form.Chk_Type[dialog::kCodeStyleBox] = 0;  // the plain code look
  r.Run();
  EXPECT_TRUE(r.services.boxes.empty());
  const std::string code = "<ind=36 before=6 after=6> {i}{f=Courier New}{sz=10}{shd=F0F0F0}";
  const std::string end = "{/shd}{/sz}{/f}{/i}";
  EXPECT_EQ(
      fixture::DumpLines(*r.doc),
      (std::vector<std::string>{"Intro with {w150}code{/w150} and a note{a=1|The note.\r}^1{/a}.",
                                code + "\\tsql" + end, code + "\\tselect `x` -- **b**" + end,
                                code + "\\t" + end, ""}));
}

TEST(Footnotes, ManyReferences) {
  const long paragraphs = 3000, perParagraph = 10;
  std::string text;
  for (long p = 0; p < paragraphs; ++p) {
    for (long k = 0; k < perParagraph; ++k) text += "w[^" + std::to_string(k % 3) + "] ";
    text += "[^none]\n";
  }
  text += "[^0]: zero\n[^1]: one\n[^2]: two";
  fixture::Bench b(text);
  convert::ConvertMarkdownFootnotesToWordFootnotes(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  EXPECT_EQ(b.hostDoc->Hyperlinks()->Count(), paragraphs * perParagraph);
  EXPECT_EQ(b.hostDoc->Paragraphs()->Count(), paragraphs + 1);
  std::u16string first = b.hostDoc->Paragraphs()->Item(1)->Range()->GetText();
  EXPECT_EQ(first, u"w^0 w^1 w^2 w^0 w^1 w^2 w^0 w^1 w^2 w^0 [^none]\r");
}

// A paragraph of megabytes of unclosed "[^", then a "]" far from most of them: each stays,
// and only the real reference becomes a link.
TEST(Footnotes, LongParagraphOfUnclosedReferences) {
  const size_t n = 300000;
  std::string open, far;
  for (size_t i = 0; i < n; ++i) open += "[^a ";
  for (size_t i = 0; i < n; ++i) far += " [^zz";
  fixture::Bench b(open + "[^a]" + far + " x]\n[^a]: t");
  convert::ConvertMarkdownFootnotesToWordFootnotes(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  ASSERT_EQ(b.hostDoc->Hyperlinks()->Count(), 1);
  std::u16string expected = host::Utf16(open + "^a" + far + " x]\r");
  EXPECT_TRUE(b.hostDoc->Paragraphs()->Item(1)->Range()->GetText() == expected);
  EXPECT_EQ(b.hostDoc->Paragraphs()->Count(), 2);
}

}  // namespace
