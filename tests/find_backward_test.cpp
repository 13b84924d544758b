// Plain backward search as the code-block and footnote steps drive it, and the search
// settings each range keeps for itself.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace {

// Sets up a plain backward search for `text` on r's Find.
std::shared_ptr<host::Find> Backward(host::Range& r, const std::u16string& text, int wrap) {
  auto f = r.Find();
  f->ClearFormatting();
  f->SetText(text);
  f->SetMatchWildcards(false);
  f->SetForward(false);
  f->SetWrap(wrap);
  return f;
}

// The starts of the hits of repeated searches, collapsing to the end after each hit, until
// the search fails or comes round to a hit already seen.
std::vector<long> HitsCollapsingToEnd(host::Document& doc, const std::u16string& text, int wrap) {
  auto r = doc.Content();
  auto f = Backward(*r, text, wrap);
  std::vector<long> hits;
  while (f->Execute()) {
    if (std::find(hits.begin(), hits.end(), r->Start()) != hits.end()) {
      hits.push_back(-r->Start());  // marks the wrap
      break;
    }
    hits.push_back(r->Start());
    r->Collapse(host::wdCollapseEnd);
  }
  return hits;
}

TEST(BackwardFind, EachHitLiesWhollyBeforeThePreviousOne) {
  fixture::Bench b("ab ab\nab");  // "ab" at 0, 3, 6
  EXPECT_EQ(HitsCollapsingToEnd(*b.hostDoc, u"ab", host::wdFindStop), (std::vector<long>{6, 3, 0}));
}

TEST(BackwardFind, WrapGoesOnFromTheEndAfterTheStart) {
  fixture::Bench b("ab ab");
  EXPECT_EQ(HitsCollapsingToEnd(*b.hostDoc, u"ab", host::wdFindContinue),
            (std::vector<long>{3, 0, -3}));
}

TEST(BackwardFind, OverlappingOccurrencesGiveTheLastAndNothingOverlappingIt) {
  // Four back-ticks hold two overlapping fences: the later one is found, and the next
  // search finds only what lies wholly before it.
  fixture::Bench b("x````y```");
  EXPECT_EQ(HitsCollapsingToEnd(*b.hostDoc, u"```", host::wdFindStop), (std::vector<long>{6, 2}));
}

TEST(BackwardFind, AfterWritingThroughTheRangeSearchGoesOnBeforeTheWrittenText) {
  // The written text holds the pattern itself; it must not be found again.
  fixture::Bench b("``` a ```");
  auto r = b.hostDoc->Content();
  auto f = Backward(*r, u"```", host::wdFindContinue);
  ASSERT_TRUE(f->Execute());
  EXPECT_EQ(r->Start(), 6);
  r = b.hostDoc->Range(4, 9);
  r->SetText(u"```x```");
  r->Collapse(host::wdCollapseEnd);
  ASSERT_TRUE(r->Find()->Execute());  // the new range's Find starts from the last settings
  EXPECT_EQ(r->Start(), 0);
  r->Collapse(host::wdCollapseEnd);
  ASSERT_TRUE(r->Find()->Execute());  // none before: wraps to the end of the document
  EXPECT_EQ(r->Start(), 8);
}

TEST(BackwardFind, OneCharacterRangeBeforeAHit) {
  // With Wrap = 1 the search runs on before the range; with Wrap = 0 it stays inside it.
  for (int wrap : {host::wdFindContinue, host::wdFindStop}) {
    fixture::Bench b("[^a] [^b]");
    auto r = b.hostDoc->Content();
    r->Collapse(host::wdCollapseEnd);
    auto f = Backward(*r, u"[^", wrap);
    ASSERT_TRUE(f->Execute());
    EXPECT_EQ(r->Start(), 5);
    r->Collapse(host::wdCollapseStart);
    r->SetStart(r->Start() - 1);
    EXPECT_EQ(r->GetText(), u" ");
    if (wrap == host::wdFindContinue) {
      ASSERT_TRUE(f->Execute());
      EXPECT_EQ(r->Start(), 0);
    } else {
      EXPECT_FALSE(f->Execute());
    }
  }
}

TEST(BackwardFind, CollapsedAtTheStartWrapsToTheEnd) {
  fixture::Bench b("[^a] [^b]");
  auto r = b.hostDoc->Range(0, 0);
  auto f = Backward(*r, u"[^", host::wdFindContinue);
  ASSERT_TRUE(f->Execute());
  EXPECT_EQ(r->Start(), 5);
  auto r0 = b.hostDoc->Range(0, 0);
  r0->Find()->SetWrap(host::wdFindStop);
  EXPECT_FALSE(r0->Find()->Execute());
}

TEST(FindSettings, TwoRangesKeepTheirOwnSettings) {
  // A backward scan for "[^" with a forward look for "]" inside each hit's paragraph.
  fixture::Bench b("x [^1] y\nz");
  auto r = b.hostDoc->Content();
  r->Collapse(host::wdCollapseEnd);
  auto f = Backward(*r, u"[^", host::wdFindContinue);
  ASSERT_TRUE(f->Execute());
  long a = r->Start();
  EXPECT_EQ(a, 2);
  long paraEnd = r->Paragraphs()->Item(1)->Range()->End();
  EXPECT_EQ(paraEnd, 9);
  auto r2 = b.hostDoc->Range(a, paraEnd);
  auto f2 = r2->Find();
  f2->ClearFormatting();
  f2->SetText(u"]");
  f2->SetForward(true);
  f2->SetWrap(host::wdFindStop);
  ASSERT_TRUE(f2->Execute());
  EXPECT_EQ(r2->Start(), 5);
  // The first range still searches backward for "[^" and wraps, through a new Find too.
  r->Collapse(host::wdCollapseStart);
  ASSERT_TRUE(r->Find()->Execute());
  EXPECT_EQ(r->GetText(), u"[^");
  // A Find made now starts from the settings last used: the backward "[^" scan.
  auto r3 = b.hostDoc->Range(9, 9);
  ASSERT_TRUE(r3->Find()->Execute());
  EXPECT_EQ(r3->Start(), 2);
  // ...or last changed: the forward "]".
  f2->SetForward(true);
  auto r4 = b.hostDoc->Range(0, 0);
  ASSERT_TRUE(r4->Find()->Execute());
  EXPECT_EQ(r4->Start(), 5);
}

TEST(FindSettings, ReplacementBelongsToItsFind) {
  fixture::Bench b("aa");
  auto r1 = b.hostDoc->Content();
  auto f1 = r1->Find();
  f1->SetText(u"a");
  f1->Replacement()->SetText(u"b");
  auto r2 = b.hostDoc->Content();
  r2->Find()->Replacement()->SetText(u"c");
  f1->SetWrap(host::wdFindContinue);
  EXPECT_TRUE(f1->Execute(host::wdReplaceAll));
  EXPECT_EQ(fixture::PlainText(*b.doc), "bb\n");
}

}  // namespace
