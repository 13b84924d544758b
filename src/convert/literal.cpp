/*
 * Carries the code found by the Markdown reading onto the host as literal marks, answers whether a
 * range touches them, and makes recorded deletions. Deletions depends on its order of calls: Apply
 * sorts the items and builds the running totals that NewPosition searches.
 */
#include "convert/literal.h"

#include <algorithm>
#include <cstdint>

#include "convert/reading/reading.h"

namespace convert {

CodeSpans FindCode(std::u16string_view text) {
  Constructs found;
  ReadMarkdown(text, 0, found);
  CodeSpans out;
  for (const CodeBlock& b : found.codeBlocks) {
    out.blocks.push_back(b.whole);
    // An empty close span means the fence was left open; the first such block is the one reported.
    if (b.fenced && b.close.start == b.close.end && out.unpairedFence < 0) {
      out.unpairedFence = b.open.start;
      out.unpairedFenceLength = b.open.end - b.open.start;
    }
  }
  for (const CodeSpan& s : found.codeSpans) out.inlines.push_back(s.whole);
  return out;
}

void MarkCode(host::Document& doc, Context& ctx) {
  // The spans are used as read, not mapped through Now, so this must run before any edit moves the
  // text.
  const Constructs& found = ReadingOf(doc, ctx).found();
  for (const CodeBlock& b : found.codeBlocks) doc.MarkLiteral(b.whole.start, b.whole.end);
  for (const CodeSpan& s : found.codeSpans) doc.MarkLiteral(s.whole.start, s.whole.end);
}

bool IsLiteral(host::Document& doc, host::Range& r) {
  long s = r.Start(), e = r.End();
  // An empty range is tested by the character at its start.
  return doc.HasLiteral(s, e > s ? e : s + 1);
}

bool LeadIsLiteral(host::Document& doc, host::Range& r, const host::Text& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  long p = r.Start() + static_cast<long>(i);
  return doc.HasLiteral(p, p + 1);
}


void Deletions::Apply(host::Document& doc) {
  std::sort(items_.begin(), items_.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  before_.assign(items_.size(), 0);
  hint_ = 0;
  // Items must not overlap, or shared characters would count twice.
  long total = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    before_[i] = total;
    total += items_[i].end - items_[i].start;
  }
  std::vector<host::SpanEdit> spans;
  spans.reserve(items_.size());
  for (const Span& s : items_) spans.push_back({s.start, s.end, {}});
  doc.ReplaceSpans(spans);
}

long Deletions::NewPosition(long p) const {
  // The last deletion starting before p: everything deleted before it, and the part of it
  // that lies before p. Found from the last answer when p is near it, else by halving.
  size_t k = hint_;
  for (int steps = 0; steps < 8; ++steps) {
    if (k < items_.size() && items_[k].start < p)
      ++k;
    else if (k > 0 && items_[k - 1].start >= p)
      --k;
    else
      break;
  }
  // The search finds the first deletion starting at p or later, so one starting exactly at p
  // removes nothing before it.
  if ((k < items_.size() && items_[k].start < p) || (k > 0 && items_[k - 1].start >= p))
    k = static_cast<size_t>(std::upper_bound(items_.begin(), items_.end(), p,
                                             [](long v, const Span& s) { return v < s.start + 1; }) -
                            items_.begin());
  hint_ = k;
  if (k == 0) return p;
  size_t i = k - 1;
  // With [2,4) and [10,13) deleted, 12 loses 2 + (12 - 10) = 4 and becomes 8, as does 10:
  // positions inside a deletion collapse to its start.
  long removed = before_[i] + std::min(p, items_[i].end) - items_[i].start;
  return p - removed;
}

}  // namespace convert
