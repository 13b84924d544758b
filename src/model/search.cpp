/*
 * Finds plain and wildcard patterns in the story's two-part text and remembers how much of the
 * document's front holds no match. PlainPattern folds its text once, then jumps between possible
 * first characters before comparing in full. A Searcher takes up the memo the document keeps for
 * the pattern and its options, compiling it on first use, and cuts the clean prefix back by the
 * edits noted since. That cut happens only in the constructor, so a new Searcher is needed after
 * an edit.
 */
#include "model/search.h"

#include <algorithm>
#include <climits>
#include "host/host.h"
#include "host/text.h"
#include "host/char_scan.h"
#include "model/host_impl.h"

namespace model {

struct SearchMemo {
  // The story writes the lowest edited position through the address of lowWater, so a memo must
  // stay where it was built and go before the story does.
  explicit SearchMemo(Story& s) : story(s) { story.NoteEditListener(&lowWater); }
  ~SearchMemo() { story.DropEditListener(&lowWater); }
  Story& story;
  long clean = 0;  // no match starts in [0, clean)
  long lowWater = LONG_MAX;
  bool crossesParagraphs = false;
  std::optional<WildcardPattern> wild;
  std::optional<PlainPattern> plain;
};

// Below 128 only digits and letters count, so an underscore ends a word. Ideographs such as U+4E2D
// pass the last test, so one standing beside a hit defeats a whole-word match.
bool IsWordChar(char16_t c) {
  if (c < 128) return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (c == 0x3000 || (c >= 0x3001 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F)) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, box drawing
  return c != host::kObjectChar && c > 0xBF;
}

std::u16string DecodeCaretCodes(std::u16string_view s, bool replacement) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'^' || i + 1 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    char16_t c = s[i + 1];
    if (c == u'p') {
      out.push_back(u'\r');
      ++i;
    } else if (c == u't') {
      out.push_back(u'\t');
      ++i;
    } else if (c == u'l') {
      out.push_back(11);
      ++i;
    } else if (c == u'^') {
      out.push_back(u'^');
      ++i;
    } else if (host::IsDigit(c)) {
      // Reads at most three decimal digits: ^13 gives U+000D, and ^0655 gives U+0041 followed by a
      // literal 5.
      size_t j = i + 1;
      long v = 0;
      while (j < s.size() && j < i + 4 && host::IsDigit(s[j])) v = v * 10 + (s[j++] - u'0');
      out.push_back(static_cast<char16_t>(v));
      i = j - 1;
    } else if (replacement && c == u'&') {
      out.push_back(u'^');  // kept for the caller; ^& is not supported and stays literal
      out.push_back(u'&');
      ++i;
    } else {
      out.push_back(u'^');  // not a code: the caret stands for itself
    }
  }
  return out;
}

