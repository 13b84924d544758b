// The document model's own promises: edits, paragraphs, live ranges, styles and search.
#include <gtest/gtest.h>

#include "host/text.h"
#include "support/fixture.h"

namespace {

using host::Utf16;
using host::Utf8;

// Ranges hand back UTF-16 in which a paragraph mark is CR, so expectations built on this helper
// end a paragraph with "\r", while the fixture's dumps show "\n".
std::string Text(host::Range& r) { return Utf8(r.GetText()); }

// The source has no newline after "four", yet the fourth paragraph still ends in a mark. The empty
// third paragraph consists of its mark alone. Indexes on either side of 1..4 throw rather than
// clamp.
TEST(Model, ParagraphsEndWithTheirMarkAndCountFromOne) {
  fixture::Bench b("one\ntwo\n\nfour");
  auto ps = b.hostDoc->Paragraphs();
  ASSERT_EQ(ps->Count(), 4);
  EXPECT_EQ(Text(*ps->Item(1)->Range()), "one\r");
  EXPECT_EQ(Text(*ps->Item(3)->Range()), "\r");
  EXPECT_EQ(Text(*ps->Item(4)->Range()), "four\r");
  EXPECT_THROW(ps->Item(5), host::Error);
  EXPECT_THROW(ps->Item(0), host::Error);
}

// Stepping with Next must give the same paragraphs as indexing, across a table-like line and an
// empty paragraph too. The end is reported as null, not by an exception.
TEST(Model, NextWalksTheParagraphsTheIndexGivesAndEndsAfterTheLast) {
  fixture::Bench b("one\n| a | b |\n\nfour");
  auto ps = b.hostDoc->Paragraphs();
  auto p = ps->Item(1);
  for (long i = 2; i <= ps->Count(); ++i) {
    p = p->Next();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Text(*p->Range()), Text(*ps->Item(i)->Range()));
  }
  EXPECT_EQ(p->Next(), nullptr);
}

// Positions 4 to 10 hold "**hi**". Writing five characters over those six moves the end from 10 to
// 9, so bold set through the same range covers "hello" and not the blank after it.
TEST(Model, WritingTextLeavesTheRangeOnTheNewText) {
  fixture::Bench b("say **hi** now");
  auto r = b.hostDoc->Range(4, 10);
  r->SetText(u"hello");
  EXPECT_EQ(r->Start(), 4);
  EXPECT_EQ(r->End(), 9);
  r->Font()->SetBold(true);
  EXPECT_EQ(fixture::Dump(*b.doc), "say {b}hello{/b} now\n");
}

// CR LF has to count as one break: taken as two, it would leave an empty line between "a1" and
// "2". The closing lone CR is a break as well and pushes "b" into a paragraph of its own.
TEST(Model, CrLfAndLoneLfMakeOneParagraphEach) {
  fixture::Bench b("ab");
  b.hostDoc->Range(1, 1)->SetText(u"1\r\n2\n3\r");
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"a1", "2", "3", "b"}));
}

// The insertion moves "bbb" from 4..7 to 6..9 and "ccc" from 8..11 to 10..13. Deleting 6..11 then
// swallows the first range whole, which collapses to 6, and cuts one character off the second,
// leaving it at 6..8.
TEST(Model, LiveRangesFollowEdits) {
  fixture::Bench b("aaa bbb ccc");
  auto before = b.hostDoc->Range(0, 3);
  auto inside = b.hostDoc->Range(4, 7);
  auto after = b.hostDoc->Range(8, 11);
  auto collapsed = b.hostDoc->Range(4, 4);
  b.hostDoc->Range(4, 4)->SetText(u"XX");  // at inside's start: inside moves right
  EXPECT_EQ(Text(*before), "aaa");
  EXPECT_EQ(Text(*inside), "bbb");
  EXPECT_EQ(Text(*after), "ccc");
  EXPECT_EQ(collapsed->Start(), 4);  // a collapsed range stays before inserted text
  b.hostDoc->Range(6, 11)->Delete();  // "bbb " and the c's start
  EXPECT_EQ(inside->Start(), 6);
  EXPECT_EQ(inside->End(), 6);
  EXPECT_EQ(Text(*after), "cc");
}

