// The user's number separators from the user's locale settings, and byte counts in the
// system's ANSI code page as the system itself converts.
#include "platform/locale.h"

#include "platform/win/windows_lean.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace platform {

namespace {

char16_t LocaleChar(LCTYPE type) {
  wchar_t buf[8] = {};
  int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 8);
  // n counts the terminating null: exactly one character is what we can use.
  return n == 2 ? static_cast<char16_t>(buf[0]) : 0;
}

NumberSeparators ReadLocale() {
  NumberSeparators out;
  char16_t dec = LocaleChar(LOCALE_SDECIMAL);
  char16_t grp = LocaleChar(LOCALE_STHOUSAND);
  if (dec) out.decimal = dec;
  if (grp && grp != out.decimal) out.group = grp;
  if (out.group == out.decimal) out.group = out.decimal == u',' ? u'.' : u',';
  return out;
}

// Byte counts of the BMP, learnt from the system's converter as they are asked for.
class AnsiTable {
 public:
  int Bytes(char16_t c) {
    std::lock_guard<std::mutex> lock(mu_);
    uint8_t& slot = known_[c];
    if (slot == 0) slot = static_cast<uint8_t>(Convert(c));
    return slot;
  }

 private:
  static int Convert(char16_t c) {
    if (c < 0x80) return 1;
    if (c >= 0xD800 && c <= 0xDFFF) return 1;
    wchar_t in = static_cast<wchar_t>(c);
    char out[8];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &in, 1, out, sizeof out, nullptr,
                                &usedDefault);
    // A character the code page cannot write becomes the one-byte "?".
    if (n <= 0 || usedDefault) return 1;
    return n;
  }

  std::mutex mu_;
  std::array<uint8_t, 65536> known_{};
};

AnsiTable& Ansi() {
  static AnsiTable t;
  return t;
}

}  // namespace

NumberSeparators UserNumberSeparators() {
  static const NumberSeparators kSeparators = ReadLocale();
  return kSeparators;
}

int AnsiCharBytes(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp > 0xFFFF) return 1;
  return Ansi().Bytes(static_cast<char16_t>(cp));
}

long AnsiByteCount(std::u16string_view s) {
  long n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      n += AnsiCharBytes(0x10000);
      ++i;
      continue;
    }
    n += AnsiCharBytes(c);
  }
  return n;
}

}  // namespace platform
