#include "convert/inline/reference_links.h"

#include <algorithm>
#include <array>

#include "convert/literal.h"
#include "host/char_scan.h"

namespace convert {

std::u16string NormalLabel(std::u16string_view label) {
  std::u16string out;
  bool blank = false;
  for (char16_t c : label) {
    if (c == u' ' || c == u'\t' || c == host::kLineBreak || c == 0x3000) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(u' ');
    blank = false;
    out.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
  }
  return out;
}

namespace {

// Whether "]:" stands anywhere: no definition without it.
bool HasBracketColon(std::u16string_view text) {
  constexpr std::array<char16_t, 4> kClose = {u']', u']', u']', u']'};
  for (size_t i = host::NextOf(text, 0, kClose); i + 1 < text.size();
       i = host::NextOf(text, i + 1, kClose))
    if (text[i + 1] == u':') return true;
  return false;
}

}  // namespace

void ConvertReferenceLinks(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertReferenceLinks", [&] {
    const host::Text text = doc.Content()->GetText();
    if (!HasBracketColon(text)) return;
    ReferenceLinks found =
        FindReferenceLinks(text, [&](long s, long e) { return IsLiteral(doc, s, e); });
    if (found.links.empty()) return;
    // Every edit, from the last back, so the positions before each still hold: a link loses
    // its brackets and reference and its text becomes the link (keeping its formatting); a
    // definition that was used goes with its paragraph mark.
    struct Edit {
      long at;
      const ReferenceLink* link;
      const LinkDefinition* definition;
    };
    std::vector<Edit> edits;
    std::vector<bool> used(found.definitions.size(), false);
    for (const ReferenceLink& l : found.links) {
      edits.push_back({l.open, &l, nullptr});
      used[l.definition] = true;
    }
    for (size_t d = 0; d < found.definitions.size(); ++d)
      if (used[d]) edits.push_back({found.definitions[d].start, nullptr, &found.definitions[d]});
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    for (const Edit& e : edits) {
      if (e.definition) {
        // The paragraph with its mark; the document's last one, which keeps its mark, with
        // the mark before it; one in a table cell, its text alone.
        long start = e.definition->start, end = e.definition->end;
        size_t after = static_cast<size_t>(end);
        bool inCell = after + 1 < text.size() && text[after] == u'\r' && text[after + 1] == u'\a';
        if (after + 1 < text.size() && text[after] == u'\r' && !inCell)
          ++end;
        else if (after + 1 >= text.size() && start > 0 && text[static_cast<size_t>(start) - 1] == u'\r')
          --start;
        doc.Range(start, end)->Delete();
        continue;
      }
      const ReferenceLink& l = *e.link;
      const LinkDefinition& d = found.definitions[l.definition];
      doc.Range(l.close, l.end)->Delete();
      doc.Range(l.open, l.open + 1)->Delete();
      auto anchor = doc.Range(l.open, l.close - 1);
      std::optional<host::Text> tip;
      if (!d.title.empty()) tip = d.title;
      doc.Hyperlinks()->Add(anchor, d.address, std::nullopt, tip);
    }
  });
}

}  // namespace convert
