#include "platform/locale.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace platform {

namespace {

// One character of the locale's charset as UTF-16, or 0 when it is not exactly one BMP
// character in ASCII or UTF-8.
char16_t SingleChar(const char* s) {
  if (!s) return 0;
  size_t n = std::strlen(s);
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  if (n == 1 && u[0] < 0x80) return u[0];
  if (n == 2 && (u[0] >> 5) == 6 && (u[1] >> 6) == 2)
    return static_cast<char16_t>(((u[0] & 0x1F) << 6) | (u[1] & 0x3F));
  if (n == 3 && (u[0] >> 4) == 14 && (u[1] >> 6) == 2 && (u[2] >> 6) == 2)
    return static_cast<char16_t>(((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F));
  return 0;
}

NumberSeparators ReadLocale() {
  NumberSeparators out;
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return out;
  char16_t dec = SingleChar(nl_langinfo_l(RADIXCHAR, loc));
  char16_t grp = SingleChar(nl_langinfo_l(THOUSEP, loc));
  freelocale(loc);
  if (dec) out.decimal = dec;
  // The C locale names no group separator; a number written with "," still reads there.
  if (grp && grp != out.decimal) out.group = grp;
  if (out.group == out.decimal) out.group = out.decimal == u',' ? u'.' : u',';
  return out;
}

// Byte counts of the BMP, learnt from the GBK converter one character at a time as they
// are asked for (0 = not yet known).
class GbkTable {
 public:
  int Bytes(char16_t c) {
    std::lock_guard<std::mutex> lock(mu_);
    uint8_t& slot = known_[c];
    if (slot == 0) slot = static_cast<uint8_t>(Convert(c));
    return slot;
  }
  ~GbkTable() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }

 private:
  int Convert(char16_t c) {
    if (c < 0x80) return 1;
    if (c >= 0xD800 && c <= 0xDFFF) return 1;  // a lone surrogate: unwritable
    if (!opened_) {
      opened_ = true;
      cd_ = iconv_open("GBK", "UTF-16LE");
    }
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return Fallback(c);
    char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = sizeof in, ol = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd_, &ip, &il, &op, &ol);
    if (r == static_cast<size_t>(-1)) return 1;  // written as "?"
    size_t n = sizeof out - ol;
    return n == 0 ? 1 : static_cast<int>(n);
  }
  // Without a converter: everything beyond ASCII counts as double-byte.
  static int Fallback(char16_t) { return 2; }

  std::mutex mu_;
  std::array<uint8_t, 65536> known_{};
  bool opened_ = false;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

GbkTable& Gbk() {
  static GbkTable t;
  return t;
}

}  // namespace

NumberSeparators UserNumberSeparators() {
  static const NumberSeparators kSeparators = ReadLocale();
  return kSeparators;
}

int AnsiCharBytes(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp > 0xFFFF) return 1;  // beyond GBK: written as "?"
  return Gbk().Bytes(static_cast<char16_t>(cp));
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
