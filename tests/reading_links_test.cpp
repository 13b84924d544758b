// The reading's links and pictures: for each, its kind, its markers and text as they stand
// in what was typed, and the address and title it means; and the lines of the definitions.
#include <gtest/gtest.h>

#include <string>

#include "convert/reading/reading.h"
#include "host/text.h"

namespace {

const char* KindName(convert::LinkKind k) {
  switch (k) {
    case convert::LinkKind::Inline:
      return "inline";
    case convert::LinkKind::Reference:
      return "reference";
    case convert::LinkKind::Autolink:
      return "autolink";
    case convert::LinkKind::Url:
      return "url";
    case convert::LinkKind::Www:
      return "www";
    case convert::LinkKind::Email:
      return "email";
    case convert::LinkKind::Picture:
      return "picture";
    case convert::LinkKind::LinkedPicture:
      return "linked-picture";
  }
  return "?";
}

// Each link as "kind open|text|close -> address "title"", one a line, then each definition
// as "def: line".
std::string Read(const std::string& markdown) {
  std::u16string text = host::Utf16(markdown);
  for (auto& c : text)
    if (c == u'\n') c = u'\r';
  convert::Constructs found;
  convert::ReadMarkdown(text, 0, found);
  auto cut = [&](convert::Span s) {
    std::u16string t =
        text.substr(static_cast<size_t>(s.start), static_cast<size_t>(s.end - s.start));
    for (auto& c : t)
      if (c == u'\r') c = u'/';
    return host::Utf8(t);
  };
  std::string out;
  for (const convert::Link& l : found.links) {
    out += std::string(KindName(l.kind)) + " " + cut(l.open) + "|" + cut(l.text) + "|" +
           cut(l.close) + " -> " + host::Utf8(l.address);
    if (!l.title.empty()) out += " \"" + host::Utf8(l.title) + "\"";
    if (!l.alt.empty()) out += " alt=" + host::Utf8(l.alt);
    if (l.link >= 0) out += " in-link=" + std::to_string(l.link);
    if (l.picture >= 0) out += " in-picture=" + std::to_string(l.picture);
    out += "\n";
  }
  for (const convert::Span& d : found.definitions) out += "def: " + cut(d) + "\n";
  return out;
}

struct Case {
  const char* name;
  std::string in;
  std::string out;
};

class ReadingLinks : public ::testing::TestWithParam<Case> {};

TEST_P(ReadingLinks, MarkersAndMeaning) { EXPECT_EQ(Read(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Reading, ReadingLinks,
    ::testing::Values(
        Case{"inline_with_title", "see [a *b*](/u \"t\") x",
             "inline [|a *b*|](/u \"t\") -> /u \"t\"\n"},
        // The address ends at its own ")": parentheses that pair, <…>, a title holding ")".
        Case{"balanced_parentheses", "[a](b(c)d) (e)", "inline [|a|](b(c)d) -> b(c)d\n"},
        Case{"angle_address", "[a](<b c> 'x)y')", "inline [|a|](<b c> 'x)y') -> b c \"x)y\"\n"},
        Case{"escapes_and_entities", "[a](/f&ouml;\\)o \"&quot;\\\"\")",
             "inline [|a|](/f&ouml;\\)o \"&quot;\\\"\") -> /fö)o \"\"\"\"\n"},
        Case{"title_on_the_next_line", "[a](/u\n  \"t\" ) b",
             "inline [|a|](/u/  \"t\" ) -> /u \"t\"\n"},
        Case{"links_side_by_side", "[a](1)[b](2)", "inline [|a|](1) -> 1\ninline [|b|](2) -> 2\n"},
        // References: full, collapsed, shortcut; a following label md4c did not take is text.
        Case{"references", "[a][r] [r][] [r] [x][nope]\n\n[r]: /u \"t\"",
             "reference [|a|][r] -> /u \"t\"\nreference [|r|][] -> /u \"t\"\n"
             "reference [|r|] -> /u \"t\"\ndef: [r]: /u \"t\"\n"},
        // "[r]" before a label is no shortcut; that label and what follows are a link.
        Case{"label_then_inline_link", "[r][b](u)\n\n[r]: /r",
             "inline [|b|](u) -> u\ndef: [r]: /r\n"},
        Case{"full_reference_then_shortcut", "[a][b][c]\n\n[b]: /b\n[c]: /c",
             "reference [|a|][b] -> /b\nreference [|c|] -> /c\ndef: [b]: /b\ndef: [c]: /c\n"},
        Case{"definitions_before_a_link", "[a]: /a\n[b]: /b\n[b]",
             "reference [|b|] -> /b\ndef: [a]: /a\ndef: [b]: /b\n"},
        Case{"definition_over_lines_then_text", "[r]:\n  /u\n  'T'\n[x]: /x\ntext [r]",
             "reference [|r|] -> /u \"T\"\ndef: [r]:/  /u/  'T'\ndef: [x]: /x\n"},
        // A link may open on a line with no text of its own, after definitions too; one with
        // no text at all is placed past the definitions before it.
        Case{"opening_on_a_line_of_its_own", "[\nfoo](u)", "inline [|/foo|](u) -> u\n"},
        Case{"picture_opening_after_a_definition", "[r]: /u\n![\n`x`](p.png)",
             "picture ![|/`x`|](p.png) -> p.png alt= x\ndef: [r]: /u\n"},
        Case{"empty_link_after_definitions", "[r]: /u\n\n[](x)",
             "inline [||](x) -> x\ndef: [r]: /u\n"},
        // Definitions before blocks that hold no text of theirs on their first line.
        Case{"definitions_before_other_blocks",
             "[r]: /u\n***\n[s]: /s\n> \n\n[t]: /t\n```\nc\n```\n[r]",
             "reference [|r|] -> /u\ndef: [r]: /u\ndef: [s]: /s\ndef: [t]: /t\n"},
        // md4c leaves this address open past its table cell: it is no link.
        Case{"address_left_open_in_a_cell", "www.x.y/z`_>a)| a | b |\n|---|---|", ""},
        // A definition cannot break into a paragraph; a footnote's note is none.
        Case{"no_definition_inside_a_paragraph", "text\n[r]: /u\n[r]", ""},
        Case{"footnotes_are_not_links", "a[^1]\n\n[a]: /a\n[^1]: note\n  more", "def: [a]: /a\n"},
        // Addresses: in <…>, bare, www., e-mail.
        Case{"autolinks", "<http://a.b/c> <x@y.z> http://d.e/f. www.g.h/i, j@k.lm",
             "autolink <|http://a.b/c|> -> http://a.b/c\nautolink <|x@y.z|> -> mailto:x@y.z\n"
             "url |http://d.e/f| -> http://d.e/f\nwww |www.g.h/i| -> http://www.g.h/i\n"
             "email |j@k.lm| -> mailto:j@k.lm\n"},
        // GFM takes an address after any mark that is no letter or digit; md4c only after a
        // blank.
        Case{"address_after_a_mark", "<http://a.b/c d> x(ftp://e.f) yhttp://g.h",
             "url |http://a.b/c| -> http://a.b/c\nurl |ftp://e.f| -> ftp://e.f\n"},
        // A deliberate difference: in Chinese prose an address ends before CJK text and
        // full-width punctuation, and what follows may hold another.
        Case{"address_ends_at_cjk", "见https://a.cn/x。再看（https://b.cn/y.） www.c.cn文档",
             "url |https://a.cn/x| -> https://a.cn/x\nurl |https://b.cn/y| -> https://b.cn/y\n"
             "www |www.c.cn| -> http://www.c.cn\n"},
        // Pictures: the alt text as plain text; one in a link's text is a linked picture; a
        // link in a picture's text is part of the picture.
        Case{"picture", "![a *b* `c`](p.png \"t\")",
             "picture ![|a *b* `c`|](p.png \"t\") -> p.png \"t\" alt=a b c\n"},
        Case{"linked_picture", "[![a](p.png)](http://u)",
             "inline [|![a](p.png)|](http://u) -> http://u\n"
             "linked-picture ![|a|](p.png) -> p.png alt=a in-link=0\n"},
        Case{"picture_beside_text_in_a_link", "[![a](p.png) b](http://u)",
             "inline [|![a](p.png) b|](http://u) -> http://u\n"
             "picture ![|a|](p.png) -> p.png alt=a in-link=0\n"},
        Case{"link_in_a_picture", "![x [y](/u)](/p)",
             "picture ![|x [y](/u)|](/p) -> /p alt=x y\ninline [|y|](/u) -> /u in-picture=0\n"},
        Case{"reference_picture", "![a][r]\n\n[r]: p.png",
             "picture ![|a|][r] -> p.png alt=a\ndef: [r]: p.png\n"},
        Case{"empty_text", "[](u) ![](p)", "inline [||](u) -> u\npicture ![||](p) -> p\n"},
        // Brackets that are not a link's, escaped ones, and code, stay text.
        Case{"not_links", "\\[a](b) `[c](d)` [e] (f)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
