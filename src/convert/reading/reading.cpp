#include "convert/reading/reading.h"

#include <md4c-html.h>
#include <md4c.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "host/ignoring.h"
#include "host/text.h"

namespace convert {

namespace {

// Punctuation as CommonMark's flanking rules count it (Unicode's P categories), for the
// characters CJK text sets beside emphasis markers.
bool IsBoundaryPunctuation(char32_t c) {
  if (c < 0x80)
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB || c == 0xBF ||
         (c >= 0x2010 && c <= 0x2027) || (c >= 0x3001 && c <= 0x3003) ||
         (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301F) ||
         (c >= 0xFF01 && c <= 0xFF03) || (c >= 0xFF05 && c <= 0xFF0A) ||
         (c >= 0xFF0C && c <= 0xFF0F) || c == 0xFF1A || c == 0xFF1B || c == 0xFF1F || c == 0xFF20 ||
         (c >= 0xFF3B && c <= 0xFF3D) || c == 0xFF3F || c == 0xFF5B || c == 0xFF5D ||
         (c >= 0xFF5F && c <= 0xFF65);
}

// A letter of CJK writing (ideographs, kana, hangul) written in three bytes of UTF-8.
bool IsCjkLetter(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3040 && c <= 0x30FF && c != 0x30FB) || (c >= 0x3100 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

// The code point whose UTF-8 starts at s[at].
char32_t DecodeUtf8(const std::string& s, size_t at) {
  unsigned char c = static_cast<unsigned char>(s[at]);
  size_t n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t v = n == 0 ? c : n == 1 ? c & 0x1F : n == 2 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k <= n && at + k < s.size(); ++k)
    v = (v << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3F);
  return v;
}

// A stretch of document text as md4c reads it, UTF-8 with every line end a '\n', and the
// way back from a byte of it to a place of the document.
class Source {
 public:
  Source(std::u16string_view text, long base) : base_(base) {
    // Two passes: the bytes counted first, so the text is written once into its final size.
    const size_t n = text.size();
    auto paired = [&](size_t i) {
      return i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    };
    size_t total = 0, ends = 0, lineBreaks = 0;
    for (size_t i = 0; i < n; ++i) {
      const char16_t c = text[i];
      total += 1 + (c >= 0x80) + (c >= 0x800) + 2 * (c == 0);  // a NUL shows as U+FFFD
      ends += (c == 13) | (c == 11);
      lineBreaks += c == 11;
      if ((c & 0xF800) == 0xD800 && c <= 0xDBFF && paired(i)) ++total, ++i;
    }
    // Room for the four bytes the loop below writes at once.
    bytes_.resize(total + 4);
    marks_.reserve(n / kStep + 1);
    lines_.reserve(ends);
    breaks_.reserve(lineBreaks);
    char* const start = bytes_.data();
    char* out = start;
    // A mark every kStep units or so, always at a character's first unit: a pair of
    // surrogates is never split by one.
    size_t nextMark = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i >= nextMark) {
        marks_.push_back({static_cast<size_t>(out - start), i});
        nextMark = i + kStep;
      }
      char32_t c = text[i];
      if (c == 13 || c == 11 || c == 0 || (c & 0xF800) == 0xD800) {
        if (c == 13 || c == 11) {
          if (c == 11) breaks_.push_back(static_cast<size_t>(out - start));
          lines_.push_back(static_cast<size_t>(out - start));
          *out++ = '\n';
          continue;
        }
        if (c <= 0xDBFF && c != 0 && paired(i)) {
          // Four bytes for the pair, which counts as two places.
          const char32_t v = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
          out[0] = static_cast<char>(0xF0 | (v >> 18));
          out[1] = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
          out[2] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
          out[3] = static_cast<char>(0x80 | (v & 0x3F));
          out += 4;
          ++i;
          continue;
        }
        c = 0xFFFD;  // a lone surrogate, or a NUL as CommonMark reads it
      }
      // One, two or three bytes, chosen without a branch: text that mixes scripts word by
      // word would mispredict most of them.
      const uint32_t one = c;
      const uint32_t two = (0xC0 | (c >> 6)) | ((0x80 | (c & 0x3F)) << 8);
      const uint32_t three =
          (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
      const size_t len = 1 + (c >= 0x80) + (c >= 0x800);
      const uint32_t v = len == 1 ? one : len == 2 ? two : three;
      const unsigned char b4[4] = {static_cast<unsigned char>(v),
                                   static_cast<unsigned char>(v >> 8),
                                   static_cast<unsigned char>(v >> 16), 0};
      std::memcpy(out, b4, 4);
      out += len;
    }
    bytes_.resize(total);
    length16_ = static_cast<long>(n);
    MarkCjkBoundaries();
    std::string_view all(bytes_);
    for (size_t k = all.find('\\'); k != std::string_view::npos && !mathMarks_;
         k = all.find('\\', k + 1))
      mathMarks_ = k + 1 < all.size() && (all[k + 1] == '(' || all[k + 1] == '[');
    mathMarks_ = mathMarks_ || all.find('$') != std::string_view::npos;
  }
  // Whether a formula's delimiter ("$", "\(" or "\[") stands anywhere in the text.
  bool MathMarks() const { return mathMarks_; }

  const std::string& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  char at(size_t i) const { return i < bytes_.size() ? bytes_[i] : '\n'; }
  bool Holds(const char* p) const {
    return p >= bytes_.data() && p <= bytes_.data() + bytes_.size();
  }
  size_t Offset(const char* p) const { return static_cast<size_t>(p - bytes_.data()); }

  // The document place of byte `off` (a character's first byte, or the end).
  long Place(size_t off) const {
    if (off >= bytes_.size()) return base_ + length16_;
    // Places are mostly asked in rising order: the mark asked for last, or the next, first.
    size_t h = markHint_;
    if (!(h < marks_.size() && marks_[h].byte <= off &&
          (h + 1 == marks_.size() || marks_[h + 1].byte > off))) {
      if (h + 2 < marks_.size() && marks_[h + 1].byte <= off && marks_[h + 2].byte > off)
        ++h;
      else
        h = static_cast<size_t>(
                std::upper_bound(marks_.begin(), marks_.end(), off,
                                 [](size_t v, const Mark& m) { return v < m.byte; }) -
                marks_.begin()) -
            1;  // the first mark is byte 0
      markHint_ = h;
    }
    auto it = marks_.begin() + static_cast<long>(h);
    size_t b = it->byte;
    long u = static_cast<long>(it->unit);
    // The place found last, when it stands between the mark and `off`, is nearer.
    if (walked_.byte > b && walked_.byte <= off) b = walked_.byte, u = walked_.unit;
    while (b < off) {
      unsigned char c = static_cast<unsigned char>(bytes_[b]);
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      b += n;
      u += n == 4 ? 2 : 1;
    }
    walked_ = {b, static_cast<size_t>(u)};
    return base_ + u;
  }
  Span Places(size_t from, size_t to) const { return {Place(from), Place(to)}; }

  // Lines: index of the line holding byte `off`, and each line's first byte and its end
  // (the '\n', or the text's end).
  size_t LineOf(size_t off) const {
    // Asked mostly in rising order: the line asked for last, or the next, first.
    auto holds = [&](size_t l) {
      return l <= lines_.size() && (l == 0 || lines_[l - 1] < off) &&
             (l == lines_.size() || lines_[l] >= off);
    };
    if (holds(lineHint_)) return lineHint_;
    if (holds(lineHint_ + 1)) return ++lineHint_;
    lineHint_ =
        static_cast<size_t>(std::lower_bound(lines_.begin(), lines_.end(), off) - lines_.begin());
    return lineHint_;
  }
  size_t LineStart(size_t line) const { return line == 0 ? 0 : lines_[line - 1] + 1; }
  size_t LineEnd(size_t line) const { return line < lines_.size() ? lines_[line] : bytes_.size(); }
  size_t LineCount() const { return lines_.size() + 1; }
  // Whether the line before `line` ended with a line break (not a paragraph's end).
  bool BreakBefore(size_t line) const {
    return line > 0 && std::binary_search(breaks_.begin(), breaks_.end(), lines_[line - 1]);
  }
  // Whether byte `off` ends a paragraph: a '\n' that was no line break.
  bool ParagraphEndAt(size_t off) const {
    return at(off) == '\n' && off < bytes_.size() &&
           !std::binary_search(breaks_.begin(), breaks_.end(), off);
  }

 private:
  static constexpr size_t kStep = 64;
  struct Mark {
    size_t byte, unit;
  };

  // CJK writing puts no space between words, so beside a run of "*", "_" or "~" a CJK
  // character counts as a boundary, as punctuation does: "**注意：**内容" is bold as a reader
  // expects, where CommonMark alone would leave its markers. md4c decides flanking by the
  // characters beside a run, so such a character is shown to md4c as a punctuation mark of
  // the same length ("、"): only where that changes the run's reading, never its places.
  void MarkCjkBoundaries() {
    auto delimiter = [&](size_t at) {
      return at < bytes_.size() && (bytes_[at] == '*' || bytes_[at] == '_' || bytes_[at] == '~');
    };
    std::vector<size_t> shown;  // decided on the characters as typed, then made
    // The text holds no NUL (one shows as U+FFFD), so a C string search finds each run.
    for (size_t i = std::strcspn(bytes_.c_str(), "*_~"); i < bytes_.size();
         i += std::strcspn(bytes_.c_str() + i, "*_~")) {
      size_t j = i;
      while (j < bytes_.size() && bytes_[j] == bytes_[i]) ++j;
      size_t lb = i;  // the character before the run; the one after starts at j
      while (lb > 0 && (static_cast<unsigned char>(bytes_[lb - 1]) & 0xC0) == 0x80) --lb;
      if (lb > 0) --lb;
      char32_t left = i > 0 ? DecodeUtf8(bytes_, lb) : U'\n';
      char32_t right = j < bytes_.size() ? DecodeUtf8(bytes_, j) : U'\n';
      // A letter between two runs ("____年__") stays one: it is inside a word either way.
      if (IsCjkLetter(left) && IsBoundaryPunctuation(right) && !(lb > 0 && delimiter(lb - 1)))
        shown.push_back(lb);
      if (IsCjkLetter(right) && IsBoundaryPunctuation(left) && !delimiter(j + 3))
        shown.push_back(j);
      i = j;
    }
    for (size_t at : shown) ShowAsPunctuation(at);
  }
  void ShowAsPunctuation(size_t at) {
    if (at + 3 > bytes_.size() || (static_cast<unsigned char>(bytes_[at]) & 0xF0) != 0xE0) return;
    bytes_[at] = static_cast<char>(0xE3);
    bytes_[at + 1] = static_cast<char>(0x80);
    bytes_[at + 2] = static_cast<char>(0x81);
  }

  std::string bytes_;
  std::vector<Mark> marks_;
  std::vector<size_t> lines_;                   // byte of each '\n'
  mutable size_t lineHint_ = 0, markHint_ = 0;  // what LineOf and Place found last
  mutable Mark walked_{0, 0};                   // the byte Place walked to last, and its unit
  std::vector<size_t> breaks_;                  // those of them that were a line break
  long base_ = 0;
  long length16_ = 0;
  bool mathMarks_ = false;
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The md4c callbacks: md4c says which constructs there are and hands every piece of text
// as a pointer into the source; what lies between the pieces are the markers, found here on
// the lines the pieces stand on.
class Reader {
 public:
  Reader(const Source& src, Constructs& out) : src_(src), out_(out) {
    codeSpansBefore_ = out.codeSpans.size();
    opensBefore_ = out.footnoteOpens.size();
    closesBefore_ = out.closingBrackets.size();
  }

  void Run() {
    const MD_PARSER p = Parser();
    md_parse(src_.bytes().data(), static_cast<MD_SIZE>(src_.size()), &p, this);
    FindFormulas();
    FinishQuotes();
    FinishLineLeads();
    FinishBrackets();
    FinishLinks();
  }

 private:
  // Reads [from, to) of the source alone, its places still those of the whole.
  void RunOn(size_t from, size_t to) {
    const MD_PARSER p = Parser();
    if (from > 0) cursor_ = from - 1, started_ = true;
    md_parse(src_.bytes().data() + from, static_cast<MD_SIZE>(to - from), &p, this);
  }

  static Reader& Self(void* u) { return *static_cast<Reader*>(u); }
  // md4c's GFM reading, its callbacks this reader's.
  static MD_PARSER Parser() {
    MD_PARSER p{};
    p.flags = MD_DIALECT_GITHUB;
    p.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) { return Self(u).EnterBlock(t, d); };
    p.leave_block = [](MD_BLOCKTYPE t, void* d, void* u) { return Self(u).LeaveBlock(t, d); };
    p.enter_span = [](MD_SPANTYPE t, void* d, void* u) { return Self(u).EnterSpan(t, d); };
    p.leave_span = [](MD_SPANTYPE t, void* d, void* u) { return Self(u).LeaveSpan(t, d); };
    p.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
      return Self(u).Text(t, s, n);
    };
    return p;
  }

  // Past the container markers of a line (blanks, ">", list markers followed by a blank).
  size_t AfterContainers(size_t from, size_t end, bool listMarkers) const {
    size_t i = from;
    for (;;) {
      while (i < end && (Blank(src_.at(i)) || src_.at(i) == '>')) ++i;
      if (!listMarkers || i >= end) return i;
      size_t j = i;
      if (src_.at(j) == '-' || src_.at(j) == '+' || src_.at(j) == '*') {
        ++j;
      } else {
        while (j < end && j - i < 9 && src_.at(j) >= '0' && src_.at(j) <= '9') ++j;
        if (j == i || (src_.at(j) != '.' && src_.at(j) != ')')) return i;
        ++j;
      }
      if (j < end && !Blank(src_.at(j))) return i;
      i = j;
    }
  }
  // The first line at or after `line` holding more than container markers.
  size_t NextFilledLine(size_t line) const {
    while (line + 1 < src_.LineCount()) {
      size_t s = src_.LineStart(line), e = src_.LineEnd(line);
      if (AfterContainers(s, e, false) < e) return line;
      ++line;
    }
    return line;
  }
  // The line after the cursor's: where the next block's first line is looked for.
  size_t LineAfterCursor() const {
    if (!started_) return 0;
    return std::min(src_.LineOf(cursor_) + 1, src_.LineCount() - 1);  // never past the last
  }
  void MoveCursorToLineEnd(size_t line) {
    cursor_ = std::max(cursor_, src_.LineEnd(line));
    started_ = true;
  }

