// What the user's locale and the system's code page say about text: the characters that
// write numbers, and how many bytes a character takes in the system's ANSI code page.
#pragma once

#include <string_view>

namespace platform {

struct NumberSeparators {
  char16_t decimal = u'.';
  char16_t group = u',';
};

// The user's number separators (LC_ALL, LC_NUMERIC, LANG as usual); "." and "," when the
// locale names none or cannot be loaded. Read once per process.
NumberSeparators UserNumberSeparators();

// Bytes a character takes in the system's ANSI code page. On this platform the code page is
// taken to be CP936 (GBK), the ANSI code page of a Chinese-language Windows: ASCII takes
// one byte, any other character GBK can write (CJK ideographs, full-width forms, Chinese
// punctuation, Greek, Cyrillic, box drawing, many symbols) two, and a character GBK cannot
// write one, as the "?" it is replaced by.
int AnsiCharBytes(char32_t codePoint);
// The byte length of a UTF-16 text in that code page; a surrogate pair is one character.
long AnsiByteCount(std::u16string_view text);

}  // namespace platform
