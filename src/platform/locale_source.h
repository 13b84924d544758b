// What each platform reads from its own services for the locale layer (platform/locale.cpp
// on POSIX, platform/win/locale.cpp on Windows); platform/locale_shared.cpp builds the rest
// on it the same way everywhere.
#pragma once

namespace platform::source {

// The locale's decimal and group separators, each 0 where it names none that is one
// character.
struct RawSeparators {
  char16_t decimal = 0;
  char16_t group = 0;
};
RawSeparators ReadSeparators();

// Bytes a BMP character other than ASCII and surrogates takes in the ANSI code page; 1 for
// one the code page cannot write (it becomes "?"). Called once per character, never
// concurrently.
int CodePageBytes(char16_t c);

}  // namespace platform::source