  int EnterBlock(MD_BLOCKTYPE t, void* detail) {
    ListsEnterBlock(t, detail);
    EndInlines();
    blocks_.push_back(t);
    inlines_ = HoldsInlines(t);
    if (t >= MD_BLOCK_TABLE && t <= MD_BLOCK_TD) EnterTablePart(t, detail);
    if (t == MD_BLOCK_TABLE || t == MD_BLOCK_TH || t == MD_BLOCK_TD) MathCell(t);
    if (t == MD_BLOCK_P) para_ = {true, SIZE_MAX, 0};
    switch (t) {
      case MD_BLOCK_CODE: {
        auto* d = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
        code_ = CodeState{};
        code_.active = true;
        code_.fence = d->fence_char;
        code_.searchFrom = LineAfterCursor();
        if (d->info.text && d->info.size > 0 && src_.Holds(d->info.text))
          code_.info = {src_.Offset(d->info.text), src_.Offset(d->info.text) + d->info.size};
        code_.infoText = Decoded(d->info);
        break;
      }
      case MD_BLOCK_H:
        heading_ = HeadingState{};
        heading_.active = true;
        heading_.level = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        break;
      case MD_BLOCK_HR: {
        size_t line = std::min(NextFilledLine(LineAfterCursor()), src_.LineCount() - 1);
        size_t s = src_.LineStart(line), e = src_.LineEnd(line);
        size_t a = AfterContainers(s, e, false), b = e;
        while (b > a && Blank(src_.at(b - 1))) --b;
        out_.rules.push_back({src_.Places(a, b), src_.Places(s, e)});
        MoveCursorToLineEnd(line);
        break;
      }
      case MD_BLOCK_QUOTE:
        EnterQuote();
        break;
      case MD_BLOCK_HTML:
        htmlBlock_ = true;
        break;
      default:
        break;
    }
    return 0;
  }

  int LeaveBlock(MD_BLOCKTYPE t, void*) {
    ListsLeaveBlock(t);
    LinksAtBlockEnd();
    EndInlines();
    if (!blocks_.empty()) blocks_.pop_back();
    inlines_ = !blocks_.empty() && HoldsInlines(blocks_.back());  // a tight item's text goes on
    if (t == MD_BLOCK_QUOTE) LeaveQuote();
    if (t == MD_BLOCK_HTML) htmlBlock_ = false;
    if (t == MD_BLOCK_CODE) FinishCode(), ListsCodeFinished();
    if (t == MD_BLOCK_H) FinishHeading();
    if (t == MD_BLOCK_TABLE) FinishTable();
    if (t == MD_BLOCK_P) TablesInParagraph();
    if (lastPieceEnd_ != SIZE_MAX && (t == MD_BLOCK_P || t == MD_BLOCK_TH || t == MD_BLOCK_TD ||
                                      t == MD_BLOCK_HTML || t == MD_BLOCK_TABLE))
      MoveCursorToLineEnd(src_.LineOf(lastPieceEnd_));
    return 0;
  }

  int EnterSpan(MD_SPANTYPE t, void* detail) {
    if (t == MD_SPAN_A || t == MD_SPAN_IMG) EnterLink();
    if (t == MD_SPAN_A || t == MD_SPAN_IMG) LinkOpens(t == MD_SPAN_IMG, detail);
    if (t == MD_SPAN_CODE) {
      // The opening run is the first back-tick after what came before the span.
      size_t from = lastPieceEnd_ == SIZE_MAX ? (started_ ? cursor_ : 0) : lastPieceEnd_;
      while (from < src_.size() && src_.at(from) != '`') ++from;
      size_t n = 0;
      while (src_.at(from + n) == '`') ++n;
      Gap(from);
      codeSpan_ = {from, n, from + n, SIZE_MAX};
      return 0;
    }
    if (t == MD_SPAN_A) MathLink(true);
    opened_.push_back({t, 0, 0, {0, 0}});
    stack_.push_back(opened_.size() - 1);
    pending_.push_back({true, opened_.size() - 1});
    return 0;
  }

  int LeaveSpan(MD_SPANTYPE t, void*) {
    if (t == MD_SPAN_A || t == MD_SPAN_IMG) LeaveLink();
    if (t == MD_SPAN_A || t == MD_SPAN_IMG) LinkCloses();
    if (t == MD_SPAN_CODE && codeSpan_.runLength > 0) {
      size_t close = codeSpan_.contentEnd;
      while (close < src_.size() && src_.at(close) != '`') ++close;
      size_t end = std::min(src_.size(), close + codeSpan_.runLength);
      size_t from = codeSpan_.contentStart == SIZE_MAX ? codeSpan_.open + codeSpan_.runLength
                                                       : codeSpan_.contentStart;
      size_t to = std::max(from, std::min(codeSpan_.contentEnd, close));
      out_.codeSpans.push_back({src_.Places(codeSpan_.open, end), src_.Places(from, to),
                                src_.LineOf(from) != src_.LineOf(to)});
      MarkCodeBytes(codeSpan_.open, end);
      lastPieceEnd_ = end;
      gap_ = end;
      codeSpan_ = {};
      return 0;
    }
    if (t == MD_SPAN_A) MathLink(false);
    if (t != MD_SPAN_CODE && !stack_.empty()) {
      pending_.push_back({false, stack_.back()});
      stack_.pop_back();
    }
    return 0;
  }

  int Text(MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n) {
    LinkPiece(t, s, n);
    if (code_.active && t == MD_TEXT_CODE && n > 0 && !src_.Holds(s) && s[0] == ' ') {
      // A code line's own indentation comes as blanks of md4c's: it is the line's text.
      code_.indent = n;
      return 0;
    }
    if (t == MD_TEXT_BR) hardBreak_ = true;
    if (!src_.Holds(s) || n == 0 || t == MD_TEXT_BR || t == MD_TEXT_SOFTBR) return 0;
    size_t a = src_.Offset(s), b = a + n;
    ListsText(t, a);
    if (inlines_ && !code_.active && codeSpan_.runLength == 0) {
      Gap(a);
      gap_ = b;
      if (t == MD_TEXT_ENTITY) out_.entities.push_back({src_.Places(a, b), DecodeEntity(a, b)});
    }
    if (table_.active) TablePiece(a, b);
    if (para_.active) para_.first = std::min(para_.first, a), para_.last = std::max(para_.last, b);
    MathPiece(t, a, b);
    NoteLineText(a);
    NoteBreaksAndCode(t, a, b);
    NoteFootnoteText(t, a, b);
    if (code_.active) {
      const size_t lineStart = src_.LineStart(src_.LineOf(a));
      size_t back = a;
      bool tab = false;
      for (size_t k = code_.indent; k > 0 && back > lineStart && Blank(src_.at(back - 1)); --k)
        tab |= src_.at(--back) == '\t';
      // md4c gives the blanks as the columns they fill. Where those before the piece fill
      // all of them, they are the line's own and stay as typed, tabs too; a tab that the
      // container's indentation took part of shows as the blanks md4c counts.
      auto column = [&](size_t x) {
        size_t c = 0;
        for (size_t i = lineStart; i < x; ++i) c = src_.at(i) == '\t' ? (c / 4 + 1) * 4 : c + 1;
        return c;
      };
      if (tab && column(a) - column(back) == code_.indent) tab = false;
      size_t lead = tab ? code_.indent : 0;
      if (!tab) a = back;
      code_.indent = 0;
      if (code_.first == SIZE_MAX) code_.first = a;
      code_.pieces.push_back({a, b});
      code_.leads.push_back(lead);
    }
    if (heading_.active) {
      if (heading_.first == SIZE_MAX) heading_.first = a;
      heading_.last = b;
    }
    if (codeSpan_.runLength > 0) {
      if (codeSpan_.contentStart == SIZE_MAX) codeSpan_.contentStart = a;
      codeSpan_.contentEnd = std::max(codeSpan_.contentEnd, b);
    }
    lastPieceEnd_ = std::max(lastPieceEnd_ == SIZE_MAX ? 0 : lastPieceEnd_, b);
    // Blocks that md4c does not open (the text of a tight list item) take their lines too.
    if (!started_ || b > cursor_) MoveCursorToLineEnd(src_.LineOf(b > a ? b - 1 : a));
    return 0;
  }

  // A fence on the line: its first character and its length, or (npos, 0).
  // `opening`: past list markers too; a closing fence never follows one, as a list marker
  // begins another item and so ends the code of the one before.
  std::pair<size_t, size_t> FenceOn(size_t line, char fence, bool opening = true) const {
    size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    size_t a = AfterContainers(s, e, opening);
    size_t n = 0;
    while (a + n < e && src_.at(a + n) == fence) ++n;
    if (n < 3) return {std::string::npos, 0};
    return {a, n};
  }

  void FinishCode() {
    CodeBlock b;
    b.fenced = code_.fence != 0;
    size_t firstLine, lastLine;
    size_t indent = 4;  // the indentation each line loses: four columns, or the fence's
    if (b.fenced) {
      size_t openLine;
      if (code_.info.second > 0) {
        openLine = src_.LineOf(code_.info.first);
      } else {
        openLine = code_.searchFrom;
        while (openLine + 1 < src_.LineCount() &&
               FenceOn(openLine, static_cast<char>(code_.fence)).second == 0)
          ++openLine;
      }
      auto [fenceAt, fenceLen] = FenceOn(openLine, static_cast<char>(code_.fence));
      if (fenceAt == std::string::npos) fenceAt = src_.LineStart(openLine), fenceLen = 0;
      lastFence_ = fenceAt;
      for (indent = 0;
           fenceAt > indent + src_.LineStart(openLine) && Blank(src_.at(fenceAt - 1 - indent));)
        ++indent;
      b.open = src_.Places(fenceAt, src_.LineEnd(openLine));
      b.infoText = code_.infoText;
      if (code_.info.second == 0 && !b.infoText.empty()) {
        // Escapes or references in it: md4c's text of it is its own; its place is on the line.
        size_t a = fenceAt + fenceLen, e = src_.LineEnd(openLine);
        while (a < e && Blank(src_.at(a))) ++a;
        while (e > a && Blank(src_.at(e - 1))) --e;
        code_.info = {a, e};
      }
      if (code_.info.second > 0)
        b.info = src_.Places(code_.info.first, code_.info.second);
      else
        b.info = {b.open.end, b.open.end};
      firstLine = openLine + 1;
      // The lines after the last piece of code, blank or not, up to the closing fence.
      size_t line = code_.pieces.empty() ? firstLine : src_.LineOf(code_.pieces.back().second) + 1;
      lastLine = line == 0 ? 0 : line - 1;
      size_t closeLine = std::string::npos;
      for (size_t l = line; l < src_.LineCount(); ++l) {
        size_t s = src_.LineStart(l), e = src_.LineEnd(l);
        auto [at, len] = FenceOn(l, static_cast<char>(code_.fence), false);
        if (len >= fenceLen && len > 0) {
          size_t k = at + len;
          while (k < e && Blank(src_.at(k))) ++k;
          if (k == e) {
            closeLine = l;
            break;
          }
        }
        if (AfterContainers(s, e, false) < e) break;  // text of something else: no close
        if (l + 1 == src_.LineCount()) break;
      }
      if (closeLine != std::string::npos) {
        auto [at, len] = FenceOn(closeLine, static_cast<char>(code_.fence), false);
        b.close = src_.Places(at, src_.LineEnd(closeLine));
        lastLine = closeLine - 1;
        b.whole = {b.open.start, b.close.end};
        MoveCursorToLineEnd(closeLine);
      } else {
        if (lastLine < firstLine - 1) lastLine = firstLine - 1;
        b.close = {src_.Place(src_.LineEnd(lastLine)), src_.Place(src_.LineEnd(lastLine))};
        b.whole = {b.open.start, b.close.end};
        MoveCursorToLineEnd(lastLine);
      }
    } else {
      if (code_.pieces.empty()) return;
      firstLine = src_.LineOf(code_.pieces.front().first);
      lastLine = src_.LineOf(code_.pieces.back().second);
      b.whole = src_.Places(src_.LineStart(firstLine), src_.LineEnd(lastLine));
      MoveCursorToLineEnd(lastLine);
    }
    // Each line's code: from its first piece (past the indentation the block takes off) to
    // the line's end; a line without a piece is empty.
    size_t k = 0;
    for (size_t l = firstLine; l <= lastLine && l < src_.LineCount() && firstLine <= lastLine;
         ++l) {
      size_t s = src_.LineStart(l), e = src_.LineEnd(l);
      while (k < code_.pieces.size() && code_.pieces[k].second <= s &&
             !(code_.pieces[k].first == s && code_.pieces[k].second == s))
        ++k;
      size_t from =
          k < code_.pieces.size() && code_.pieces[k].first < e ? code_.pieces[k].first : e;
      if (from > e) from = e;
      if (from == e) {  // no text of the block's: a line of blanks keeps those past the
        size_t x = s;   // block's own indentation
        while (x < e && Blank(src_.at(x))) ++x;
        if (x == e) {
          from = s;
          for (size_t c = 0; from < e && c < indent;) c += src_.at(from++) == '\t' ? 4 : 1;
        }
      }
      b.lines.push_back(src_.Places(from, e));
      const bool led =
          k < code_.pieces.size() && code_.pieces[k].first == from && code_.leads[k] > 0;
      b.leads.push_back(led ? std::u16string(code_.leads[k], u' ') : std::u16string());
    }
    out_.codeBlocks.push_back(std::move(b));
    code_ = CodeState{};
    lastPieceEnd_ = SIZE_MAX;
  }

  void FinishHeading() {
    Heading h;
    h.level = heading_.level;
    size_t line = heading_.first != SIZE_MAX ? src_.LineOf(heading_.first)
                                             : NextFilledLine(LineAfterCursor());
    size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    // A heading may begin a list item: its "#" run follows the item's marker.
    const size_t pastQuotes = AfterContainers(s, e, false);
    size_t a = AfterContainers(s, e, true);
    size_t hashes = 0;
    while (a + hashes < e && src_.at(a + hashes) == '#') ++hashes;
    bool atx = hashes == static_cast<size_t>(h.level) &&
               (a + hashes == e || Blank(src_.at(a + hashes))) &&
               (heading_.first == SIZE_MAX || heading_.first > a);
    if (atx) {
      size_t t = a + hashes;
      while (t < e && Blank(src_.at(t))) ++t;
      // The blanks before the run go with it; a quote's ">" stays for the quote step.
      size_t lead = a;
      while (a == pastQuotes && lead > s && Blank(src_.at(lead - 1)) &&
             !(lead - 1 > s && src_.at(lead - 2) == '>'))
        --lead;
      h.open = src_.Places(lead, t);
      // The closing run: blanks, "#"s after a blank (or nothing else), blanks; never over
      // the heading's own text.
      size_t floor = heading_.first == SIZE_MAX ? t : std::max(t, heading_.last);
      size_t x = e;
      while (x > floor && Blank(src_.at(x - 1))) --x;
      size_t run = x;
      while (run > floor && src_.at(run - 1) == '#') --run;
      size_t closeStart = x;
      if (run < x && (run == t || Blank(src_.at(run - 1)))) closeStart = run;
      while (closeStart > floor && Blank(src_.at(closeStart - 1))) --closeStart;
      h.close = src_.Places(closeStart, e);
      h.lines.push_back(src_.Places(s, e));
      MoveCursorToLineEnd(line);
    } else {
      h.setext = true;
      size_t lastLine = src_.LineOf(heading_.last == SIZE_MAX ? s : heading_.last);
      for (size_t l = line; l <= lastLine; ++l)
        h.lines.push_back(src_.Places(src_.LineStart(l), src_.LineEnd(l)));
      size_t under = lastLine + 1;
      if (under < src_.LineCount()) {
        h.close = src_.Places(src_.LineStart(under), src_.LineEnd(under));
        MoveCursorToLineEnd(under);
      }
    }
    out_.headings.push_back(std::move(h));
    heading_ = HeadingState{};
    lastPieceEnd_ = SIZE_MAX;
  }

