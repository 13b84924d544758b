// Lists: the items the reading finds, bullet, ordered and task items converted by each
// routine alone and in the run's order, and the model's list machinery behind them
// (galleries, applying templates, the numbers shown).
#include <gtest/gtest.h>

#include "convert/block/lists.h"
#include "convert/inline/escapes.h"
#include "convert/reading/reading.h"
#include "convert/table/tables.h"
#include "host/text.h"
#include "model/galleries.h"
#include "support/case_tables.h"
#include "support/fixture.h"
#include "support/list_numbers.h"
#include "support/whole_run.h"

namespace {

using convert::Routine;

// --- The items the reading finds ---

struct ItemsCase {
  const char* name;
  const char* text;
  // Each item: its level, "-" or its number, the marker span's text in quotes, then what
  // else it carries.
  std::vector<std::string> items;
};

class ReadItems : public ::testing::TestWithParam<ItemsCase> {};

std::string Quoted(const std::u16string& t, convert::Span s) {
  std::string q =
      host::Utf8(t.substr(static_cast<size_t>(s.start), static_cast<size_t>(s.end - s.start)));
  for (char& c : q)
    if (c == '\r') c = '|';
  return "'" + q + "'";
}

TEST_P(ReadItems, Finds) {
  std::u16string t = host::Utf16(GetParam().text);
  for (char16_t& c : t)
    if (c == u'\n') c = u'\r';
  convert::Constructs found;
  convert::ReadMarkdown(t, 0, found);
  std::vector<std::string> items;
  for (const convert::ListItem& i : found.listItems) {
    std::string d = std::to_string(i.level) + " " + (i.ordered ? std::to_string(i.number) : "-") +
                    " " + Quoted(t, i.marker);
    if (i.task) d += std::string(i.done ? " done " : " open ") + Quoted(t, i.box);
    if (i.afterParent) d += " after-parent";
    if (i.blockFirst) d += " block-first";
    if (i.headingFirst) d += " heading-first";
    for (convert::Span s : i.indents) d += " " + Quoted(t, s);
    items.push_back(d);
  }
  EXPECT_EQ(items, GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Reading, ReadItems,
    ::testing::Values(
        ItemsCase{"numbers_count_on_from_the_start",
                  "7) a\n1) b\n\n1. c",
                  {"1 7 '7) '", "1 8 '1) '", "1 1 '1. '"}},
        // Levels by where the text above begins, not by a count of spaces (GFM 272, 273).
        ItemsCase{
            "levels_by_content",
            "- a\n  - b\n    - c\n - d\n10. e\n    - f",
            {"1 - '- '", "2 - '  - '", "3 - '    - '", "1 - ' - '", "1 10 '10. '", "2 - '    - '"}},
        ItemsCase{"no_items", "-a\n\n       - code\n\n2.x", {}},
        // A quote adds no level; its ">" and blank stay the quote's.
        ItemsCase{"in_a_quote", "> - a\n>   b\n>   - c", {"1 - '- '", "2 - '  - '"}},
        ItemsCase{"markers_on_one_line",
                  "1. - 2. x",
                  {"1 1 '1. '", "2 - '- ' after-parent", "3 2 '2. ' after-parent"}},
        // Code on the marker's line: after one blank when five or more follow (GFM 251).
        ItemsCase{"code_first",
                  "- ```\n  x\n  ```\n1.      y",
                  {"1 - '- ' block-first", "1 1 '1. ' block-first"}},
        // Nothing after the marker: a paragraph on the next line is the item's first line
        // (GFM 257); code there is not.
        ItemsCase{
            "text_on_the_next_line", "-   \n  foo\n-\n      code", {"1 - '-   |  '", "1 - '-'"}},
        // A fence of the item's own on a later line: the blanks before it are the item's (a
        // paragraph's are the escapes step's).
        ItemsCase{"fence_on_a_later_line",
                  "1. a\n   b\nlazy\n\n   c\n\n   ```\n   d\n   ```",
                  {"1 1 '1. ' '   '"}},
        // A quote of the item's own: on the marker's line it begins a paragraph of its own;
        // on a later line the quote step takes up to three spaces before its ">", the item
        // the blanks before those.
        ItemsCase{"quotes_in_items",
                  "1. > a\n2.  b\n\n    > c",
                  {"1 1 '1. ' block-first", "1 2 '2.  ' ' '"}},
        ItemsCase{"tasks",
                  "- [x] a\n* [ ] b\n3. [X] c",
                  {"1 - '- ' done '[x] '", "1 - '* ' open '[ ] '", "1 3 '3. ' done '[X] '"}},
        ItemsCase{"heading_and_tab", "- # A\n-\tb", {"1 - '- ' heading-first", "1 - '-\t'"}},
        // A definition in an item says nothing, and the next marker is still found.
        ItemsCase{"past_a_definition", "- a\n\n  [r]: /u\n- b", {"1 - '- '", "1 - '- '"}}),
    [](const ::testing::TestParamInfo<ItemsCase>& i) { return std::string(i.param.name); });

using Case = fixture::RoutineCase;

// Converts Markdown list items and compares the paragraphs, indents and shown numbers with an
// expected dump. Four groups of rows share this fixture: bullets, ordered items and tasks alone,
// then the three steps one after another. The tests after them look at what a dump can't show,
// such as which list instance a paragraph belongs to and which definition it uses. The last part
// calls the model directly: gallery templates belong to the application, and applying one gives
// the document a definition and an instance, from which the numbers are counted.
class ListCases : public fixture::RoutineCases {};

TEST_P(ListCases, Converts) { ExpectConverts(); }

const std::vector<Routine> kBullets = {convert::ConvertnoNumberedList};
const std::vector<Routine> kOrdered = {convert::ApplyNumberedListToEntireDocument};
const std::vector<Routine> kTasks = {convert::ConvertMarkdownTaskListWithSymbols};
const std::vector<Routine> kBulletsThenEscapes = {convert::ConvertnoNumberedList,
                                                  convert::ConvertEscapes};
// The three list steps in the run's order.
const std::vector<Routine> kRun = {convert::ConvertnoNumberedList,
                                   convert::ApplyNumberedListToEntireDocument,
                                   convert::ConvertMarkdownTaskListWithSymbols};

INSTANTIATE_TEST_SUITE_P(
    Bullets, ListCases,
    ::testing::Values(
        Case{"three_markers_one_run", kBullets, "- a\n* b\n+ c\ntext",
             "<ind=18 after=6 list=bullet1> a\n"
             "<ind=18 after=6 list=bullet1> b\n"
             "<ind=18 after=6 list=bullet1> c\n"
             "text\n"},
        // One to three spaces before a marker still make an item.
        Case{"no_items", kBullets, "-a\n - a\n*emphasis* at the start\n---\n-\u3000a",
             "-a\n<ind=18 after=6 list=bullet1> a\n*emphasis* at the start\n---\n-\u3000a\n"},
        Case{"nested_become_separate_runs", kBullets, "- a\n  - b\n- c\ntext",
             "<ind=18 after=6 list=bullet1> a\n"
             "<ind=36 after=6 list=bullet2> b\n"
             "<ind=18 after=6 list=bullet1> c\n"
             "text\n"},
        // An item is inside the one above when it stands at least as far in as that item's
        // text; so "   - c" is b's sibling and "        - f" is inside e, a level further.
        Case{"levels_by_the_text_above", kBullets,
             "- a\n  - b\n   - c\n    * d\n\t+ e\n        - f\n \t- g",
             "<ind=18 after=6 list=bullet1> a\n"
             "<ind=36 after=6 list=bullet2> b\n"
             "<ind=36 after=6 list=bullet2> c\n"
             "<ind=36 after=6 list=bullet2> d\n"
             "<ind=36 after=6 list=bullet2> e\n"
             "<ind=54 after=6 list=bullet2> f\n"
             "<ind=36 after=6 list=bullet2> g\n"},
        // Task items are the task step's.
        Case{"task_items_stay", kBullets, "- a\n- [x] b\n  - [ ] c\n- [y] d",
             "<ind=18 after=6 list=bullet1> a\n- [x] b\n  - [ ] c\n"
             "<ind=18 after=6 list=bullet1> [y] d\n"},
        Case{"spaces_after_marker_go", kBullets, "-   several spaces",
             "<ind=18 after=6 list=bullet1> several spaces\n"},
        Case{"spaces_before_mark_stay", kBullets, "- a  \ntext",
             "<ind=18 after=6 list=bullet1> a  \ntext\n"},
        Case{"marker_alone_is_an_empty_item", kBullets, "- \ntext",
             "<ind=18 after=6 list=bullet1> \ntext\n"},
        // A run that reaches the last paragraph is closed by its own pass, with its own
        // level's template, indent and space after.
        Case{"level_one_run_ends_the_document", kBullets, "text\n- a\n- b",
             "text\n<ind=18 after=6 list=bullet1> a\n<ind=18 after=6 list=bullet1> b\n"},
        Case{"level_two_run_ends_the_document", kBullets, "- a\n  - b",
             "<ind=18 after=6 list=bullet1> a\n<ind=36 after=6 list=bullet2> b\n"},
        Case{"indented_first_item_is_level_one", kBullets, "  - x\n\ntext\n- a",
             "<ind=18 after=6 list=bullet1> x\n\ntext\n<ind=18 after=6 list=bullet1> a\n"},
        // With the escapes step after it, as in a run, the later lines of an item lose the
        // indent that puts them inside it; an item that begins on the line after its marker
        // begins there.
        Case{"later_lines_lose_their_indent", kBulletsThenEscapes,
             "- a\n  b\n\n  c\n  - d\n\n    e\n-\n  f",
             "<ind=18 after=6 list=bullet1> a\nb\n\nc\n<ind=36 after=6 list=bullet2> d\n\ne\n"
             "<ind=18 after=6 list=bullet1> f\n"},
        // An item whose marker follows its parent's, or whose code begins on its line, keeps
        // a paragraph of its own, empty; the code's lines are the code step's.
        Case{"item_holding_a_list_or_code", kBullets, "- - a\n- ```\n  x\n  ```",
             "<ind=18 after=6 list=bullet1> \n<ind=36 after=6 list=bullet2> a\n"
             "<ind=18 after=6 list=bullet1> \n```\n  x\n  ```\n"},
        Case{"chinese", kBullets, "- 第一项\n* 第二项",
             "<ind=18 after=6 list=bullet1> 第一项\n<ind=18 after=6 list=bullet1> 第二项\n"}),
    fixture::CaseName);

INSTANTIATE_TEST_SUITE_P(
    Ordered, ListCases,
    ::testing::Values(Case{"no_items", kOrdered, "a\nb", "a\nb\n"},
                      Case{"one_two_three", kOrdered, "1. a\n2. b\n3. c\ntext",
                           "<list=num1 #1> a\n<list=num1 #2> b\n<list=num1 #3> c\ntext\n"},
                      Case{"all_typed_one", kOrdered, "1. a\n1. b\n1. c",
                           "<list=num1 #1> a\n<list=num1 #2> b\n<list=num1 #3> c\n"},
                      Case{"empty_paragraphs_keep_a_list_going", kOrdered,
                           "1. a\n2. b\n\n3. c\n\n1. d",
                           "<list=num1 #1> a\n<list=num1 #2> b\n\n<list=num1 #3> c\n\n"
                           "<list=num1 #4> d\n"},
                      // A list starts at its first typed number, after any other paragraph.
                      Case{"lists_start_at_the_typed_number", kOrdered,
                           "3. a\n4. b\n\ntext\n\n1. c\n2. d\n\ntext\n\n7. e\n9. f",
                           "<list=num1 #3> a\n<list=num1 #4> b\n\ntext\n\n<list=num1 #1> c\n"
                           "<list=num1 #2> d\n\ntext\n\n<list=num1 #7> e\n<list=num1 #8> f\n"},
                      // Another delimiter begins another list, at its own typed number.
                      Case{"delimiter_change_starts_a_list", kOrdered, "2) a\n10. b",
                           "<list=num1 #2> a\n<list=num1 #10> b\n"},
                      // A line of text right after an item goes on with its paragraph, so
                      // the list goes on after it.
                      Case{"lazy_line_keeps_the_list_going", kOrdered, "1. a\ntext\n1. b\n3) c",
                           "<list=num1 #1> a\ntext\n<list=num1 #2> b\n<list=num1 #3> c\n"},
                      // The next item after a block inside an item goes on with the list;
                      // a fence at the margin ends it. The item's indent before its fence
                      // goes; the code's lines are the code step's, the paragraph's blanks
                      // the escapes step's.
                      Case{"steps_around_code_blocks", kOrdered,
                           "1. a\n```\n1. code\n```\n2. b\n   ```\n   x\n   ```\n3. c\n"
                           "   more about c\n4. d",
                           "<list=num1 #1> a\n```\n1. code\n```\n<list=num1 #2> b\n"
                           "```\n   x\n   ```\n<list=num1 #3> c\n   more about c\n"
                           "<list=num1 #4> d\n"},
                      Case{"multi_digit", kOrdered,
                           "9. nine\n10. ten\n11. eleven\n\ntext\n\n10. ten",
                           "<list=num1 #9> nine\n<list=num1 #10> ten\n<list=num1 #11> eleven\n"
                           "\ntext\n\n<list=num1 #10> ten\n"},
                      Case{"zero", kOrdered, "0. zero", "<list=num1 #0> zero\n"},
                      Case{"not_items", kOrdered,
                           "\uFF11. full width\n1\n.1 x\n3.14 \u662F\u5706\u5468\u7387\n"
                           "2024.06 \u7248\u672C\n0.5 \u79D2\n1.First\n1.\n1234567890. x",
                           "\uFF11. full width\n1\n.1 x\n3.14 \u662F\u5706\u5468\u7387\n"
                           "2024.06 \u7248\u672C\n0.5 \u79D2\n1.First\n1.\n1234567890. x\n"},
                      // Items indented to an item's text are a list of their own inside it,
                      // and the list above goes on after them; "  1. w" stands short of b's
                      // text, so it is b's sibling.
                      Case{"indented_items_are_level_two", kOrdered,
                           "1. a\n   1. x\n   2. y\n\t5. z\n1. b\n  1. w",
                           "<list=num1 #1> a\n<list=num1 #1> x\n<list=num1 #2> y\n"
                           "<list=num1 #3> z\n<list=num1 #2> b\n<list=num1 #3> w\n"},
                      // Numbers typed elsewhere are the writer's text, not item numbers.
                      Case{"numbers_elsewhere_stay", kOrdered, "1. a\n2. b\nsee step 2. Then",
                           "<list=num1 #1> a\n<list=num1 #2> b\nsee step 2. Then\n"},
                      Case{"number_inside_an_item_stays", kOrdered, "1. Buy 2. apples",
                           "<list=num1 #1> Buy 2. apples\n"}),
    fixture::CaseName);

INSTANTIATE_TEST_SUITE_P(
    Tasks, ListCases,
    ::testing::Values(Case{"done_and_open", kTasks, "- [x] done\n- [ ] open\n- [X] done",
                           "\u25A0 done\n\u25A1 open\n\u25A0 done\n"},
                      // Any bullet makes a task item; a box that begins no item stays.
                      Case{"other_markers", kTasks, "* [x] done\n-[x] done\n- [y] maybe",
                           "\u25A0 done\n-[x] done\n- [y] maybe\n"},
                      // The blanks after the box go with it: the symbol brings its own.
                      Case{"blanks_after_the_box", kTasks, "- [x]    wide", "\u25A0 wide\n"},
                      Case{"mid_paragraph_stays", kTasks, "see - [x] here", "see - [x] here\n"},
                      // With the bullet step before it, as in a run: task items keep their
                      // dash for this step, and nested ones read as deep as they stand.
                      Case{"in_the_run", kRun,
                           "- [x] done\n- [ ] open\n- plain\ntext\n- a\n  - [x] nested\n"
                           "\t- [ ] tab\n    - [X] four",
                           "\u25A0 done\n\u25A1 open\n<ind=18 after=6 list=bullet1> plain\n"
                           "text\n<ind=18 after=6 list=bullet1> a\n"
                           "<ind=18> \u25A0 nested\n<ind=36> \u25A1 tab\n<ind=36> \u25A0 four\n"},
                      // An ordered task keeps its number for the ordered step.
                      Case{"ordered_task", kRun, "1. [ ] open\n2. [x] done",
                           "<list=num1 #1> \u25A1 open\n<list=num1 #2> \u25A0 done\n"}),
    fixture::CaseName);

INSTANTIATE_TEST_SUITE_P(
    Run, ListCases,
    ::testing::Values(Case{"bullets_and_numbers", kRun, "- a\n- b\n\n1. one\n2. two\n- [ ] later",
                           "<ind=18 after=6 list=bullet1> a\n<ind=18 after=6 list=bullet1> b\n\n"
                           "<list=num1 #1> one\n<list=num1 #2> two\n\u25A1 later\n"},
                      // A bullet item whose text begins with an ordered item holds a list: the
                      // bullet item is an empty paragraph, the numbered one the next.
                      Case{"bullet_then_number", kRun, "- 1. x",
                           "<ind=18 after=6 list=bullet1> \n<after=6 list=num1 #1> x\n"},
                      Case{"nested_bullets_inside_steps", kRun,
                           "1. a\n   - x\n   - y\n2. b\n    - z\n3. c",
                           "<list=num1 #1> a\n<ind=36 after=6 list=bullet2> x\n"
                           "<ind=36 after=6 list=bullet2> y\n<list=num1 #2> b\n"
                           "<ind=36 after=6 list=bullet2> z\n<list=num1 #3> c\n"}),
    fixture::CaseName);

TEST(Bullets, ItemsKeepTheirFormattingAndObjects) {
  fixture::Bench b("- a bold word\n- x");
  // Offsets 4 to 8 are the word "bold", counted with the "- " marker still in place.
  b.hostDoc->Range(4, 8)->Font()->SetBold(true);
  model::ObjectInfo pic;
  pic.kind = model::ObjectKind::Picture;
  model::CharFormat f;
  f.object = b.doc->AddObject(pic);
  // The first paragraph and its mark take offsets 0 to 13, so the "x" of the second item is at 16.
  // It is swapped for the object character, and the character format carries the object's id,
  // which is what ties the character to the picture.
  b.doc->MutableStory().Replace(16, 17, u"\uFFFC", b.doc->InternCharFormat(f));
  convert::ConvertnoNumberedList(*b.hostDoc, b.ctx);
  EXPECT_EQ(fixture::Dump(*b.doc),
            "<ind=18 after=6 list=bullet1> a {b}bold{/b} word\n"
            "<ind=18 after=6 list=bullet1> {obj}\n");
  // The last position holds the closing paragraph mark, so Length() - 2 is the object character.
  // Comparing ids shows that it is still the same picture, which the dump's {obj} alone would not.
  EXPECT_EQ(b.doc->charFormats().Get(b.doc->story().FormatAt(b.doc->story().Length() - 2)).object,
            f.object);
}

TEST(Bullets, RunsAreSeparateListsAndKeepParagraphStyles) {
  fixture::Bench b("- a\n- b\ntext\n- c");
  // Item counts paragraphs from 1, while MarkAt and Lines below count from 0, so this is the
  // paragraph with index 1.
  b.hostDoc->Paragraphs()->Item(2)->Range()->SetStyle(u"标题 2");
  convert::ConvertnoNumberedList(*b.hostDoc, b.ctx);
  // A paragraph's format hangs on its mark: the mark holds an id into the format table, and the
  // format names the list instance.
  auto numId = [&](long k) {
    return b.doc->paraFormats().Get(b.doc->story().MarkAt(k).para).numId;
  };
  // Zero means that the paragraph is in no list; without this check the next one would also pass
  // for two plain paragraphs.
  EXPECT_NE(numId(0), 0);
  EXPECT_EQ(numId(0), numId(1));
  // "text" stands between them, so "- c" must have an instance of its own although it looks the
  // same in a dump.
  EXPECT_NE(numId(1), numId(3));
  EXPECT_EQ(b.Lines()[1], "[标题 2] <ind=18 after=6 list=bullet1> b");
}

TEST(Ordered, WritesTheNumberTemplateLevel) {
  fixture::Bench b("1. a");
  // A name is set beforehand so that the empty name checked below proves the step cleared it.
  b.app.ListGalleries(2)->ListTemplates(1)->SetName(u"old");
  convert::ApplyNumberedListToEntireDocument(*b.hostDoc, b.ctx);
  // The arrays count from 0, so [1][0] is the template that ListGalleries(2)->ListTemplates(1)
  // returns, and levels[0] is its level 1.
  const model::ListLevelDef& l = b.app.galleries().templates[1][0].def.levels[0];
  EXPECT_EQ(l.numberFormat, u"%1.");
  EXPECT_EQ(l.trailingCharacter, 0);
  EXPECT_EQ(l.numberStyle, 0);
  EXPECT_FLOAT_EQ(l.numberPosition, 0);
  EXPECT_EQ(l.alignment, 0);
  // 0.74 cm in points: 0.74 / 2.54 * 72 is about 20.98.
  EXPECT_NEAR(l.textPosition, 20.98, 0.01);
  EXPECT_EQ(l.resetOnHigher, 0);
  EXPECT_EQ(l.linkedStyle, u"");
  EXPECT_EQ(b.app.galleries().templates[1][0].name, u"");
  ASSERT_EQ(b.doc->numbering().defs.size(), 1u);
  // The document has a definition of its own besides the gallery's template, so the position is
  // checked there too.
  EXPECT_NEAR(b.doc->numbering().defs[0].levels[0].textPosition, 20.98, 0.01);
}

TEST(Ordered, LevelTwoStandsFurtherIn) {
  fixture::Bench b("1. a\n   1. b\n2. c");
  convert::ApplyNumberedListToEntireDocument(*b.hostDoc, b.ctx);
  // Goes from the paragraph's mark to its format, from there to the list instance, and by the
  // instance's index to the definition. FindInstance gives null for an unknown id, so this may be
  // called just for paragraphs that are in a list.
  auto def = [&](long k) {
    int numId = b.doc->paraFormats().Get(b.doc->story().MarkAt(k).para).numId;
    return b.doc->numbering()
        .defs[static_cast<size_t>(b.doc->numbering().FindInstance(numId)->def)]
        .levels[0];
  };
  EXPECT_NEAR(def(0).textPosition, 20.98, 0.01);
  // The nested item also reads levels[0]: its depth comes from a separate definition, not from a
  // deeper level of the first. Its number stands where the outer text begins, at 20.98, and its
  // own text one more step in, at 41.95.
  EXPECT_NEAR(def(1).numberPosition, 20.98, 0.01);
  EXPECT_NEAR(def(1).textPosition, 41.95, 0.01);
  EXPECT_NEAR(def(2).textPosition, 20.98, 0.01);
}

// A paragraph styled a heading or a table cell that begins with a number is no item: the
// number stays, and the list's numbers count on past it.
TEST(Ordered, HeadingsAndCellsKeepTheirNumbers) {
  fixture::Bench b("1. a\n1. Overview\n2. b\n\n| 1. x | y |\n|---|---|\n| 2. z | w |");
  b.hostDoc->Paragraphs()->Item(2)->Range()->SetStyle(u"\u6807\u9898 3");
  convert::ConvertMarkdownTablesToWordTables(*b.hostDoc, b.ctx);
  ASSERT_EQ(b.hostDoc->Tables()->Count(), 1);
  convert::ApplyNumberedListToEntireDocument(*b.hostDoc, b.ctx);
  auto lines = b.Lines();
  EXPECT_EQ(lines[0], "<list=num1 #1> a");
  EXPECT_EQ(lines[1], "[\u6807\u9898 3] 1. Overview");
  EXPECT_EQ(lines[2], "<list=num1 #3> b");
  auto table = b.hostDoc->Tables()->Item(1);
  EXPECT_EQ(host::CellContent(table->Cell(1, 1)->Range()->GetText()), u"1. x");
  EXPECT_EQ(host::CellContent(table->Cell(2, 1)->Range()->GetText()), u"2. z");
  EXPECT_EQ(b.Messages(), "");
}

TEST(Ordered, OneListPerRun) {
  fixture::Bench b("1. a\n2. b\n3. c\n\nx\n\n1. d\n2. e");
  convert::ApplyNumberedListToEntireDocument(*b.hostDoc, b.ctx);
  const auto& n = b.doc->numbering();
  ASSERT_EQ(n.defs.size(), 1u);  // one definition, whatever the start values
  ASSERT_EQ(n.instances.size(), 2u);
  EXPECT_EQ(n.instances[0].startOverride, 1);
  EXPECT_EQ(n.instances[1].startOverride, 1);
}

TEST(Lists, StepsRunFromTheDialog) {
  fixture::WholeRun r("- a\n1. b\n- [ ] here");
  r.form.Chk_Type.fill(0);
  r.form.Chk_Type[6] = r.form.Chk_Type[7] = r.form.Chk_Type[15] = 1;  // ordered, bullets, tasks
  r.Run();
  EXPECT_EQ(r.Dump(), "<ind=18 after=6 list=bullet1> a\n<list=num1 #1> b\n\u25A1 here\n");
  EXPECT_TRUE(r.services.boxes.empty());
}

// Counters that a 16-bit host would overflow: more than 32,767 paragraphs and items.
TEST(Lists, LargeDocumentsConvert) {
  // Just above 32,767, the largest signed 16-bit value.
  constexpr long kItems = 33000;
  std::string ordered, bullets;
  for (long i = 0; i < kItems; ++i) {
    ordered += "1. x\n";
    bullets += "- x\n";
  }
  // Without a newline this is the last paragraph, which makes kItems + 1 in total and ends the run
  // before the document does.
  ordered += "end";
  bullets += "end";
  {
    fixture::Bench b(ordered);
    convert::ApplyNumberedListToEntireDocument(*b.hostDoc, b.ctx);
    EXPECT_EQ(b.Messages(), "");
    auto lines = b.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kItems + 1));
    EXPECT_EQ(lines[0], "<list=num1 #1> x");
    // Each item was typed as 1, so 33000 here shows that the count went on through the whole run.
    EXPECT_EQ(lines[kItems - 1], "<list=num1 #33000> x");
    // One instance means that later items joined the first list and did not start lists of their
    // own.
    EXPECT_EQ(b.doc->numbering().instances.size(), 1u);
  }
  {
    fixture::Bench b(bullets);
    convert::ConvertnoNumberedList(*b.hostDoc, b.ctx);
    EXPECT_EQ(b.Messages(), "");
    auto lines = b.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kItems + 1));
    EXPECT_EQ(lines[kItems - 1], "<ind=18 after=6 list=bullet1> x");
    EXPECT_EQ(lines[kItems], "end");
  }
}

