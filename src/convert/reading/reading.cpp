#include "convert/reading/reading.h"

#include <md4c.h>

#include <algorithm>
#include <string>

#include "host/ignoring.h"
#include "host/text.h"

namespace convert {

namespace {

// A stretch of document text as md4c reads it, UTF-8 with every line end a '\n', and the
// way back from a byte of it to a place of the document.
class Source {
 public:
  Source(std::u16string_view text, long base) : base_(base) {
    bytes_.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size(); ++i) {
      if (i % kStep == 0) marks_.push_back({bytes_.size(), i});
      char32_t c = text[i];
      if (c == 13 || c == 11) {
        lines_.push_back(bytes_.size());
        bytes_.push_back('\n');
        continue;
      }
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF && (i + 1) % kStep != 0) {
        // Four bytes for the pair, which counts as two places.
        Put(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
        ++i;
        continue;
      }
      if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
      Put(c);
    }
    length16_ = static_cast<long>(text.size());
  }

  const std::string& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  char at(size_t i) const { return i < bytes_.size() ? bytes_[i] : '\n'; }
  bool Holds(const char* p) const { return p >= bytes_.data() && p <= bytes_.data() + bytes_.size(); }
  size_t Offset(const char* p) const { return static_cast<size_t>(p - bytes_.data()); }

  // The document place of byte `off` (a character's first byte, or the end).
  long Place(size_t off) const {
    if (off >= bytes_.size()) return base_ + length16_;
    auto it = std::upper_bound(marks_.begin(), marks_.end(), off,
                               [](size_t v, const Mark& m) { return v < m.byte; });
    --it;  // the first mark is byte 0
    size_t b = it->byte;
    long u = static_cast<long>(it->unit);
    while (b < off) {
      unsigned char c = static_cast<unsigned char>(bytes_[b]);
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      b += n;
      u += n == 4 ? 2 : 1;
    }
    return base_ + u;
  }
  Span Places(size_t from, size_t to) const { return {Place(from), Place(to)}; }

  // Lines: index of the line holding byte `off`, and each line's first byte and its end
  // (the '\n', or the text's end).
  size_t LineOf(size_t off) const {
    return static_cast<size_t>(std::lower_bound(lines_.begin(), lines_.end(), off) - lines_.begin());
  }
  size_t LineStart(size_t line) const { return line == 0 ? 0 : lines_[line - 1] + 1; }
  size_t LineEnd(size_t line) const { return line < lines_.size() ? lines_[line] : bytes_.size(); }
  size_t LineCount() const { return lines_.size() + 1; }

 private:
  static constexpr size_t kStep = 64;
  struct Mark {
    size_t byte, unit;
  };
  void Put(char32_t c) { host::AppendUtf8(bytes_, c); }

  std::string bytes_;
  std::vector<Mark> marks_;
  std::vector<size_t> lines_;  // byte of each '\n'
  long base_ = 0;
  long length16_ = 0;
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The md4c callbacks: md4c says which constructs there are and hands every piece of text
// as a pointer into the source; what lies between the pieces are the markers, found here on
// the lines the pieces stand on.
class Reader {
 public:
  Reader(const Source& src, Constructs& out) : src_(src), out_(out) {}

  void Run() {
    MD_PARSER p{};
    p.flags = MD_DIALECT_GITHUB;
    p.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) { return Self(u).EnterBlock(t, d); };
    p.leave_block = [](MD_BLOCKTYPE t, void* d, void* u) { return Self(u).LeaveBlock(t, d); };
    p.enter_span = [](MD_SPANTYPE t, void* d, void* u) { return Self(u).EnterSpan(t, d); };
    p.leave_span = [](MD_SPANTYPE t, void* d, void* u) { return Self(u).LeaveSpan(t, d); };
    p.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
      return Self(u).Text(t, s, n);
    };
    md_parse(src_.bytes().data(), static_cast<MD_SIZE>(src_.size()), &p, this);
  }