  // Pipe tables: md4c gives each row's cells and their text; the pipes between the cells
  // are the gaps between pieces, found on the row's line. A row keeps cells past the
  // header's, which md4c drops: they are found on the line the same way.
  void EnterTablePart(MD_BLOCKTYPE t, void* detail) {
    switch (t) {
      case MD_BLOCK_TABLE:
        table_ = TableState{};
        table_.active = true;
        table_.columns = static_cast<MD_BLOCK_TABLE_DETAIL*>(detail)->col_count;
        table_.searchLine = NextFilledLine(LineAfterCursor());
        break;
      case MD_BLOCK_THEAD:
        table_.inHead = true;
        break;
      case MD_BLOCK_TBODY:
        table_.inHead = false;
        break;
      case MD_BLOCK_TR:
        table_.rows.emplace_back();
        break;
      case MD_BLOCK_TH:
        if (table_.inHead) {
          MD_ALIGN a = static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align;
          table_.aligns.push_back(a == MD_ALIGN_LEFT     ? CellAlign::Left
                                  : a == MD_ALIGN_CENTER ? CellAlign::Center
                                  : a == MD_ALIGN_RIGHT  ? CellAlign::Right
                                                         : CellAlign::None);
        }
        break;
      default:
        break;
    }
  }

  void TablePiece(size_t a, size_t b) {
    if (!table_.rows.empty()) table_.rows.back().push_back({a, b});
  }

  // The byte of the closing run of `n` back-ticks for the run opening at `from`, on [from, e).
  size_t ClosingRun(size_t from, size_t e, size_t n) const {
    for (size_t i = from; i < e;) {
      if (src_.at(i) != '`') {
        ++i;
        continue;
      }
      size_t k = 0;
      while (i + k < e && src_.at(i + k) == '`') ++k;
      if (k == n) return i;
      i += k;
    }
    return std::string::npos;
  }

  // ---- Links, pictures and link definitions ----

  struct OpenLink {
    size_t index = 0;  // in out_.links
    bool picture = false;
    size_t from = 0;  // where its opening marker is looked for
    bool opened = false;
    size_t open = 0, textFrom = 0;  // its opening marker, and the byte after it
    std::u16string alt;
  };
  // A closing marker taken past the "]" ("(…)", "[label]") that md4c may not have taken: a
  // piece of text inside it says the link closed at its "]".
  struct Tentative {
    size_t index = SIZE_MAX, bracket = 0, end = 0;
  };

  size_t Here() const {
    return lastPieceEnd_ == SIZE_MAX ? (started_ ? cursor_ : 0) : lastPieceEnd_;
  }

  void LinkOpens(bool picture, void* detail) {
    Link l;
    if (picture) {
      auto* d = static_cast<MD_SPAN_IMG_DETAIL*>(detail);
      l.kind = LinkKind::Picture;
      l.address = Decoded(d->src);
      l.title = Decoded(d->title);
    } else {
      auto* d = static_cast<MD_SPAN_A_DETAIL*>(detail);
      l.address = Decoded(d->href);
      l.title = Decoded(d->title);
    }
    for (auto it = openLinks_.rbegin(); it != openLinks_.rend(); ++it) {
      if (it->picture && l.picture < 0) l.picture = static_cast<int>(it->index);
      if (!it->picture && picture && l.link < 0) l.link = static_cast<int>(it->index);
    }
    OpenLink o;
    o.index = out_.links.size();
    o.picture = picture;
    o.from = Here();
    out_.links.push_back(std::move(l));
    openLinks_.push_back(std::move(o));
  }

  // What lies between the last piece and `limit` is markup: there the links and pictures
  // not yet placed find their opening markers, outermost first. A link with none there is
  // a bare address, which begins at `limit`.
  void PlaceOpeners(size_t limit) {
    const size_t end = std::min(limit, src_.size());
    size_t from = 0;
    for (OpenLink& o : openLinks_) {
      if (o.opened) {
        from = o.textFrom;
        continue;
      }
      size_t i = std::min(std::max({from, o.from, afterDefinitions_}), end);
      for (;;) {
        if (o.picture) {
          while (i + 1 < end && !(src_.at(i) == '!' && src_.at(i + 1) == '[')) ++i;
          if (i + 1 >= end) i = end;
        } else {
          while (i < end && src_.at(i) != '[' && src_.at(i) != '<') ++i;
        }
        // With no text of its own to bound the search, a link may be looked for over the
        // lines of link definitions before it: their brackets are not its.
        if (limit != SIZE_MAX || i >= end || !StartsDefinition(i)) break;
        i = src_.LineEnd(src_.LineOf(i));
      }
      o.opened = true;
      o.open = i;
      o.textFrom = i >= end ? end : i + (o.picture ? 2 : 1);
      from = o.textFrom;
    }
  }

  // Whether the "[" at `i` begins a line as "[label]:" does: a definition's.
  bool StartsDefinition(size_t i) const {
    const size_t line = src_.LineOf(i), e = src_.LineEnd(line);
    if (src_.at(i) != '[' || AfterContainers(src_.LineStart(line), e, true) != i) return false;
    const size_t past = LabelEnd(i);
    return past != std::string::npos && src_.at(past) == ':';
  }

  void LinkPiece(MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n) {
    if (src_.Holds(s) && n > 0) {
      const size_t a = src_.Offset(s);
      if (firstPiece_) DefinitionsBefore(src_.LineOf(a));
      firstPiece_ = false;
      afterPieces_ = std::max(afterPieces_, src_.LineOf(a + n - 1) + 1);
      if (tentative_.index != SIZE_MAX && a < tentative_.end) CloseAtBracket();
      tentative_ = {};
      PlaceOpeners(a);
    }
    for (OpenLink& o : openLinks_) {
      if (!o.picture) continue;
      if (t == MD_TEXT_ENTITY)
        o.alt += DecodeReference(std::string(s, n));
      else if (t == MD_TEXT_NULLCHAR)
        o.alt += u'\uFFFD';
      else if (t == MD_TEXT_BR || t == MD_TEXT_SOFTBR)
        o.alt += u' ';
      else
        o.alt += host::Utf16(std::string_view(s, n));
    }
    if (t == MD_TEXT_NORMAL && openLinks_.empty() && src_.Holds(s) && n > 0)
      AddressesAfterMarks(src_.Offset(s), src_.Offset(s) + n);
  }

  // The first bare address md4c reads in [k, b) read on its own, if it begins at k: its end
  // and its address.
  bool BareAddressAt(size_t k, size_t b, size_t& end, std::u16string& address) const {
    struct Found {
      std::u16string address;
      const char* from = nullptr;
      const char* to = nullptr;
      bool inLink = false, done = false;
    } f;
    MD_PARSER p{};
    p.flags = MD_DIALECT_GITHUB;
    p.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    p.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    p.enter_span = [](MD_SPANTYPE t, void* d, void* u) {
      auto& f = *static_cast<Found*>(u);
      if (t == MD_SPAN_A && !f.done) {
        f.inLink = true;
        f.address = Decoded(static_cast<MD_SPAN_A_DETAIL*>(d)->href);
      }
      return 0;
    };
    p.leave_span = [](MD_SPANTYPE t, void*, void* u) {
      auto& f = *static_cast<Found*>(u);
      if (t == MD_SPAN_A && f.inLink) f.inLink = false, f.done = true;
      return 0;
    };
    p.text = [](MD_TEXTTYPE, const MD_CHAR* s, MD_SIZE n, void* u) {
      auto& f = *static_cast<Found*>(u);
      if (f.inLink) {
        if (!f.from) f.from = s;
        f.to = s + n;
      }
      return 0;
    };
    const char* text = src_.bytes().data() + k;
    if (b <= k) return false;
    md_parse(text, static_cast<MD_SIZE>(b - k), &p, &f);
    if (!f.done || f.from != text) return false;
    end = k + static_cast<size_t>(f.to - f.from);
    address = std::move(f.address);
    return true;
  }

