#include "convert/block/footnotes.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "convert/literal.h"
#include "convert/reading/reading.h"
#include "host/text.h"

namespace convert {

namespace {

// Footnote id -> footnote text. Ids compare exactly: case and width count.
using FootnoteTable = std::unordered_map<host::Text, host::Text>;

// A definition paragraph as the reading found it and where it stands before any edit.
struct Definition {
  host::Text id;
  Span label;       // as read
  long start, end;  // the paragraph, now
};

// The definition paragraphs the reading found («[^id]: text» at its start, past spaces and
// the markers the steps before took), with the text of the definition nearest the end of the
// document for each id. Nothing is deleted yet: a definition no reference uses stays.
FootnoteTable ReadDefinitions(host::Document& doc, const Reading& reading,
                              std::vector<Definition>& defs) {
  FootnoteTable table;
  for (const FootnoteDefinition& d : reading.found().footnoteDefinitions) {
    if (!reading.Intact(d.label) || !reading.Intact(d.id)) continue;
    const Span label = reading.Now(d.label);
    auto range = doc.Range(label.start, label.start)->Paragraphs()->Item(1)->Range();
    const long start = range->Start();
    if (label.start < start) continue;
    const host::Text raw = range->GetText();
    const size_t lead = static_cast<size_t>(label.start - start);
    const size_t end = static_cast<size_t>(label.end - start);
    // Still the paragraph's beginning, and nothing of it code.
    if (end > raw.size() || raw.find_first_not_of(u' ') != lead || LeadIsLiteral(doc, *range, raw))
      continue;
    const Span id = reading.Now(d.id);
    host::Text name = raw.substr(lead + 2, static_cast<size_t>(id.end - id.start));
    // The text keeps the paragraph mark it ends with.
    table.insert_or_assign(name, host::TrimSpaces(std::u16string_view(raw).substr(end)));
    defs.push_back({std::move(name), d.label, start, range->End()});
  }
  return table;
}

}  // namespace

void ConvertMarkdownFootnotesToWordFootnotes(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownFootnotesToWordFootnotes", [&] {
    const Reading& reading = ReadingOf(doc, ctx);
    std::vector<Definition> defs;
    FootnoteTable table = ReadDefinitions(doc, reading, defs);
    if (table.empty()) return;
    // A "[^" inside a definition is its note's text, no reference (the definitions stand
    // where they were read until the references are done: no edit comes before them).
    std::vector<Span> inside;
    for (const Definition& d : defs) inside.push_back({d.start, d.end});
    std::sort(inside.begin(), inside.end(),
              [](const Span& x, const Span& y) { return x.start < y.start; });
    auto inDefinition = [&](long p) {
      auto it = std::upper_bound(inside.begin(), inside.end(), p,
                                 [](long v, const Span& s) { return v < s.start; });
      return it != inside.begin() && std::prev(it)->end > p;
    };
    std::unordered_set<host::Text> used;

    // The references, from the last "[^" of the text back to the first: each is closed by
    // the first "]" after it in its paragraph that no reference after it took, so a
    // reference replaced inside brackets leaves them to the "[^" before it. A reference
    // longer than "[^" + the longest id + "]" names no footnote: its text is not read.
    size_t longestId = 0;
    for (const auto& entry : table) longestId = std::max(longestId, entry.first.size());
    const auto& opens = reading.found().footnoteOpens;
    const auto& closes = reading.found().closingBrackets;
    // The first "]" from k on that is still free: k itself, or the one its chain leads to.
    std::vector<size_t> next(closes.size() + 1);
    std::iota(next.begin(), next.end(), size_t{0});
    auto free = [&](size_t k) {
      size_t root = k;
      while (next[root] != root) root = next[root];
      while (next[k] != root) k = std::exchange(next[k], root);
      return root;
    };
    // Where each "[^" stood before the first edit: the definitions' places hold for those.
    std::vector<long> before;
    for (const Span& o : opens) before.push_back(reading.Intact(o) ? reading.Now(o).start : -1);
    for (auto it = opens.rbegin(); it != opens.rend(); ++it) {
      const long was = before[static_cast<size_t>(opens.rend() - it - 1)];
      if (was < 0 || inDefinition(was) || !reading.Intact(*it)) continue;
      const long a = reading.Now(*it).start;
      if (IsLiteral(doc, a, a + 2)) continue;
      auto after = std::lower_bound(closes.begin(), closes.end(), it->end,
                                    [](const Span& s, long v) { return s.start < v; });
      size_t k = free(static_cast<size_t>(after - closes.begin()));
      while (k < closes.size() && !reading.Intact(closes[k])) {
        next[k] = k + 1;  // gone: never a close
        k = free(k + 1);
      }
      if (k >= closes.size()) continue;
      const long close = reading.Now(closes[k]).start;
      if (close < a || static_cast<size_t>(close + 1 - a) > longestId + 3) continue;
      auto s = doc.Range(a, close + 1);
      host::Text u = s->GetText();
      // The same paragraph: no paragraph or cell end between.
      if (u.size() <= 3 || u.find_first_of(u"\r\a") != host::Text::npos) continue;
      host::Text id = u.substr(2, u.size() - 3);
      auto found = table.find(id);
      if (found == table.end()) continue;
      s->Delete();
      s->Collapse(host::wdCollapseStart);
      doc.Hyperlinks()->Add(s, id, u"", found->second, u"^" + id, u"");
      used.insert(id);
      next[k] = k + 1;  // this "]" is the reference's
    }
    // The definitions a reference used go, from the last; one no reference used is the
    // writer's text and stays as typed.
    for (auto d = defs.rbegin(); d != defs.rend(); ++d) {
      if (!used.count(d->id) || !reading.Intact(d->label)) continue;
      const Span label = reading.Now(d->label);
      doc.Range(label.start, label.start)->Paragraphs()->Item(1)->Range()->Delete();
    }
  });
}

}  // namespace convert