// A document whose host calls fail where the routines need the application (after
// `appCalls` calls that succeed) or the whole-document range.
class FailingDocument : public host::Document {
 public:
  // Holds a reference to the wrapped document, which must therefore outlive this object.
  FailingDocument(host::Document& inner, int appCalls) : inner_(inner), appCalls_(appCalls) {}
  host::Application& Application() override {
    // The count is tested before it is lowered: with 0 the first call throws, with 1 the first
    // passes and the second throws. It then goes below zero, so later calls keep failing.
    if (appCalls_-- > 0) return inner_.Application();
    throw host::Error("没有应用程序");
  }
  std::shared_ptr<host::Range> Content() override { throw host::Error("没有内容"); }
  std::shared_ptr<host::Paragraphs> Paragraphs() override { return inner_.Paragraphs(); }
  // The ranges handed out belong to the wrapped document, so edits made through them are real and
  // can be seen in its dump after a failure.
  std::shared_ptr<host::Range> Range(long s, long e) override { return inner_.Range(s, e); }
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override { return inner_.Hyperlinks(); }
  std::shared_ptr<host::Tables> Tables() override { return inner_.Tables(); }

 private:
  host::Document& inner_;
  int appCalls_;
};

TEST(Lists, FailuresAreReportedUnderEachRoutinesName) {
  struct Failure {
    Routine routine;
    std::string message;
  };
  const Failure failures[] = {
      {convert::ConvertnoNumberedList, "Error in ConvertnoNumberedList: 没有应用程序\n"},
      {convert::ApplyNumberedListToEntireDocument,
       "在过程 ApplyNumberedListToEntireDocument 中出错: 没有应用程序\n"},
      {convert::ConvertMarkdownTaskListWithSymbols,
       "在过程 ConvertMarkdownTaskListWithSymbols 中出错: 没有应用程序\n"},
  };
  for (const auto& f : failures) {
    fixture::Bench b("- a\n1. b\n- [x] c");
    FailingDocument doc(*b.hostDoc, 0);
    f.routine(doc, b.ctx);
    EXPECT_EQ(b.Messages(), f.message);
    ASSERT_EQ(b.services.boxes.size(), 1u);
    EXPECT_EQ(b.services.boxes[0].buttons, platform::vbCritical);
    EXPECT_EQ(b.services.boxes[0].title, "Vantrel");
  }
}

