// Hyperlinks in the document model: what Hyperlinks.Add does to the anchor's text, the
// anchor range and the link's span, and how many links the document holds.
#include <gtest/gtest.h>

#include <optional>

#include "host/text.h"
#include "support/fixture.h"

namespace {

// Checks what adding a hyperlink does to a document by comparing a text dump of the result with an
// expected string. Table rows drive one parameterized test for a single Add on a fresh document;
// the tests after it cover cases that need more steps, such as earlier formatting, an older link,
// later edits, deletion and refused anchors. Calls go through the bench's hostDoc, while the dump
// reads the model document behind it, so both sides are checked together.
struct AddCase {
  const char* name;
  std::string text;
  // Zero-based offsets with the end excluded: in "see [x](u) now", 4 to 10 covers "[x](u)". Equal
  // values make a collapsed anchor.
  long start, end;                   // the anchor
  std::optional<std::string> shown;  // TextToDisplay; nullopt = not passed
  std::string dump;
  std::string linkText;  // the anchor's text afterwards, and the link's Range text
};

class HyperlinkAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(HyperlinkAdd, SetsTextLinkAndAnchor) {
  const AddCase& c = GetParam();
  fixture::Bench b(c.text);
  auto anchor = b.hostDoc->Range(c.start, c.end);
  std::optional<host::Text> shown;
  // An empty string still becomes a value here, so an omitted display text and an empty one reach
  // Add as different arguments.
  if (c.shown) shown = host::Utf16(*c.shown);
  auto link = b.hostDoc->Hyperlinks()->Add(anchor, u"u", u"", u"t", shown, u"");
  EXPECT_EQ(fixture::Dump(*b.doc), c.dump);
  EXPECT_EQ(host::Utf8(anchor->GetText()), c.linkText);
  EXPECT_EQ(host::Utf8(link->Range()->GetText()), c.linkText);
  EXPECT_EQ(link->Range()->Start(), anchor->Start());
  EXPECT_EQ(link->Address(), u"u");
  EXPECT_EQ(link->ScreenTip(), u"t");
  // A link split by a paragraph mark is dumped as two spans but counts once, as the "b\rc" row
  // shows.
  EXPECT_EQ(b.hostDoc->Hyperlinks()->Count(), c.linkText.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Model, HyperlinkAdd,
    ::testing::Values(AddCase{"display_text_replaces_anchor", "see [x](u) now", 4, 10, "x",
                              "see {a=u|t}x{/a} now\n", "x"},
                      AddCase{"omitted_display_keeps_anchor_text", "a word b", 2, 6, std::nullopt,
                              "a {a=u|t}word{/a} b\n", "word"},
                      AddCase{"empty_display_keeps_anchor_text", "a word b", 2, 6, "",
                              "a {a=u|t}word{/a} b\n", "word"},
                      AddCase{"collapsed_anchor_inserts_display", "Text more.", 4, 4, "^1",
                              "Text{a=u|t}^1{/a} more.\n", "^1"},
                      AddCase{"collapsed_anchor_without_display_inserts_address", "ab", 1, 1,
                              std::nullopt, "a{a=u|t}u{/a}b\n", "u"},
                      AddCase{"collapsed_anchor_with_empty_display_inserts_address", "ab", 2, 2, "",
                              "ab{a=u|t}u{/a}\n", "u"},
                      AddCase{"picture_anchor_is_linked_not_replaced", "a\xEF\xBF\xBC b", 1, 2,
                              "alt", "a{a=u|t}{obj}{/a} b\n", "\xEF\xBF\xBC"},
                      AddCase{"link_stops_at_paragraph_marks", "ab\ncd", 1, 4, std::nullopt,
                              "a{a=u|t}b{/a}\n{a=u|t}c{/a}d\n", "b\rc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hyperlink, DisplayTextTakesTheFormattingOfTheTextItReplaces) {
  fixture::Bench b("a xy b");
  // Bold must be set before Add, since the new text takes its formatting from the characters it
  // replaces.
  b.hostDoc->Range(2, 4)->Font()->SetBold(true);
  b.hostDoc->Hyperlinks()->Add(b.hostDoc->Range(2, 4), u"u", u"", u"", u"link");
  EXPECT_EQ(fixture::Dump(*b.doc), "a {a=u}{b}link{/b}{/a} b\n");
}

TEST(Hyperlink, NewLinkOverAnOldOneWins) {
  fixture::Bench b("abc");
  auto links = b.hostDoc->Hyperlinks();
  links->Add(b.hostDoc->Range(0, 3), u"old");
  // The new link cuts the old one in two, yet the two "old" pieces still count as one link, so the
  // total is 2.
  links->Add(b.hostDoc->Range(1, 2), u"new", u"", u"", u"B");
  EXPECT_EQ(fixture::Dump(*b.doc), "{a=old}a{/a}{a=new}B{/a}{a=old}c{/a}\n");
  EXPECT_EQ(links->Count(), 2);
}

TEST(Hyperlink, TextTypedNextToALinkIsNotPartOfIt) {
  fixture::Bench b("ab");
  auto link = b.hostDoc->Hyperlinks()->Add(b.hostDoc->Range(1, 1), u"u", u"", u"", u"L");
  // The text after the link goes in first: "before" moves L from 1 to 7, and offset 2 would then
  // no longer be the link's end.
  b.hostDoc->Range(2, 2)->SetText(u"after");
  b.hostDoc->Range(1, 1)->SetText(u"before");
  EXPECT_EQ(fixture::Dump(*b.doc), "abefore{a=u}L{/a}afterb\n");
  EXPECT_EQ(link->Range()->GetText(), u"L");  // the span followed the edits
}

TEST(Hyperlink, CountsOnlyLinksStillInTheText) {
  fixture::Bench b("one two");
  auto links = b.hostDoc->Hyperlinks();
  links->Add(b.hostDoc->Range(0, 3), u"a");
  links->Add(b.hostDoc->Range(4, 7), u"b");
  EXPECT_EQ(links->Count(), 2);
  // Deleting 0 to 4 takes "one" and the blank. The same collection object must then report 1, so
  // its count has to follow the text.
  b.hostDoc->Range(0, 4)->Delete();
  EXPECT_EQ(links->Count(), 1);
  EXPECT_EQ(fixture::Dump(*b.doc), "{a=b}two{/a}\n");
}

TEST(Hyperlink, AnchorOfAnotherDocumentIsRefused) {
  fixture::Bench b("x"), other("y");
  EXPECT_THROW(b.hostDoc->Hyperlinks()->Add(other.hostDoc->Range(0, 1), u"u"), host::Error);
  EXPECT_THROW(b.hostDoc->Hyperlinks()->Add(nullptr, u"u"), host::Error);
  // Neither refused call may leave a link behind.
  EXPECT_EQ(b.hostDoc->Hyperlinks()->Count(), 0);
}

}  // namespace
