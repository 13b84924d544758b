// Document-model edits the block conversions lean on: paragraph splits and whole-paragraph
// rewrites keep what a paragraph mark carries, and searches repeated after an edit at a hit
// still find every match.
#include <gtest/gtest.h>

#include <random>

#include "host/text.h"
#include "support/fixture.h"
#include "support/story_check.h"

namespace {

TEST(ModelEdits, SplitKeepsBlockContentBeforeTheFirstHalf) {
  auto doc = fixture::FromText("a\none two\nb");
  uint32_t blob = doc->AddBlob("<w:sdt/>");
  doc->MutableStory().MarkAt(1).before = blob;
  long space = static_cast<long>(doc->story().GetText(0, doc->story().Length()).find(u' '));
  doc->ReplaceText(space, space + 1, u"\r\n");
  ASSERT_EQ(fixture::PlainText(*doc), "a\none\ntwo\nb\n");
  EXPECT_EQ(doc->story().MarkAt(1).before, blob);
  EXPECT_EQ(doc->story().MarkAt(2).before, 0u);
}

TEST(ModelEdits, RewrittenParagraphKeepsItsMark) {
  // A whole paragraph written over with text ending in CR LF stays one paragraph with the
  // old mark's properties and the block content kept before it.
  auto doc = fixture::FromText("a\n---\nb");
  uint32_t blob = doc->AddBlob("<w:sdt/>");
  doc->MutableStory().MarkAt(1).before = blob;
  auto heading = doc->ResolveStyle("标题 2");
  ASSERT_TRUE(heading);
  doc->EditParas(2, 6, [&](model::ParaFormat& f) { f.style = *heading; });
  doc->ReplaceText(2, 6, u"──\r\n");
  EXPECT_EQ(fixture::Dump(*doc), "a\n[标题 2] ──\nb\n");
  EXPECT_EQ(doc->story().MarkAt(1).before, blob);
}

TEST(ModelEdits, SearchAgainAfterEditAtHitFindsAnEarlierStart) {
  // Rewriting a hit can make a match that starts before it: "aab" has "ab" at 1; writing
  // "b" over it leaves "ab" at 0, which a new whole-document search must find.
  fixture::Bench b("aab");
  auto r = b.hostDoc->Content();
  auto find = r->Find();
  find->SetText(u"ab");
  find->SetMatchWildcards(false);
  find->SetWrap(host::wdFindContinue);
  ASSERT_TRUE(find->Execute());
  EXPECT_EQ(r->Start(), 1);
  r->SetText(u"b");
  auto again = b.hostDoc->Content();
  auto find2 = again->Find();
  find2->SetText(u"ab");
  ASSERT_TRUE(find2->Execute());
  EXPECT_EQ(again->Start(), 0);
  EXPECT_EQ(again->End(), 2);
}

TEST(ModelEdits, FormatIdsPastSixteenBitsKeepEveryCharactersFormat) {
  // Format ids are stored narrow until one needs more than 16 bits; from then on every
  // character, old and new, must still read back its own id.
  auto doc = fixture::FromText("abcdef\nghij");
  model::Story& st = doc->MutableStory();
  st.Replace(1, 2, u"B", 7);
  st.Replace(3, 5, u"DE", 70000);
  st.MapFormats(8, 10, [](uint32_t) { return 123456u; });
  st.Replace(11, 11, u"k", 65535);
  const uint32_t base = st.FormatAt(0);
  const std::vector<uint32_t> expected = {base, 7,    base,   70000,  70000, base,
                                          base, base, 123456, 123456, base,  65535};
  ASSERT_EQ(st.Length(), static_cast<long>(expected.size()) + 1);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(st.FormatAt(static_cast<long>(i)), expected[i]) << i;
  auto never = [](char16_t) { return false; };
  EXPECT_EQ(st.RunEnd(3, 12, 70000, never), 5);
  EXPECT_EQ(st.RunEnd(8, 12, 123456, never), 10);
}

}  // namespace

namespace {

// Both ways of deleting a batch of spans, side by side on equal documents: the model's one
// pass and the one range per span any host supports.
struct SpanDeletion {
  explicit SpanDeletion(const std::string& text) : fast(text), slow(text) {}
  fixture::Bench fast, slow;
  std::vector<std::shared_ptr<host::Range>> fastRanges, slowRanges;

  void Both(auto&& edit) {
    edit(*fast.hostDoc, fastRanges);
    edit(*slow.hostDoc, slowRanges);
  }
  void Delete(const std::vector<std::pair<long, long>>& spans) {
    std::vector<host::SpanEdit> edits;
    for (auto [s, e] : spans) edits.push_back({s, e, {}});
    fast.hostDoc->ReplaceSpans(edits);
    slow.hostDoc->host::Document::ReplaceSpans(edits);
  }
};

}  // namespace