TEST(Lists, WorkDoneBeforeAFailureStays) {
  struct Partial {
    Routine routine;
    std::string in, out;
  };
  const Partial cases[] = {
      // Every marker goes first; the first run is converted, the second fails.
      {convert::ConvertnoNumberedList, "- a\n\ntext\n\n- b\n- c\n  - d",
       "<ind=18 after=6 list=bullet1> a\n\ntext\n\nb\nc\nd\n"},
      // The first item is numbered; the second fails after losing its number.
      {convert::ApplyNumberedListToEntireDocument, "1. a\n2. b", "<list=num1 #1> a\nb\n"},
  };
  for (const auto& c : cases) {
    fixture::Bench b(c.in);
    FailingDocument doc(*b.hostDoc, 1);
    c.routine(doc, b.ctx);
    EXPECT_EQ(fixture::Dump(*b.doc), c.out);
    EXPECT_EQ(b.services.boxes.size(), 1u);
  }
}

// --- The model's list machinery ---

TEST(Galleries, StartInTheHostsResetState) {
  model::Application app;
  // Counts from 0 where the host's calls count from 1: g[0] is the bullet gallery and g[1] the
  // number gallery.
  auto& g = app.galleries().templates;
  const model::ListLevelDef& bullet1 = g[0][0].def.levels[0];
  EXPECT_EQ(bullet1.numberFormat, u"\uF0B7");
  EXPECT_EQ(bullet1.font, u"Symbol");
  EXPECT_EQ(bullet1.numberStyle, model::kNumberStyleBullet);
  EXPECT_FLOAT_EQ(bullet1.numberPosition, 18);
  EXPECT_FLOAT_EQ(bullet1.textPosition, 36);
  EXPECT_EQ(g[0][1].def.levels[0].numberFormat, u"o");
  EXPECT_EQ(g[0][1].def.levels[0].font, u"Courier New");
  const model::ListLevelDef& number1 = g[1][0].def.levels[0];
  EXPECT_EQ(number1.numberFormat, u"%1.");
  EXPECT_EQ(number1.numberStyle, model::kNumberStyleArabic);
  // Level 2 shows its own counter, not that of level 1.
  EXPECT_EQ(g[1][0].def.levels[1].numberFormat, u"%2.");
  for (const auto& gallery : g)
    for (const auto& t : gallery) EXPECT_EQ(t.def.levels.size(), 9u);
  // The keys fit gallery number times ten plus template number, both counted from 1: 11 is gallery
  // 1, template 1.
  EXPECT_EQ(g[0][0].key, 11);
  EXPECT_EQ(g[1][0].key, 21);
}