  // Where Chinese prose goes on after an address with no blank between: the first CJK or
  // full-width character (or punctuation mark, or no-break space) in [a, b), else b.
  size_t FirstWide(size_t a, size_t b) const {
    for (size_t i = a; i < b;) {
      unsigned char c = static_cast<unsigned char>(src_.at(i));
      if (c < 0x80) {
        ++i;
        continue;
      }
      size_t n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
      for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(src_.at(i + k)) & 0x3F);
      if (cp == 0xA0 || (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x2E80 && cp <= 0xFFEF)) return i;
      i += n;
    }
    return b;
  }

  // A bare address over [from, to), as md4c read it. It ends before CJK text or full-width
  // punctuation (read again up to there, so md4c still says what of it is the address), and
  // what follows is looked at for more addresses. False when nothing of it is left.
  bool BareAddress(LinkKind kind, size_t from, size_t& to, std::u16string address, Link& out) {
    const size_t wide = FirstWide(from, to);
    if (wide < to) {
      to = wide;
      size_t end = 0;
      if (!BareAddressAt(from, wide, end, address)) return false;
      to = end;
    }
    out.kind = kind;
    out.address = std::move(address);
    out.open = src_.Places(from, from);
    out.text = out.whole = src_.Places(from, to);
    out.close = src_.Places(to, to);
    return true;
  }

  // md4c takes a bare address only after a blank or the start of a line, GFM after any mark
  // that is no letter or digit ("<http://a.b c>", "（http://a.b）"). Text from such an
  // address on is read again on its own, so md4c says where the address ends.
  void AddressesAfterMarks(size_t a, size_t b) {
    for (size_t i = a; i + 3 < b; ++i) {
      if (src_.at(i) != ':' || src_.at(i + 1) != '/' || src_.at(i + 2) != '/') continue;
      size_t k = i;
      while (k > a && std::isalpha(static_cast<unsigned char>(src_.at(k - 1)))) --k;
      if (k == a || std::isalnum(static_cast<unsigned char>(src_.at(k - 1)))) continue;
      std::string scheme = src_.bytes().substr(k, i - k);
      for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (scheme != "http" && scheme != "https" && scheme != "ftp") continue;
      // No address runs past a blank or a "<": md4c reads no more than that, nor more than
      // an address could hold.
      size_t e = i;
      const size_t most = std::min(b, i + kLongestAddress);
      while (e < most && !std::isspace(static_cast<unsigned char>(src_.at(e))) && src_.at(e) != '<')
        ++e;
      size_t end = 0;
      std::u16string address;
      Link l;
      if (!BareAddressAt(k, e, end, address)) {
        i = e - 1;
        continue;
      }
      if (BareAddress(LinkKind::Url, k, end, std::move(address), l))
        out_.links.push_back(std::move(l));
      i = end - 1;  // what follows a cut is looked at on
    }
  }

  // At a block's end. md4c can leave a bare address open past the end of its table cell: a
  // span never runs past its block, so what is still open there is none.
  void LinksAtBlockEnd() {
    for (const OpenLink& o : openLinks_) dropped_.push_back(o.index);
    openLinks_.clear();
    firstPiece_ = true;
  }

  void CloseAtBracket() {
    Link& l = out_.links[tentative_.index];
    const size_t end = tentative_.bracket + 1;
    l.close = src_.Places(tentative_.bracket, end);
    l.whole.end = l.close.end;
    if (l.kind == LinkKind::Inline) l.kind = LinkKind::Reference;
    lastPieceEnd_ = end;
    for (OpenLink& o : openLinks_)
      if (!o.opened) o.from = std::min(o.from, end);
    tentative_ = {};
  }

  void LinkCloses() {
    if (openLinks_.empty()) return;
    if (!openLinks_.back().opened) {
      // No text: the markers are looked for now, and the definitions before them taken.
      PlaceOpeners(SIZE_MAX);
      if (firstPiece_) DefinitionsBefore(src_.LineOf(openLinks_.front().open));
    }
    OpenLink o = std::move(openLinks_.back());
    openLinks_.pop_back();
    Link& l = out_.links[o.index];
    const size_t c = std::max(lastPieceEnd_ == SIZE_MAX ? 0 : lastPieceEnd_, o.textFrom);
    size_t textEnd = c, closeEnd = c;
    const bool bare = o.open == o.textFrom;
    if (bare) {
      const bool www = src_.bytes().compare(o.textFrom, 4, "www.") == 0;
      const LinkKind kind = l.address.starts_with(u"mailto:") ? LinkKind::Email
                            : www                             ? LinkKind::Www
                                                              : LinkKind::Url;
      size_t end = c;
      Link cut;
      cut.link = l.link;
      cut.picture = l.picture;
      // Its text is its address as typed (md4c has been seen to open one well before it).
      const std::string typed = src_.bytes().substr(o.textFrom, c - o.textFrom);
      const std::u16string shown = host::Utf16(typed);
      // "mailto:" and "http://" put before an e-mail or a www. address.
      const size_t put = kind == LinkKind::Email || kind == LinkKind::Www ? 7 : 0;
      const bool same =
          l.address.size() >= put && std::u16string_view(l.address).substr(put) == shown;
      if (c > o.textFrom && same && BareAddress(kind, o.textFrom, end, l.address, cut))
        l = std::move(cut);
      else
        out_.links.pop_back();  // a bare address holds nothing else: it is the last
      lastPieceEnd_ = c;
      if (end < c) AddressesAfterMarks(end, c);
      return;
    } else if (src_.at(o.open) == '<') {
      while (textEnd < src_.size() && src_.at(textEnd) != '>') ++textEnd;
      closeEnd = std::min(src_.size(), textEnd + 1);
      l.kind = LinkKind::Autolink;
    } else {
      while (textEnd < src_.size() && src_.at(textEnd) != ']') ++textEnd;
      closeEnd = std::min(src_.size(), textEnd + 1);
      bool inline_ = false;
      size_t past = std::string::npos;
      if (src_.at(closeEnd) == '(' && (past = InlineTail(closeEnd)) != std::string::npos) {
        inline_ = true;
      } else if (src_.at(closeEnd) == '[') {
        past = LabelEnd(closeEnd);
      }
      if (past != std::string::npos) {
        tentative_ = {o.index, textEnd, past};
        closeEnd = past;
      }
      if (!o.picture) l.kind = inline_ ? LinkKind::Inline : LinkKind::Reference;
      // "[^1]" is a footnote's, whatever md4c made of its note.
      if (!o.picture && !inline_ && src_.at(o.textFrom) == '^') dropped_.push_back(o.index);
    }
    l.open = src_.Places(o.open, o.textFrom);
    l.text = src_.Places(o.textFrom, textEnd);
    l.close = src_.Places(textEnd, closeEnd);
    l.whole = {l.open.start, l.close.end};
    if (o.picture) l.alt = std::move(o.alt);
    // A picture that is all of a link's text is a linked picture.
    if (!o.picture)
      for (size_t k = o.index + 1; k < out_.links.size(); ++k) {
        Link& pic = out_.links[k];
        if (pic.link == static_cast<int>(o.index) && pic.kind == LinkKind::Picture &&
            pic.whole.start == l.text.start && pic.whole.end == l.text.end)
          pic.kind = LinkKind::LinkedPicture;
      }
    lastPieceEnd_ = closeEnd;
    if (closeEnd > o.open) {
      MoveCursorToLineEnd(src_.LineOf(closeEnd - 1));
      afterPieces_ = std::max(afterPieces_, src_.LineOf(closeEnd - 1) + 1);
    }
  }

  // Past blanks and at most one line end (with the next line's container markers).
  size_t SkipSpace(size_t i, bool* any = nullptr) const {
    const size_t start = i;
    bool lineEnd = false;
    while (i < src_.size()) {
      char c = src_.at(i);
      if (Blank(c)) {
        ++i;
      } else if (c == '\n' && !lineEnd) {
        lineEnd = true;
        size_t line = src_.LineOf(i) + 1;
        i = AfterContainers(src_.LineStart(line), src_.LineEnd(line), false);
      } else {
        break;
      }
    }
    if (any) *any = i > start;
    return i;
  }

  static bool Punct(char c) {
    return c > ' ' && c < 127 && !std::isalnum(static_cast<unsigned char>(c));
  }

  // Past the ")" of an inline link's "(address "title")" whose "(" is at `p`; npos when what
  // follows is no such thing.
  size_t InlineTail(size_t p) const {
    const size_t n = src_.size();
    size_t i = SkipSpace(p + 1);
    if (src_.at(i) == '<') {
      size_t j = i + 1;
      for (;; ++j) {
        if (j >= n) return std::string::npos;
        char c = src_.at(j);
        if (c == '\n' || c == '<') return std::string::npos;
        if (c == '\\' && j + 1 < n && src_.at(j + 1) != '\n') {
          ++j;
          continue;
        }
        if (c == '>') break;
      }
      i = j + 1;
    } else {
      int depth = 0;
      while (i < n) {
        char c = src_.at(i);
        if (c == '\\' && Punct(src_.at(i + 1))) {
          i += 2;
          continue;
        }
        if (static_cast<unsigned char>(c) <= ' ') break;
        if (c == '(') ++depth;
        if (c == ')' && depth-- == 0) {
          depth = 0;
          break;
        }
        ++i;
      }
      if (depth != 0) return std::string::npos;
    }
    bool gap = false;
    size_t k = SkipSpace(i, &gap);
    char q = src_.at(k);
    if (gap && (q == '"' || q == '\'' || q == '(')) {
      const char qe = q == '(' ? ')' : q;
      size_t j = k + 1;
      for (;; ++j) {
        if (j >= n) return std::string::npos;
        char c = src_.at(j);
        if (c == '\\' && j + 1 < n) {
          ++j;
          continue;
        }
        if (c == qe) break;
        if (q == '(' && c == '(') return std::string::npos;
      }
      k = SkipSpace(j + 1);
    }
    return src_.at(k) == ')' && k < n ? k + 1 : std::string::npos;
  }

  // Past the "]" of a link label whose "[" is at `p`; npos when there is none.
  size_t LabelEnd(size_t p) const {
    for (size_t j = p + 1; j < src_.size() && j - p <= 1000; ++j) {
      char c = src_.at(j);
      if (c == '\\') {
        ++j;
        continue;
      }
      if (c == '[') return std::string::npos;
      if (c == ']') return j + 1;
    }
    return std::string::npos;
  }

  // One row's line: its cells, the backslashes of its escaped pipes, and whether a pipe
  // closes it. A pipe in md4c's text (an escaped one, one in code) divides nothing.
  TableRow RowOn(size_t line, const std::vector<std::pair<size_t, size_t>>& pieces,
                 bool first) const {
    const size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    const size_t from = AfterContainers(s, e, first);
    std::vector<size_t> bars, escapes;
    size_t k = 0;
    for (size_t i = from; i < e;) {
      while (k < pieces.size() && pieces[k].second <= i) ++k;
      if (k < pieces.size() && pieces[k].first <= i) {
        i = pieces[k].second;
        continue;
      }
      const char c = src_.at(i);
      if (c == '\\' && i + 1 < e) {
        if (src_.at(i + 1) == '|') escapes.push_back(i);
        i += 2;
      } else if (c == '`') {
        size_t n = 0;
        while (i + n < e && src_.at(i + n) == '`') ++n;
        size_t close = ClosingRun(i + n, e, n);
        if (close == std::string::npos) {
          i += n;
          continue;
        }
        // In code too an escaped pipe is the cell's "|".
        for (size_t j = i + n; j + 1 < close; ++j)
          if (src_.at(j) == '\\') {
            if (src_.at(j + 1) == '|') escapes.push_back(j);
            ++j;
          }
        i = close + n;
      } else {
        if (c == '|') bars.push_back(i);
        ++i;
      }
    }
    TableRow row;
    row.line = src_.Places(s, e);
    size_t x = from;
    while (x < e && Blank(src_.at(x))) ++x;
    size_t start = from, end = e;
    size_t b0 = 0, b1 = bars.size();
    if (b1 > 0 && bars[0] == x) start = bars[b0++] + 1;  // a leading pipe opens no cell
    if (b1 > b0) {
      size_t y = bars[b1 - 1] + 1;
      while (y < e && Blank(src_.at(y))) ++y;
      if (y == e) {
        row.closed = true;
        end = bars[--b1];
      }
    }
    auto cell = [&](size_t a, size_t b) {
      while (a < b && Blank(src_.at(a))) ++a;
      while (b > a && Blank(src_.at(b - 1))) --b;
      row.cells.push_back(src_.Places(a, b));
    };
    for (size_t j = b0; j < b1; ++j) {
      cell(start, bars[j]);
      start = bars[j] + 1;
    }
    cell(start, end);
    for (size_t at : escapes) row.escapes.push_back(src_.Place(at));
    return row;
  }

  void FinishTable() {
    TableState t = std::move(table_);
    table_ = TableState{};
    if (t.rows.empty()) return;
    // Each row is one line: the header's, the delimiter row's, then the body's.
    size_t first = t.searchLine;
    for (size_t r = 0; r < t.rows.size(); ++r) {
      if (t.rows[r].empty()) continue;
      size_t line = src_.LineOf(t.rows[r].front().first), offset = r == 0 ? 0 : r + 1;
      first = line >= offset ? line - offset : 0;
      break;
    }
    MoveCursorToLineEnd(first + t.rows.size());
    PipeTable table;
    table.header = RowOn(first, t.rows[0], true);
    // A header with other than the delimiter row's cell count makes no table: its lines
    // are text.
    if (table.header.cells.size() != t.columns) return;
    table.delimiter = src_.Places(src_.LineStart(first + 1), src_.LineEnd(first + 1));
    for (size_t r = 1; r < t.rows.size(); ++r)
      table.body.push_back(RowOn(first + 1 + r, t.rows[r], false));
    table.aligns = std::move(t.aligns);
    out_.tables.push_back(std::move(table));
  }

  // md4c opens no table inside a paragraph, a GFM renderer does: a paragraph's line
  // followed by a delimiter row is read again from there, alone, for its tables.
  bool LooksLikeDelimiterRow(size_t line) const {
    size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    bool dash = false;
    for (size_t i = AfterContainers(s, e, false); i < e; ++i) {
      const char c = src_.at(i);
      if (c == '-')
        dash = true;
      else if (c != '|' && c != ':' && !Blank(c))
        return false;
    }
    return dash;
  }
  void TablesInParagraph() {
    const Para p = para_;
    para_ = Para{};
    if (p.first == SIZE_MAX || table_.active) return;
    const size_t firstLine = src_.LineOf(p.first),
                 lastLine = src_.LineOf(p.last > p.first ? p.last - 1 : p.first);
    for (size_t l = firstLine + 2; l <= lastLine; ++l) {
      if (!LooksLikeDelimiterRow(l)) continue;
      Constructs scratch;
      Reader alone(src_, scratch);
      alone.RunOn(src_.LineStart(l - 1), src_.LineEnd(lastLine));
      if (scratch.tables.empty()) continue;
      l = alone.src_.LineOf(alone.cursor_) + 1;
      for (PipeTable& t : scratch.tables) out_.tables.push_back(std::move(t));
    }
  }
  struct Para {
    bool active = false;
    size_t first = SIZE_MAX, last = 0;  // the first and the last byte of its text
  };
  Para para_;

  struct TableState {
    bool active = false;
    bool inHead = false;
    unsigned columns = 0;
    size_t searchLine = 0;  // where the header is looked for when no row holds text
    std::vector<CellAlign> aligns;
    std::vector<std::vector<std::pair<size_t, size_t>>> rows;  // each row's pieces
  };
  TableState table_;

  // Formulas: "$" and "\(" are text to md4c, so they are looked for among its pieces of
  // text, never in code. The delimiters follow what Markdown with TeX math reads: an opening
  // $ has no blank after it, a closing $ no blank before it and no digit after it, so
  // "$5 and $10" stays text; an opening $ right after a letter or digit ("US$5$") opens
  // nothing. Code ends any formula before it, and so does the pipe between two table cells;
  // the address an autolink shows is no text a formula stands in.
  enum : unsigned char { kGap = 0, kText = 1, kCode = 2 };

  void MarkBytes(size_t a, size_t b, unsigned char kind) {
    if (!src_.MathMarks()) return;  // no formula to find: the kinds are never asked
    if (mask_.empty()) mask_.assign(src_.size() + 1, kGap);
    std::fill(mask_.begin() + static_cast<long>(a),
              mask_.begin() + static_cast<long>(std::min(b, src_.size())), kind);
  }
  void MarkCodeBytes(size_t a, size_t b) { MarkBytes(a, b, kCode); }
  void MathCell(MD_BLOCKTYPE t) {
    if (t == MD_BLOCK_TABLE) mathPieceEnd_ = SIZE_MAX;
    ++mathCell_;
  }
  // A link's text opens right after its "[": a link whose first piece does not is an address
  // md4c shows as its text (an autolink).
  void MathLink(bool enter) { mathLink_ = enter ? kLinkEntered : kNoLink; }
  void MathPiece(MD_TEXTTYPE t, size_t a, size_t b) {
    if (table_.active) {
      // The gap since the last piece of the cell before holds the pipe between them.
      if (mathPieceCell_ != mathCell_ && mathPieceEnd_ <= a) MarkCodeBytes(mathPieceEnd_, a);
      mathPieceCell_ = mathCell_;
      mathPieceEnd_ = b;
    }
    if (mathLink_ == kLinkEntered)
      mathLink_ = a > 0 && src_.at(a - 1) == '[' ? kLinkText : kLinkAddress;
    if (mathLink_ == kLinkAddress && t == MD_TEXT_NORMAL) return;
    if (t == MD_TEXT_CODE) {
      MarkCodeBytes(a, b);
    } else if (t == MD_TEXT_NORMAL || t == MD_TEXT_HTML) {
      MarkBytes(a, b, kText);
      if (!mathSeen_) {
        const char* p = src_.bytes().data();
        mathSeen_ = std::memchr(p + a, '$', b - a) != nullptr ||
                    (a > 0 && p[a - 1] == '\\' && (p[a] == '(' || p[a] == '['));
      }
    }
  }
  unsigned char Kind(size_t i) const {
    return i < mask_.size() ? mask_[i] : static_cast<unsigned char>(kGap);
  }

  bool BlankAt(size_t i) const {
    const char c = src_.at(i);
    if (c == ' ' || c == '\t' || c == '\n') return true;
    const auto u = [&](size_t k) { return static_cast<unsigned char>(src_.at(k)); };
    return (u(i) == 0xC2 && u(i + 1) == 0xA0) ||
           (u(i) == 0xE3 && u(i + 1) == 0x80 && u(i + 2) == 0x80);
  }
  bool BlankBefore(size_t i) const {
    if (i == 0) return false;
    const auto u = [&](size_t k) { return static_cast<unsigned char>(src_.at(k)); };
    if (BlankAt(i - 1) && u(i - 1) < 0x80) return true;
    return (i >= 2 && u(i - 2) == 0xC2 && u(i - 1) == 0xA0) ||
           (i >= 3 && u(i - 3) == 0xE3 && u(i - 2) == 0x80 && u(i - 1) == 0x80);
  }
  bool BlankBetween(size_t from, size_t to) const {
    for (size_t k = from; k < to;) {
      if (!BlankAt(k)) return false;
      k += static_cast<unsigned char>(src_.at(k)) < 0x80   ? 1
           : static_cast<unsigned char>(src_.at(k)) < 0xE0 ? 2
                                                           : 3;
    }
    return true;
  }
  // A blank line ends a display formula unclosed, as it ends one in LaTeX: an opening $$
  // without its closing one never swallows the paragraphs after it.
  bool BlankLineAfter(size_t end) const {
    size_t k = end + 1;
    while (k < src_.size() && (src_.at(k) == ' ' || src_.at(k) == '\t')) ++k;
    return k >= src_.size() || src_.ParagraphEndAt(k);
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  static bool WordChar(char c) {
    return Digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }

  // Whether [a, b) holds a letter or a digit (any character past ASCII counts).
  bool HoldsWords(size_t a, size_t b) const {
    for (size_t k = a; k < b; ++k)
      if (WordChar(src_.at(k)) || static_cast<unsigned char>(src_.at(k)) >= 0x80) return true;
    return false;
  }

  void AddFormula(size_t a, size_t b, size_t ta, size_t tb, bool display) {
    out_.formulas.push_back({src_.Places(a, b), src_.Places(ta, tb), display, src_.at(a) == '\\'});
  }

  // \( … \) and \[ … \]: md4c reads the backslash as an escape, the bracket as text.
  size_t Backslash(size_t i, size_t end) {
    if (i + 1 >= end) return i + 1;
    const char c = src_.at(i + 1);
    if ((c == '(' || c == '[') && Kind(i + 1) == kText) {
      const bool display = c == '[';
      const char close = display ? ']' : ')';
      for (size_t j = i + 2; j + 1 < end; ++j) {
        if (src_.ParagraphEndAt(j) && (!display || BlankLineAfter(j))) break;
        if (src_.at(j) != '\\') continue;
        if (src_.at(j + 1) == close) {
          // Escaped punctuation alone ("\[\\\]") is no formula: its escapes are the text's.
          if (!BlankBetween(i + 2, j) && HoldsWords(i + 2, j))
            AddFormula(i, j + 2, i + 2, j, display);
          return j + 2;
        }
        ++j;  // an escaped character, \\ included
      }
    }
    return i + 2;  // \$ stays a dollar, \\ a pair of backslashes
  }

  size_t Dollar(size_t i, size_t end) {
    if (i + 1 < end && src_.at(i + 1) == '$' && Kind(i + 1) == kText) {
      for (size_t j = i + 2; j + 1 < end; ++j) {
        if (src_.ParagraphEndAt(j) && BlankLineAfter(j)) break;
        if (src_.at(j) == '\\') {
          if (!src_.ParagraphEndAt(j + 1)) ++j;
          continue;
        }
        if (src_.at(j) == '$' && src_.at(j + 1) == '$' && Kind(j) == kText &&
            Kind(j + 1) == kText) {
          if (!BlankBetween(i + 2, j)) AddFormula(i, j + 2, i + 2, j, true);
          return j + 2;
        }
      }
      return i + 2;
    }
    if (i + 1 >= end || BlankAt(i + 1) || (i > 0 && WordChar(src_.at(i - 1)))) return i + 1;
    for (size_t j = i + 1; j < end && !src_.ParagraphEndAt(j); ++j) {
      if (src_.at(j) == '\\') {
        if (j + 1 < end && !src_.ParagraphEndAt(j + 1)) ++j;
        continue;
      }
      if (src_.at(j) != '$' || Kind(j) != kText) continue;
      // The first dollar decides: it closes the formula or nothing does.
      if (BlankBefore(j) || (j + 1 < end && Digit(src_.at(j + 1)))) return i + 1;
      AddFormula(i, j + 1, i + 1, j, false);
      return j + 1;
    }
    return i + 1;
  }

  void FindFormulas() {
    if (!mathSeen_) return;
    const size_t n = src_.size();
    size_t nextCode = SIZE_MAX;  // the first code byte at or after i (or n), once known
    for (size_t i = 0; i < n;) {
      if (Kind(i) == kCode) {
        ++i;
        continue;
      }
      if (nextCode == SIZE_MAX || nextCode < i) {
        nextCode = i;
        while (nextCode < n && Kind(nextCode) != kCode) ++nextCode;
      }
      // A formula ends before the next code, as code cannot stand in one.
      const size_t end = nextCode;
      const char c = src_.at(i);
      if (c == '\\') {
        i = Backslash(i, end);
      } else if (c == '$' && Kind(i) == kText) {
        i = Dollar(i, end);
      } else {
        ++i;
      }
    }
  }

  std::vector<unsigned char> mask_;  // per byte: gap, text or code
  bool mathSeen_ = false;            // a piece of text holds a "$" or follows a "\("
  size_t mathCell_ = 0;              // table cells entered so far
  size_t mathPieceCell_ = 0;         // the cell of the last piece in a table, and its end
  size_t mathPieceEnd_ = SIZE_MAX;
  enum { kNoLink, kLinkEntered, kLinkText, kLinkAddress } mathLink_ = kNoLink;

  // Block quotes: md4c says where each opens and closes; the lines between, and the ">"
  // markers on them, are found here.
  struct QuoteExtent {
    size_t first = 0, last = 0;  // its first and last line
    size_t parent = SIZE_MAX;    // the quote that holds it
    size_t end = 0;              // the index past the quotes it holds
    int depth = 1;
  };

  // Counts the ">" markers of `line`, at most `most`, each before `before` (the line's first
  // text: a ">" there is text), passing list markers between them when `lists`; adds each
  // marker's span to `spans` when given. Sets `rest` to where what follows them begins.
  int QuoteMarkers(size_t line, int most, size_t before, bool lists, size_t& rest,
                   std::vector<std::pair<size_t, size_t>>* spans = nullptr) const {
    const size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    before = std::min(before, e);
    int count = 0;
    size_t i = s;
    rest = s;
    bool afterItem = false;  // the blanks after a list marker are its item's
    while (count < most) {
      size_t k = i;
      while (k < e && Blank(src_.at(k))) ++k;
      if (k < before && src_.at(k) == '>') {
        size_t from = k;
        while (!afterItem && from > i && k - from < 3 && src_.at(from - 1) == ' ') --from;
        afterItem = false;
        i = k + 1;
        if (i < e && Blank(src_.at(i))) ++i;
        if (spans && !spans->empty() && spans->back().second == from)
          spans->back().second = i;  // markers side by side make one span
        else if (spans)
          spans->push_back({from, i});
        ++count;
        rest = i;
        continue;
      }
      if (!lists || k >= before) break;
      // A list marker between two quotes' markers ("> - > a"): passed, its item is the
      // list step's.
      size_t m = k;
      if (src_.at(m) == '-' || src_.at(m) == '+' || src_.at(m) == '*') {
        ++m;
      } else {
        while (m < e && m - k < 9 && src_.at(m) >= '0' && src_.at(m) <= '9') ++m;
        if (m == k || (src_.at(m) != '.' && src_.at(m) != ')')) break;
        ++m;
      }
      if (m < e && !Blank(src_.at(m))) break;
      i = m;
      afterItem = true;
    }
    return count;
  }
  // All the ">" markers of `line` (with or without list markers between), counted once for
  // the many quotes a line of nested markers opens.
  int AllQuoteMarkers(size_t line, bool lists, size_t& rest) {
    MarkerCount& c = counted_[lists ? 1 : 0];
    if (c.line != line) {
      c.line = line;
      c.count = QuoteMarkers(line, INT_MAX, SIZE_MAX, lists, c.rest);
    }
    rest = c.rest;
    return c.count;
  }
  struct MarkerCount {
    size_t line = SIZE_MAX, rest = 0;
    int count = 0;
  };
  MarkerCount counted_[2];

  bool BlankFrom(size_t at, size_t line) const {
    const size_t e = src_.LineEnd(line);
    while (at < e && Blank(src_.at(at))) ++at;
    return at >= e;
  }
  size_t FirstText(size_t line) const {
    return line < lineText_.size() ? lineText_[line] : SIZE_MAX;
  }

  void EnterQuote() {
    if (lineText_.empty()) lineText_.assign(src_.LineCount(), SIZE_MAX);
    QuoteExtent q;
    q.parent = quoteOpen_.empty() ? SIZE_MAX : quoteOpen_.back();
    q.depth = static_cast<int>(quoteOpen_.size()) + 1;
    // Its first line: the first after what was read that carries its markers; blank lines
    // and lines of only the outer quotes' markers go before it.
    size_t line = LineAfterCursor(), rest = 0;
    while (line + 1 < src_.LineCount()) {
      if (AllQuoteMarkers(line, true, rest) >= q.depth || !BlankFrom(rest, line)) break;
      ++line;
    }
    q.first = q.last = line;
    quoteOpen_.push_back(quotes_.size());
    quotes_.push_back(q);
  }

  void LeaveQuote() {
    if (quoteOpen_.empty()) return;
    QuoteExtent& q = quotes_[quoteOpen_.back()];
    quoteOpen_.pop_back();
    q.end = quotes_.size();
    if (started_) q.last = std::max(q.first, src_.LineOf(cursor_));
    MoveCursorToLineEnd(q.last);
  }

  void NoteLineText(size_t at) {
    if (lineText_.empty()) return;
    size_t line = src_.LineOf(at);
    if (line < lineText_.size()) lineText_[line] = std::min(lineText_[line], at);
  }

  void FinishQuotes() {
    if (quotes_.empty()) return;
    // A quote goes on over the lines after its content that hold nothing but its markers
    // (or a link definition, which md4c reads without a word): each ">" continues it.
    for (size_t k = quotes_.size(); k-- > 0;) {
      QuoteExtent& q = quotes_[k];
      // The first line of the next quote opened after it (past the ones it holds) is not its.
      const size_t j = std::max(q.end, k + 1);
      const size_t limit = j < quotes_.size() ? quotes_[j].first : src_.LineCount();
      for (size_t line = q.last + 1, rest = 0; line < limit; ++line) {
        if (FirstText(line) != SIZE_MAX) break;  // text of what comes after it
        if (AllQuoteMarkers(line, false, rest) < q.depth) break;
        q.last = line;
      }
      if (q.parent != SIZE_MAX) quotes_[q.parent].last = std::max(quotes_[q.parent].last, q.last);
    }
    // How many quotes hold each line.
    std::vector<int> depth(src_.LineCount() + 1, 0);
    for (const QuoteExtent& q : quotes_) {
      ++depth[q.first];
      --depth[q.last + 1];
    }
    int level = 0;
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t line = 0; line < src_.LineCount(); ++line) {
      level += depth[line];
      if (level <= 0) continue;
      QuoteLine ql;
      ql.line = src_.Places(src_.LineStart(line), src_.LineEnd(line));
      ql.level = level;
      ql.afterBreak = src_.BreakBefore(line);
      spans.clear();
      size_t rest = 0;
      QuoteMarkers(line, level, FirstText(line), true, rest, &spans);
      for (auto [a, b] : spans) ql.markers.push_back(src_.Places(a, b));
      out_.quoteLines.push_back(std::move(ql));
    }
  }

  // "<br>" and bar lines.
  void NoteBreaksAndCode(MD_TEXTTYPE t, size_t a, size_t b) {
    if (t == MD_TEXT_CODE && code_.active) {
      size_t line = src_.LineOf(a);
      if (codeLines_.empty() || codeLines_.back() != line) codeLines_.push_back(line);
      return;
    }
    if (t != MD_TEXT_HTML) return;
    auto tag = [&](size_t i) {
      return i + 4 <= b && src_.at(i) == '<' && (src_.at(i + 1) | 0x20) == 'b' &&
             (src_.at(i + 2) | 0x20) == 'r' && src_.at(i + 3) == '>';
    };
    // Inline, a tag is its own piece; an HTML block's line may hold several.
    if (!htmlBlock_) {
      if (b - a == 4 && tag(a)) Break(a);
      return;
    }
    for (size_t i = a; i + 4 <= b; ++i)
      if (tag(i)) Break(i);
  }
  void Break(size_t at) {
    out_.breakTags.push_back(src_.Places(at, at + 4));
    size_t after = at + 4;
    while (src_.at(after) == ' ') ++after;
    afterBreaks_.push_back(after);
  }

  // Bar lines and footnote definitions: what a line begins with past its quote and list
  // markers, outside code, or what follows a "<br>" (which the "<br>" step makes a line).
  void FinishLineLeads() {
    std::vector<size_t> leads;
    size_t k = 0;
    for (size_t line = 0; line < src_.LineCount(); ++line) {
      while (k < codeLines_.size() && codeLines_[k] < line) ++k;
      if (k < codeLines_.size() && codeLines_[k] == line) continue;  // a code block's line
      leads.push_back(AfterContainers(src_.LineStart(line), src_.LineEnd(line), true));
    }
    if (!afterBreaks_.empty()) {
      leads.insert(leads.end(), afterBreaks_.begin(), afterBreaks_.end());
      std::sort(leads.begin(), leads.end());
    }
    size_t span = codeSpansBefore_;
    for (size_t a : leads) {
      const size_t e = src_.LineEnd(src_.LineOf(a));
      if (a >= e || (src_.at(a) != '|' && src_.at(a) != '[')) continue;
      // Not inside a code span that began on a line before.
      const long at = src_.Place(a);
      while (span < out_.codeSpans.size() && out_.codeSpans[span].whole.end <= at) ++span;
      if (span < out_.codeSpans.size() && out_.codeSpans[span].whole.start <= at) continue;
      if (src_.at(a) == '|') {
        out_.barLeads.push_back(src_.Places(a, a + 1));
        continue;
      }
      if (src_.at(a + 1) != '^') continue;
      const std::string_view rest(src_.bytes().data() + a, e - a);
      size_t close = rest.find(']'), colon = rest.find("]:");
      if (colon == std::string_view::npos) continue;
      out_.footnoteDefinitions.push_back(
          {src_.Places(a, a + colon + 2), src_.Places(a + 2, a + close)});
    }
  }

  // Footnote references: "[^" and "]" in the text, and the brackets of a link whose text is
  // "^id" (read so when a link definition "[^id]: ..." stands).
  struct LinkState {
    size_t first = SIZE_MAX, last = SIZE_MAX;
    bool whole = true;  // its text one stretch, nothing inside it but text
  };
  void NoteFootnoteText(MD_TEXTTYPE t, size_t a, size_t b) {
    if (!links_.empty()) {
      LinkState& l = links_.back();
      if (l.last != SIZE_MAX && l.last != a) l.whole = false;
      if (l.first == SIZE_MAX) l.first = a;
      l.last = b;
      if (t != MD_TEXT_NORMAL) l.whole = false;
    }
    if (t != MD_TEXT_NORMAL || codeSpan_.runLength > 0) return;
    for (size_t i = a; i < b; ++i) {
      if (src_.at(i) == ']')
        out_.closingBrackets.push_back(src_.Places(i, i + 1));
      else if (src_.at(i) == '[' && src_.at(i + 1) == '^')
        out_.footnoteOpens.push_back(src_.Places(i, i + 2));
    }
  }
  void EnterLink() {
    if (!links_.empty()) links_.back().whole = false;
    links_.push_back({});
  }
  void LeaveLink() {
    if (links_.empty()) return;
    LinkState l = links_.back();
    links_.pop_back();
    if (!l.whole || l.first == SIZE_MAX || l.first == 0) return;
    if (src_.at(l.first - 1) == '[' && src_.at(l.first) == '^') {
      out_.footnoteOpens.push_back(src_.Places(l.first - 1, l.first + 1));
      if (src_.at(l.last) == ']') out_.closingBrackets.push_back(src_.Places(l.last, l.last + 1));
    }
  }
  // A link's "[" is noted after the text it holds: this text's brackets in document order.
  void FinishBrackets() {
    auto byStart = [](const Span& x, const Span& y) { return x.start < y.start; };
    std::stable_sort(out_.footnoteOpens.begin() + static_cast<long>(opensBefore_),
                     out_.footnoteOpens.end(), byStart);
    std::stable_sort(out_.closingBrackets.begin() + static_cast<long>(closesBefore_),
                     out_.closingBrackets.end(), byStart);
  }

  size_t codeSpansBefore_ = 0;  // the code spans read before this text
  size_t opensBefore_ = 0, closesBefore_ = 0;
  std::vector<LinkState> links_;

  bool htmlBlock_ = false;
  std::vector<size_t> codeLines_;    // the lines holding a code block's text, rising
  std::vector<size_t> afterBreaks_;  // the first byte past each "<br>" and the spaces after it

  std::vector<QuoteExtent> quotes_;  // in the order they open
  std::vector<size_t> quoteOpen_;    // the quotes entered and not yet left
  std::vector<size_t> lineText_;     // each line's first byte of text, once a quote has opened

  // --- Lists: each item's marker, its level and the blanks of its lines not shown.

  struct ListState {
    bool ordered = false;
    char mark = 0;       // the bullet, or the number's delimiter
    long next = 0;       // the number the next item shows
    bool begun = false;  // an item of it has come
  };
  struct ItemState {
    size_t index = 0;         // in out_.listItems
    size_t lead = 0;          // the marker span's first byte
    size_t line = 0;          // the marker's line
    bool blankFirst = false;  // nothing follows the marker on its line
  };

  // Past blanks and quote markers from `i` on a line.
  size_t PastBlanksAndQuotes(size_t i, size_t end) const {
    while (i < end && (Blank(src_.at(i)) || src_.at(i) == '>')) ++i;
    return i;
  }
  // Past a line's quote markers: up to three spaces, ">" and one blank, each time.
  size_t PastQuotes(size_t i, size_t end) const {
    for (;;) {
      size_t j = i;
      while (j < end && j - i < 3 && src_.at(j) == ' ') ++j;
      if (j >= end || src_.at(j) != '>') return i;
      i = j + 1;
      if (i < end && Blank(src_.at(i))) ++i;
    }
  }
  // The length of a marker of the list's kind at `i`, followed by a blank or the line's end;
  // 0 when there is none.
  size_t MarkerAt(size_t i, size_t end, const ListState& list) const {
    size_t j = i;
    if (list.ordered) {
      while (j < end && j - i < 9 && src_.at(j) >= '0' && src_.at(j) <= '9') ++j;
      if (j == i) return 0;
    }
    if (j >= end || src_.at(j) != list.mark) return 0;
    ++j;
    return j < end && !Blank(src_.at(j)) ? 0 : j - i;
  }

  void EnterItem(const MD_BLOCK_LI_DETAIL* d) {
    if (lists_.empty()) {  // md4c opens items only in lists; the leave pops this
      containers_.push_back(-1);
      return;
    }
    ListState& list = lists_.back();
    ListItem item;
    item.level = static_cast<int>(lists_.size());
    item.ordered = list.ordered;
    if (list.ordered) item.number = list.next++;
    item.opensList = !list.begun;
    list.begun = true;
    // The marker: on the line after the last one a block took, or after the parent's marker
    // on its line; lines md4c reads without a word (a link definition) are passed by.
    const size_t from = std::max(listAt_, src_.LineStart(LineAfterCursor()));
    size_t line = src_.LineOf(from), m = std::string::npos, n = 0;
    for (; line < src_.LineCount(); ++line) {
      size_t s = src_.LineStart(line), e = src_.LineEnd(line);
      size_t i = PastBlanksAndQuotes(std::max(s, from), e);
      if (i < e && (n = MarkerAt(i, e, list)) > 0) {
        m = i;
        break;
      }
    }
    ItemState st;
    st.index = out_.listItems.size();  // what this reading adds to: the text read before too
    containers_.push_back(static_cast<long>(items_.size()));  // this text's own items
    pendingItem_ = static_cast<long>(items_.size());
    if (m == std::string::npos) {
      // Not found: an item with no places, which no step takes.
      items_.push_back(st);
      out_.listItems.push_back(item);
      return;
    }
    const size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    // The blanks before the marker go with it, but a quote's own blank after its ">".
    size_t lead = m;
    while (lead > std::max(s, from) && Blank(src_.at(lead - 1))) --lead;
    if (lead > s && lead < m && src_.at(lead - 1) == '>') ++lead;
    item.afterParent = PastBlanksAndQuotes(s, lead) < lead;
    // The content begins after one to four blanks; with five or more (indented code) after one.
    size_t c = m + n, j = c, columns = 0;
    while (j < e && Blank(src_.at(j))) columns += src_.at(j++) == '\t' ? 4 - columns % 4 : 1;
    size_t end = j == e ? e : columns >= 5 ? c + 1 : j;
    st.blankFirst = j == e;
    st.lead = lead;
    st.line = line;
    item.marker = src_.Places(lead, end);
    item.line = src_.Places(s, e);
    if (d && d->is_task && d->task_mark_offset > 0 && d->task_mark_offset < src_.size()) {
      item.task = true;
      item.done = d->task_mark == 'x' || d->task_mark == 'X';
      // The box and every blank after it: the symbol written for it ends in its own.
      size_t box = d->task_mark_offset - 1, boxEnd = std::min(e, box + 3);
      while (boxEnd < e && Blank(src_.at(boxEnd))) ++boxEnd;
      item.box = src_.Places(box, boxEnd);
      end = std::max(end, boxEnd);  // what follows the box is the item's ("- [ ] - a")
    }
    listAt_ = end;
    // A marker alone on its line: the blocks after it look for their lines past it.
    if (st.blankFirst) MoveCursorToLineEnd(line);
    items_.push_back(st);
    out_.listItems.push_back(item);
  }

  // The first block of the item waiting for one: a paragraph on the next line joins the
  // marker's line; code or a quote on the marker's line stands in a paragraph of its own.
  void FirstBlockOfItem(bool text, bool block, bool heading = false) {
    if (pendingItem_ < 0) return;
    const long local = pendingItem_;
    ItemState& st = items_[static_cast<size_t>(local)];
    pendingItem_ = -1;
    out_.listItems[st.index].headingFirst = heading;
    if (text && st.blankFirst) joinItem_ = local;
    if (block && !st.blankFirst) out_.listItems[st.index].blockFirst = true;
  }

  void ListsEnterBlock(MD_BLOCKTYPE t, void* detail) {
    if (t == MD_BLOCK_UL || t == MD_BLOCK_OL || t == MD_BLOCK_LI || t == MD_BLOCK_HR ||
        t == MD_BLOCK_TABLE || t == MD_BLOCK_HTML)
      FirstBlockOfItem(false, false);
    else if (t == MD_BLOCK_P || t == MD_BLOCK_H)
      FirstBlockOfItem(t == MD_BLOCK_P, false, t == MD_BLOCK_H);
    else if (t == MD_BLOCK_CODE || t == MD_BLOCK_QUOTE)
      FirstBlockOfItem(false, true);
    switch (t) {
      case MD_BLOCK_UL:
        lists_.push_back({false, static_cast<MD_BLOCK_UL_DETAIL*>(detail)->mark, 0, false});
        break;
      case MD_BLOCK_OL: {
        auto* d = static_cast<MD_BLOCK_OL_DETAIL*>(detail);
        lists_.push_back({true, d->mark_delimiter, static_cast<long>(d->start), false});
        break;
      }
      case MD_BLOCK_LI:
        EnterItem(static_cast<MD_BLOCK_LI_DETAIL*>(detail));
        break;
      case MD_BLOCK_QUOTE:
        containers_.push_back(-1);
        break;
      case MD_BLOCK_TABLE:
        ++tableDepth_;
        break;
      default:
        break;
    }
  }

  void ListsLeaveBlock(MD_BLOCKTYPE t) {
    switch (t) {
      case MD_BLOCK_UL:
      case MD_BLOCK_OL:
        if (!lists_.empty()) lists_.pop_back();
        break;
      case MD_BLOCK_LI:
      case MD_BLOCK_QUOTE:
        if (!containers_.empty()) containers_.pop_back();
        pendingItem_ = -1;
        joinItem_ = -1;
        break;
      case MD_BLOCK_TABLE:
        --tableDepth_;
        break;
      default:
        break;
    }
  }

  // A piece of text at byte `a`: the first of a tight item begins its paragraph, and the
  // first of an item whose marker stands alone on its line ends its marker there.
  void ListsText(MD_TEXTTYPE t, size_t a) {
    QuoteLineOfItem(a);
    if (code_.active || tableDepth_ > 0 || htmlBlock_ || t == MD_TEXT_HTML) return;
    FirstBlockOfItem(true, false);
    if (joinItem_ < 0 || containers_.empty() || containers_.back() != joinItem_) return;
    joinItem_ = -1;
    ItemState& st = items_[static_cast<size_t>(containers_.back())];
    ListItem& item = out_.listItems[st.index];
    const size_t line = src_.LineOf(a);
    if (line <= st.line || item.marker.end <= item.marker.start) return;
    // The marker's line and the blanks before the text go: the text is the item's.
    const size_t e = src_.LineEnd(line);
    size_t j = PastQuotes(src_.LineStart(line), e);
    while (j < e && Blank(src_.at(j))) ++j;
    item.marker = src_.Places(st.lead, j);
  }

  // A line of a quote of an item's own, after the marker's: the quote step takes up to three
  // spaces before its ">"; the blanks before those are the item's indent ("1.  a" then
  // "    > b").
  void QuoteLineOfItem(size_t a) {
    const size_t n = containers_.size();
    if (n < 2 || containers_[n - 1] >= 0 || containers_[n - 2] < 0) return;
    const size_t line = src_.LineOf(a);
    if (line == quoteLine_) return;
    quoteLine_ = line;
    const ItemState& st = items_[static_cast<size_t>(containers_[n - 2])];
    if (line == st.line) return;
    // Past the markers of the quotes around the item's list.
    const size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    size_t i = s;
    for (size_t k = 0; k + 2 < n; ++k) {
      if (containers_[k] >= 0) continue;
      size_t j = PastQuotes(i, e);
      if (j == i) break;
      while (j > i && src_.at(j - 1) != '>') --j;  // one quote's marker only
      i = j < e && Blank(src_.at(j)) ? j + 1 : j;
    }
    size_t k = i;
    while (k < e && Blank(src_.at(k))) ++k;
    if (k >= e || src_.at(k) != '>' || k > a) return;
    size_t taken = k;
    while (taken > i && k - taken < 3 && src_.at(taken - 1) == ' ') --taken;
    if (taken > i) out_.listItems[st.index].indents.push_back(src_.Places(i, taken));
  }

  // A fenced block of an item's own, on a line after the marker's: the blanks before its
  // opening fence are the item's indent (the block takes its lines from the fence on).
  void ListsCodeFinished() {
    const size_t fence = lastFence_;
    lastFence_ = SIZE_MAX;
    if (fence == SIZE_MAX || containers_.empty() || containers_.back() < 0) return;
    const ItemState& st = items_[static_cast<size_t>(containers_.back())];
    const size_t line = src_.LineOf(fence);
    if (line == st.line) return;
    const size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    const size_t i = PastQuotes(s, e);
    size_t j = i;
    while (j < fence && Blank(src_.at(j))) ++j;
    if (j > i && j == fence) out_.listItems[st.index].indents.push_back(src_.Places(i, j));
  }

  std::vector<ListState> lists_;
  std::vector<ItemState> items_;  // one for each of out_.listItems
  std::vector<long> containers_;  // the items and quotes open, inmost last (a quote is -1)
  size_t listAt_ = 0;             // where the next item's marker is looked for from
  long pendingItem_ = -1;         // an item whose first block has not come yet
  long joinItem_ = -1;            // an item whose text begins on the line after its marker
  size_t lastFence_ = SIZE_MAX;   // the opening fence of the block just read
  int tableDepth_ = 0;
  size_t quoteLine_ = SIZE_MAX;  // the last line of a quote in an item looked at

  // The lines up to `line` after the last that held text or a link, before a block's first
  // piece of text: md4c has read the link definitions there (the line a link opens on may be there
  // too, holding no text of its own). Each begins with "[label]:" (not a footnote's "[^"); the
  // lines after it up to a blank one or the next definition are its own (a label, an address or a
  // title going on over lines).
  void DefinitionsBefore(size_t line) {
    const size_t last = std::min(line, src_.LineCount());
    for (size_t l = afterPieces_; l < last;) {
      if (!StartsDefinition(AfterContainers(src_.LineStart(l), src_.LineEnd(l), true))) {
        ++l;
        continue;
      }
      // The run of definitions from here: the most lines md4c reads, alone, as nothing but
      // definitions. Mostly all of them, up to `line` or a stretch of lines at a time; else
      // they end a few lines on (a title may run over lines).
      const size_t reach = std::min(last, l + kDefinitionStretch);
      size_t stop = l;
      if (OnlyDefinitions(src_.LineStart(l), src_.LineEnd(reach - 1))) {
        stop = reach;
      } else {
        for (size_t k = l, misses = 0; k + 1 < reach && misses <= kTitleLines; ++k) {
          if (OnlyDefinitions(src_.LineStart(l), src_.LineEnd(k)))
            stop = k + 1, misses = 0;
          else
            ++misses;
        }
      }
      if (stop == l) {
        ++l;
        continue;
      }
      bool open = false;
      for (; l < stop; ++l) {
        size_t s = src_.LineStart(l), e = src_.LineEnd(l);
        size_t x = AfterContainers(s, e, true);
        if (x >= e) {
          open = false;
        } else if (StartsDefinition(x)) {
          // A footnote's note ("[^1]: …") is the footnote step's.
          open = src_.at(x + 1) != '^';
          if (open) out_.definitions.push_back(src_.Places(s, e));
          afterDefinitions_ = e;
        } else if (open) {
          out_.definitions.back().end = src_.Place(e);
          afterDefinitions_ = e;
        }
      }
    }
  }
  static constexpr size_t kDefinitionStretch = 64, kTitleLines = 4;
  static constexpr size_t kLongestAddress = 4096;  // bytes

  // Whether md4c, reading [from, to) alone, finds nothing there but link definitions.
  bool OnlyDefinitions(size_t from, size_t to) const {
    bool content = false;
    MD_PARSER p{};
    p.flags = MD_DIALECT_GITHUB;
    p.enter_block = [](MD_BLOCKTYPE t, void*, void* u) {
      if (t != MD_BLOCK_DOC && t != MD_BLOCK_QUOTE && t != MD_BLOCK_UL && t != MD_BLOCK_OL &&
          t != MD_BLOCK_LI)
        *static_cast<bool*>(u) = true;
      return 0;
    };
    p.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    p.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    p.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    p.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void* u) {
      *static_cast<bool*>(u) = true;
      return 0;
    };
    md_parse(src_.bytes().data() + from, static_cast<MD_SIZE>(to - from), &p, &content);
    return !content;
  }

  void FinishLinks() {
    DefinitionsBefore(src_.LineCount());
    if (dropped_.empty()) return;
    // Those dropped go from the list; the links that point into it move up.
    std::sort(dropped_.begin(), dropped_.end());
    std::vector<int> moved(out_.links.size(), -1);
    std::vector<Link> kept;
    size_t f = 0;
    for (size_t i = 0; i < out_.links.size(); ++i) {
      if (f < dropped_.size() && dropped_[f] == i) {
        ++f;
        continue;
      }
      moved[i] = static_cast<int>(kept.size());
      kept.push_back(std::move(out_.links[i]));
    }
    for (Link& l : kept) {
      if (l.link >= 0) l.link = moved[static_cast<size_t>(l.link)];
      if (l.picture >= 0) l.picture = moved[static_cast<size_t>(l.picture)];
      if (l.kind == LinkKind::LinkedPicture && l.link < 0) l.kind = LinkKind::Picture;
    }
    out_.links = std::move(kept);
  }

  struct CodeState {
    bool active = false;
    unsigned fence = 0;
    std::pair<size_t, size_t> info{0, 0};
    std::u16string infoText;
    size_t first = SIZE_MAX;
    size_t searchFrom = 0;  // the line its opening fence is looked for from
    size_t indent = 0;      // blanks md4c gave before the next piece
    std::vector<std::pair<size_t, size_t>> pieces;
    std::vector<size_t> leads;  // per piece: blanks md4c gives before it in place of a tab
  };
  struct HeadingState {
    bool active = false;
    int level = 0;
    size_t first = SIZE_MAX, last = SIZE_MAX;
  };
  struct CodeSpanState {
    size_t open = 0, runLength = 0, contentEnd = 0, contentStart = SIZE_MAX;
  };

  // ---- Inline markup: what lies in the gaps between md4c's pieces of text ----
  // Between two pieces stand, in this order: the closing markers of spans that end there,
  // anything markup but no span's (an escaping backslash, a hard break's, the blanks before
  // a line's text), and the opening markers of spans that begin there, the innermost last.

  struct OpenedSpan {
    MD_SPANTYPE type;
    char opener;   // a link's: '[', '<' (an autolink), or 0 (an address md4c found bare)
    size_t marks;  // length of the opening markers found
    std::pair<size_t, size_t> open;
  };
  struct Event {
    bool enter;
    size_t span;  // index into opened_
  };

  // The gap before a piece of text (or a code span) starting at `a`.
  void Gap(size_t a) {
    const bool firstOfBlock = gap_ == SIZE_MAX;
    size_t left = firstOfBlock ? src_.LineStart(src_.LineOf(a)) : std::min(gap_, a);
    size_t right = a;
    size_t k = 0;
    for (; k < pending_.size() && !pending_[k].enter; ++k)
      left = Close(opened_[pending_[k].span], left, a);
    bool emptySpan = false;
    for (size_t i = k; i < pending_.size(); ++i) emptySpan |= !pending_[i].enter;
    if (emptySpan) {  // a span holding no text (a picture without words): all from the left
      for (size_t i = k; i < pending_.size(); ++i) {
        OpenedSpan& o = opened_[pending_[i].span];
        left = pending_[i].enter ? OpenFromLeft(o, left) : Close(o, left, a);
      }
      k = pending_.size();
    }
    // An escaped character is a piece of its own, its backslash just before it.
    if (right > left && src_.at(right - 1) == '\\' && IsAsciiPunctuation(src_.at(right))) {
      out_.escapes.push_back(src_.Places(right - 1, right));
      --right;
    }
    for (size_t i = pending_.size(); i-- > k;) right = Open(opened_[pending_[i].span], right);
    pending_.clear();
    if (left > right) left = right;
    // A hard break's backslash ends the line before.
    size_t line = src_.LineOf(right);
    if (src_.LineOf(left) < line) {
      size_t end = src_.LineEnd(src_.LineOf(left));
      if (hardBreak_ && end > left && src_.at(end - 1) == '\\')
        out_.escapes.push_back(src_.Places(end - 1, end));
      else if (InHeading())
        HeadingLineEnd(left, end);
    }
    hardBreak_ = false;
    // The blanks before a line's text: from the line's start, or after a quote's ">" and the
    // blank that goes with it; blanks after a list marker are the list's.
    if (firstOfBlock || src_.LineOf(left) < line) {
      const size_t ls = src_.LineStart(line);
      size_t i = right;
      while (i > ls && Blank(src_.at(i - 1))) --i;
      const bool quoted = i > ls && src_.at(i - 1) == '>';
      if (quoted) ++i;
      if (i < right && (i == ls || quoted)) out_.blanks.push_back(src_.Places(i, right));
    }
  }

  // The end of the inline content of a block: closing markers still due.
  void EndInlines() {
    if (gap_ != SIZE_MAX) {
      size_t left = gap_;
      const size_t end = src_.LineEnd(src_.LineOf(left));
      for (const Event& e : pending_)
        if (!e.enter) left = Close(opened_[e.span], left, std::max(end, left));
      if (InHeading()) HeadingLineEnd(std::min(left, end), end);
    }
    pending_.clear();
    opened_.clear();
    stack_.clear();
    gap_ = SIZE_MAX;
    hardBreak_ = false;
  }

  bool InHeading() const { return !blocks_.empty() && blocks_.back() == MD_BLOCK_H; }
  // The blanks that end a heading's line: a heading never shows them (a paragraph's stay:
  // a user may have typed them, and they show nothing either way).
  void HeadingLineEnd(size_t left, size_t end) {
    size_t x = end;
    // md4c may hand such blanks back as text of their own: they go all the same.
    const size_t ls = src_.LineStart(src_.LineOf(std::min(left, end)));
    while (x > ls && Blank(src_.at(x - 1))) --x;
    if (x < end) out_.blanks.push_back(src_.Places(x, end));
  }

  static bool HoldsInlines(MD_BLOCKTYPE t) {
    return t == MD_BLOCK_P || t == MD_BLOCK_H || t == MD_BLOCK_TH || t == MD_BLOCK_TD ||
           t == MD_BLOCK_LI;
  }
  static bool IsAsciiPunctuation(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  }

  // Opening markers ending at `right`; returns where they start.
  size_t Open(OpenedSpan& o, size_t right) {
    size_t n = 0;
    switch (o.type) {
      case MD_SPAN_EM:
        n = 1;
        break;
      case MD_SPAN_STRONG:
        n = 2;
        break;
      case MD_SPAN_DEL:
        while (n < 2 && right > n && src_.at(right - 1 - n) == '~') ++n;
        break;
      case MD_SPAN_A:
        o.opener = right > 0 && (src_.at(right - 1) == '[' || src_.at(right - 1) == '<')
                       ? src_.at(right - 1)
                       : 0;
        n = o.opener ? 1 : 0;
        break;
      case MD_SPAN_IMG:
        n = 2;
        break;
      default:
        break;
    }
    n = std::min(n, right);
    o.marks = n;
    o.open = {right - n, right};
    return right - n;
  }
  size_t OpenFromLeft(OpenedSpan& o, size_t left) {
    if (o.type == MD_SPAN_A) o.opener = src_.at(left) == '[' ? '[' : 0;
    size_t n = o.type == MD_SPAN_IMG ? 2 : o.opener ? 1 : 0;
    o.marks = n;
    o.open = {left, left + n};
    return left + n;
  }

  // Closing markers starting at `left`; returns where they end.
  size_t Close(const OpenedSpan& o, size_t left, size_t limit) {
    switch (o.type) {
      case MD_SPAN_EM:
      case MD_SPAN_STRONG:
      case MD_SPAN_DEL: {
        const size_t n = o.marks;
        char c = o.type == MD_SPAN_DEL ? '~' : n > 0 ? src_.at(o.open.first) : 0;
        size_t k = 0;
        while (k < n && left + k < limit && src_.at(left + k) == c) ++k;
        if (n == 0 || k != n) return left;
        char kind = o.type == MD_SPAN_EM ? 'i' : o.type == MD_SPAN_STRONG ? 'b' : 's';
        out_.emphasis.push_back(
            {kind, src_.Places(o.open.first, o.open.second), src_.Places(left, left + n)});
        return left + n;
      }
      case MD_SPAN_A:
        if (o.opener == '<') return src_.at(left) == '>' ? left + 1 : left;
        return o.opener == '[' ? LinkTail(left) : left;
      case MD_SPAN_IMG:
        return LinkTail(left);
      default:
        return left;
    }
  }

  // The end of a link's closing markup at p: "]", then "(destination "title")" or "[label]".
  size_t LinkTail(size_t p) const {
    if (src_.at(p) != ']') return p;
    size_t past = std::string::npos;
    if (src_.at(p + 1) == '(') past = InlineTail(p + 1);
    if (past == std::string::npos && src_.at(p + 1) == '[') past = LabelEnd(p + 1);
    return past == std::string::npos ? p + 1 : past;
  }

  // An attribute's text as md4c reads it: escapes gone (md4c's own), references decoded.
  static std::u16string Decoded(const MD_ATTRIBUTE& attr) {
    std::u16string out;
    if (!attr.text || attr.size == 0) return out;
    for (int i = 0; attr.substr_offsets[i] < attr.size; ++i) {
      std::string part(attr.text + attr.substr_offsets[i],
                       attr.substr_offsets[i + 1] - attr.substr_offsets[i]);
      out += attr.substr_types[i] == MD_TEXT_ENTITY ? DecodeReference(part) : host::Utf16(part);
    }
    return out;
  }

  // The text a character reference stands for.
  std::u16string DecodeEntity(size_t a, size_t b) const {
    return DecodeReference(src_.bytes().substr(a, b - a));
  }
  static std::u16string DecodeReference(const std::string& ref) {
    char32_t c = 0;
    if (ref.size() > 3 && ref[1] == '#') {
      const bool hex = ref[2] == 'x' || ref[2] == 'X';
      for (size_t i = hex ? 3 : 2; i + 1 < ref.size() && c <= 0x10FFFF; ++i)
        c = c * (hex ? 16 : 10) +
            static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(ref[i]))
                                      ? ref[i] - '0'
                                      : (ref[i] | 0x20) - 'a' + 10);
    } else {
      // Named ones as md4c's HTML renderer knows them: it writes the character itself.
      std::string html;
      md_html(
          ref.data(), static_cast<MD_SIZE>(ref.size()),
          [](const MD_CHAR* t, MD_SIZE n, void* u) { static_cast<std::string*>(u)->append(t, n); },
          &html, 0, 0);
      size_t from = html.find("<p>"), to = html.rfind("</p>");
      if (from == std::string::npos || to == std::string::npos || to < from + 3)
        return host::Utf16(ref);
      std::string t = html.substr(from + 3, to - from - 3);
      for (auto [e, r] : {std::pair<const char*, const char*>{"&lt;", "<"},
                          {"&gt;", ">"},
                          {"&quot;", "\""},
                          {"&amp;", "&"}})
        for (size_t at; (at = t.find(e)) != std::string::npos;)
          t.replace(at, std::string(e).size(), r);
      return host::Utf16(t);
    }
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c == '\n' || c == '\r') c = 11;  // a line end: a line break in the paragraph
    std::u16string out;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    return out;
  }

  std::vector<MD_BLOCKTYPE> blocks_;  // the blocks open now
  bool inlines_ = false;              // inside a block whose text is inline content
  size_t gap_ = SIZE_MAX;             // end of the last piece of the block's text, or none yet
  bool hardBreak_ = false;            // a hard break since the last piece
  std::vector<OpenedSpan> opened_;
  std::vector<size_t> stack_;   // spans open now
  std::vector<Event> pending_;  // since the last piece

  const Source& src_;
  Constructs& out_;
  size_t cursor_ = 0;  // the end of the last line some block was seen to take
  bool started_ = false;
  size_t lastPieceEnd_ = SIZE_MAX;  // end of the last piece of text (or code span) seen
  CodeState code_;
  HeadingState heading_;
  CodeSpanState codeSpan_;
  // Links and pictures.
  std::vector<OpenLink> openLinks_;
  Tentative tentative_;
  std::vector<size_t> dropped_;  // footnote references, and links md4c never closed
  size_t afterDefinitions_ = 0;  // the end of the last definition's lines
  bool firstPiece_ = true;       // no piece of text yet since the last block ended
  size_t afterPieces_ = 0;       // the line after the last one holding text or a link
};

}  // namespace

