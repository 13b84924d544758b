// Ordered items: paragraphs whose text, after any indent, begins with a number of one to nine
// digits, a full stop and a space or tab. An item with no indent (or one space) is level 1;
// an indent of two columns or more makes it level 2, a list of its own under the item above.
// Headings and table cells hold no items: a typed "1. Overview" there is the writer's text.
//
// A list starts at the number typed on its first item. Blank paragraphs and level-2 items
// between two items keep a level-1 list going, so its numbers run on; anything else between
// them (a code block, an indented paragraph, a nested bullet, prose) leaves the next item to
// start at its own typed number. So "1." and "2." around a code block read 1 and 2, and a
// list that begins again at "1." after other text reads 1 again.
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "convert/block/lists.h"
#include "convert/literal.h"
#include "host/text.h"

namespace convert {

namespace {

using host::IsDigit;
bool IsBlank(char16_t c) { return c == u' ' || c == host::kTab; }

struct Item {
  std::shared_ptr<host::Paragraph> paragraph;
  int level;    // 1 or 2
  long number;  // as typed
};

// The item a paragraph's text begins with, if any, and where its text begins. "3.14 ...",
// "2024.06 ...", "0.5 s", "1.First" and a full-width "１." are no items: the full stop must
// be followed by a space or a tab.
bool ParseItem(const host::Text& t, int* level, long* number, size_t* textStart) {
  size_t i = 0, columns = 0;
  for (; i < t.size() && IsBlank(t[i]); ++i) columns += t[i] == host::kTab ? 4 - columns % 4 : 1;
  size_t digits = i;
  long n = 0;
  while (i < t.size() && IsDigit(t[i]) && i - digits < 9) n = n * 10 + (t[i++] - u'0');
  if (i == digits || i + 1 >= t.size() || t[i] != u'.' || !IsBlank(t[i + 1])) return false;
  i += 2;
  while (i < t.size() && IsBlank(t[i])) ++i;
  *level = columns >= 2 ? 2 : 1;
  *number = n;
  *textStart = i;
  return true;
}

bool IsEmptyParagraph(const host::Text& t) {
  for (char16_t c : t)
    if (!IsBlank(c) && c != host::kParagraphMark) return false;
  return true;
}

bool IsHeadingStyle(const host::Text& name) {
  return name.rfind(u"标题", 0) == 0 || name.rfind(u"Heading", 0) == 0 ||
         name.rfind(u"heading", 0) == 0;
}

// Level 2 stands one text position further in than level 1.
void Number(host::Document& doc, host::Range& item, int itemLevel, long startAt) {
  host::Application& app = doc.Application();
  auto tmpl = app.ListGalleries(host::wdNumberGallery)->ListTemplates(1);
  auto level = tmpl->ListLevels(1);
  const float step = 0.74f;
  level->SetNumberFormat(u"%1.");
  level->SetTrailingCharacter(0);
  level->SetNumberStyle(0);
  level->SetNumberPosition(app.CentimetersToPoints(step * static_cast<float>(itemLevel - 1)));
  level->SetAlignment(0);
  level->SetTextPosition(app.CentimetersToPoints(step * static_cast<float>(itemLevel)));
  level->SetResetOnHigher(0);
  level->SetLinkedStyle(u"");
  level->SetStartAt(startAt);
  tmpl->SetName(u"");
  // With a start above 1 the host continues the list of the paragraph just before when that
  // is an item of the same level, and otherwise begins a list at the start value: either way
  // the item shows `startAt`.
  item.ListFormat()->ApplyListTemplate(tmpl, true, host::wdListApplyToWholeList,
                                       host::wdWord10ListBehavior);
}

}  // namespace

void ApplyNumberedListToEntireDocument(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ApplyNumberedListToEntireDocument", [&] {
    std::vector<std::pair<long, long>> tables;
    {
      auto all = doc.Tables();
      for (long k = 1, n = all->Count(); k <= n; ++k) {
        auto r = all->Item(k)->Range();
        tables.emplace_back(r->Start(), r->End());
      }
    }
    // The tables' spans joined where they meet or nest, in order, so a place is looked up by
    // halving.
    std::sort(tables.begin(), tables.end());
    std::vector<std::pair<long, long>> joined;
    for (auto [s, e] : tables) {
      if (!joined.empty() && s <= joined.back().second)
        joined.back().second = std::max(joined.back().second, e);
      else
        joined.emplace_back(s, e);
    }
    auto inTable = [&](long p) {
      auto it = std::upper_bound(joined.begin(), joined.end(), p,
                                 [](long v, const std::pair<long, long>& t) { return v < t.first; });
      return it != joined.begin() && p < std::prev(it)->second;
    };

    // The number the last item of each level showed, and whether its list is still going.
    long shown[3] = {0, 0, 0};
    bool going[3] = {false, false, false};
    std::vector<Item> items;
    host::Text t;
    for (auto p = FirstParagraph(doc); p; p = p->Next()) {
      p->ReadText(t);
      Item item{p, 1, 0};
      size_t textStart = 0;
      auto r = ParseItem(t, &item.level, &item.number, &textStart) ? p->Range() : nullptr;
      if (!r || LeadIsLiteral(doc, *r, t) || inTable(r->Start()) ||
          IsHeadingStyle(r->Style()->NameLocal())) {
        if (!IsEmptyParagraph(t)) going[1] = going[2] = false;
        continue;
      }
      int l = item.level;
      long number = going[l] ? shown[l] + 1 : item.number;
      shown[l] = number;
      going[l] = true;
      if (l == 1) going[2] = false;  // a level-2 list belongs to the item above it
      items.push_back(item);
      Number(doc, *r, l, number);
    }
    // Then the typed numbers go, with the indent before them and the spaces after: only at an
    // item's start. The same characters anywhere else ("see step 2. Then", "1. Buy 2. apples")
    // are the writer's text. All of them at once: nothing has moved since they were found.
    std::vector<host::SpanEdit> typed;
    for (const Item& item : items) {
      auto r = item.paragraph->Range();
      host::Text t = r->GetText();
      int level;
      long number;
      size_t textStart;
      if (!ParseItem(t, &level, &number, &textStart) || textStart == 0) continue;
      typed.push_back({r->Start(), r->Start() + static_cast<long>(textStart), {}});
    }
    doc.ReplaceSpans(typed);
  });
}

}  // namespace convert
