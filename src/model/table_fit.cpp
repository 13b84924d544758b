#include "model/table_fit.h"

#include <algorithm>

#include "host/text.h"

namespace model {

namespace {

// The space a cell takes beside its text: the default cell margins (0.19 cm each side) and
// the borders, with a little room for the differences between fonts.
constexpr long kCellMargins = 2 * 108 + 40;
// The body text size of a new document (五号) where a run sets none.
constexpr float kDefaultSize = 10.5f;

bool IsWide(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0xD800 && c <= 0xDBFF);
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Punctuation a line may not start with, and punctuation it may not end with.
bool NoBreakBefore(char16_t c) {
  return std::u16string_view(u"，。、；：？！）】》」』”’〉・…％,.;:?!)]}%").find(c) !=
         std::u16string_view::npos;
}
bool NoBreakAfter(char16_t c) {
  return std::u16string_view(u"（【《「『“‘〈([{$¥￥").find(c) != std::u16string_view::npos;
}

// A character's advance in thousandths of an em, on the wide side of the serif and sans
// fonts the word processors fall back on, so that a word measured here fits on the page.
long Advance(char16_t c) {
  if (IsWide(c)) return 1000;
  if (c >= 0xDC00 && c <= 0xDFFF) return 0;  // the second half of a pair counted above
  if (host::IsDigit(c)) return 640;
  if (c >= u'a' && c <= u'z') {
    switch (c) {
      case u'i':
      case u'j':
      case u'l':
        return 320;
      case u'f':
      case u't':
      case u'r':
        return 460;
      case u'm':
        return 950;
      case u'w':
        return 850;
      default:
        return 620;
    }
  }
  if (c >= u'A' && c <= u'Z') {
    switch (c) {
      case u'I':
      case u'J':
        return 400;
      case u'M':
      case u'W':
        return 1000;
      default:
        return 760;
    }
  }
  switch (c) {
    case u' ':
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'\'':
    case u'!':
    case u'|':
      return 330;
    case u'%':
    case u'@':
    case u'&':
      return 950;
    default:
      return c < 0x80 ? 640 : 760;
  }
}

}  // namespace

namespace {

// A run of CJK text up to this many characters, between spaces and punctuation, reads as a
// word (a name, a term: "阿里云", "云服务器"); a longer one is a sentence, which a line may
// break between any two characters.
constexpr size_t kShortCjkRun = 8;

// One character as measured: its width in twips and what it is.
struct Glyph {
  double width;
  char16_t c;
};

// The words of a line (no spaces, no breaks in it) and their widths: a short CJK run or any
// other text holds together but after a hyphen between letters; a long CJK run breaks beside
// each character, but for the punctuation held to its neighbours.
void Words(const std::vector<Glyph>& g, size_t b, size_t e, ColumnExtent& column) {
  auto put = [&](double w) {
    column.word = std::max(column.word, static_cast<long>(w + 0.999) + kCellMargins);
  };
  // Pieces end after CJK punctuation that closes a clause.
  size_t from = b;
  while (from < e) {
    size_t to = from;
    while (to < e && !(IsWide(g[to].c) && NoBreakBefore(g[to].c))) ++to;
    while (to < e && IsWide(g[to].c) && NoBreakBefore(g[to].c)) ++to;  // its punctuation
    size_t wide = 0;
    for (size_t i = from; i < to; ++i) wide += IsWide(g[i].c) ? 1 : 0;
    if (wide <= kShortCjkRun) {
      // A line may break after a hyphen between letters ("Connection-|oriented").
      double word = 0;
      for (size_t i = from; i < to; ++i) {
        word += g[i].width;
        if (g[i].c == u'-' && i > from && i + 1 < to && IsLetter(g[i - 1].c) &&
            IsLetter(g[i + 1].c)) {
          put(word);
          word = 0;
        }
      }
      put(word);
    } else {
      double word = 0;
      for (size_t i = from; i < to; ++i) {
        bool breakHere = i > from && (IsWide(g[i].c) || IsWide(g[i - 1].c)) &&
                         !NoBreakBefore(g[i].c) && !NoBreakAfter(g[i - 1].c);
        if (breakHere) {
          put(word);
          word = 0;
        }
        word += g[i].width;
      }
      put(word);
    }
    from = to;
  }
}

}  // namespace

void MeasureCellText(const Doc& doc, long start, long end, ColumnExtent& column) {
  const Story& st = doc.story();
  uint32_t lastId = UINT32_MAX;
  double scale = 0;  // twips per thousandth of an em for the current format
  std::vector<Glyph> g;
  g.reserve(static_cast<size_t>(end - start));
  for (long i = start; i < end; ++i) {
    char16_t c = st.CharAt(i);
    uint32_t id = st.FormatAt(i);
    if (id != lastId) {
      lastId = id;
      const CharFormat& f = doc.charFormats().Get(id);
      double size = std::max(f.size.value_or(kDefaultSize), kDefaultSize);
      double weight = f.bold.value_or(false) ? 1.1 : 1.0;
      double width = f.scaling.value_or(100) / 100.0;
      scale = size * 20 / 1000 * weight * std::max(width, 0.0);
    }
    g.push_back({static_cast<double>(Advance(c)) * scale, c});
  }
  auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; };
  auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n' || c == 11; };
  size_t n = g.size();
  for (size_t ls = 0; ls <= n;) {
    size_t le = ls;
    double line = 0;
    while (le < n && !isBreak(g[le].c)) line += g[le++].width;
    column.line = std::max(column.line, static_cast<long>(line + 0.999) + kCellMargins);
    for (size_t ws = ls; ws < le;) {
      if (isSpace(g[ws].c)) {
        ++ws;
        continue;
      }
      size_t we = ws;
      while (we < le && !isSpace(g[we].c)) ++we;
      Words(g, ws, we, column);
      ws = we;
    }
    ls = le + 1;
  }
}

std::vector<long> FitColumns(const std::vector<ColumnExtent>& columns, long textWidth) {
  size_t n = columns.size();
  std::vector<long> lo(n), hi(n);
  long sumLo = 0, sumHi = 0;
  for (size_t j = 0; j < n; ++j) {
    lo[j] = std::max(columns[j].word, 1L);
    hi[j] = std::max({lo[j], columns[j].line, columns[j].preferred});
    sumLo += lo[j];
    sumHi += hi[j];
  }
  if (sumHi <= textWidth) return hi;
  if (sumLo <= textWidth) {
    // What is left past the words goes to the columns whose text still has to wrap, by how
    // much of it there is.
    long spare = textWidth - sumLo, wants = sumHi - sumLo;
    std::vector<long> out(n);
    for (size_t j = 0; j < n; ++j)
      out[j] = lo[j] +
               static_cast<long>(static_cast<double>(spare) * static_cast<double>(hi[j] - lo[j]) /
                                 static_cast<double>(wants));
    return out;
  }
  // The words do not all fit: a cap that the widest words are cut to, so that the columns
  // under it keep theirs whole and together they fill the text width.
  std::vector<long> sorted = lo;
  std::sort(sorted.begin(), sorted.end());
  long below = 0;
  long cap = textWidth / static_cast<long>(n);
  for (size_t k = 0; k < n; ++k) {
    long rest = static_cast<long>(n - k);
    long share = (textWidth - below) / rest;
    if (sorted[k] > share) {
      cap = share;
      break;
    }
    below += sorted[k];
  }
  std::vector<long> out(n);
  for (size_t j = 0; j < n; ++j) out[j] = std::max(std::min(lo[j], cap), 1L);
  return out;
}

}  // namespace model