TEST(Galleries, BadIndexesAndValuesRaise) {
  model::Application app;
  auto level = [&](int n) { return app.ListGalleries(2)->ListTemplates(1)->ListLevels(n); };
  // The index rows lie just outside the accepted range. Two others are about how levels depend on
  // each other: a level can't reset on itself, and a level's format can't show the number of a
  // deeper one.
  const std::vector<std::pair<const char*, std::function<void()>>> bad = {
      {"gallery 0", [&] { app.ListGalleries(0); }},
      {"gallery 4", [&] { app.ListGalleries(4); }},
      {"template 8", [&] { app.ListGalleries(1)->ListTemplates(8); }},
      {"level 10", [&] { level(10); }},
      {"trailing 3", [&] { level(1)->SetTrailingCharacter(3); }},
      {"alignment 3", [&] { level(1)->SetAlignment(3); }},
      {"start -1", [&] { level(1)->SetStartAt(-1); }},
      {"reset by itself", [&] { level(2)->SetResetOnHigher(2); }},
      {"format names a deeper level", [&] { level(1)->SetNumberFormat(u"%2."); }},
      {"position too far", [&] { level(1)->SetTextPosition(2000); }},
  };
  // The row's name is printed on failure, as the throwing expression looks the same for all rows.
  for (const auto& [name, call] : bad) EXPECT_THROW(call(), host::Error) << name;
  level(1)->SetStartAt(40000);  // starts past 32,767 are fine
  // The accepted counterpart of the refused call above: level 2 may reset on level 1, which is
  // higher.
  level(2)->SetResetOnHigher(1);
  level(1)->SetNumberFormat(u"(%1)");
  EXPECT_EQ(app.galleries().templates[1][0].def.levels[0].startAt, 40000);
}

