// The delimiters follow what Markdown with TeX math reads: an opening $ has no space after it,
// a closing $ no space before it and no digit after it, so "$5 and $10" stays text. On top of
// that an opening $ right after a letter or digit of a word ("US$5$") opens nothing. Code (the
// literal spans the run marked) is stepped over whole and ends any formula before it.
#include "convert/math/find.h"

#include <algorithm>

#include "host/char_scan.h"
#include "host/text.h"

namespace convert::math {

namespace {

constexpr char16_t kCr = 13;

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == kCr || c == 11 || c == 0xA0 || c == 0x3000;
}
using host::IsDigit;
bool IsWordChar(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

class Finder {
 public:
  Finder(std::u16string_view t, const std::vector<std::pair<long, long>>& literal)
      : t_(t), n_(static_cast<long>(t.size())), literal_(literal) {}

  std::vector<MathSpan> Run() {
    long i = 0;
    size_t k = 0;  // the first code span not wholly before i
    while (i < n_) {
      while (k < literal_.size() && literal_[k].second <= i) ++k;
      if (k < literal_.size() && literal_[k].first <= i) {
        i = literal_[k].second;
        continue;
      }
      // A formula ends before the next code, as code cannot stand in one.
      end_ = k < literal_.size() ? std::min(n_, literal_[k].first) : n_;
      char16_t c = t_[i];
      if (c == u'\\') {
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
  const std::vector<std::pair<long, long>>& literal_;
  long end_ = 0;  // where the formula being read must end by
  std::vector<MathSpan> found_;

  long Backslash(long i) {
    if (i + 1 >= end_) return i + 1;
    char16_t c = t_[i + 1];
    if (c == u'(' || c == u'[') {
      bool display = c == u'[';
      char16_t close = display ? u']' : u')';
      for (long j = i + 2; j + 1 < end_; ++j) {
        if (t_[j] == kCr && (!display || BlankLineAfter(j))) break;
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
    if (i + 1 < end_ && t_[i + 1] == u'$') {
      for (long j = i + 2; j + 1 < end_; ++j) {
        if (t_[j] == kCr && BlankLineAfter(j)) break;
        if (t_[j] == u'\\') {
          if (t_[j + 1] != kCr) ++j;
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
    if (i + 1 >= end_ || IsBlank(t_[i + 1]) || (i > 0 && IsWordChar(t_[i - 1]))) return i + 1;
    for (long j = i + 1; j < end_ && t_[j] != kCr; ++j) {
      if (t_[j] == u'\\') {
        if (j + 1 < end_ && t_[j + 1] != kCr) ++j;
        continue;
      }
      if (t_[j] != u'$') continue;
      // The first dollar decides: it closes the formula or nothing does.
      if (IsBlank(t_[j - 1]) || (j + 1 < end_ && IsDigit(t_[j + 1]))) return i + 1;
      found_.push_back({i, j + 1, i + 1, j, false});
      return j + 1;
    }
    return i + 1;
  }

  // A blank line ends a display formula unclosed, as it ends one in LaTeX: an opening $$
  // without its closing one never swallows the paragraphs after it.
  bool BlankLineAfter(long cr) const {
    long k = cr + 1;
    while (k < n_ && (t_[k] == u' ' || t_[k] == u'\t')) ++k;
    return k >= n_ || t_[k] == kCr;
  }

  bool Blank(long from, long to) const {
    for (long k = from; k < to; ++k)
      if (!IsBlank(t_[k])) return false;
    return true;
  }
};

}  // namespace

bool MayHoldMath(std::u16string_view text) {
  for (size_t i = host::NextOf(text, 0, {u'$', u'\\', u'$', u'\\'}); i < text.size();
       i = host::NextOf(text, i + 1, {u'$', u'\\', u'$', u'\\'})) {
    if (text[i] == u'$') return true;
    if (i + 1 < text.size() && (text[i + 1] == u'(' || text[i + 1] == u'[')) return true;
  }
  return false;
}

std::vector<MathSpan> FindMath(std::u16string_view text,
                               const std::vector<std::pair<long, long>>& literal) {
  return Finder(text, literal).Run();
}

}  // namespace convert::math
