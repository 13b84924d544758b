// The portable form of literal marks: one live range per marked span. The host moves the
// ranges as the document is edited, so the marks stay on their characters.
#include <algorithm>

#include "host/host.h"

namespace host {

void Document::MarkLiteral(long start, long end) {
  if (end > start) literals_.push_back(Range(start, end));
}

std::vector<std::pair<long, long>> Document::LiteralSpans(long start, long end) {
  std::vector<std::pair<long, long>> out;
  for (const auto& r : literals_) {
    long s = std::max(start, r->Start()), e = std::min(end, r->End());
    if (s < e) out.emplace_back(s, e);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Document::HasLiteral(long start, long end) {
  for (const auto& r : literals_)
    if (r->Start() < end && start < r->End()) return true;
  return false;
}

void Document::ClearLiterals() { literals_.clear(); }

}  // namespace host
