#include "support/table_text.h"

#include <string_view>

#include "host/host.h"

namespace fixture {

std::u16string BuildTableText(const std::vector<std::u16string>& rowTexts) {
  size_t total = 0;
  for (const auto& line : rowTexts) total += line.size();
  std::u16string out;
  out.reserve(total);
  for (const auto& line : rowTexts) {
    std::u16string_view rest(line);
    // The empty items in front of leading "|" characters go.
    bool leading = true;
    for (;;) {
      size_t bar = rest.find(u'|');
      std::u16string_view item = rest.substr(0, bar);
      if (!(leading && item.empty())) {
        leading = false;
        size_t b = 0, e = item.size();
        while (b < e && item[b] == u' ') ++b;
        while (e > b && item[e - 1] == u' ') --e;
        for (char16_t c : item.substr(b, e - b))
          out.push_back(c == u'\r' || c == u'\n' ? host::kLineBreak : c);
        if (bar != std::u16string_view::npos) out.push_back(u'|');
      }
      if (bar == std::u16string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
  }
  // A closing "|" leaves an empty cell before the row's end: drop it, in place.
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == u'|' && i + 1 < out.size() && out[i + 1] == host::kLineBreak) continue;
    out[kept++] = out[i];
  }
  out.resize(kept);
  return out;
}

}  // namespace fixture