namespace {

void ReadAlone(std::u16string_view text, long base, Constructs& out) {
  Source src(text, base);
  Reader(src, out).Run();
}

// Sorted by start: the chunks are read in document order but cells come after the body
// between tables only in the order the host lists them.
template <typename T, typename F>
void SortBy(std::vector<T>& v, F&& start) {
  std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) { return start(a) < start(b); });
}

// Links in document order, the links and pictures they point to pointed to where they moved.
void SortLinks(std::vector<Link>& links) {
  std::vector<size_t> order(links.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return links[a].whole.start < links[b].whole.start; });
  std::vector<int> moved(links.size());
  for (size_t i = 0; i < order.size(); ++i) moved[order[i]] = static_cast<int>(i);
  std::vector<Link> sorted;
  sorted.reserve(links.size());
  for (size_t i : order) {
    sorted.push_back(std::move(links[i]));
    Link& l = sorted.back();
    if (l.link >= 0) l.link = moved[static_cast<size_t>(l.link)];
    if (l.picture >= 0) l.picture = moved[static_cast<size_t>(l.picture)];
  }
  links = std::move(sorted);
}

}  // namespace

Reading::Reading(host::Document& doc) : Reading(doc, doc.ContentText()) {}

Reading::Reading(host::Document& doc, const host::Text& text)
    : doc_(doc), trail_(static_cast<long>(text.size())) {
  // Tables stand apart: the body is read between them, and each cell on its own.
  std::vector<Span> tables;
  auto all = doc.Tables();
  const long count = all->Count();
  for (long i = 1; i <= count; ++i) {
    auto t = all->Item(i);
    auto r = t->Range();
    tables.push_back({r->Start(), r->End()});
    auto cells = r->Cells();
    const long n = cells->Count();
    for (long k = 1; k <= n; ++k) {
      auto cr = cells->Item(k)->Range();
      long s = cr->Start(), e = cr->End();
      while (e > s &&
             (text[static_cast<size_t>(e - 1)] == 13 || text[static_cast<size_t>(e - 1)] == 7))
        --e;
      ReadMarkdown(
          std::u16string_view(text).substr(static_cast<size_t>(s), static_cast<size_t>(e - s)), s,
          found_);
    }
  }
  SortBy(tables, [](const Span& s) { return s.start; });
  long from = 0;
  for (const Span& t : tables) {
    if (t.start > from)
      ReadMarkdown(std::u16string_view(text).substr(static_cast<size_t>(from),
                                                    static_cast<size_t>(t.start - from)),
                   from, found_);
    from = std::max(from, t.end);
  }
  if (from < static_cast<long>(text.size()))
    ReadMarkdown(std::u16string_view(text).substr(static_cast<size_t>(from)), from, found_);
  if (!tables.empty()) {
    SortBy(found_.codeBlocks, [](const CodeBlock& b) { return b.whole.start; });
    SortBy(found_.codeSpans, [](const CodeSpan& s) { return s.whole.start; });
    SortBy(found_.emphasis, [](const EmphasisSpan& e) { return e.close.start; });
    SortBy(found_.escapes, [](const Span& s) { return s.start; });
    SortBy(found_.entities, [](const Entity& e) { return e.span.start; });
    SortBy(found_.blanks, [](const Span& s) { return s.start; });
    SortBy(found_.headings, [](const Heading& h) { return h.lines.front().start; });
    SortBy(found_.rules, [](const Rule& r) { return r.line.start; });
    SortBy(found_.listItems, [](const ListItem& i) { return i.line.start; });
    SortBy(found_.tables, [](const PipeTable& t) { return t.header.line.start; });
    SortBy(found_.formulas, [](const Formula& f) { return f.whole.start; });
    SortBy(found_.quoteLines, [](const QuoteLine& q) { return q.line.start; });
    SortBy(found_.breakTags, [](const Span& s) { return s.start; });
    SortBy(found_.barLeads, [](const Span& s) { return s.start; });
    SortBy(found_.footnoteDefinitions, [](const FootnoteDefinition& d) { return d.label.start; });
    SortBy(found_.footnoteOpens, [](const Span& s) { return s.start; });
    SortBy(found_.closingBrackets, [](const Span& s) { return s.start; });
    SortLinks(found_.links);
    SortBy(found_.definitions, [](const Span& s) { return s.start; });
  }
  MatchDefinitions(text);
  tracked_ = doc.AddEditListener(&trail_);
}