struct ApplyCase {
  const char* name;
  // With fewer than three values the remaining paragraphs stay out of any list, as the plain "c"
  // in some rows shows.
  std::vector<long> starts;  // StartAt for paragraphs 1, 2, 3, applied one at a time
  std::optional<bool> continuePrevious;
  std::string out;
  // Tells lists that were continued from lists that were begun anew where the shown numbers would
  // be the same either way, as with starts 1, 2, 3.
  size_t instances;
};

class ApplyCases : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyCases, ShowsNumbers) {
  const ApplyCase& c = GetParam();
  fixture::Bench b("a\nb\nc");
  auto tmpl = b.app.ListGalleries(2)->ListTemplates(1);
  for (size_t i = 0; i < c.starts.size(); ++i) {
    // The template is shared and changed before each application. Paragraphs done earlier must
    // keep their numbers, so the start has to be fixed at the moment of applying.
    tmpl->ListLevels(1)->SetStartAt(c.starts[i]);
    auto r = b.hostDoc->Paragraphs()->Item(static_cast<long>(i + 1))->Range();
    r->ListFormat()->ApplyListTemplate(tmpl, c.continuePrevious);
  }
  EXPECT_EQ(fixture::Dump(*b.doc), c.out);
  EXPECT_EQ(b.doc->numbering().instances.size(), c.instances);
}

