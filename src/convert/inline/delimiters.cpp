#include "convert/inline/delimiters.h"

#include <algorithm>
#include <array>

#include "host/host.h"
#include "host/text.h"

namespace convert {

bool IsUnicodeSpace(char32_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsPunctuation(char32_t c) {
  if (c < 0x80)
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 &&
          c != 0xBA && c != 0xBC && c != 0xBD && c != 0xBE) ||
         c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
         (c >= 0x2190 && c <= 0x23FF) || (c >= 0x2500 && c <= 0x27BF) ||
         (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
         (c >= 0x3014 && c <= 0x301F) || c == 0x30FB || (c >= 0xFE10 && c <= 0xFE19) ||
         (c >= 0xFE30 && c <= 0xFE6B) || (c >= 0xFF01 && c <= 0xFF0F) ||
         (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
         (c >= 0xFF5B && c <= 0xFF65);
}

bool IsCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) ||
         (c >= 0x3100 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

namespace {

// The code point that ends just before position i (paragraph start: a newline).
char32_t Before(std::u16string_view s, size_t i) {
  if (i == 0) return u'\n';
  char32_t c = s[i - 1];
  if (c >= 0xDC00 && c < 0xE000 && i >= 2 && s[i - 2] >= 0xD800 && s[i - 2] < 0xDC00)
    return 0x10000 + ((static_cast<char32_t>(s[i - 2]) - 0xD800) << 10) + (c - 0xDC00);
  return c;
}

char32_t At(std::u16string_view s, size_t i) {
  if (i >= s.size()) return u'\n';
  size_t k = i;
  return host::CodePointAt(s, k);
}

struct Delim {
  size_t pos;      // start of the run as typed
  size_t origLen;  // length as typed
  size_t left;     // markers not yet used, counted from the run's start ...
  size_t used;     // ... and from its start, those a closer has used (closers use their first)
  char16_t ch;
  bool canOpen, canClose, active;
};

bool BoundaryOutside(char32_t c) { return IsUnicodeSpace(c) || IsPunctuation(c) || IsCjk(c); }

// Whether a paragraph is only markers and spaces ("***", "_ _ _", "* * *"): a rule or a
// blank, never emphasis.
bool OnlyMarkers(std::u16string_view para) {
  size_t marks = 0;
  for (char16_t c : para) {
    if (c == u'*' || c == u'_' || c == u'-')
      ++marks;
    else if (c != u' ' && c != u'\t')
      return false;
  }
  return marks >= 3;
}

// The runs of `*`, `_` and `~` outside blocked characters that can open or close emphasis,
// by CommonMark's flanking rules.
std::vector<Delim> DelimiterRuns(std::u16string_view para, const std::vector<uint8_t>& blocked) {
  std::vector<Delim> ds;
  for (size_t i = 0; i < para.size();) {
    char16_t c = para[i];
    if ((c != u'*' && c != u'_' && c != u'~') || blocked[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < para.size() && para[j] == c && !blocked[j]) ++j;
    size_t len = j - i;
    char32_t prev = Before(para, i), next = At(para, j);
    bool leftFlank = !IsUnicodeSpace(next) && (!IsPunctuation(next) || BoundaryOutside(prev));
    bool rightFlank = !IsUnicodeSpace(prev) && (!IsPunctuation(prev) || BoundaryOutside(next));
    bool open = false, close = false;
    // Runs of four or more are blanks to fill in or rules, never markers; a "~" marker is
    // exactly two long.
    if (c == u'~' ? len == 2 : len <= 3) {
      if (c == u'_') {
        open = leftFlank && (!rightFlank || IsPunctuation(prev));
        close = rightFlank && (!leftFlank || IsPunctuation(next));
      } else {
        open = leftFlank;
        close = rightFlank;
      }
    }
    if (open || close) ds.push_back({i, len, len, 0, c, open, close, true});
    i = j;
  }
  return ds;
}

}  // namespace

std::vector<EmphasisPair> PairDelimiters(std::u16string_view para,
                                         const std::vector<uint8_t>& blocked) {
  std::vector<EmphasisPair> pairs;
  if (OnlyMarkers(para)) return pairs;
  std::vector<Delim> ds = DelimiterRuns(para, blocked);
  if (ds.size() < 2) return pairs;

  // CommonMark's process_emphasis with its openers-bottom memory, so a paragraph full of
  // unmatched markers costs linear time.
  // bottom[ch][closer can open][closer length mod 3]: openers below it need not be tried.
  auto chIndex = [](char16_t c) { return c == u'*' ? 0 : c == u'_' ? 1 : 2; };
  std::array<std::array<std::array<long, 3>, 2>, 3> bottom{};
  for (auto& a : bottom)
    for (auto& b : a) b.fill(-1);
  for (size_t ci = 0; ci < ds.size(); ++ci) {
    Delim& closer = ds[ci];
    if (!closer.canClose) continue;
    while (closer.left > 0) {
      long& floor = bottom[static_cast<size_t>(chIndex(closer.ch))][closer.canOpen ? 1 : 0]
                          [closer.origLen % 3];
      long found = -1;
      for (long oi = static_cast<long>(ci) - 1; oi > floor; --oi) {
        Delim& o = ds[static_cast<size_t>(oi)];
        if (!o.active || o.ch != closer.ch || !o.canOpen || o.left == 0) continue;
        if ((o.canClose || closer.canOpen) && (o.origLen + closer.origLen) % 3 == 0 &&
            !(o.origLen % 3 == 0 && closer.origLen % 3 == 0))
          continue;
        found = oi;
        break;
      }
      if (found < 0) {
        floor = static_cast<long>(ci) - 1;
        if (!closer.canOpen) closer.active = false;
        break;
      }
      Delim& o = ds[static_cast<size_t>(found)];
      size_t use = closer.ch == u'~' ? 2 : (o.left >= 2 && closer.left >= 2 ? 2 : 1);
      long openAt = static_cast<long>(o.pos + o.left - use);
      long closeAt = static_cast<long>(closer.pos + closer.used);
      // A span with nothing but spaces inside is no span.
      bool empty = true;
      for (long k = openAt + static_cast<long>(use); k < closeAt && empty; ++k)
        if (!IsUnicodeSpace(para[static_cast<size_t>(k)])) empty = false;
      if (empty) {
        closer.active = closer.canOpen;
        break;
      }
      // The same two runs paired again round the span just made ("***x***"): one pair of
      // three markers, bold and italic at once.
      if (!pairs.empty() && pairs.back().open == openAt + static_cast<long>(use) &&
          pairs.back().close + pairs.back().count == closeAt && pairs.back().ch == closer.ch) {
        pairs.back().open = openAt;
        pairs.back().count += static_cast<int>(use);
      } else {
        pairs.push_back({openAt, closeAt, static_cast<int>(use), closer.ch});
      }
      o.left -= use;
      closer.left -= use;
      closer.used += use;
      for (size_t k = static_cast<size_t>(found) + 1; k < ci; ++k) ds[k].active = false;
      if (o.left == 0) o.active = false;
    }
    if (closer.left == 0) closer.active = false;
  }
  return pairs;
}

namespace {

bool StartsWithAscii(std::u16string_view s, size_t i, std::u16string_view lit) {
  if (i + lit.size() > s.size()) return false;
  for (size_t k = 0; k < lit.size(); ++k) {
    char16_t a = s[i + k], b = lit[k];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

bool EndsAddress(char16_t c) {
  return IsUnicodeSpace(c) || c == u'<' || c == u'>' || c == u'"' || IsCjk(c) ||
         c == host::kObjectChar;
}

// A bare address from i: up to a space or a CJK character; trailing punctuation and a ")"
// that closes nothing inside it stay outside, as GFM's extended autolinks have it.
size_t BareAddressEnd(std::u16string_view s, size_t i) {
  size_t j = i;
  while (j < s.size() && !EndsAddress(s[j])) ++j;
  for (;;) {
    if (j <= i) break;
    char16_t c = s[j - 1];
    if (c == u'?' || c == u'!' || c == u'.' || c == u',' || c == u':' || c == u'*' || c == u'_' ||
        c == u'~' || c == u'\'' || c == u';') {
      --j;
      continue;
    }
    if (c == u')') {
      long depth = 0;
      for (size_t k = i; k < j; ++k) depth += s[k] == u'(' ? 1 : s[k] == u')' ? -1 : 0;
      if (depth < 0) {
        --j;
        continue;
      }
    }
    break;
  }
  return j;
}

}  // namespace

void BlockAddresses(std::u16string_view s, std::vector<uint8_t>& blocked) {
  const size_t n = s.size();
  auto block = [&](size_t a, size_t b) {
    for (size_t k = a; k < b && k < n; ++k) blocked[k] = 1;
  };
  for (size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    if (c == u'\\' && i + 1 < n) {
      char16_t e = s[i + 1];
      if (e == u'*' || e == u'_' || e == u'~' || e == u'`') blocked[i + 1] = 1;
      // A Windows path: a drive letter, a colon and a backslash, up to the next space.
      if (i >= 2 && s[i - 1] == u':' && ((s[i - 2] | 0x20) >= u'a' && (s[i - 2] | 0x20) <= u'z')) {
        size_t j = i;
        while (j < n && !IsUnicodeSpace(s[j]) && s[j] != u'"' && !IsCjk(s[j])) ++j;
        block(i, j);
        i = j - 1;
      }
      continue;
    }
    if (c == u']' && i + 1 < n && s[i + 1] == u'(') {
      // A destination with balanced parentheses, and its title.
      size_t j = i + 2;
      long depth = 1;
      while (j < n) {
        if (s[j] == u'(') ++depth;
        if (s[j] == u')' && --depth == 0) break;
        ++j;
      }
      if (j < n) {
        block(i + 2, j);
        i = j;
      }
      continue;
    }
    if (c == u'<') {
      size_t j = i + 1;
      while (j < n && s[j] != u'>' && !IsUnicodeSpace(s[j])) ++j;
      if (j < n && s[j] == u'>') {
        bool scheme = StartsWithAscii(s, i + 1, u"http://") ||
                      StartsWithAscii(s, i + 1, u"https://") ||
                      StartsWithAscii(s, i + 1, u"mailto:") || StartsWithAscii(s, i + 1, u"ftp://");
        if (scheme) {
          block(i + 1, j);
          i = j;
        }
      }
      continue;
    }
    if (c == u'h' || c == u'H' || c == u'f' || c == u'F' || c == u'w' || c == u'W') {
      bool start = i == 0 || !((s[i - 1] >= u'a' && s[i - 1] <= u'z') ||
                               (s[i - 1] >= u'A' && s[i - 1] <= u'Z'));
      if (start && (StartsWithAscii(s, i, u"http://") || StartsWithAscii(s, i, u"https://") ||
                    StartsWithAscii(s, i, u"ftp://") || StartsWithAscii(s, i, u"www."))) {
        size_t j = BareAddressEnd(s, i);
        block(i, j);
        if (j > i) i = j - 1;
      }
    }
  }
}

}  // namespace convert