 private:
  static Reader& Self(void* u) { return *static_cast<Reader*>(u); }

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
    return src_.LineOf(cursor_) + 1;
  }
  void MoveCursorToLineEnd(size_t line) {
    cursor_ = std::max(cursor_, src_.LineEnd(line));
    started_ = true;
  }

  int EnterBlock(MD_BLOCKTYPE t, void* detail) {
    switch (t) {
      case MD_BLOCK_CODE: {
        auto* d = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
        code_ = CodeState{};
        code_.active = true;
        code_.fence = d->fence_char;
        code_.searchFrom = LineAfterCursor();
        if (d->info.text && d->info.size > 0 && src_.Holds(d->info.text))
          code_.info = {src_.Offset(d->info.text), src_.Offset(d->info.text) + d->info.size};
        break;
      }
      case MD_BLOCK_H:
        heading_ = HeadingState{};
        heading_.active = true;
        heading_.level = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        break;
      case MD_BLOCK_HR: {
        size_t line = NextFilledLine(LineAfterCursor());
        size_t s = src_.LineStart(line), e = src_.LineEnd(line);
        size_t a = AfterContainers(s, e, false), b = e;
        while (b > a && Blank(src_.at(b - 1))) --b;
        out_.rules.push_back({src_.Places(a, b), src_.Places(s, e)});
        MoveCursorToLineEnd(line);
        break;
      }
      default:
        break;
    }
    return 0;
  }

  int LeaveBlock(MD_BLOCKTYPE t, void*) {
    if (t == MD_BLOCK_CODE) FinishCode();
    if (t == MD_BLOCK_H) FinishHeading();
    if (lastPieceEnd_ != SIZE_MAX && (t == MD_BLOCK_P || t == MD_BLOCK_TH || t == MD_BLOCK_TD ||
                                      t == MD_BLOCK_HTML || t == MD_BLOCK_TABLE))
      MoveCursorToLineEnd(src_.LineOf(lastPieceEnd_));
    return 0;
  }

  int EnterSpan(MD_SPANTYPE t, void*) {
    if (t == MD_SPAN_CODE) {
      // The opening run is the first back-tick after what came before the span.
      size_t from = lastPieceEnd_ == SIZE_MAX ? (started_ ? cursor_ : 0) : lastPieceEnd_;
      while (from < src_.size() && src_.at(from) != '`') ++from;
      size_t n = 0;
      while (src_.at(from + n) == '`') ++n;
      codeSpan_ = {from, n, from + n};
    }
    return 0;
  }

  int LeaveSpan(MD_SPANTYPE t, void*) {
    if (t == MD_SPAN_CODE && codeSpan_.runLength > 0) {
      size_t close = codeSpan_.contentEnd;
      while (close < src_.size() && src_.at(close) != '`') ++close;
      size_t end = std::min(src_.size(), close + codeSpan_.runLength);
      out_.codeSpans.push_back(src_.Places(codeSpan_.open, end));
      lastPieceEnd_ = end;
      codeSpan_ = {};
    }
    return 0;
  }

  int Text(MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n) {
    if (code_.active && t == MD_TEXT_CODE && n > 0 && !src_.Holds(s) && s[0] == ' ') {
      // A code line's own indentation comes as blanks of md4c's: it is the line's text.
      code_.indent = n;
      return 0;
    }
    if (!src_.Holds(s) || n == 0 || t == MD_TEXT_BR || t == MD_TEXT_SOFTBR) return 0;
    size_t a = src_.Offset(s), b = a + n;
    if (code_.active) {
      const size_t lineStart = src_.LineStart(src_.LineOf(a));
      while (code_.indent > 0 && a > lineStart && Blank(src_.at(a - 1))) --a, --code_.indent;
      code_.indent = 0;
      if (code_.first == SIZE_MAX) code_.first = a;
      code_.pieces.push_back({a, b});
    }
    if (heading_.active) {
      if (heading_.first == SIZE_MAX) heading_.first = a;
      heading_.last = b;
    }
    if (codeSpan_.runLength > 0) codeSpan_.contentEnd = std::max(codeSpan_.contentEnd, b);
    lastPieceEnd_ = std::max(lastPieceEnd_ == SIZE_MAX ? 0 : lastPieceEnd_, b);
    // Blocks that md4c does not open (the text of a tight list item) take their lines too.
    if (!started_ || b > cursor_) MoveCursorToLineEnd(src_.LineOf(b > a ? b - 1 : a));
    return 0;
  }

  // A fence on the line: its first character and its length, or (npos, 0).
  std::pair<size_t, size_t> FenceOn(size_t line, char fence) const {
    size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    size_t a = AfterContainers(s, e, true);
    size_t n = 0;
    while (a + n < e && src_.at(a + n) == fence) ++n;
    if (n < 3) return {std::string::npos, 0};
    return {a, n};
  }

  void FinishCode() {
    CodeBlock b;
    b.fenced = code_.fence != 0;
    size_t firstLine, lastLine;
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
      b.open = src_.Places(fenceAt, src_.LineEnd(openLine));
      if (code_.info.second > 0) b.info = src_.Places(code_.info.first, code_.info.second);
      else b.info = {b.open.end, b.open.end};
      firstLine = openLine + 1;
      // The lines after the last piece of code, blank or not, up to the closing fence.
      size_t line = code_.pieces.empty() ? firstLine : src_.LineOf(code_.pieces.back().second) + 1;
      lastLine = line == 0 ? 0 : line - 1;
      size_t closeLine = std::string::npos;
      for (size_t l = line; l < src_.LineCount(); ++l) {
        size_t s = src_.LineStart(l), e = src_.LineEnd(l);
        auto [at, len] = FenceOn(l, static_cast<char>(code_.fence));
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
        auto [at, len] = FenceOn(closeLine, static_cast<char>(code_.fence));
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
    for (size_t l = firstLine; l <= lastLine && l < src_.LineCount() && firstLine <= lastLine; ++l) {
      size_t s = src_.LineStart(l), e = src_.LineEnd(l);
      while (k < code_.pieces.size() && code_.pieces[k].second <= s &&
             !(code_.pieces[k].first == s && code_.pieces[k].second == s))
        ++k;
      size_t from = k < code_.pieces.size() && code_.pieces[k].first < e ? code_.pieces[k].first : e;
      if (from > e) from = e;
      if (from == e) {  // no text of the block's: a line of blanks is the code's own
        size_t x = s;
        while (x < e && Blank(src_.at(x))) ++x;
        if (x == e) from = s;
      }
      b.lines.push_back(src_.Places(from, e));
    }
    out_.codeBlocks.push_back(std::move(b));
    code_ = CodeState{};
    lastPieceEnd_ = SIZE_MAX;
  }

  void FinishHeading() {
    Heading h;
    h.level = heading_.level;
    size_t line = heading_.first != SIZE_MAX ? src_.LineOf(heading_.first) : NextFilledLine(LineAfterCursor());
    size_t s = src_.LineStart(line), e = src_.LineEnd(line);
    size_t a = AfterContainers(s, e, false);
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
      while (lead > s && Blank(src_.at(lead - 1))) --lead;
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

  struct CodeState {
    bool active = false;
    unsigned fence = 0;
    std::pair<size_t, size_t> info{0, 0};
    size_t first = SIZE_MAX;
    size_t searchFrom = 0;  // the line its opening fence is looked for from
    size_t indent = 0;      // blanks md4c gave before the next piece
    std::vector<std::pair<size_t, size_t>> pieces;
  };
  struct HeadingState {
    bool active = false;
    int level = 0;
    size_t first = SIZE_MAX, last = SIZE_MAX;
  };
  struct CodeSpanState {
    size_t open = 0, runLength = 0, contentEnd = 0;
  };

  const Source& src_;
  Constructs& out_;
  size_t cursor_ = 0;  // the end of the last line some block was seen to take
  bool started_ = false;
  size_t lastPieceEnd_ = SIZE_MAX;  // end of the last piece of text (or code span) seen
  CodeState code_;
  HeadingState heading_;
  CodeSpanState codeSpan_;
};

}  // namespace

