#include "convert/block/footnotes.h"

#include <climits>
#include <memory>
#include <unordered_map>

#include "convert/literal.h"
#include "host/text.h"

namespace convert {

namespace {

// Footnote id -> footnote text. Ids compare exactly: case and width count.
using FootnoteTable = std::unordered_map<host::Text, host::Text>;

// Removes every definition paragraph («[^id]: text», leading spaces allowed), keeping the
// text of the definition nearest the end of the document for each id.
FootnoteTable TakeDefinitions(host::Document& doc) {
  FootnoteTable table;
  // After a paragraph is deleted the walk goes on from the one before it, which stays put.
  std::shared_ptr<host::Paragraph> before;
  for (auto p = FirstParagraph(doc); p;) {
    auto range = p->Range();
    host::Text raw = range->GetText();
    host::Text t = host::TrimSpaces(raw);
    size_t colon = t.find(u"]:");
    if (t.rfind(u"[^", 0) != 0 || colon == host::Text::npos || LeadIsLiteral(doc, *range, raw)) {
      before = p;
      p = p->Next();
      continue;
    }
    size_t close = t.find(u']');  // at 2 or later: t begins with "[^"
    host::Text id = t.substr(2, close - 2);
    // The text keeps the paragraph mark it ends with.
    table.insert_or_assign(std::move(id), host::TrimSpaces(t.substr(colon + 2)));
    if (range->Delete() == 0) {  // the host would not: passed over, not read again and again
      before = p;
      p = p->Next();
      continue;
    }
    p = before ? before->Next() : FirstParagraph(doc);
  }
  return table;
}

}  // namespace

void ConvertMarkdownFootnotesToWordFootnotes(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownFootnotesToWordFootnotes", [&] {
    FootnoteTable table = TakeDefinitions(doc);
    if (table.empty()) return;

    // One backward scan for "[^" from the end of the document. After each hit the search
    // range is the one character before it, so Wrap = 1 is needed for the search to run on
    // before that range; it is set here rather than taken from whatever search ran last.
    // With Wrap = 1 the search comes round from the end once it passes the start of the
    // document: a hit that does not lie before the previous one ends the scan.
    auto r = doc.Content();
    r->Collapse(host::wdCollapseEnd);
    auto find = r->Find();
    find->ClearFormatting();
    find->SetText(u"[^");
    find->SetForward(false);
    find->SetWrap(host::wdFindContinue);
    find->SetMatchWildcards(false);
    long previous = LONG_MAX;
    while (find->Execute()) {
      long a = r->Start();
      if (a >= previous) break;
      previous = a;
      if (IsLiteral(doc, a, a + 2)) {
        r->Collapse(host::wdCollapseStart);
        if (r->Start() > 0) r->SetStart(r->Start() - 1);
        continue;
      }
      // The first "]" after the hit within its paragraph closes the reference.
      auto r2 = doc.Range(a, r->Paragraphs()->Item(1)->Range()->End());
      auto close = r2->Find();
      close->ClearFormatting();
      close->SetText(u"]");
      close->SetForward(true);
      close->SetWrap(host::wdFindStop);
      if (close->Execute()) {
        auto s = doc.Range(a, r2->End());
        host::Text u = s->GetText();
        if (u.size() > 3) {
          host::Text id = u.substr(2, u.size() - 3);
          auto it = table.find(id);
          if (it != table.end()) {
            s->Delete();
            s->Collapse(host::wdCollapseStart);
            doc.Hyperlinks()->Add(s, id, u"", it->second, u"^" + id, u"");
          }
        }
      }
      r->Collapse(host::wdCollapseStart);
      if (r->Start() > 0) r->SetStart(r->Start() - 1);
    }
  });
}

}  // namespace convert
