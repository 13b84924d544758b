// Code is literal: the one place that decides which text no conversion but the code steps
// may touch. A run finds the document's code blocks and code spans once, before its first
// step, and marks them on the host (host::Document::MarkLiteral); the marks travel with
// their characters through every later edit, so each step asks the host, never the text.
#pragma once

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/routine.h"
#include "host/host.h"

namespace convert {

struct Span {
  long start = 0;
  long end = 0;
  bool operator==(const Span&) const = default;
};

// The code of a text as a GFM renderer reads it: fenced blocks (a fence left open runs to
// the end of what holds it), indented blocks, and code spans.
struct CodeSpans {
  std::vector<Span> blocks;   // opening fence's first back-tick to closing fence's end
  std::vector<Span> inlines;  // a code span, back-ticks included
  long unpairedFence = -1;    // where a last fence without a partner starts, or -1
  long unpairedFenceLength = 0;
};
CodeSpans FindCode(std::u16string_view text);

// Marks every code block and code span of the run's reading literal. Called once per run.
void MarkCode(host::Document& doc, Context& ctx);

// Whether any character of [start, end) is literal (code).
inline bool IsLiteral(host::Document& doc, long start, long end) {
  return doc.HasLiteral(start, end);
}
bool IsLiteral(host::Document& doc, host::Range& r);
// Whether the first character of `r` that is not a space is literal: how a paragraph-walking
// step tells a marker in code from one in prose (the rest of the line may hold code spans).
bool LeadIsLiteral(host::Document& doc, host::Range& r, const host::Text& text);

// Deletions recorded against a text snapshot, then made from the last to the first so no
// position moves before it is used; NewPosition maps a snapshot position to the document
// after all of them.
class Deletions {
 public:
  void Add(long start, long length) {
    if (length > 0) items_.push_back({start, start + length});
  }
  bool Empty() const { return items_.empty(); }
  void Apply(host::Document& doc);  // sorts; deletes them all at once (Document::ReplaceSpans)
  // Valid after Apply. Positions asked in rising order, or nearly, cost a step or two each.
  long NewPosition(long p) const;

 private:
  std::vector<Span> items_;
  std::vector<long> before_;  // total length deleted before items_[i]
  mutable size_t hint_ = 0;   // how many deletions start before the position asked last
};

}  // namespace convert
