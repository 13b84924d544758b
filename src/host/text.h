// Small text helpers shared by the conversions: UTF-8/UTF-16 conversion and the
// space-only trim the routines use on paragraph text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

std::u16string Utf16(std::string_view utf8);

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
std::string Utf8(std::u16string_view utf16);

// The code point at in[i], a surrogate pair read whole and a lone surrogate read as U+FFFD;
// moves i to its last unit.
inline char32_t CodePointAt(std::u16string_view in, size_t& i) {
  char32_t cp = in[i];
  if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
      in[i + 1] < 0xE000) {
    cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
    ++i;
  } else if (cp >= 0xD800 && cp < 0xE000) {
    cp = 0xFFFD;
  }
  return cp;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Removes leading and trailing U+0020 only; tabs, CRs and full-width spaces stay.
std::u16string TrimSpaces(std::u16string_view s);
// The same for a string that is not needed after: trimmed where it is, without a copy.
std::u16string TrimSpaces(std::u16string&& s);
// The same as a view of `s`: nothing copied.
std::u16string_view TrimSpacesView(std::u16string_view s);

// Whether a and b are the same but for the case of ASCII letters (how part names and the
// host's English style names compare).
// A cell's text without the end-of-cell mark (CR BEL) its range's text ends with.
inline std::u16string CellContent(std::u16string s) {
  if (s.size() >= 2 && s[s.size() - 2] == u'\r' && s.back() == u'\a') s.resize(s.size() - 2);
  return s;
}
// The same as a view of `s`: nothing copied.
inline std::u16string_view CellContentView(std::u16string_view s) {
  if (s.size() >= 2 && s[s.size() - 2] == u'\r' && s.back() == u'\a') s.remove_suffix(2);
  return s;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// Text read from the host for the positions [start, end), laid out one character to a
// position into `out`: each CR BEL (a cell's or a row's end mark, one position) becomes CR,
// and the positions of `hidden` (spans the text does not show, sorted and apart) hold
// kHiddenChar. False when the text does not fill the room exactly; `out` then still has
// end - start characters, the text's own as far as they go, so a caller can go on with it.
bool LayOutText(std::u16string_view text, long start, long end,
                const std::vector<std::pair<long, long>>& hidden, std::u16string& out);

}  // namespace host
