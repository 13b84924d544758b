// The delimiters follow what Markdown with TeX math reads: an opening $ has no space after it,
// a closing $ no space before it and no digit after it, so "$5 and $10" stays text. On top of
// that an opening $ right after a letter or digit of a word ("US$5$") opens nothing. Code —
// fenced blocks and `spans` — is stepped over whole.
#include "convert/math/find.h"

namespace convert::math {

namespace {

constexpr char16_t kCr = 13;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == kCr || c == 11 || c == 0xA0 || c == 0x3000; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

class Finder {
 public:
  explicit Finder(std::u16string_view t) : t_(t), n_(static_cast<long>(t.size())) {}

  std::vector<MathSpan> Run() {
    long i = 0;
    while (i < n_) {
      if (i == 0 || t_[i - 1] == kCr) {
        long after = SkipFence(i);
        if (after != i) {
          i = after;
          continue;
        }
      }
      char16_t c = t_[i];
      if (c == u'`') {
        i = SkipCodeSpan(i);
      } else if (c == u'\\') {
        i = Backslash(i);
      } else if (c == u'$') {
        i = Dollar(i);
      } else {
        ++i;
      }
    }
    return std::move(found_);
  }

 private:
  std::u16string_view t_;
  long n_;
  std::vector<MathSpan> found_;

  long LineEnd(long i) const {
    while (i < n_ && t_[i] != kCr) ++i;
    return i;
  }

  // A paragraph opening a fenced code block (``` or ~~~, up to three spaces in): the position
  // after the paragraph that closes it, or after the document. Otherwise `i`.
  long SkipFence(long i) const {
    long p = i;
    while (p < n_ && p - i < 3 && t_[p] == u' ') ++p;
    if (p >= n_ || (t_[p] != u'`' && t_[p] != u'~')) return i;
    char16_t f = t_[p];
    long run = 0;
    while (p + run < n_ && t_[p + run] == f) ++run;
    if (run < 3) return i;
    for (long line = LineEnd(p) + 1; line < n_; line = LineEnd(line) + 1) {
      long q = line;
      while (q < n_ && q - line < 3 && t_[q] == u' ') ++q;
      long r = 0;
      while (q + r < n_ && t_[q + r] == f) ++r;
      if (r >= run) return LineEnd(q) + 1;
    }
    return n_;
  }

  // A run of backticks opens a code span closed by a run as long in the same paragraph.
  long SkipCodeSpan(long i) const {
    long run = 0;
    while (i + run < n_ && t_[i + run] == u'`') ++run;
    for (long j = i + run; j < n_ && t_[j] != kCr;) {
      if (t_[j] != u'`') {
        ++j;
        continue;
      }
      long r = 0;
      while (j + r < n_ && t_[j + r] == u'`') ++r;
      if (r == run) return j + r;
      j += r;
    }
    return i + run;
  }

  long Backslash(long i) {
    if (i + 1 >= n_) return i + 1;
    char16_t c = t_[i + 1];
    if (c == u'(' || c == u'[') {
      bool display = c == u'[';
      char16_t close = display ? u']' : u')';
      for (long j = i + 2; j + 1 < n_; ++j) {
        if (t_[j] == kCr && !display) break;
        if (t_[j] != u'\\') continue;
        if (t_[j + 1] == close) {
          if (!Blank(i + 2, j)) found_.push_back({i, j + 2, i + 2, j, display});
          return j + 2;
        }
        ++j;  // an escaped character, \\ included
      }
    }
    return i + 2;  // \$ stays a dollar, \\ a pair of backslashes
  }

  long Dollar(long i) {
    if (i + 1 < n_ && t_[i + 1] == u'$') {
      for (long j = i + 2; j + 1 < n_; ++j) {
        if (t_[j] == u'\\') {
          ++j;
          continue;
        }
        if (t_[j] == u'$' && t_[j + 1] == u'$') {
          if (Blank(i + 2, j)) return j + 2;
          found_.push_back({i, j + 2, i + 2, j, true});
          return j + 2;
        }
      }
      return i + 2;
    }
    if (i + 1 >= n_ || IsBlank(t_[i + 1]) || (i > 0 && IsWordChar(t_[i - 1]))) return i + 1;
    for (long j = i + 1; j < n_ && t_[j] != kCr; ++j) {
      if (t_[j] == u'\\') {
        if (j + 1 < n_ && t_[j + 1] != kCr) ++j;
        continue;
      }
      if (t_[j] != u'$') continue;
      // The first dollar decides: it closes the formula or nothing does.
      if (IsBlank(t_[j - 1]) || (j + 1 < n_ && IsDigit(t_[j + 1]))) return i + 1;
      found_.push_back({i, j + 1, i + 1, j, false});
      return j + 1;
    }
    return i + 1;
  }

  bool Blank(long from, long to) const {
    for (long k = from; k < to; ++k)
      if (!IsBlank(t_[k])) return false;
    return true;
  }
};

}  // namespace

bool MayHoldMath(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'$') return true;
    if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'(' || text[i + 1] == u'[')) return true;
  }
  return false;
}

std::vector<MathSpan> FindMath(std::u16string_view text) { return Finder(text).Run(); }

}  // namespace convert::math
