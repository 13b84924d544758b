// The user's number separators from the user's locale settings, and byte counts in the
// system's ANSI code page as the system itself converts.
#include "platform/locale_source.h"
#include "platform/win/windows_lean.h"

namespace platform::source {

namespace {

char16_t LocaleChar(LCTYPE type) {
  wchar_t buf[8] = {};
  int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 8);
  // n counts the terminating null: exactly one character is what we can use.
  return n == 2 ? static_cast<char16_t>(buf[0]) : 0;
}

}  // namespace

RawSeparators ReadSeparators() {
  return {LocaleChar(LOCALE_SDECIMAL), LocaleChar(LOCALE_STHOUSAND)};
}

int CodePageBytes(char16_t c) {
  wchar_t in = static_cast<wchar_t>(c);
  char out[8];
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &in, 1, out, sizeof out, nullptr,
                              &usedDefault);
  // A character the code page cannot write becomes the one-byte "?".
  if (n <= 0 || usedDefault) return 1;
  return n;
}

}  // namespace platform::source