namespace {

// A link label as definitions and references match it: blanks collapsed, case ignored.
std::u16string Label(std::u16string_view raw) {
  std::u16string out;
  bool blank = false;
  for (char16_t c : raw) {
    if (c == u' ' || c == u'\t' || c == 13 || c == 11) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(u' ');
    blank = false;
    out.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
  }
  return out;
}

// The label a definition's line defines: from its "[" to its "]:", or false when there is none.
bool DefinedLabel(std::u16string_view line, std::u16string_view& label) {
  size_t open = line.find(u'['), close = line.find(u"]:");
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open)
    return false;
  label = line.substr(open + 1, close - open - 1);
  return true;
}

// Long text is read in pieces side by side, each on a thread of its own, cut where a piece
// reads alone exactly as it reads within the whole. A cut goes at the start of a line that
// follows an empty one and begins with a letter: such a line can only begin a paragraph of
// the outermost level, so every list, quote, table, paragraph and indented block before it
// has ended there. Three things can still reach over such a line, and are checked on what
// the pieces read: a fence left open, an HTML block of the kinds that end only at their
// closing mark, and a reference to a link definition of another piece.
constexpr size_t kLeastPiece = size_t{64} << 10;  // units: less is not worth a thread

bool CutBefore(std::u16string_view t, size_t i) {
  if (i < 2 || i >= t.size() || t[i - 1] != 13 || t[i - 2] != 13) return false;
  const char16_t c = t[i];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x80 && c != 0xFEFF);
}

