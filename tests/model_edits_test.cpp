// Document-model edits the block conversions lean on: paragraph splits and whole-paragraph
// rewrites keep what a paragraph mark carries, and searches repeated after an edit at a hit
// still find every match.
#include <gtest/gtest.h>

#include "host/text.h"
#include "support/fixture.h"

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
