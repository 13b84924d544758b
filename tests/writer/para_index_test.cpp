// The Writer host's paragraph index and its literal marks, checked against the document
// model: the same edits made to both leave the same paragraphs and the same marked spans.
#include <gtest/gtest.h>

#include <random>

#include "host/text.h"
#include "host_uno/para_index.h"
#include "support/fixture.h"

namespace {

using host_uno::ParaIndex;
using host_uno::SpanList;

std::vector<std::u16string> ModelParagraphs(host::Document& doc) {
  std::u16string all = doc.Content()->GetText();
  std::vector<std::u16string> out(1);
  for (char16_t c : all) {
    if (c == host::kParagraphMark)
      out.emplace_back();
    else
      out.back() += c;
  }
  out.pop_back();  // after the last mark
  return out;
}

TEST(WriterParaIndex, FollowsTheModelThroughEdits) {
  // Random edits of every kind: typing, deleting across paragraph marks, splitting,
  // replacing, surrogate pairs; literal marks set once at the start.
  const std::vector<std::u16string> writes = {
      u"", u"x", u"ab\rc", u"\r", u"\U0001F600", u"long replacement text", u"\r\r"};
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    auto doc = fixture::FromText("# Title\n\nsome `code` here\n\n- item\n```\nfenced\n```\nend");
    model::Application app;
    app.Open(doc);
    auto host = app.ActiveDocument();
    ParaIndex index;
    index.Reset(ModelParagraphs(*host));
    SpanList marks;
    for (auto [s, e] : {std::pair<long, long>{12, 18}, {36, 52}}) {
      host->MarkLiteral(s, e);
      marks.Add(s, e);
    }
    for (int step = 0; step < 60; ++step) {
      long total = index.Total();
      ASSERT_EQ(total, host->Content()->End());
      // The document's last mark stays, as in both hosts.
      long s = static_cast<long>(rng() % static_cast<unsigned>(total));
      long e = std::min(total - 1, s + static_cast<long>(rng() % 12));
      const std::u16string& v = writes[rng() % writes.size()];
      host->Range(s, e)->SetText(v);
      bool paragraphStart = index.StartOf(index.Find(s)) == s;
      size_t p0 = index.Find(s);
      if (p0 == index.Find(e) && v.find(u'\r') == std::u16string::npos) {
        index.EditInParagraph(p0, s - index.StartOf(p0), e - index.StartOf(p0), v);
      } else {
        size_t p1 = 0;
        auto texts = index.Rewritten(s, e, v, p0, p1);
        index.Replace(p0, p1, std::move(texts));
      }
      marks.Edited(s, e - s, static_cast<long>(v.size()), paragraphStart);

      auto want = ModelParagraphs(*host);
      ASSERT_EQ(index.Count(), want.size()) << "seed " << seed << " step " << step;
      long at = 0;
      for (size_t p = 0; p < want.size(); ++p) {
        ASSERT_EQ(index.TextOf(p), want[p]) << "seed " << seed << " step " << step;
        ASSERT_EQ(index.StartOf(p), at);
        ASSERT_EQ(index.Find(at), p);
        at += static_cast<long>(want[p].size()) + 1;
      }
      ASSERT_EQ(marks.Overlapping(0, index.Total()), host->LiteralSpans(0, index.Total()))
          << "seed " << seed << " step " << step << " edit " << s << "-" << e;
    }
  }
}

TEST(WriterParaIndex, CountsCodePointsAsWriterSteps) {
  struct Case {
    std::u16string text;
    long units, points;
  } cases[] = {
      {u"abc", 2, 2},
      {u"a\U0001F600b", 3, 2},  // the pair is one step
      {u"a\U0001F600b", 4, 3},
      {u"\U0001F600\U0001F600", 4, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_uno::CodePoints(c.text, c.units), c.points) << host::Utf8(c.text);
    EXPECT_EQ(host_uno::Units(c.text, c.points), c.units) << host::Utf8(c.text);
  }
}

}  // namespace