TEST(ModelEdits, SpansDeletedInOnePassLeaveWhatOneDeletionPerSpanLeaves) {
  const std::string text =
      "**bold** and _it_ here\nsecond `code` line ~~x~~\n\nthird **a** b **c**\nlast";
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SpanDeletion d(text);
    fixture::StoryChecker fastCheck(d.fast.doc->MutableStory()),
        slowCheck(d.slow.doc->MutableStory());
    std::mt19937 rng(seed);
    long len = d.fast.doc->story().Length();
    auto pick = [&](long n) { return static_cast<long>(rng() % static_cast<unsigned>(n)); };
    // Some formatting to keep apart, and live ranges anywhere: inside, at and across spans.
    for (int i = 0; i < 4; ++i) {
      long s = pick(len), e = std::min(len, s + 1 + pick(6));
      d.Both([&](host::Document& doc, auto&) { doc.Range(s, e)->Font()->SetBold(true); });
    }
    for (int i = 0; i < 12; ++i) {
      long s = pick(len), e = std::min(len, s + pick(8));
      d.Both([&](host::Document& doc, auto& ranges) { ranges.push_back(doc.Range(s, e)); });
    }
    // Sorted spans apart from one another; from the seventh seed on some hold a paragraph
    // mark (the document's last too), which the one pass must leave to the general way.
    std::vector<std::pair<long, long>> spans;
    for (long p = pick(3); p < len - 1; p += 2 + pick(5)) {
      long e = p + 1 + pick(2);
      if (seed < 7 && text.substr(static_cast<size_t>(p), static_cast<size_t>(e - p)).find('\n') !=
                          std::string::npos)
        continue;
      spans.emplace_back(p, std::min(e, len));
      p = e;
    }
    // The batch goes from the end nearer the buffers' gap: an edit at the start puts the gap
    // there for half the seeds.
    if (seed % 2)
      d.Both([&](host::Document& doc, auto&) {
        doc.Range(0, 0)->SetText(u"z");
        doc.Range(0, 1)->Delete();
      });
    d.Delete(spans);
    EXPECT_EQ(fastCheck.Fault(), "");
    EXPECT_EQ(slowCheck.Fault(), "");
    EXPECT_EQ(fixture::Dump(*d.fast.doc), fixture::Dump(*d.slow.doc));
    ASSERT_EQ(d.fastRanges.size(), d.slowRanges.size());
    for (size_t i = 0; i < d.fastRanges.size(); ++i) {
      EXPECT_EQ(d.fastRanges[i]->Start(), d.slowRanges[i]->Start()) << "range " << i;
      EXPECT_EQ(d.fastRanges[i]->End(), d.slowRanges[i]->End()) << "range " << i;
    }
  }
}

TEST(ModelEdits, RandomEditsKeepTheStorysBookkeeping) {
  // Edits of every kind the model takes, at random places over a document with a table in
  // it and live ranges everywhere: after each one the mark index, the ranges and the
  // format ids must still agree with the text. A table edit the model refuses is a sound
  // result; whatever it leaves is checked all the same.
  const std::u16string pieces[] = {u"",       u"x",  u"\r",   u"\r\n", u"\n",
                                   u"ab\rcd", u"\v", u"\r\r", u"\t",   u"long piece of text"};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    fixture::Bench b("before\na\tb\nc\td\nafter **x** _y_\nend");
    b.hostDoc->Range(7, 15)->ConvertToTable({});
    fixture::StoryChecker check(b.doc->MutableStory());
    ASSERT_EQ(check.Fault(), "");
    std::mt19937 rng(seed);
    auto pick = [&](long n) {
      return n <= 0 ? 0L : static_cast<long>(rng() % static_cast<unsigned>(n));
    };
    std::vector<std::shared_ptr<host::Range>> ranges;
    for (int step = 0; step < 80 && check.Fault().empty(); ++step) {
      long len = b.doc->story().Length();
      long s = pick(len), e = std::min(len, s + pick(9));
      const std::u16string& text = pieces[static_cast<size_t>(pick(std::size(pieces)))];
      try {
        switch (pick(6)) {
          case 0:
            ranges.push_back(b.hostDoc->Range(s, e));
            break;
          case 1:
            b.hostDoc->Range(s, e)->SetText(text);
            break;
          case 2:
            b.hostDoc->Range(s, e)->Delete();
            break;
          case 3:
            b.hostDoc->Range(s, e)->Font()->SetBold(pick(2) == 1);
            break;
          case 4:  // straight on the story, in the format of a character already there
            b.doc->MutableStory().Replace(s, e, text, b.doc->story().FormatAt(pick(len)));
            break;
          default: {
            std::vector<host::SpanEdit> edits;
            for (long p = s; p < len - 1 && edits.size() < 4; p += 2 + pick(4)) {
              long q = std::min(len - 1, p + pick(3));
              edits.push_back({p, q, pick(2) ? std::u16string() : std::u16string(u"z")});
              p = q;
            }
            b.hostDoc->ReplaceSpans(edits);
          }
        }
      } catch (const host::Error&) {
      }
    }
    EXPECT_EQ(check.Fault(), "") << fixture::PlainText(*b.doc);
    EXPECT_GT(check.Edits(), 20);
  }
}

