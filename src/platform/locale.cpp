// POSIX: the separators from the user's locale (LC_ALL, LC_NUMERIC, LANG), byte counts from
// iconv's GBK converter.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "platform/locale_source.h"

namespace platform::source {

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

// The converter, opened on first use and kept for the process.
struct GbkConverter {
  GbkConverter() : cd(iconv_open("GBK", "UTF-16LE")) {}
  ~GbkConverter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t cd;
};

}  // namespace

RawSeparators ReadSeparators() {
  RawSeparators out;
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return out;
  out.decimal = SingleChar(nl_langinfo_l(RADIXCHAR, loc));
  out.group = SingleChar(nl_langinfo_l(THOUSEP, loc));
  freelocale(loc);
  return out;
}

int CodePageBytes(char16_t c) {
  static GbkConverter gbk;
  // Without a converter: everything beyond ASCII counts as double-byte.
  if (gbk.cd == reinterpret_cast<iconv_t>(-1)) return 2;
  char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = sizeof in, ol = sizeof out;
  iconv(gbk.cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(gbk.cd, &ip, &il, &op, &ol);
  if (r == static_cast<size_t>(-1)) return 1;  // written as "?"
  size_t n = sizeof out - ol;
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace platform::source
