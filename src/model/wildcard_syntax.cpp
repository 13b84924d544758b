// The pattern syntax the matcher and the tests' reference matcher share.
#include "model/wildcard_syntax.h"

#include "host/host.h"

namespace model::wildcard_syntax {

void ThrowInvalid() {
  throw host::Error("The Find What text contains a Pattern Match expression which is not valid");
}

void CheckLength(std::u16string_view pattern) {
  if (pattern.size() > kMaxPatternLength) throw host::Error("String parameter too long");
  if (pattern.empty()) ThrowInvalid();
}

// `^nnn` names a Windows-1252 code, the code page the host's dialogs use; it differs from
// Unicode only in 0x80-0x9F (the five unassigned slots keep their own value).
char16_t CodePageChar(unsigned code) {
  static constexpr char16_t k80To9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (code >= 0x80 && code <= 0x9F) return k80To9F[code - 0x80];
  return static_cast<char16_t>(code);
}

// Letters (CJK included) and digits are word characters; punctuation, symbols, spaces and
// `_` are not. Without a Unicode database this goes by blocks: everything outside the
// punctuation and symbol blocks below counts as a letter.
bool IsWordUnit(char16_t c) {
  if (c < 0x80) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  }
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;  // ª µ º among Latin-1 signs
  if (c == 0xD7 || c == 0xF7) return false;                  // × ÷
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, dingbats
  if (c >= 0x2E00 && c <= 0x2E7F) return false;  // supplemental punctuation
  if (c >= 0x3000 && c <= 0x303F) return c >= 0x3005 && c <= 0x3007;  // CJK punctuation
  // A supplementary character is judged by its high surrogate: the historic scripts of
  // plane 1 and the CJK ideographs of planes 2 and 3 are letters; emoji and symbols are not.
  if (c >= 0xD800 && c <= 0xDBFF) return c <= 0xD82F || (c >= 0xD840 && c <= 0xD8BF);
  if (c >= 0xDC00 && c <= 0xF8FF) return false;  // lone low surrogate, private use
  if (c >= 0xFE10 && c <= 0xFE1F) return false;  // vertical punctuation
  if (c >= 0xFE30 && c <= 0xFE6F) return false;  // CJK compatibility and small forms
  if (c >= 0xFF00 && c <= 0xFFEF) {              // full-width and half-width forms
    return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
           (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF66 && c <= 0xFFDC);
  }
  return c < 0xFFF0;  // U+FFF0 on, the object character among them, is not
}

}  // namespace model::wildcard_syntax
