// Positions as a host counts them where its text or its edits do not say: the word
// processor's text laid out one character to a position (its cell marks read as CR BEL, the
// positions of fields' codes its text leaves out), and the edits by which text becomes a table.
#include <gtest/gtest.h>

#include "host/host.h"
#include "host/table_edits.h"
#include "host/text.h"
#include "model/host_impl.h"
#include "support/fixture.h"

namespace {

using Spans = std::vector<std::pair<long, long>>;

TEST(LayOutText, EachPositionHoldsItsCharacter) {
  const char16_t H = host::kHiddenChar;
  struct Case {
    const char* name;
    std::u16string text;
    long start, end;
    Spans hidden;
    std::u16string want;
    bool exact;
  };
  const Case cases[] = {
      {"plain", u"ab\r", 0, 3, {}, u"ab\r", true},
      // Two cells and the row's end: three marks, three positions.
      {"cell and row marks", u"a\r\ab\r\a\r\aSome", 0, 9, {}, u"a\rb\r\rSome", true},
      // A link's field: begin mark, code and separator before "site", its end mark after.
      {"a field's code",
       u"See site now\r",
       0,
       20,
       {{4, 10}, {14, 15}},
       u"See " + std::u16string(6, H) + u"site" + H + u" now\r",
       true},
      {"a field in a table",
       u"x\r\a\r\ay\r",
       0,
       9,
       {{2, 5}, {6, 7}},
       std::u16string(u"x\r") + H + H + H + u"\r" + H + u"y\r",
       true},
      // A stretch of the document: positions counted from its start.
      {"from a start", u"ab\r", 10, 14, {{11, 12}}, std::u16string(u"a") + H + u"b\r", true},
      // Too few characters for the positions, or too many: the room is filled all the same.
      {"a gap unaccounted for", u"ab\r", 0, 5, {}, std::u16string(u"ab\r") + H + H, false},
      {"more text than room", u"abcd\r", 0, 3, {}, u"abc", false},
      {"a BEL of its own", u"a\ab\r", 0, 4, {}, u"a\ab\r", true},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(host::LayOutText(c.text, c.start, c.end, c.hidden, out), c.exact) << c.name;
    EXPECT_EQ(host::Utf8(out), host::Utf8(c.want)) << c.name;
  }
}

// The edits foretold for a conversion are the ones the model makes and reports, so that a
// host that cannot report them (the word processor over COM) tells its readers the same.
TEST(TableConversionEdits, AreTheEditsTheModelMakes) {
  struct Recorder : host::EditListener {
    std::vector<host::TextEdit> edits;
    bool lost = false;
    void Edited(long start, long removed, long inserted) override {
      edits.push_back({start, removed, inserted});
    }
    void Lost() override { lost = true; }
  };
  struct Case {
    const char* name;
    std::string text;   // the document, lines for paragraphs
    long first, count;  // the paragraphs converted (from 0)
  };
  const Case cases[] = {
      {"rows of one width, text after", "before\na|b\nc|d\nafter", 1, 2},
      {"a short row padded", "a|b|c\nd\ne|f\nend", 0, 3},
      {"a line break ends a row", "a|b\vc|d\ne|f\nend", 0, 2},
      {"the document's last paragraph", "x\na|b\nc|d", 1, 2},
      {"one cell", "a\nb", 0, 1},
  };
  for (const Case& c : cases) {
    fixture::Bench b(c.text);
    auto paras = b.hostDoc->Paragraphs();
    const long start = paras->Item(c.first + 1)->Range()->Start();
    const long end = paras->Item(c.first + c.count)->Range()->End();
    const bool last = c.first + c.count == paras->Count();
    auto range = b.hostDoc->Range(start, end);
    auto want = host::TableConversionEdits(range->GetText(), start, u'|', last);
    ASSERT_TRUE(want.has_value()) << c.name;
    Recorder rec;
    ASSERT_TRUE(b.hostDoc->AddEditListener(&rec));
    host::ConvertToTableArgs args;
    args.Separator = u'|';
    range->ConvertToTable(args);
    b.hostDoc->RemoveEditListener(&rec);
    EXPECT_FALSE(rec.lost) << c.name;
    EXPECT_EQ(rec.edits, *want) << c.name;
  }
  // Not whole paragraphs: nothing foretold.
  EXPECT_FALSE(host::TableConversionEdits(u"a|b", 0, u'|', false).has_value());
}

}  // namespace