bool StartsWithNoCase(std::u16string_view t, size_t at, std::u16string_view word) {
  if (at + word.size() > t.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    char16_t c = t[at + k];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != word[k]) return false;
  }
  return true;
}

// Where `word` stands last in `t`, any case, or 0 when nowhere.
size_t LastNoCase(std::u16string_view t, std::u16string_view word) {
  for (size_t k = t.rfind(word[0]); k != std::u16string_view::npos && k > 0;
       k = t.rfind(word[0], k - 1))
    if (StartsWithNoCase(t, k, word)) return k;
  return 0;
}

// Whether `t`, read as one piece, leaves open at its end an HTML block that only its closing
// mark ends ("<!--", "<?", "<!X", "<![CDATA[", "<pre", "<script", "<style", "<textarea" at the
// start of a line, past blanks and container markers, outside code blocks).
bool LeavesHtmlOpen(std::u16string_view t, long base, const std::vector<CodeBlock>& code) {
  size_t block = 0;
  // The last closing mark of each kind, found when first needed: a block opened before it
  // ends in the piece.
  std::map<std::u16string_view, size_t> last;
  auto closedAfter = [&](size_t at, std::u16string_view end) {
    auto it = last.find(end);
    if (it == last.end()) it = last.emplace(end, LastNoCase(t, end)).first;
    return it->second > at;
  };
  for (size_t lt = t.find(u'<'); lt != std::u16string_view::npos; lt = t.find(u'<', lt + 1)) {
    size_t k = lt;
    while (k > 0 && t[k - 1] != 13 && t[k - 1] != 11 &&
           std::u16string_view(u" \t>-+*.)0123456789").find(t[k - 1]) != std::u16string_view::npos)
      --k;
    if (k > 0 && t[k - 1] != 13 && t[k - 1] != 11) continue;  // text comes before it on its line
    const long at = base + static_cast<long>(lt);
    while (block < code.size() && code[block].whole.end <= at) ++block;
    if (block < code.size() && code[block].whole.start <= at) continue;
    std::u16string_view end;
    if (StartsWithNoCase(t, lt, u"<!--")) {
      end = u"-->";
    } else if (StartsWithNoCase(t, lt, u"<?")) {
      end = u"?>";
    } else if (StartsWithNoCase(t, lt, u"<![cdata[")) {
      end = u"]]>";
    } else if (lt + 2 < t.size() && t[lt + 1] == u'!' &&
               ((t[lt + 2] >= u'A' && t[lt + 2] <= u'Z') ||
                (t[lt + 2] >= u'a' && t[lt + 2] <= u'z'))) {
      end = u">";
    } else {
      bool raw = false;
      for (std::u16string_view tag : {u"pre", u"script", u"style", u"textarea"}) {
        size_t after = lt + 1 + tag.size();
        if (StartsWithNoCase(t, lt + 1, tag) &&
            (after >= t.size() || t[after] == u' ' || t[after] == u'\t' || t[after] == u'>' ||
             t[after] == 13 || t[after] == 11))
          raw = true;
      }
      if (!raw) continue;
      if (!closedAfter(lt, u"</pre>") && !closedAfter(lt, u"</script>") &&
          !closedAfter(lt, u"</style>") && !closedAfter(lt, u"</textarea>"))
        return true;
      continue;
    }
    if (!closedAfter(lt + 1, end)) return true;
  }
  return false;
}