void ReadMarkdown(std::u16string_view text, long base, Constructs& out) {
  Source src(text, base);
  Reader(src, out).Run();
}

namespace {

// Sorted by start: the chunks are read in document order but cells come after the body
// between tables only in the order the host lists them.
template <typename T, typename F>
void SortBy(std::vector<T>& v, F&& start) {
  std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) { return start(a) < start(b); });
}

}  // namespace

Reading::Reading(host::Document& doc) : Reading(doc, doc.Content()->GetText()) {}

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
      while (e > s && (text[static_cast<size_t>(e - 1)] == 13 || text[static_cast<size_t>(e - 1)] == 7)) --e;
      ReadMarkdown(std::u16string_view(text).substr(static_cast<size_t>(s), static_cast<size_t>(e - s)), s, found_);
    }
  }
  SortBy(tables, [](const Span& s) { return s.start; });
  long from = 0;
  for (const Span& t : tables) {
    if (t.start > from)
      ReadMarkdown(std::u16string_view(text).substr(static_cast<size_t>(from), static_cast<size_t>(t.start - from)), from, found_);
    from = std::max(from, t.end);
  }
  if (from < static_cast<long>(text.size()))
    ReadMarkdown(std::u16string_view(text).substr(static_cast<size_t>(from)), from, found_);
  if (!tables.empty()) {
    SortBy(found_.codeBlocks, [](const CodeBlock& b) { return b.whole.start; });
    SortBy(found_.codeSpans, [](const Span& s) { return s.start; });
    SortBy(found_.headings, [](const Heading& h) { return h.lines.front().start; });
    SortBy(found_.rules, [](const Rule& r) { return r.line.start; });
  }
  tracked_ = doc.AddEditListener(&trail_);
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
