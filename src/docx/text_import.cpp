// Plain text (.md, .txt) as a new document: the text decoded, one paragraph per line.
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "docx/docx.h"
#include "docx/package.h"
#include "host/host.h"
#include "host/text.h"

namespace docx {

namespace {

std::u16string FromUtf16(std::string_view s, bool bigEndian) {
  std::u16string out;
  out.reserve(s.size() / 2);
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return out;
}

// Where a byte of the text stands, as a person looks for it: "offset 35 (line 4)", the
// offset counted from the file's first byte, 0 for the first.
std::string Place(std::string_view s, size_t offset) {
  size_t line = 1;
  for (size_t i = 0; i < offset && i < s.size(); ++i)
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++line;
  return "offset " + std::to_string(offset) + " (line " + std::to_string(line) + ")";
}

std::string Hex(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// The bytes of a UTF-8 character that begins with `c`, or 0 when no character does.
size_t Utf8Length(unsigned char c) {
  return (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
}

// How far `s` is UTF-8: the characters of more than one byte that are well formed, the
// bytes that belong to none, and the first of those.
struct Utf8Scan {
  size_t good = 0, bad = 0;
  size_t firstBad = std::string_view::npos;
  // The only fault is the last character, begun but cut short by the end of the file.
  bool cutAtEnd = false;
};

Utf8Scan ScanUtf8(std::string_view s) {
  Utf8Scan r;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = Utf8Length(c);
    bool ok = len != 0 && i + len <= n;
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; ok && k < len; ++k) {
      ok = (p[i + k] >> 6) == 2;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    ok = ok && !((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                 (len == 4 && cp < 0x10000) || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF);
    if (ok) {
      ++r.good;
      i += len;
      continue;
    }
    if (r.bad++ == 0) {
      r.firstBad = i;
      bool cut = len != 0 && i + len > n;
      for (size_t k = i + 1; cut && k < n; ++k) cut = (p[k] >> 6) == 2;
      r.cutAtEnd = cut;
    }
    ++i;
  }
  return r;
}

// What GB18030 makes of bytes that are not UTF-8, when they read as it wholly and
// plausibly: as Chinese text, whose two-byte characters mostly lie in the common set
// (GB2312: both bytes A1 to FE), with no character of the private use area (the encoding's
// user-defined rows, which no ordinary text uses). UTF-8 or a Western encoding read as
// GB18030 gives mostly characters outside that set. Otherwise nullopt; for text that looks
// like GB18030, `*cutAt` tells where it ends inside a character that reads well up to there,
// or `*badAt` where a byte belongs to no character.
std::optional<std::string> FromGb18030(std::string_view in, size_t* cutAt, size_t* badAt) {
  *cutAt = *badAt = std::string_view::npos;
  size_t common = 0, other = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  for (size_t i = 0; i < in.size();) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (i + 1 >= in.size()) break;  // iconv names the end
    unsigned char d = p[i + 1];
    if (d >= 0x30 && d <= 0x39) {  // four bytes: characters outside the two-byte table
      i += 4;
      continue;
    }
    (c >= 0xA1 && c <= 0xF7 && d >= 0xA1 ? common : other) += 1;
    i += 2;
  }
  if (other > common) return std::nullopt;
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  bool whole = true;
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    (errno == EINVAL ? *cutAt : *badAt) = in.size() - srcLeft;
    whole = false;
    break;
  }
  iconv_close(cd);
  if (!whole) return std::nullopt;
  out.resize(static_cast<size_t>(dst - out.data()));
  // U+E000 to U+F8FF: EE 80 80 to EF A3 BF.
  for (size_t i = 0; i + 2 < out.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(out[i]),
                  b = static_cast<unsigned char>(out[i + 1]);
    if (a == 0xEE || (a == 0xEF && b >= 0x80 && b <= 0xA3)) return std::nullopt;
  }
  return out;
}

// Refuses `file`, which is not UTF-8 where `scan` found it first, naming that place.
[[noreturn]] void NotUtf8(const std::string& path, std::string_view file, const Utf8Scan& scan,
                          const std::string& because) {
  if (scan.cutAtEnd)
    throw LoadError(path + ": the file ends inside a character: the UTF-8 character begun at " +
                    Place(file, scan.firstBad) + " is cut short");
  unsigned char c = static_cast<unsigned char>(file[scan.firstBad]);
  throw LoadError(path + ": not UTF-8 text: the byte " + Hex(c) + " at " +
                  Place(file, scan.firstBad) + " is not part of a UTF-8 character" + because);
}

// A document's text: line ends become paragraph marks (CR LF, LF and CR each end a line),
// other control characters and the non-characters U+FFFE and U+FFFF go. Done in place: the
// result is never longer than the text.
void ToParagraphs(std::u16string& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      text[out++] = host::kParagraphMark;
    } else if (c == u'\n') {
      text[out++] = host::kParagraphMark;
    } else if ((c < 0x20 && c != host::kTab && c != host::kLineBreak && c != 12) || c == 0xFFFE ||
               c == 0xFFFF) {
      continue;  // other control characters and non-characters have no place in a document
    } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] < 0xE000) {
      text[out++] = c;
      text[out++] = text[++i];
    } else if (c >= 0xD800 && c < 0xE000) {
      text[out++] = 0xFFFD;  // half a pair (a UTF-16 file cut or spliced) stands for nothing
    } else {
      text[out++] = c;
    }
  }
  text.resize(out);
}