// What a label is matched by, folded further than md4c folds it so that any two labels md4c
// might take for one are one here: blanks collapsed, ASCII case ignored, other characters
// all alike.
std::u16string LooseLabel(std::u16string_view raw) {
  std::u16string out = Label(raw);
  for (char16_t& c : out)
    if (c >= 0x80) c = 0xFFFF;
  return out;
}

// One list of every piece's findings, moved after that of `to`, in the pieces' order.
template <typename T>
void Gather(std::vector<T> Constructs::*list, Constructs& to, std::vector<Constructs>& from) {
  std::vector<T>& out = to.*list;
  size_t k = 0;
  if (out.empty() && !from.empty()) out = std::move(from[k++].*list);
  size_t total = out.size();
  for (size_t i = k; i < from.size(); ++i) total += (from[i].*list).size();
  out.reserve(total);  // once: the lists are long, and growing them would copy them over
  for (; k < from.size(); ++k) {
    std::vector<T>& v = from[k].*list;
    out.insert(out.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    std::vector<T>().swap(v);
  }
}

// Moves what the pieces found after what `to` holds, their links' references to each other
// kept.
void AppendAll(Constructs& to, std::vector<Constructs>& from) {
  static_assert(sizeof(Constructs) == 19 * sizeof(std::vector<Span>),
                "every list of Constructs is moved here");
  int before = static_cast<int>(to.links.size());
  for (Constructs& c : from) {
    for (Link& l : c.links) {
      if (l.link >= 0) l.link += before;
      if (l.picture >= 0) l.picture += before;
    }
    before += static_cast<int>(c.links.size());
  }
  Gather(&Constructs::codeBlocks, to, from);
  Gather(&Constructs::codeSpans, to, from);
  Gather(&Constructs::headings, to, from);
  Gather(&Constructs::rules, to, from);
  Gather(&Constructs::emphasis, to, from);
  Gather(&Constructs::escapes, to, from);
  Gather(&Constructs::entities, to, from);
  Gather(&Constructs::blanks, to, from);
  Gather(&Constructs::tables, to, from);
  Gather(&Constructs::formulas, to, from);
  Gather(&Constructs::quoteLines, to, from);
  Gather(&Constructs::breakTags, to, from);
  Gather(&Constructs::barLeads, to, from);
  Gather(&Constructs::footnoteDefinitions, to, from);
  Gather(&Constructs::footnoteOpens, to, from);
  Gather(&Constructs::closingBrackets, to, from);
  Gather(&Constructs::listItems, to, from);
  Gather(&Constructs::links, to, from);
  Gather(&Constructs::definitions, to, from);
}

// Calls f(i) for i in [0, n) on up to `threads` threads, this one among them; the first
// exception thrown is thrown here once all are done.
template <typename F>
void InParallel(size_t n, size_t threads, F&& f) {
  std::atomic<size_t> next{0};
  std::exception_ptr failed;
  std::mutex m;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < n;) {
      try {
        f(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!failed) failed = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < std::min(threads, n); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace

void ReadMarkdown(std::u16string_view text, long base, Constructs& out, size_t piece) {
  const size_t threads = std::max<size_t>(1, std::thread::hardware_concurrency());
  if (piece == 0) piece = std::max(kLeastPiece, text.size() / threads + 1);
  // The cuts: a piece's start, the next one's, ... the text's end.
  std::vector<size_t> cuts{0};
  for (size_t at = piece; at < text.size(); at = std::max(at, cuts.back()) + piece) {
    size_t c = at;
    while (c < text.size() && !CutBefore(text, c)) {
      c = text.find(u'\r', c);
      if (c != std::u16string_view::npos) ++c;
    }
    if (c >= text.size()) break;  // no cut past `at`
    cuts.push_back(c);
  }
  cuts.push_back(text.size());
  if (cuts.size() <= 2) {
    ReadAlone(text, base, out);
    return;
  }
  // groups[g] holds pieces [first[g], first[g + 1]); a group that merges is read again.
  std::vector<size_t> first(cuts.size() - 1);
  for (size_t i = 0; i < first.size(); ++i) first[i] = i;
  first.push_back(cuts.size() - 1);
  std::vector<Constructs> read;
  std::vector<bool> stale;
  auto view = [&](size_t g) {
    return text.substr(cuts[first[g]], cuts[first[g + 1]] - cuts[first[g]]);
  };
  auto readStale = [&] {
    read.resize(first.size() - 1);
    stale.resize(first.size() - 1, true);
    std::vector<size_t> todo;
    for (size_t g = 0; g + 1 < first.size(); ++g)
      if (stale[g]) todo.push_back(g);
    InParallel(todo.size(), threads, [&](size_t k) {
      const size_t g = todo[k];
      read[g] = Constructs();
      ReadAlone(view(g), base + static_cast<long>(cuts[first[g]]), read[g]);
    });
    std::fill(stale.begin(), stale.end(), false);
  };
  auto merge = [&](size_t g, size_t last) {  // groups g..last become one
    first.erase(first.begin() + static_cast<long>(g) + 1,
                first.begin() + static_cast<long>(last) + 1);
    read.erase(read.begin() + static_cast<long>(g) + 1, read.begin() + static_cast<long>(last) + 1);
    stale.erase(stale.begin() + static_cast<long>(g) + 1,
                stale.begin() + static_cast<long>(last) + 1);
    stale[g] = true;
  };
  readStale();
  // A group that leaves a fence or an HTML block open takes in all that follows: where
  // that ends, only the whole can tell, and reading on piece by piece would read the rest
  // once for every piece. Each group is judged once those before it are right, as what it
  // reads depends on where it starts.
  for (size_t g = 0; g + 2 < first.size();) {
    const Constructs& r = read[g];
    const bool open =
        std::any_of(r.codeBlocks.begin(), r.codeBlocks.end(),
                    [](const CodeBlock& b) { return b.fenced && b.close.start == b.close.end; }) ||
        LeavesHtmlOpen(view(g), base + static_cast<long>(cuts[first[g]]), r.codeBlocks);
    if (!open) {
      ++g;
      continue;
    }
    merge(g, first.size() - 2);
    Constructs again;
    ReadAlone(view(g), base + static_cast<long>(cuts[first[g]]), again);
    read[g] = std::move(again);
    stale[g] = false;
  }
  // A reference and the first definition of its label: one group from the one to the other.
  std::map<std::u16string, size_t> definedIn;
  for (size_t g = 0; g + 1 < first.size(); ++g)
    for (const Span& d : read[g].definitions) {
      std::u16string_view label;
      const size_t at = static_cast<size_t>(d.start - base);
      if (DefinedLabel(text.substr(at, static_cast<size_t>(d.end - d.start)), label))
        definedIn.emplace(LooseLabel(label), g);
    }
  if (!definedIn.empty()) {
    std::vector<size_t> reach(first.size() - 1);  // the furthest group each one must join
    for (size_t g = 0; g < reach.size(); ++g) reach[g] = g;
    for (size_t g = 0; g + 1 < first.size(); ++g) {
      std::u16string_view t = view(g);
      // Every "[…]" that could be a label, an escaped bracket taken both ways.
      for (size_t close = t.find(u']'); close != std::u16string_view::npos;
           close = t.find(u']', close + 1)) {
        for (size_t k = close; k-- > 0 && close - k <= 1000;) {
          if (t[k] == u']' && (k == 0 || t[k - 1] != u'\\')) break;
          if (t[k] != u'[') continue;
          auto it = definedIn.find(LooseLabel(t.substr(k + 1, close - k - 1)));
          if (it == definedIn.end() || it->second == g) continue;
          const size_t lo = std::min(g, it->second), hi = std::max(g, it->second);
          reach[lo] = std::max(reach[lo], hi);
        }
      }
    }
    std::vector<std::pair<size_t, size_t>> joined;
    for (size_t g = 0; g < reach.size();) {
      size_t last = reach[g];
      for (size_t k = g; k <= last; ++k) last = std::max(last, reach[k]);
      if (last > g) joined.emplace_back(g, last);
      g = last + 1;
    }
    for (size_t j = joined.size(); j-- > 0;) merge(joined[j].first, joined[j].second);
    readStale();
  }
  AppendAll(out, read);
}

void Reading::MatchDefinitions(const host::Text& text) {
  if (found_.definitions.empty()) return;
  auto view = [&](Span s) {
    return std::u16string_view(text).substr(static_cast<size_t>(s.start),
                                            static_cast<size_t>(std::max(0L, s.end - s.start)));
  };
  // The first definition of a label is the one that counts.
  std::map<std::u16string, int> byLabel;
  for (size_t i = 0; i < found_.definitions.size(); ++i) {
    std::u16string_view label;
    if (DefinedLabel(view(found_.definitions[i]), label))
      byLabel.emplace(Label(label), static_cast<int>(i));
  }
  for (Link& l : found_.links) {
    if (l.kind != LinkKind::Reference && l.kind != LinkKind::Picture &&
        l.kind != LinkKind::LinkedPicture)
      continue;
    std::u16string_view close = view(l.close);
    if (close.size() >= 2 && close[1] == u'(') continue;  // an inline address: no definition
    std::u16string_view label =
        close.size() > 3 && close[1] == u'[' ? close.substr(2, close.size() - 3) : view(l.text);
    auto it = byLabel.find(Label(label));
    if (it != byLabel.end()) l.definition = it->second;
  }
}

Reading::~Reading() {
  if (tracked_) host::Ignoring([&] { doc_.RemoveEditListener(&trail_); });
}

Span Reading::Now(Span s) const {
  long a = trail_.Start(s.start), b = trail_.End(s.end);
  return {a, std::max(a, b)};
}

const Reading& ReadingOf(host::Document& doc, Context& ctx) {
  if (!ctx.reading || !ctx.reading->Tracked()) {
    ctx.reading.reset();
    ctx.reading = std::make_shared<Reading>(doc);
  }
  return *ctx.reading;
}

}  // namespace convert