// A paragraph's range includes its mark, so deleting it removes the line entirely instead of
// leaving an empty one between "a" and "c".
TEST(Model, DeletingAParagraphKeepsEarlierIndexes) {
  fixture::Bench b("a\nb\nc");
  b.hostDoc->Paragraphs()->Item(2)->Range()->Delete();
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"a", "c"}));
  // The last paragraph mark is never deleted.
  b.hostDoc->Content()->Delete();
  EXPECT_EQ(b.doc->story().Length(), 1);
}

// A style can be given by either name or as the object read from another range. Whichever way it
// was set, it reads back under its Chinese name, and an unknown name throws.
TEST(Model, StylesResolveByChineseAndEnglishNames) {
  fixture::Bench b("a\nb\nc");
  b.hostDoc->Paragraphs()->Item(1)->Range()->SetStyle(u"标题 1");
  b.hostDoc->Paragraphs()->Item(2)->Range()->SetStyle(u"Heading 2");
  auto s = b.hostDoc->Paragraphs()->Item(2)->Range()->Style();
  b.hostDoc->Paragraphs()->Item(3)->Range()->SetStyle(s);
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"[标题 1] a", "[标题 2] b", "[标题 2] c"}));
  EXPECT_EQ(Utf8(s->NameLocal()), "标题 2");
  EXPECT_THROW(b.hostDoc->Content()->SetStyle(u"没有这个样式"), host::Error);
}

// Heading ids go down by one per level, so one less than Heading 1 is Heading 2. The name is
// looked up only when the id matches nothing: the bad name beside a good id does no harm, and the
// call throws when both fail.
TEST(Model, BuiltinStylesByIdWithTheNameAsFallback) {
  fixture::Bench b("a\nb\nc");
  auto ps = b.hostDoc->Paragraphs();
  ps->Item(1)->Range()->SetBuiltinStyle(host::wdStyleHeading1 - 1, u"no such name");
  ps->Item(2)->Range()->SetBuiltinStyle(-999, u"标题 3");
  EXPECT_THROW(ps->Item(3)->Range()->SetBuiltinStyle(-999, u"no such name"), host::Error);
  EXPECT_EQ(Utf8(ps->Item(1)->Range()->Style()->NameLocal()), "标题 2");
  EXPECT_EQ(Utf8(ps->Item(2)->Range()->Style()->NameLocal()), "标题 3");
}

// The end starts in the middle of a word at 4 and goes to 13, just past the mark at 12. That
// counts as one whole unit moved, though only part of the paragraph was crossed.
TEST(Model, MoveEndByParagraphStopsAfterTheMark) {
  fixture::Bench b("# Title here\nnext");
  auto r = b.hostDoc->Range(2, 4);
  EXPECT_EQ(r->MoveEnd(host::wdParagraph, 1), 1);
  EXPECT_EQ(Text(*r), "Title here\r");
}

// The story is 4 long, so collapsing to the end puts the range at 4, behind the last mark, where
// no paragraph is left to touch. Pulling the start back to 2 takes in "b" and its mark.
TEST(Model, ParagraphsOfACollapsedRangeAtTheEndAreNone) {
  fixture::Bench b("a\nb");
  auto r = b.hostDoc->Content();
  r->Collapse(host::wdCollapseEnd);
  EXPECT_EQ(r->Paragraphs()->Count(), 0);
  r->SetStart(2);
  EXPECT_EQ(r->Paragraphs()->Count(), 1);
  EXPECT_EQ(Text(*r->Paragraphs()->Item(1)->Range()), "b\r");
}

// What decides is whether the range takes in the paragraph mark: 0..3 covers "ab" with its mark
// and shades the paragraph, while 3..4 is just "c" and shades the character.
TEST(Model, ShadingOfWholeParagraphsIsParagraphShading) {
  fixture::Bench b("ab\ncd");
  b.hostDoc->Range(0, 3)->Shading()->SetBackgroundPatternColor(host::RGB(240, 240, 240));
  b.hostDoc->Range(3, 4)->Shading()->SetBackgroundPatternColor(host::RGB(255, 0, 0));
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"<shd=F0F0F0> ab", "{shd=FF0000}c{/shd}d"}));
}

struct FindCase {
  const char* name;
  const char* text;
  const char* pattern;
  bool wildcards;
  std::vector<std::string> hits;  // successive Execute results, forward, wrap continue
};