namespace {

char16_t Fold(char16_t c, bool matchCase, bool matchByte) {
  // Width is folded before case so that a fullwidth capital takes both steps: U+FF21 becomes
  // U+0041, then U+0061. Only ASCII letters have their case folded.
  if (!matchByte) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFF01 + 0x21);
    if (c == 0x3000) c = u' ';
  }
  if (!matchCase && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

PlainPattern::PlainPattern(std::u16string_view findText, bool matchCase, bool matchWholeWord,
                           bool matchByte)
    : matchCase_(matchCase), wholeWord_(matchWholeWord), matchByte_(matchByte) {
  if (findText.size() > 255) throw host::Error("字符串参数过长。");
  for (char16_t c : DecodeCaretCodes(findText, false)) pat_.push_back(Fold(c, matchCase, matchByte));
  // The characters of a text that can stand for the pattern's first one.
  if (!pat_.empty()) {
    char16_t f = pat_[0];
    // Spare slots repeat f and match nothing extra. The list must hold each character that Fold
    // turns into f, since the searches skip all others. An "a" with case and width ignored fills
    // all four slots: a, A and their fullwidth forms.
    std::array<char16_t, 4> c = {f, f, f, f};
    size_t k = 1;
    auto add = [&](char16_t v) {
      if (Fold(v, matchCase, matchByte) == f && k < 4) c[k++] = v;
    };
    if (!matchCase && f >= u'a' && f <= u'z') add(static_cast<char16_t>(f - 32));
    if (!matchByte && f >= 0x21 && f <= 0x7E) {
      add(static_cast<char16_t>(f - 0x21 + 0xFF01));
      if (!matchCase && f >= u'a' && f <= u'z') add(static_cast<char16_t>(f - 32 - 0x21 + 0xFF01));
    }
    if (!matchByte && f == u' ') add(0x3000);
    first_ = c;
  }
}

bool PlainPattern::HasParagraphMark() const { return pat_.find(u'\r') != std::u16string::npos; }

bool PlainPattern::MatchAt(const SplitText& t, size_t at) const {
  if (at + pat_.size() > t.size()) return false;
  for (size_t k = 0; k < pat_.size(); ++k)
    if (Fold(t[at + k], matchCase_, matchByte_) != pat_[k]) return false;
  // The ends of the text count as word boundaries; "cat" is refused in "concat" because of the n
  // before it.
  if (wholeWord_) {
    if (at > 0 && IsWordChar(t[at - 1])) return false;
    size_t e = at + pat_.size();
    if (e < t.size() && IsWordChar(t[e])) return false;
  }
  return true;
}

std::optional<WildcardMatch> PlainPattern::FindForward(const SplitText& t, size_t from,
                                                       size_t limit) const {
  if (pat_.empty()) return std::nullopt;
  limit = std::min(limit, t.size());
  if (limit < pat_.size()) return std::nullopt;
  // With a limit of 10 and a pattern of 3, end is 8: the last start tried is 7, and that match
  // ends at 10.
  const size_t end = limit - pat_.size() + 1;  // past the last place a match can start
  // The next place in [i, end) holding a character that can start a match, or end.
  auto next = [&](size_t i) {
    if (i >= end) return end;
    // Each half is contiguous and scanned on its own; finding nothing in the first leads on to the
    // second. MatchAt reads through SplitText, so a match may straddle them.
    if (i < t.a.size()) {
      size_t e = std::min(end, t.a.size());
      size_t r = i + host::ScanAny(t.a.data() + i, e - i, first_);
      if (r < e || e == end) return r;
      i = e;
    }
    if (i >= end) return end;
    size_t off = i - t.a.size();
    return i + host::ScanAny(t.b.data() + off, end - i, first_);
  };
  for (size_t i = next(from); i < end; i = next(i + 1))
    if (MatchAt(t, i)) return WildcardMatch{i, i + pat_.size()};
  return std::nullopt;
}

std::optional<WildcardMatch> PlainPattern::FindBackward(const SplitText& t, size_t floor,
                                                        size_t before) const {
  if (pat_.empty() || before < pat_.size()) return std::nullopt;
  before = std::min(before, t.size());
  if (before < pat_.size()) return std::nullopt;
  // The last place in [floor, i) holding a character that can start a match, or npos.
  auto previous = [&](size_t i) -> size_t {
    while (i > floor) {
      // i is an exclusive bound, so at exactly the first half's size the next character to look at
      // is still in that half.
      bool inB = i > t.a.size();
      size_t lo = inB ? std::max(floor, t.a.size()) : floor;
      const char16_t* p = inB ? t.b.data() + (lo - t.a.size()) : t.a.data() + lo;
      size_t r = host::ScanAnyBackward(p, i - lo, first_);
      if (r < i - lo) return lo + r;
      i = lo;
    }
    return std::u16string::npos;
  };
  // A match must end by `before`: with 10 and a pattern of 3, the highest start tried is 7.
  // Passing i back in excludes it, so the loop moves strictly down.
  for (size_t i = previous(before - pat_.size() + 1); i != std::u16string::npos; i = previous(i))
    if (MatchAt(t, i)) return WildcardMatch{i, i + pat_.size()};
  return std::nullopt;
}

Searcher::Searcher(Doc& doc, const FindSettings& s) : doc_(doc) {
  std::u16string key;
  // The key carries the options the pattern is compiled with. Their letters precede the text and
  // are fixed in number for each kind, so different settings cannot share a memo.
  if (s.matchWildcards)
    key = (doc.wildcardMarksMatch() ? u"M" : u"W") + s.text;
  else
    key = std::u16string(u"P") + (s.matchCase ? u'C' : u'c') + (s.matchWholeWord ? u'W' : u'w') +
          (s.matchByte ? u'B' : u'b') + s.text;
  auto& slot = doc.SearchMemoSlot(key);
  if (!slot) {
    // Compiled before the memory is kept, so that a pattern that does not compile raises
    // its error on every search.
    auto memo = std::make_shared<SearchMemo>(doc.MutableStory());
    if (s.matchWildcards)
      memo->wild.emplace(WildcardPattern::Compile(s.text, {doc.wildcardMarksMatch()}));
    else
      memo->plain.emplace(s.text, s.matchCase, s.matchWholeWord, s.matchByte);
    // A match held within one paragraph is untouched by edits in later ones. A pattern that can
    // take in a paragraph mark has no such bound, so an edit clears its whole prefix.
    memo->crossesParagraphs =
        (memo->plain && memo->plain->HasParagraphMark()) ||
        (memo->wild && (doc.wildcardMarksMatch() || s.text.find(u"^13") != std::u16string::npos));
    slot = std::move(memo);
  }
  // The document's slot owns the memo; the Searcher only borrows it.
  memo_ = slot.get();
  if (memo_->wild) wild_ = &*memo_->wild;
  if (memo_->plain) plain_ = &*memo_->plain;
  // Edits since the memo was last used spoil what it knew from their paragraph on. That holds
  // for an edit at or after `clean` too: a match may start before the edit and run into it
  // (a "#" run before a rewritten hit can become a new hit that starts earlier).
  if (memo_->lowWater != LONG_MAX) {
    if (memo_->crossesParagraphs) {
      memo_->clean = 0;
    } else {
      // With marks at 2 and 5 and an edit at 4, k is 1 and its paragraph starts at 3, so a clean
      // prefix of 10 shrinks to 3.
      long k = doc.story().MarkIndexAtOrAfter(memo_->lowWater);
      long paraStart =
          k >= doc.story().MarkCount() ? doc.story().Length() : doc.story().ParagraphStart(k);
      if (k > 0 && doc.story().MarkPosition(k - 1) + 1 > memo_->lowWater)
        paraStart = memo_->lowWater;
      memo_->clean = std::min(memo_->clean, paraStart);
    }
    memo_->lowWater = LONG_MAX;
  }
}

Searcher::~Searcher() = default;

std::optional<WildcardMatch> Searcher::Forward(long from, long limit) {
  SplitText t = doc_.story().View();
  long effFrom = from;
  // The prefix may grow only if the search starts inside it, leaving no unread gap, and runs to
  // the story's end, so that no match is cut off by the limit. With 100 clean, a search from 40
  // begins at 100, and a hit at 250 makes 250 clean.
  bool extendsPrefix = from <= memo_->clean && limit >= doc_.story().Length();
  if (extendsPrefix) effFrom = std::max(from, memo_->clean);
  if (effFrom > limit) return std::nullopt;
  auto m = wild_ ? wild_->FindForward(t, static_cast<size_t>(effFrom), static_cast<size_t>(limit))
                 : plain_->FindForward(t, static_cast<size_t>(effFrom), static_cast<size_t>(limit));
  if (extendsPrefix) {
    // The hit's own start stays outside the prefix, so a repeated search finds it again.
    long learnt = m ? static_cast<long>(m->start) : limit;
    memo_->clean = std::max(memo_->clean, learnt);
  }
  return m;
}

// Neither reads nor extends the clean prefix; it shares only the compiled pattern with Forward.
std::optional<WildcardMatch> Searcher::Backward(long floor, long before) {
  SplitText t = doc_.story().View();
  if (wild_) return wild_->FindBackward(t, static_cast<size_t>(floor), static_cast<size_t>(before));
  return plain_->FindBackward(t, static_cast<size_t>(floor), static_cast<size_t>(before));
}

}  // namespace model
