// Where the web addresses of a text are (FindAutolinks), apart from the step that links them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host/char_scan.h"

namespace convert {

struct Autolink {
  long start = 0, end = 0;  // the span that becomes the link, brackets included
  std::u16string address;
  bool angle = false;       // <…>: the brackets go, the address is shown
};

namespace autolink {

inline char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

// Whether text[i..] starts with the lower-case ASCII `word`, in any case.
inline bool StartsWithNoCase(const std::u16string& text, size_t i, std::u16string_view word) {
  if (i + word.size() > text.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (Lower(text[i + k]) != word[k]) return false;
  return true;
}

inline bool AsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// What no address holds: white space and controls (paragraph and cell marks, line breaks,
// objects among them), "<", and CJK or full-width characters and punctuation.
inline bool EndsAddress(char16_t c) {
  return c <= u' ' || c == u'<' || c == 0x7F || c == 0xA0 || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x2E80 && c <= 0xFFEF) || c == 0xFFFC;
}

// Length of a bare address starting at text[i] ("http://" or "https://" there), trailing
// punctuation and an unbalanced ")" left outside; 0 when no address starts there.
inline size_t BareLength(const std::u16string& text, size_t i) {
  size_t scheme = StartsWithNoCase(text, i, u"https://") ? 8
                  : StartsWithNoCase(text, i, u"http://") ? 7
                                                           : 0;
  if (!scheme) return 0;
  size_t end = i + scheme;
  while (end < text.size() && !EndsAddress(text[end])) ++end;
  for (;;) {
    if (end <= i + scheme) return 0;
    char16_t c = text[end - 1];
    if (std::u16string_view(u"?!.,:*_~'\"").find(c) != std::u16string_view::npos) {
      --end;
    } else if (c == u')') {
      long open = 0, close = 0;
      for (size_t k = i; k < end; ++k) open += text[k] == u'(', close += text[k] == u')';
      if (close <= open) break;
      --end;
    } else if (c == u';') {
      // An entity reference at the end ("&amp;") stays outside.
      size_t k = end - 1;
      while (k > i + scheme && AsciiAlnum(text[k - 1])) --k;
      if (k > i + scheme && text[k - 1] == u'&' && k < end - 1)
        end = k - 1;
      else
        break;
    } else {
      break;
    }
  }
  // A domain: at least one letter, digit, "-" or "_" right after the scheme.
  char16_t first = text[i + scheme];
  if (!(AsciiAlnum(first) || first == u'-' || first == u'_' || first >= 0x80)) return 0;
  return end - i;
}

}  // namespace autolink

// The autolinks of a text, in order; `literal(s, e)` tells code, asked in order of rising s.
template <typename Literal>
std::vector<Autolink> FindAutolinks(const std::u16string& text, Literal&& literal) {
  using namespace autolink;
  std::vector<Autolink> out;
  constexpr std::array<char16_t, 4> kStarts = {u'<', u'h', u'H', u'<'};
  for (size_t i = host::NextOf(text, 0, kStarts); i < text.size();
       i = host::NextOf(text, i + 1, kStarts)) {
    char16_t c = text[i];
    if (c == u'<') {
      size_t scheme = StartsWithNoCase(text, i + 1, u"https://") ? 8
                      : StartsWithNoCase(text, i + 1, u"http://") ? 7
                      : StartsWithNoCase(text, i + 1, u"mailto:") ? 7
                                                                   : 0;
      if (!scheme) continue;
      size_t close = i + 1 + scheme;
      while (close < text.size() && text[close] > u' ' && text[close] != u'<' &&
             text[close] != u'>' && text[close] != 0xFFFC)
        ++close;
      if (close >= text.size() || text[close] != u'>' || close == i + 1 + scheme) continue;
      if (literal(static_cast<long>(i), static_cast<long>(close) + 1)) continue;
      out.push_back({static_cast<long>(i), static_cast<long>(close) + 1,
                     text.substr(i + 1, close - i - 1), true});
      i = close;
    } else if (c == u'h' || c == u'H') {
      // Inside a word ("xhttp://") or a path ("a/http://") is no address.
      if (i > 0 && (AsciiAlnum(text[i - 1]) || text[i - 1] == u'/' || text[i - 1] == u'\\'))
        continue;
      size_t n = BareLength(text, i);
      if (!n) continue;
      // A link's or a definition's destination is the link markup's to convert or to keep.
      bool markup = (i >= 2 && text[i - 1] == u'(' && text[i - 2] == u']') ||
                    (i >= 3 && text[i - 1] == u'<' && text[i - 2] == u'(' && text[i - 3] == u']');
      size_t b = i;
      while (b > 0 && (text[b - 1] == u' ' || text[b - 1] == u'\t')) --b;
      markup = markup || (b >= 2 && b < i && text[b - 1] == u':' && text[b - 2] == u']');
      if (markup || literal(static_cast<long>(i), static_cast<long>(i + n))) {
        i += n - 1;
        continue;
      }
      out.push_back({static_cast<long>(i), static_cast<long>(i + n), text.substr(i, n), false});
      i += n - 1;
    }
  }
  return out;
}

}  // namespace convert
