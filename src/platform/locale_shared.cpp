#include <array>
#include <cstdint>
#include <mutex>

#include "platform/locale.h"
#include "platform/locale_source.h"

namespace platform {

namespace {

NumberSeparators ReadLocale() {
  NumberSeparators out;
  source::RawSeparators raw = source::ReadSeparators();
  if (raw.decimal) out.decimal = raw.decimal;
  // The C locale names no group separator; a number written with "," still reads there.
  if (raw.group && raw.group != out.decimal) out.group = raw.group;
  if (out.group == out.decimal) out.group = out.decimal == u',' ? u'.' : u',';
  return out;
}

// Byte counts of the BMP, learnt from the platform's converter one character at a time as
// they are asked for (0 = not yet known).
class CodePageTable {
 public:
  int Bytes(char16_t c) {
    if (c < 0x80) return 1;
    if (c >= 0xD800 && c <= 0xDFFF) return 1;  // a lone surrogate: unwritable
    std::lock_guard<std::mutex> lock(mu_);
    return Known(c);
  }
  // The bytes of every character of `s`, a pair of surrogates counting as one character
  // beyond the BMP: one lock for the whole text.
  long Count(std::u16string_view s) {
    long n = 0;
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t i = 0; i < s.size(); ++i) {
      char16_t c = s[i];
      if (c < 0x80) {
        ++n;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        // Beyond the BMP, written as "?"; a lone surrogate, unwritable: one byte either way.
        if (c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
        ++n;
      } else {
        n += Known(c);
      }
    }
    return n;
  }

 private:
  int Known(char16_t c) {
    uint8_t& slot = known_[c];
    if (slot == 0) slot = static_cast<uint8_t>(source::CodePageBytes(c));
    return slot;
  }

  std::mutex mu_;
  std::array<uint8_t, 65536> known_{};
};

CodePageTable& Table() {
  static CodePageTable t;
  return t;
}

}  // namespace

NumberSeparators UserNumberSeparators() {
  static const NumberSeparators kSeparators = ReadLocale();
  return kSeparators;
}

int AnsiCharBytes(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp > 0xFFFF) return 1;  // beyond the BMP: written as "?"
  return Table().Bytes(static_cast<char16_t>(cp));
}

long AnsiByteCount(std::u16string_view s) {
  // ASCII, the most of most text, is one byte each without a look at the table.
  size_t i = 0;
  while (i < s.size() && s[i] < 0x80) ++i;
  if (i == s.size()) return static_cast<long>(i);
  return static_cast<long>(i) + Table().Count(s.substr(i));
}

}  // namespace platform
