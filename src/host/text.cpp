/*
 * Carries text between the UTF-8 of part names and messages and the UTF-16 of the host, and lines
 * up text read from the host with document positions. Utf16 decodes byte by byte and puts U+FFFD
 * for what it cannot read, while Utf8 leans on CodePointAt and AppendUtf8 from the header. The
 * functions share no state and may be called in any order.
 */
#include "host/text.h"

#include <algorithm>
#include <utility>

#include "host/host.h"

namespace host {

std::u16string Utf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      n = 4;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + n > in.size()) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is skipped, so a good character right after it is still read: C3 41 gives
    // U+FFFD and then "A".
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += n;
    // An overlong form (a "/" or a NUL in disguise) or a value past U+10FFFF is no character.
    // (Surrogates written one by one are let through: a pair of them is read as the pair.)
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
        cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 becomes F600 here, whose upper ten bits (3D) give D83D and lower ten (200) give
      // DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  // CodePointAt leaves i on the last unit it read, so the loop's ++i steps past a whole pair.
  for (size_t i = 0; i < in.size(); ++i) AppendUtf8(out, CodePointAt(in, i));
  return out;
}

std::u16string_view TrimSpacesView(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.substr(b, e - b);
}

std::u16string TrimSpaces(std::u16string_view s) { return std::u16string(TrimSpacesView(s)); }

std::u16string TrimSpaces(std::u16string&& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  // The tail goes first: e counts from the old beginning, which erase would shift.
  s.resize(e);
  s.erase(0, b);
  return std::move(s);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool LayOutText(std::u16string_view text, long start, long end,
                const std::vector<std::pair<long, long>>& hidden, std::u16string& out) {
  out.clear();
  out.reserve(end > start ? static_cast<size_t>(end - start) : 0);
  size_t i = 0;         // the next character of `text`
  bool ranOut = false;  // a shown position found the text used up
  auto shown = [&] {
    if (i >= text.size()) {
      ranOut = true;
      out.push_back(kHiddenChar);
      return;
    }
    char16_t c = text[i++];
    // The BEL is consumed with its CR, so two characters of text fill one position.
    if (c == kParagraphMark && i < text.size() && text[i] == u'\a') ++i;  // one mark
    out.push_back(c);
  };
  long p = start;
  for (const auto& [hs, he] : hidden) {
    // Both ends are cut to `end`. With positions 10 to 15, a hidden span 12 to 13 and the text
    // "abcd", out is a, b, kHiddenChar, c, d.
    for (; p < std::min(hs, end); ++p) shown();
    for (; p < std::min(he, end); ++p) out.push_back(kHiddenChar);
  }
  for (; p < end; ++p) shown();
  return !ranOut && i == text.size();
}

}  // namespace host
