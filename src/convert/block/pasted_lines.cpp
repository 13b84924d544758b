#include "convert/block/pasted_lines.h"

#include <vector>

#include "host/char_scan.h"
#include "host/text.h"

namespace convert {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The leading blanks of `line`, a tab counted as four columns; `at` is left on the first
// other character.
size_t Indent(std::u16string_view line, size_t& at) {
  size_t columns = 0;
  for (at = 0; at < line.size() && IsBlank(line[at]); ++at) columns += line[at] == u'\t' ? 4 : 1;
  return columns;
}

size_t RunOf(std::u16string_view s, size_t at, char16_t c) {
  size_t n = 0;
  while (at + n < s.size() && s[at + n] == c) ++n;
  return n;
}

bool BlankOrEnd(std::u16string_view s, size_t at) { return at >= s.size() || IsBlank(s[at]); }

// What a line opens with, as far as the split is concerned.
enum class Opening {
  Prose,
  ListItem,  // a bullet or a numbered item
  Block,     // a heading marker, a table row or delimiter row, a fence, a thematic break
};

Opening OpeningOf(std::u16string_view line) {
  size_t at = 0;
  size_t indent = Indent(line, at);
  if (at >= line.size()) return Opening::Prose;
  char16_t c = line[at];
  // A table row (its leading pipe), at any indent: tables sit inside list items too.
  if (c == u'|') return Opening::Block;
  // A thematic break: three or more of one of "-", "*", "_", blanks between, nothing else
  // ("* * *" is a rule, not an item).
  if (indent <= 3 && (c == u'-' || c == u'*' || c == u'_')) {
    size_t marks = 0;
    bool only = true;
    for (size_t i = at; only && i < line.size(); ++i) {
      if (line[i] == c)
        ++marks;
      else if (!IsBlank(line[i]))
        only = false;
    }
    if (only && marks >= 3) return Opening::Block;
  }
  // A list item at any indent: a bullet or a number of up to nine digits, then "." or ")",
  // then a space ("3.14" and "2024.06" are no items). A tab after the marker is how a word
  // processor's own typed numbering stands ("7.<tab>Title"); pasted answers put a space.
  if ((c == u'-' || c == u'*' || c == u'+') && at + 1 < line.size() && line[at + 1] == u' ')
    return Opening::ListItem;
  size_t digits = 0;
  while (at + digits < line.size() && host::IsDigit(line[at + digits])) ++digits;
  if (digits > 0 && digits <= 9 && at + digits + 1 < line.size() &&
      (line[at + digits] == u'.' || line[at + digits] == u')') && line[at + digits + 1] == u' ')
    return Opening::ListItem;
  // A delimiter row written without outer pipes: "---|:---:".
  bool pipe = false, dash = false, other = false;
  for (size_t i = at; i < line.size(); ++i) {
    char16_t d = line[i];
    pipe = pipe || d == u'|';
    dash = dash || d == u'-';
    other = other || !(d == u'|' || d == u'-' || d == u':' || IsBlank(d));
  }
  if (pipe && dash && !other) return Opening::Block;
  if (indent > 3) return Opening::Prose;
  // A heading marker: one to six "#", then a blank or the line's end.
  size_t hashes = RunOf(line, at, u'#');
  if (hashes >= 1 && hashes <= 6 && BlankOrEnd(line, at + hashes)) return Opening::Block;
  // A fence.
  if (RunOf(line, at, u'`') >= 3 || RunOf(line, at, u'~') >= 3) return Opening::Block;
  return Opening::Prose;
}

// Whether the lines of a paragraph are Markdown pasted as one paragraph: a line of block
// markup, or two list items or more. One line that opens like a list item is no evidence:
// a document's own numbered heading or clause with a manual break after it ("7. Liability",
// break, more text) reads so, and is left as it stands.
bool PastedMarkdown(std::u16string_view para) {
  int items = 0;
  for (size_t from = 0; from <= para.size();) {
    size_t to = para.find(host::kLineBreak, from);
    if (to == std::u16string_view::npos) to = para.size();
    switch (OpeningOf(para.substr(from, to - from))) {
      case Opening::Block:
        return true;
      case Opening::ListItem:
        if (++items >= 2) return true;
        break;
      case Opening::Prose:
        break;
    }
    from = to + 1;
  }
  return false;
}

}  // namespace

bool IsBlockLine(std::u16string_view line) { return OpeningOf(line) != Opening::Prose; }

void SplitPastedLines(host::Document& doc) {
  host::Text text = doc.ContentText();
  constexpr char16_t kMark = host::kParagraphMark, kBreak = host::kLineBreak;
  if (host::NextOf(text, 0, {kBreak, kBreak, kBreak, kBreak}) == text.size()) return;
  std::vector<long> breaks;  // positions of the line breaks to make paragraph marks
  size_t start = 0;
  while (start < text.size()) {
    // Paragraphs without a line break are passed by at the speed of the scan.
    size_t stop = host::NextOf(text, start, {kMark, kBreak, kMark, kBreak});
    if (stop >= text.size()) break;
    if (text[stop] == kMark) {
      start = stop + 1;
      continue;
    }
    size_t end = host::NextOf(text, stop, {kMark, kMark, kMark, kMark});
    std::u16string_view para(text.data() + start, end - start);
    // A table cell keeps its lines: splitting it would make paragraphs inside the cell.
    if (PastedMarkdown(para) &&
        doc.Range(static_cast<long>(start), static_cast<long>(start))->Tables()->Count() == 0) {
      for (size_t i = 0; i < para.size(); ++i)
        if (para[i] == host::kLineBreak) breaks.push_back(static_cast<long>(start + i));
    }
    start = end + 1;
  }
  // One character for one: no position moves. Each is checked to be a line break before it
  // is replaced, in case the host counts positions otherwise than its text reads.
  for (long p : breaks) {
    auto r = doc.Range(p, p + 1);
    if (r->GetText() == host::Text(1, host::kLineBreak))
      r->SetText(host::Text(1, host::kParagraphMark));
  }
}

}  // namespace convert