// When continuing, a start of 1 begins a new list; any other start joins the list before, or is
// used as it is if there is none. So 1, 2, 1 gives two instances showing 1, 2, 1, while 1, 7 gives
// one instance showing 1, 2. When not continuing, each application makes an instance with the
// start asked for.
INSTANTIATE_TEST_SUITE_P(
    Model, ApplyCases,
    ::testing::Values(
        ApplyCase{
            "run", {1, 2, 3}, true, "<list=num1 #1> a\n<list=num1 #2> b\n<list=num1 #3> c\n", 1},
        ApplyCase{"start_one_begins_anew",
                  {1, 1, 1},
                  true,
                  "<list=num1 #1> a\n<list=num1 #1> b\n<list=num1 #1> c\n",
                  3},
        ApplyCase{"restart_inside",
                  {1, 2, 1},
                  true,
                  "<list=num1 #1> a\n<list=num1 #2> b\n<list=num1 #1> c\n",
                  2},
        ApplyCase{
            "nothing_to_continue", {4, 5}, true, "<list=num1 #4> a\n<list=num1 #5> b\nc\n", 1},
        // Continuing follows the list before, whatever start is asked for.
        ApplyCase{
            "continuing_ignores_start", {1, 7}, true, "<list=num1 #1> a\n<list=num1 #2> b\nc\n", 1},
        ApplyCase{"not_continuing",
                  {1, 2, 3},
                  false,
                  "<list=num1 #1> a\n<list=num1 #2> b\n<list=num1 #3> c\n",
                  3},
        ApplyCase{"omitted_is_not_continuing",
                  {3, 3},
                  std::nullopt,
                  "<list=num1 #3> a\n<list=num1 #3> b\nc\n",
                  2}),
    fixture::CaseName);