TEST(ModelEdits, ABatchWithAMarkInItChangesNothingInTheStory) {
  auto doc = fixture::FromText("ab\ncd");
  model::Story& st = doc->MutableStory();
  EXPECT_FALSE(st.EraseSpans({{0, 1}, {2, 3}}));  // the second holds the first paragraph's end
  EXPECT_FALSE(st.EraseSpans({{1, 2}, {0, 1}}));  // out of order
  EXPECT_EQ(fixture::PlainText(*doc), "ab\ncd\n");
  EXPECT_TRUE(st.EraseSpans({{0, 1}, {3, 4}}));
  EXPECT_EQ(fixture::PlainText(*doc), "b\nd\n");
}

TEST(ModelEdits, RunsOfEqualFormatIdsEndAtTheFirstOtherIdWhateverTheWidth) {
  // The run is measured a word or sixteen bytes at a time: every place the first other id
  // can stand, in both id widths, before, across and after those blocks.
  auto check = [](auto id, auto other) {
    using T = decltype(id);
    for (size_t n = 1; n <= 40; ++n)
      for (size_t d = 1; d <= n; ++d) {
        std::vector<T> f(n, id);
        if (d < n) f[d] = other;
        ASSERT_EQ(model::Story::SameIdsFrom(f.data(), n, id), d)
            << sizeof(T) << " " << n << " " << d;
      }
  };
  check(uint16_t{7}, uint16_t{0x0107});
  check(uint32_t{70000}, uint32_t{70000 + (1u << 24)});
}

namespace {

// A batch of span edits made both ways on equal documents, with live ranges on both: the
// model's edits straight on the document and the one range per edit any host supports.
struct SpanEditCase {
  const char* name;
  std::string text;
  std::vector<host::SpanEdit> edits;
  std::string plain;  // the text after the edits, for the reader of the case
};

class SpanEditCases : public ::testing::TestWithParam<SpanEditCase> {};

TEST_P(SpanEditCases, TheModelsBatchLeavesWhatARangePerEditLeaves) {
  const SpanEditCase& c = GetParam();
  SpanDeletion d(c.text);
  long len = d.fast.doc->story().Length();
  // Formatting that written text may inherit, and ranges at, inside and across the edits.
  d.Both([&](host::Document& doc, auto&) { doc.Range(0, 2)->Font()->SetBold(true); });
  d.Both([&](host::Document& doc, auto&) { doc.Range(len - 3, len - 1)->Font()->SetItalic(true); });
  for (long s = 0; s < len; s += 2)
    for (long w : {0L, 1L, 3L})
      d.Both([&](host::Document& doc, auto& ranges) {
        ranges.push_back(doc.Range(s, std::min(len, s + w)));
      });
  d.fast.hostDoc->ReplaceSpans(c.edits);
  d.slow.hostDoc->host::Document::ReplaceSpans(c.edits);
  EXPECT_EQ(fixture::PlainText(*d.fast.doc), c.plain);
  EXPECT_EQ(fixture::Dump(*d.fast.doc), fixture::Dump(*d.slow.doc));
  ASSERT_EQ(d.fastRanges.size(), d.slowRanges.size());
  for (size_t i = 0; i < d.fastRanges.size(); ++i) {
    EXPECT_EQ(d.fastRanges[i]->Start(), d.slowRanges[i]->Start()) << "range " << i;
    EXPECT_EQ(d.fastRanges[i]->End(), d.slowRanges[i]->End()) << "range " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ModelEdits, SpanEditCases,
    ::testing::Values(
        // Blanks and bars of a table line: deleted, or written over by one character.
        SpanEditCase{"DeletionsAndReplacements",
                     "| ab | cd |\nnext",
                     {{0, 2, u""}, {4, 7, u"\t"}, {9, 11, u"\v"}},
                     "ab\tcd\v\nnext\n"},
        // A paragraph mark written over by a line break and a whole line with its mark
        // deleted: the paragraphs join.
        SpanEditCase{"MarksWrittenOverAndDeleted",
                     "a|b\n---\nc|d\ne",
                     {{3, 4, u"\v"}, {4, 8, u""}, {11, 12, u"\v"}},
                     "a|b\vc|d\ve\n"},
        // Insertions: at the document's start, right after a deletion that touches them,
        // and before the last paragraph mark.
        SpanEditCase{"InsertionsTouchingOtherEdits",
                     "ab cd\nef",
                     {{0, 0, u"x"}, {2, 3, u""}, {3, 3, u"y"}, {8, 8, u"\v"}},
                     "xabycd\nef\v\n"},
        // Text that ends a paragraph splits one; the document's last mark stays last.
        SpanEditCase{"NewParagraphsAndTheLastMark",
                     "one two\nthree",
                     {{3, 4, u"\r\n"}, {8, 14, u"3"}},
                     "one\ntwo\n3\n"},
        // An empty span with no text.
        SpanEditCase{"AnEmptyEditChangesNothing", "ab\ncd", {{1, 1, u""}}, "ab\ncd\n"}),
    [](const ::testing::TestParamInfo<SpanEditCase>& info) { return info.param.name; });

}  // namespace
