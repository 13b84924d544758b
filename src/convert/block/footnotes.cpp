#include "convert/block/footnotes.h"

#include <algorithm>
#include <climits>
#include <deque>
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
  host::Text raw;
  for (auto p = FirstParagraph(doc); p;) {
    p->ReadText(raw);
    std::u16string_view t = host::TrimSpacesView(raw);
    bool opens = t.size() >= 2 && t[0] == u'[' && t[1] == u'^';
    size_t colon = opens ? t.find(u"]:") : std::u16string_view::npos;
    bool definition = colon != std::u16string_view::npos;
    auto range = definition ? p->Range() : nullptr;
    if (!range || LeadIsLiteral(doc, *range, raw)) {
      before = p;
      p = p->Next();
      continue;
    }
    size_t close = t.find(u']');  // at 2 or later: t begins with "[^"
    host::Text id(t.substr(2, close - 2));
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

// The "]" that close references in one paragraph, found as the backward scan needs them.
// Each stretch of text is searched once at most: a new hit searches only up to the hit after
// it (or the paragraph's end), the brackets past that being known already; the stretch after
// a bracket a reference used up is searched only when a hit before it finds no bracket of
// its own. A long paragraph of unclosed "[^" costs one pass, not one per hit.
class ClosingBrackets {
 public:
  // The first "]" at or after a in the paragraph [paraStart, paraEnd), or -1.
  long FirstFrom(host::Document& doc, long a, long paraStart, long paraEnd) {
    long limit = paraEnd;
    if (paraStart_ == paraStart && hit_ >= 0 && hit_ < paraEnd) {
      limit = hit_;
    } else {
      known_.clear();
      shift_ = 0;
      paraStart_ = paraStart;
    }
    hit_ = a;
    long c = Search(doc, a, limit);
    if (c >= 0) {
      known_.push_front({c - shift_, limit - shift_, false});
      return c;
    }
    while (!known_.empty() && known_.front().unsearched) {
      Known stretch = known_.front();
      known_.pop_front();
      c = Search(doc, stretch.at + shift_, stretch.to + shift_);
      if (c >= 0) known_.push_front({c - shift_, stretch.to, false});
    }
    return known_.empty() ? -1 : known_.front().at + shift_;
  }

  // The reference up to the first "]" was replaced, changing the document's length by
  // delta: that bracket is gone, the text after it moved, and the text after it up to where
  // the search that found it stopped is still to be searched.
  void Consumed(long delta) {
    if (known_.empty()) return;
    Known used = known_.front();
    known_.pop_front();
    shift_ += delta;
    known_.push_front({used.at + 1, used.to, true});
  }

 private:
  // A known "]" at `at`, the text after it up to `to` not searched; or, when `unsearched`,
  // the stretch [at, to) not searched. Positions less shift_.
  struct Known {
    long at;
    long to;
    bool unsearched;
  };

  static long Search(host::Document& doc, long from, long to) {
    if (from >= to) return -1;
    auto range = doc.Range(from, to);
    auto find = range->Find();
    find->ClearFormatting();
    find->SetText(u"]");
    find->SetForward(true);
    find->SetWrap(host::wdFindStop);
    find->SetMatchWildcards(false);
    return find->Execute() ? range->Start() : -1;
  }

  long paraStart_ = -1;
  long hit_ = -1;
  long shift_ = 0;
  std::deque<Known> known_;  // nearest first
};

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
    // A reference longer than "[^" + the longest id + "]" names no footnote: its text is
    // not read, so a "]" far from many unclosed "[^" costs nothing per hit.
    size_t longestId = 0;
    for (const auto& entry : table) longestId = std::max(longestId, entry.first.size());
    long previous = LONG_MAX;
    ClosingBrackets closes;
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
      auto paragraph = r->Paragraphs()->Item(1)->Range();
      long close = closes.FirstFrom(doc, a, paragraph->Start(), paragraph->End());
      if (close >= 0 && static_cast<size_t>(close + 1 - a) <= longestId + 3) {
        auto s = doc.Range(a, close + 1);
        host::Text u = s->GetText();
        if (u.size() > 3) {
          host::Text id = u.substr(2, u.size() - 3);
          auto it = table.find(id);
          if (it != table.end()) {
            long before = paragraph->End();  // the range moves with the edit
            s->Delete();
            s->Collapse(host::wdCollapseStart);
            doc.Hyperlinks()->Add(s, id, u"", it->second, u"^" + id, u"");
            closes.Consumed(paragraph->End() - before);
          }
        }
      }
      r->Collapse(host::wdCollapseStart);
      if (r->Start() > 0) r->SetStart(r->Start() - 1);
    }
  });
}

}  // namespace convert