TEST(ListModel, AppliesToEveryParagraphTheRangeTouches) {
  fixture::Bench b("aa\nbb\ncc\ndd");
  // This indent is missing from the expected dump, because applying a list template clears the
  // left indent set on the paragraph.
  b.hostDoc->Paragraphs()->Item(1)->Range()->ParagraphFormat()->SetLeftIndent(50);
  // Offsets 1 to 4 run from inside "aa" to inside "bb"; a partly covered paragraph is taken whole.
  // The collapsed range at 7 lies inside "cc" and is enough to number it.
  b.hostDoc->Range(1, 4)->ListFormat()->ApplyListTemplate(b.app.ListGalleries(1)->ListTemplates(2));
  b.hostDoc->Range(7, 7)->ListFormat()->ApplyListTemplate(b.app.ListGalleries(2)->ListTemplates(1));
  EXPECT_EQ(fixture::Dump(*b.doc), "<list=bullet2> aa\n<list=bullet2> bb\n<list=num1 #1> cc\ndd\n");
}

TEST(ListModel, ChangedTemplateMakesANewDefinition) {
  fixture::Bench b("a\nb\nc");
  auto tmpl = b.app.ListGalleries(2)->ListTemplates(1);
  auto para = [&](long k) { return b.hostDoc->Paragraphs()->Item(k)->Range(); };
  para(1)->ListFormat()->ApplyListTemplate(tmpl);
  // The start belongs to the list instance, so changing it alone must not make a second
  // definition.
  tmpl->ListLevels(1)->SetStartAt(5);
  para(2)->ListFormat()->ApplyListTemplate(tmpl);  // only the start differs
  EXPECT_EQ(b.doc->numbering().defs.size(), 1u);
  // The number format is part of the definition. The first one must stay as it was, since
  // paragraphs 1 and 2 still use it.
  tmpl->ListLevels(1)->SetNumberFormat(u"%1)");
  para(3)->ListFormat()->ApplyListTemplate(tmpl);
  ASSERT_EQ(b.doc->numbering().defs.size(), 2u);
  EXPECT_EQ(b.doc->numbering().defs[1].levels[0].numberFormat, u"%1)");
  EXPECT_NE(b.doc->numbering().defs[0].abstractId, b.doc->numbering().defs[1].abstractId);
  // The definition remembers the template it came from: gallery 2, template 1.
  EXPECT_EQ(b.doc->numbering().defs[0].templateKey, 21);
}