class FindLoop : public ::testing::TestWithParam<FindCase> {};

// Each successful Execute moves the range onto its hit, and the next one goes on from there, so
// one range and one finder walk the whole text.
TEST_P(FindLoop, ReturnsSuccessiveHits) {
  const auto& c = GetParam();
  fixture::Bench b(c.text);
  auto r = b.hostDoc->Content();
  auto f = r->Find();
  f->SetText(Utf16(c.pattern));
  f->SetMatchWildcards(c.wildcards);
  f->SetForward(true);
  // Stopping at the document's end is what ends the loop below; a search that wraps would come
  // round to the first hit again.
  f->SetWrap(host::wdFindStop);
  std::vector<std::string> hits;
  while (f->Execute() && hits.size() < 10) hits.push_back(Text(*r));
  EXPECT_EQ(hits, c.hits);
}

// Hits don't overlap: "____" holds "__" at 0, 1 and 2, but only 0 and 2 are returned. With
// wildcards a backslash makes the asterisk literal, and a bare one takes as little as possible and
// doesn't cross a paragraph mark.
INSTANTIATE_TEST_SUITE_P(
    Search, FindLoop,
    ::testing::Values(
        FindCase{"plain", "a# b# c", "# ", false, {"# ", "# "}},
        FindCase{"lazy_star", "**a** x **b**", "\\*\\*(*)\\*\\*", true, {"**a**", "**b**"}},
        FindCase{"star_stays_in_paragraph", "*a\nb*", "\\*(*)\\*", true, {}},
        FindCase{"underscores_pair_left_to_right", "____", "__", false, {"__", "__"}},
        FindCase{"caret_is_literal_when_no_code", "x[^1] y[^2]", "[^", false, {"[^", "[^"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Search, ReplaceAllHonoursCaseAndWidth) {
  struct Case {
    const char* text;
    const char* find;
    const char* repl;
    bool matchCase, matchByte;
    std::vector<std::string> lines;
  };
  // With width ignored, the full-width hyphen and ideographic space match "- ". With case ignored,
  // the replacement takes on the capitals of what it replaces, so "ABC" becomes "XYZ". A break
  // written at the very end leaves an empty last paragraph.
  std::vector<Case> cases = {
      {"one<br>two<BR>three<Br>", "<br>", "\r\n", false, true, {"one", "two", "three", ""}},
      {"a<br/>b", "<br>", "\r\n", false, true, {"a<br/>b"}},
      {"1. a 1. b", "1. ", "", false, true, {"a b"}},
      {"- [x] a －　[x] b", "- [x] ", "■ ", false, false, {"■ a ■ b"}},
      {"- [x] a －　[x] b", "- [x] ", "■ ", false, true, {"■ a －　[x] b"}},
      {"Abc ABC abc", "abc", "xyz", true, true, {"Abc ABC xyz"}},
      {"ABC", "abc", "xyz", false, true, {"XYZ"}},
  };
  for (const auto& c : cases) {
    fixture::Bench b(c.text);
    auto f = b.hostDoc->Content()->Find();
    f->ClearFormatting();
    f->Replacement()->ClearFormatting();
    f->SetText(Utf16(c.find));
    f->Replacement()->SetText(Utf16(c.repl));
    f->SetForward(true);
    f->SetWrap(host::wdFindContinue);
    f->SetMatchCase(c.matchCase);
    f->SetMatchByte(c.matchByte);
    f->SetMatchWildcards(false);
    f->Execute(host::wdReplaceAll);
    EXPECT_EQ(b.Lines(), c.lines) << c.text;
  }
}

// The fences start at 0, 7, 11 and 16. After the hit at 16 the range is collapsed to 19, and the
// next backward search must give 11, not the fence just found. Wrapping never runs out of hits, so
// the loop is bounded at five.
TEST(Search, BackwardFromACollapsedHitFindsTheOneBefore) {
  fixture::Bench b("```a\nx\n```\n```b\n```");
  auto r = b.hostDoc->Content();
  auto f = r->Find();
  f->SetText(u"```");
  f->SetMatchWildcards(false);
  f->SetForward(false);
  f->SetWrap(host::wdFindContinue);
  std::vector<long> starts;
  for (int i = 0; i < 5 && f->Execute(); ++i) {
    starts.push_back(r->Start());
    r->Collapse(host::wdCollapseEnd);
  }
  EXPECT_EQ(starts, (std::vector<long>{16, 11, 7, 0, 16}));  // then round from the end
}

TEST(Search, WholeDocumentSearchesAfterEditsStayCorrect) {
  // The search memory must forget what an edit may have changed.
  fixture::Bench b("x # a\ny");
  // A new range and finder on each call make every search the same whole-document query, so an
  // answer kept from before an edit would show up as a wrong start.
  auto find = [&] {
    auto r = b.hostDoc->Content();
    auto f = r->Find();
    f->SetText(u"# ");
    f->SetMatchWildcards(false);
    f->SetWrap(host::wdFindContinue);
    f->SetForward(true);
    return f->Execute() ? r->Start() : -1L;
  };
  EXPECT_EQ(find(), 2);
  b.hostDoc->Range(2, 4)->SetText(u"");
  EXPECT_EQ(find(), -1);
  b.hostDoc->Range(0, 0)->SetText(u"# ");
  EXPECT_EQ(find(), 0);
  // Position 6 is the start of "y", so a second match goes in behind the one last found at 0.
  // Removing that first one leaves "x a", a mark and "# y", with the match at 4.
  b.hostDoc->Range(6, 6)->SetText(u"# ");
  b.hostDoc->Range(0, 2)->SetText(u"");
  EXPECT_EQ(find(), 4);
}

TEST(Model, MarkLookupAgreesWithAScanWhateverWasAskedBefore) {
  // The lookup starts from its last answers; near or far, forward or back, before or after
  // an edit moved the index's gap, it must name the first mark at or after the position.
  std::string text;
  // Paragraphs of zero to six characters put some marks side by side and others apart.
  for (int i = 0; i < 300; ++i) text += std::string(static_cast<size_t>(i % 7), 'x') + "\n";
  auto doc = fixture::FromText(text);
  model::Story& st = doc->MutableStory();
  // A fixed seed makes each run ask the same positions. The high bits are used because the low
  // bits of such a generator repeat after short cycles.
  uint64_t x = 12345;
  auto next = [&](uint64_t n) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    return static_cast<long>((x >> 33) % n);
  };
  for (int round = 0; round < 3000; ++round) {
    // Six times in the run a plain character goes in at a random place: the number of marks stays
    // the same, but those behind it shift by one.
    if (round % 500 == 250) {
      long at = next(static_cast<uint64_t>(st.Length()));
      st.Replace(at, at, u"y", 0);
    }
    long len = st.Length();
    // A third of the positions fall anywhere, the story's length included; the rest lie from 20
    // before to 19 after a random mark, clamped to the story. Past the last mark the expected
    // index equals the mark count.
    long pos = round % 3 == 0
                   ? next(static_cast<uint64_t>(len + 1))
                   : std::clamp(st.MarkPosition(next(static_cast<uint64_t>(st.MarkCount()))) +
                                    next(40) - 20,
                                0L, len);
    long expected = 0;
    while (expected < st.MarkCount() && st.MarkPosition(expected) < pos) ++expected;
    ASSERT_EQ(st.MarkIndexAtOrAfter(pos), expected) << "round " << round << " pos " << pos;
  }
}

// Tabs, carriage returns and the ideographic space, the three bytes e3 80 80, are kept, and they
// also shield any plain space on their inner side: "\ta \r" comes back unchanged.
TEST(HostText, TrimSpacesTakesOnlyPlainSpacesFromBothEnds) {
  const std::pair<const char*, const char*> kCases[] = {
      {"", ""},           {"   ", ""},          {"a", "a"},
      {"  a b  ", "a b"}, {"\ta \r", "\ta \r"}, {"\xe3\x80\x80x ", "\xe3\x80\x80x"},
  };
  for (auto [in, out] : kCases) {
    SCOPED_TRACE(in);
    std::u16string kept = Utf16(in);
    EXPECT_EQ(Utf8(host::TrimSpaces(kept)), out);  // from a view: the string stays
    EXPECT_EQ(Utf8(kept), in);
    EXPECT_EQ(Utf8(host::TrimSpaces(Utf16(in))), out);  // in place
  }
}

}  // namespace