// The common case in one pass: UTF-8 without a byte-order mark, decoded, checked and cut into
// paragraphs as ToParagraphs does. Plain ASCII text goes eight bytes at a time. False when
// the bytes are not UTF-8 (`out` is then undefined).
bool DecodeUtf8Paragraphs(std::string_view s, std::u16string& out) {
  out.resize(s.size());  // never more UTF-16 units than UTF-8 bytes
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes, none a control character.
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      constexpr uint64_t kHigh = 0x8080808080808080ull;
      if (((w | (w - 0x2020202020202020ull)) & kHigh) == 0) {
        for (int k = 0; k < 8; ++k) o[k] = p[i + k];
        o += 8;
        i += 8;
        continue;
      }
    }
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      if (c >= 0x20 || c == host::kTab || c == host::kLineBreak || c == 12) {
        *o++ = c;
      } else if (c == '\r') {
        if (i < n && p[i] == '\n') ++i;
        *o++ = host::kParagraphMark;
      } else if (c == '\n') {
        *o++ = host::kParagraphMark;
      }  // other control characters go
      continue;
    }
    size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = p[i + k];
      if ((cc >> 6) != 2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
      return false;
    i += len;
    if (cp == 0xFFFE || cp == 0xFFFF) continue;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return true;
}

// Text that the one-pass UTF-8 reading did not take. UTF-16 is known by its byte-order
// mark; UTF-8 with its mark is UTF-8 whatever follows. Without a mark, text that is not
// UTF-8 is GB18030, the Chinese national encoding (a superset of GBK and GB2312, which is
// what a Chinese-language system writes), when it reads as that wholly and plausibly; a
// file that is UTF-8 but for a few bytes is never taken for it.
std::u16string Decode(const std::string& bytes, const std::string& path) {
  std::string_view s = bytes;
  if (s.size() >= 2 && s.substr(0, 2) == "\xFF\xFE") return FromUtf16(s.substr(2), false);
  if (s.size() >= 2 && s.substr(0, 2) == "\xFE\xFF") return FromUtf16(s.substr(2), true);
  Utf8Scan scan = ScanUtf8(s);
  if (s.substr(0, 3) == "\xEF\xBB\xBF") {
    if (scan.bad == 0) return host::Utf16(s.substr(3));
    NotUtf8(path, s, scan, " (the file begins with the UTF-8 byte-order mark)");
  }
  if (scan.bad == 0) return host::Utf16(s);
  if (scan.cutAtEnd || scan.good >= scan.bad) NotUtf8(path, s, scan, "");
  size_t cutAt, badAt;
  if (auto gb = FromGb18030(s, &cutAt, &badAt)) return host::Utf16(*gb);
  if (cutAt != std::string_view::npos)
    throw LoadError(path + ": the file ends inside a character: the GB18030 character begun at " +
                    Place(s, cutAt) + " is cut short");
  if (badAt != std::string_view::npos)
    throw LoadError(path + ": neither UTF-8 nor GB18030 text: read as GB18030 (as most of it " +
                    "reads), the byte " + Hex(static_cast<unsigned char>(s[badAt])) + " at " +
                    Place(s, badAt) + " is not part of a character");
  NotUtf8(path, s, scan, ", nor does the text read as GB18030");
}

}  // namespace

std::shared_ptr<model::Doc> ImportText(const std::string& path) {
  return ImportTextBytes(ReadFile(path), InputName(path));
}

std::shared_ptr<model::Doc> ImportTextBytes(std::shared_ptr<const std::string> bytes,
                                            const std::string& path) {
  std::u16string text;
  std::string_view raw = *bytes;
  auto tooLarge = [&] {
    throw LoadError(path + ": too large: the text has more than " +
                    std::to_string(kMaxTextUnits / 1000000) +
                    " million characters, the most one document may hold");
  };
  // UTF-8 takes a unit of UTF-16 for each byte that begins a character, two for one of
  // four bytes: counted before anything is decoded, when the bytes alone could be too many.
  if (raw.size() > kMaxTextUnits) {
    size_t units = 0;
    for (unsigned char c : raw) units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    if (units > kMaxTextUnits) tooLarge();
  }
  bool bom = raw.substr(0, 3) == "\xEF\xBB\xBF" || raw.substr(0, 2) == "\xFF\xFE" ||
             raw.substr(0, 2) == "\xFE\xFF";
  if (bom || !DecodeUtf8Paragraphs(raw, text)) {
    text = Decode(*bytes, path);
    ToParagraphs(text);
  }
  bytes.reset();
  if (text.size() > kMaxTextUnits) tooLarge();
  // A line end at the very end of the file ends the last line rather than starting an
  // empty one.
  if (!text.empty() && text.back() == host::kParagraphMark) text.pop_back();
  auto doc = NewDocument();
  doc->ReplaceText(0, 0, text);
  doc->SetName(path);
  return doc;
}

}  // namespace docx