TEST(ListModel, ApplyingKeepsTheLevelOfAListParagraph) {
  fixture::Bench b("a");
  b.hostDoc->Content()->ListFormat()->ApplyListTemplate(b.app.ListGalleries(2)->ListTemplates(1));
  model::Mark& m = b.doc->MutableStory().MarkAt(0);
  // Formats are shared through a table, so the level is changed on a copy, which is interned, and
  // the mark is given the new id.
  model::ParaFormat f = b.doc->paraFormats().Get(m.para);
  f.ilvl = 1;
  m.para = b.doc->InternParaFormat(f);
  // A template from the other gallery is applied to the whole text, and the paragraph must stay on
  // its second level, dumped as ":1" because levels count from 0.
  b.hostDoc->Content()->ListFormat()->ApplyListTemplate(b.app.ListGalleries(1)->ListTemplates(1));
  EXPECT_EQ(fixture::Dump(*b.doc), "<list=bullet1:1> a\n");
}

TEST(ListModel, ApplyRejectsBadArguments) {
  fixture::Bench b("a");
  auto lf = b.hostDoc->Content()->ListFormat();
  auto tmpl = b.app.ListGalleries(1)->ListTemplates(1);
  EXPECT_THROW(lf->ApplyListTemplate(nullptr), host::Error);
  EXPECT_THROW(lf->ApplyListTemplate(tmpl, true, 3), host::Error);
  // The third argument is valid here, so the refusal is due to the fourth.
  EXPECT_THROW(lf->ApplyListTemplate(tmpl, true, 0, 7), host::Error);
  // Arguments must be checked before anything is added, so that a refused call leaves no empty
  // list behind.
  EXPECT_EQ(b.doc->numbering().instances.size(), 0u);
}

TEST(ListModel, NumberingIndexFollowsInstancesAddedFromOutside) {
  model::Numbering n;
  n.defs.push_back(model::ListDef{});
  model::ListInstance read;
  read.numId = 5;
  // Pushed straight into the vector, past AddInstance, so any lookup index the class keeps has not
  // been told about it.
  n.instances.push_back(read);
  // A new id is one above the highest in use, here 5 + 1.
  EXPECT_EQ(n.AddInstance(model::ListInstance{}), 6);
  read.numId = 9;
  n.instances.push_back(read);
  // The vector now holds 5, 6 and 9, and the lookup must find the late one at index 2.
  EXPECT_EQ(n.FindInstance(9), &n.instances[2]);
  EXPECT_EQ(n.FindInstance(5), &n.instances[0]);
  EXPECT_EQ(n.FindInstance(7), nullptr);
  // The vector's size does not change here, so noticing growth is not enough: the old id must stop
  // matching and the new one must be found.
  n.instances[0].numId = 4;  // renumbered in place
  EXPECT_EQ(n.FindInstance(5), nullptr);
  EXPECT_EQ(n.FindInstance(4), &n.instances[0]);
  // The highest id is still 9, so the next is 10, although 5, 7 and 8 are free.
  EXPECT_EQ(n.AddInstance(model::ListInstance{}), 10);
}

TEST(ListModel, CounterSharesADefinitionsCountWithoutOverrides) {
  model::Numbering n;
  model::ListDef d;
  d.levels.resize(9);
  n.AddDef(d);
  model::ListInstance shared;
  shared.def = 0;
  // Two instances without a start of their own, which therefore count on together.
  int a = n.AddInstance(shared), b = n.AddInstance(shared);
  model::ListInstance own = shared;
  // Having a start of its own takes this instance out of the shared count.
  own.startOverride = 1;
  int c = n.AddInstance(own);
  fixture::ListCounter counter(n);
  std::vector<long> shown;
  // a and b share a count and show 1, 2; c starts its own at 1. Level 1 under a shows 1, 2, then
  // level 0 goes on to 3, untouched by c. That step resets the deeper level, which shows 1 again.
  // c goes on with 2, and the unknown id 99 gives 0.
  for (auto [numId, ilvl] : std::vector<std::pair<int, int>>{
           {a, 0}, {b, 0}, {c, 0}, {a, 1}, {a, 1}, {a, 0}, {a, 1}, {c, 0}, {99, 0}})
    shown.push_back(counter.Next(numId, ilvl));
  EXPECT_EQ(shown, (std::vector<long>{1, 2, 1, 1, 2, 3, 1, 2, 0}));
}

}  // namespace
