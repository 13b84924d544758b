// Links: link text, address and screen tip as GFM reads the markup, brackets that are no
// link's before a link, picture markup the link step meets, and the three media steps run in
// the run's order.
#include <gtest/gtest.h>

#include "convert/media/links.h"
#include "convert/media/pictures.h"
#include "support/case_tables.h"
#include "support/media_bench.h"
#include "support/recording_services.h"
#include "support/whole_run.h"

namespace {

using Case = fixture::TextCase;

class Links : public fixture::OneRoutineCases<convert::ConvertMarkdownLinks> {};

TEST_P(Links, Converts) { ExpectConverts(); }

INSTANTIATE_TEST_SUITE_P(
    Links, Links,
    ::testing::Values(
        Case{"plain", "see [text](address) here", "see {a=address}text{/a} here\n"},
        Case{"tip", "[text](address \"tip\")", "{a=address|tip}text{/a}\n"},
        // A quote with no blank before it is the address's; blanks around address and tip
        // are the markup's; a tip that never closes makes no link.
        Case{"quote_without_blank", "[text](address\"tip\")", "{a=address\"tip\"}text{/a}\n"},
        Case{"tip_after_two_blanks", "[text](  address  \"tip\" )", "{a=address|tip}text{/a}\n"},
        Case{"unclosed_quote", "[text](address \"tip)", "[text](address \"tip)\n"},
        Case{"quote_right_after_paren", "[text](\"tip\") [b](c)",
             "{a=\"tip\"}text{/a} {a=c}b{/a}\n"},
        Case{"other_tips", "[a](u 'x') [b](v (y))", "{a=u|x}a{/a} {a=v|y}b{/a}\n"},
        // Escapes and entities in address and tip mean the characters they stand for.
        Case{"escapes_and_entities", "[a](f\\(o&amp;o \"&quot;\\\"\")", "{a=f(o&o|\"\"}a{/a}\n"},
        // Parentheses in an address pair as they nest; a tip's are the tip's; an address
        // whose parentheses do not pair makes no link.
        Case{"paren_inside_address", "[t](a(b))", "{a=a(b)}t{/a}\n"},
        Case{"wikipedia_address",
             "见 [Rust](https://en.wikipedia.org/wiki/Rust_(programming_language)) 一文",
             "见 {a=https://en.wikipedia.org/wiki/Rust_(programming_language)}Rust{/a} 一文\n"},
        Case{"nested_parens_then_tip", "[t](f(a(b)c) \"x\") [u](v)",
             "{a=f(a(b)c)|x}t{/a} {a=v}u{/a}\n"},
        Case{"paren_in_tip", "[t](u \"a (b\") [c](d)", "{a=u|a (b}t{/a} {a=d}c{/a}\n"},
        Case{"unclosed_paren", "[t](a(b) c", "[t](a(b) c\n"},
        Case{"unclosed_paren_ends_with_the_paragraph", "[t](a(b) c\nd)", "[t](a(b) c\nd)\n"},
        Case{"several", "[a](1) and [b](2 \"t\")\n[c](3)",
             "{a=1}a{/a} and {a=2|t}b{/a}\n{a=3}c{/a}\n"},
        Case{"earlier_bracket", "[note] and [link](address)",
             "[note] and {a=address}link{/a}\n"},
        Case{"bracket_in_earlier_paragraph", "[note\nand [link](address)",
             "[note\nand {a=address}link{/a}\n"},
        Case{"link_next_to_link", "[a](1)[b](2)", "{a=1}a{/a}{a=2}b{/a}\n"},
        // Picture markup the picture steps kept (a picture that could not be had) stays.
        Case{"unconverted_picture", "![alt](address) [b](c)", "![alt](address) {a=c}b{/a}\n"},
        Case{"unconverted_picture_after_text", "见![图](a.png)", "见![图](a.png)\n"},
        // A link whose text is a picture is the linked-picture step's: kept, it stays.
        Case{"unconverted_linked_picture", "[![alt](p)](u) then [x](y)",
             "[![alt](p)](u) then {a=y}x{/a}\n"},
        Case{"picture_inside_brackets", "[x ![alt](p) [y](z)", "[x ![alt](p) {a=z}y{/a}\n"},
        // The model keeps the anchor's text when the display text is empty.
        Case{"empty_link_text", "[](address) [b](c)", "{a=address}[](address){/a} {a=c}b{/a}\n"},
        Case{"chinese", "参见[说明](docs/说明.md \"提示\")。",
             "参见{a=docs/说明.md|提示}说明{/a}。\n"},
        Case{"no_links", "plain (text) [x] (y) ]", "plain (text) [x] (y) ]\n"}),
    fixture::CaseName);

TEST(Links, LinkTextKeepsItsFormatting) {
  fixture::Bench b("[bold](u)");
  b.hostDoc->Range(0, 9)->Font()->SetBold(true);
  convert::ConvertMarkdownLinks(*b.hostDoc, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc), "{a=u}{b}bold{/b}{/a}\n");
}

// Emphasis and code inside link text, converted by the steps before the link step, keep
// their formatting character by character.
TEST(Links, FormattingInsideLinkTextSurvivesTheRun) {
  fixture::WholeRun r(
      "See [**bold**, *italic* and `code()`](https://en.wikipedia.org/wiki/Rust_(programming_language)).");
  r.Run();
  EXPECT_EQ(r.services.boxes.size(), 0u);
  EXPECT_EQ(r.Dump(),
            "See {a=https://en.wikipedia.org/wiki/Rust_(programming_language)}{b}bold{/b}, "
            "{i}italic{/i} and {f=Courier New}{shd=F0F0F0}code(){/shd}{/f}{/a}.\n");
}

TEST(Links, MediaStepsInTheRunsOrder) {
  fixture::MediaBench m(
      "Intro [site](http://site.test/ \"Home\")\n"
      "[![logo](logo.png \"Logo\")](http://site.test/)\n"
      "![photo](photo.jpg)\n"
      "End [a](b)");
  convert::ConvertMarkdownLinkedImages(*m.b.hostDoc, m.b.ctx);
  convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
  convert::ConvertMarkdownLinks(*m.b.hostDoc, m.b.ctx);
  EXPECT_EQ(m.Dump(),
            "Intro {a=http://site.test/|Home}site{/a}\n"
            "<jc=1> Logo\n"
            "<jc=1> {a=http://site.test/|Logo}{obj}{/a}\n"
            "<jc=1> photo\n"
            "<jc=1> {obj}\n"
            "End {a=b}a{/a}\n");
  EXPECT_EQ(m.Pictures(), (std::vector<std::string>{"png 4x3", "jpeg 640x480"}));
  EXPECT_EQ(m.b.Messages(), "");
}

}  // namespace
