// Ordered items: paragraphs whose text, leading spaces aside, begins with one digit and a
// full stop. First every item is numbered by the host, then the typed numbers go.
#include <vector>

#include "convert/block/lists.h"
#include "convert/literal.h"
#include "host/text.h"

namespace convert {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One digit and a full stop: "10. ten" and a full-width "１." are no items.
bool IsItem(const host::Text& trimmed) {
  return trimmed.size() >= 2 && IsDigit(trimmed[0]) && trimmed[1] == u'.';
}

void Number(host::Document& doc, host::Range& item, long startAt) {
  host::Application& app = doc.Application();
  auto tmpl = app.ListGalleries(host::wdNumberGallery)->ListTemplates(1);
  auto level = tmpl->ListLevels(1);
  level->SetNumberFormat(u"%1.");
  level->SetTrailingCharacter(0);
  level->SetNumberStyle(0);
  level->SetNumberPosition(app.CentimetersToPoints(0));
  level->SetAlignment(0);
  level->SetTextPosition(app.CentimetersToPoints(0.74f));
  level->SetResetOnHigher(0);
  level->SetLinkedStyle(u"");
  level->SetStartAt(startAt);
  tmpl->SetName(u"");
  // With the start value being the item's place in its run, the host continues the list
  // of the item before and begins a new list at each run's first item.
  item.ListFormat()->ApplyListTemplate(tmpl, true, host::wdListApplyToWholeList,
                                       host::wdWord10ListBehavior);
}

}  // namespace

void ApplyNumberedListToEntireDocument(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ApplyNumberedListToEntireDocument", [&] {
    auto paragraphs = doc.Paragraphs();
    long count = paragraphs->Count();
    // Counters are 32-bit at least: a run of more than 32,767 items goes on numbering.
    long runLength = 0;
    std::vector<long> items;
    for (long i = 1; i <= count; ++i) {
      auto r = paragraphs->Item(i)->Range();
      host::Text t = r->GetText();
      if (!IsItem(host::TrimSpaces(t)) || LeadIsLiteral(doc, *r, t)) {
        runLength = 0;
        continue;
      }
      ++runLength;
      items.push_back(i);
      Number(doc, *r, runLength);
    }
    // Then the typed numbers go: a digit, a full stop and a space at an item's start, after
    // any leading spaces, which stay. Only there: the same characters anywhere else ("see
    // step 2. Then", the "1. " inside "11. x", "1. Buy 2. apples") are the writer's text.
    // An item without the space ("1.First", "1.5 kg") keeps what was typed.
    for (long i : items) {
      auto r = paragraphs->Item(i)->Range();
      host::Text t = r->GetText();
      size_t s = 0;
      while (s < t.size() && t[s] == u' ') ++s;
      if (s + 2 >= t.size() || !IsDigit(t[s]) || t[s + 1] != u'.' || t[s + 2] != u' ') continue;
      long at = r->Start() + static_cast<long>(s);
      doc.Range(at, at + 3)->Delete();
    }
  });
}

}  // namespace convert
