// What the wildcard matcher and the tests' reference matcher share: the pattern limits, the
// error an invalid pattern raises, `^nnn` codes, and what counts as a word character.
#pragma once

#include <cstddef>
#include <string_view>

namespace model::wildcard_syntax {

constexpr size_t kMaxPatternLength = 255;
constexpr size_t kMaxRepeatCount = 65535;

[[noreturn]] void ThrowInvalid();
// Raises for an empty pattern or one longer than kMaxPatternLength.
void CheckLength(std::u16string_view pattern);
// The character `^nnn` names (1 to 255).
char16_t CodePageChar(unsigned code);
bool IsWordUnit(char16_t c);

// Whether the character at i is part of a word; the low half of a surrogate pair goes with
// its high half, so no word boundary ever falls inside a pair.
template <typename Text>
bool IsWordAt(const Text& t, size_t i) {
  char16_t c = t[i];
  if (c >= 0xDC00 && c <= 0xDFFF && i > 0 && t[i - 1] >= 0xD800 && t[i - 1] <= 0xDBFF) {
    c = t[i - 1];
  }
  return IsWordUnit(c);
}

}  // namespace model::wildcard_syntax
