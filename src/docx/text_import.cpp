// Plain text (.md, .txt) as a new document: the text decoded, one paragraph per line.
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>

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

// Text that is not UTF-8 is taken for GB18030, the Chinese national encoding (a superset of
// GBK and GB2312, which is what a Chinese-language system writes).
std::string FromGb18030(const std::string& in, const std::string& path) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw LoadError(path + ": the text is not UTF-8, and GB18030 cannot be decoded here");
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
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
    iconv_close(cd);
    throw LoadError(path + ": the text is neither UTF-8 nor GB18030 (byte " +
                    std::to_string(in.size() - srcLeft) + ")");
  }
  iconv_close(cd);
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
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
    } else if ((c < 0x20 && c != host::kTab && c != host::kLineBreak && c != 12) ||
               c == 0xFFFE || c == 0xFFFF) {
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

// Text that the one-pass UTF-8 reading did not take: with a byte-order mark, or GB18030.
std::u16string Decode(const std::string& bytes, const std::string& path) {
  std::string_view s = bytes;
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") return host::Utf16(s.substr(3));
  if (s.size() >= 2 && s.substr(0, 2) == "\xFF\xFE") return FromUtf16(s.substr(2), false);
  if (s.size() >= 2 && s.substr(0, 2) == "\xFE\xFF") return FromUtf16(s.substr(2), true);
  return host::Utf16(FromGb18030(bytes, path));
}

}  // namespace

std::shared_ptr<model::Doc> ImportText(const std::string& path) {
  auto bytes = ReadFile(path);
  std::u16string text;
  std::string_view raw = *bytes;
  bool bom = raw.substr(0, 3) == "\xEF\xBB\xBF" || raw.substr(0, 2) == "\xFF\xFE" ||
             raw.substr(0, 2) == "\xFE\xFF";
  if (bom || !DecodeUtf8Paragraphs(raw, text)) {
    text = Decode(*bytes, path);
    ToParagraphs(text);
  }
  bytes.reset();
  // A line end at the very end of the file ends the last line rather than starting an
  // empty one.
  if (!text.empty() && text.back() == host::kParagraphMark) text.pop_back();
  auto doc = NewDocument();
  doc->ReplaceText(0, 0, text);
  doc->SetName(path);
  return doc;
}

}  // namespace docx
