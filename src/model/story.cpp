#include "model/story.h"

#include <algorithm>

#include "host/host.h"

namespace model {

Story::Story() = default;
Story::~Story() = default;

std::u16string Story::GetText(long start, long end) const {
  std::u16string out;
  if (end > start) out.reserve(static_cast<size_t>(end - start));
  AppendText(start, end, out);
  return out;
}

void Story::AppendText(long start, long end, std::u16string& out) const {
  if (end <= start) return;
  // At most two block copies: the part before the gap, the part after it.
  auto a = text_.Before();
  auto b = text_.After();
  size_t s = static_cast<size_t>(std::max(start, 0L));
  size_t e = std::min(static_cast<size_t>(end), a.size() + b.size());
  if (s >= e) return;
  if (s < a.size()) out.append(a.data() + s, std::min(e, a.size()) - s);
  if (e > a.size()) {
    size_t from = std::max(s, a.size()) - a.size();
    out.append(b.data() + from, e - a.size() - from);
  }
}

SplitText Story::View() const {
  auto a = text_.Before();
  auto b = text_.After();
  return {std::u16string_view(a.data(), a.size()), std::u16string_view(b.data(), b.size())};
}

long Story::MarkPosition(long k) const {
  size_t u = static_cast<size_t>(k);
  const Entry& e = marks_[u];
  return u < marks_.GapPosition() ? e.stored : Length() - e.stored;
}

long Story::MarkIndexAtOrAfter(long pos) const {
  // Walks through the document ask about a paragraph lately asked about or the one after
  // it (a range's start and its end: two of them): those are checked first. The check alone
  // decides, so edits never make a hint wrong.
  // MarkPosition with the gap and the length read once: this is asked for every paragraph
  // a walk passes, several times over.
  auto before = marks_.Before();
  auto after = marks_.After();
  size_t gap = before.size();
  long n = static_cast<long>(gap + after.size());
  long len = Length();
  auto at = [&](long k) {
    size_t u = static_cast<size_t>(k);
    return u < gap ? before[u].stored : len - after[u - gap].stored;
  };
  auto holds = [&](long k) {
    return k <= n && (k == 0 || at(k - 1) < pos) && (k == n || at(k) >= pos);
  };
  for (int h = 0; h < 2; ++h) {
    long hint = markHints_[h];
    if (holds(hint)) return hint;
    if (holds(hint + 1)) return markHints_[h] = hint + 1;
  }
  // Not next to a hint: gallop from the nearer one, so that a walk that skips a few
  // paragraphs reads a few entries near the last answer rather than halving the whole index.
  long from = std::clamp(markHints_[nextHint_ ^ 1], 0L, n);
  long lo = 0, hi = n;  // the answer lies in [lo, hi]
  if (from < n && at(from) < pos) {
    lo = from + 1;
    for (long step = 1; lo + step - 1 < n; step *= 2) {
      if (at(lo + step - 1) >= pos) {
        hi = lo + step - 1;
        break;
      }
      lo += step;
    }
  } else {
    hi = from;
    for (long step = 1; hi - step >= 0; step *= 2) {
      if (at(hi - step) < pos) {
        lo = hi - step + 1;
        break;
      }
      hi -= step;
    }
  }
  while (lo < hi) {
    long mid = lo + (hi - lo) / 2;
    if (at(mid) < pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  long k = lo;
  markHints_[nextHint_] = k;
  nextHint_ ^= 1;
  return k;
}

void Story::MoveMarkGap(size_t k) {
  size_t g = marks_.GapPosition();
  long len = Length();
  if (k > g) {
    for (size_t i = g; i < k; ++i) marks_[i].stored = len - marks_[i].stored;
  } else {
    for (size_t i = k; i < g; ++i) marks_[i].stored = len - marks_[i].stored;
  }
  marks_.MoveGap(k);
}

void Story::AppendRaw(std::u16string_view text, const std::vector<uint32_t>& fmts) {
  MoveMarkGap(marks_.size());
  size_t at = text_.size();
  text_.Replace(at, 0, std::span<const char16_t>(text.data(), text.size()));
  fmt_.Insert(at, std::span<const uint32_t>(fmts.data(), fmts.size()));
}

void Story::ReserveForAppend(size_t chars) {
  text_.ReserveAtEnd(chars);
  fmt_.ReserveAtEnd(chars);
}

void Story::AppendMark(const Mark& m, uint32_t markFmt) {
  MoveMarkGap(marks_.size());
  long pos = Length();
  text_.PushBack(host::kParagraphMark);
  fmt_.PushBack(markFmt);
  marks_.PushBack(Entry{pos, m});
}

void Story::RawReplace(long start, long end, std::u16string_view text, uint32_t fmt) {
  size_t k0 = static_cast<size_t>(MarkIndexAtOrAfter(start));
  MoveMarkGap(k0);
  // Marks in the removed span; the gap now sits just before them.
  std::vector<Mark> removed;
  while (marks_.size() > k0) {
    long p = MarkPosition(static_cast<long>(k0));
    if (p >= end) break;
    removed.push_back(marks_[k0].mark);
    marks_.Erase(k0, 1);
  }
  // The paragraph the new text lands in ends at the first mark after the span.
  Mark splitFrom = marks_.size() > k0 ? marks_[k0].mark : Mark{};
  splitFrom.before = 0;
  splitFrom.own = 0;
  // A paragraph split inside a table cell stays in that cell. One made between a row's last
  // cell and its row end takes that last cell's id, so the row still reads as one piece.
  uint32_t cell = 0;
  if (marks_.size() > k0) {
    const Mark& next = marks_[k0].mark;
    if (next.kind != MarkKind::RowEnd) {
      cell = next.aux;
    } else if (k0 > 0) {
      const Mark& prev = marks_[k0 - 1].mark;
      if (prev.kind == MarkKind::CellEnd || (prev.kind == MarkKind::Paragraph && prev.aux != 0))
        cell = prev.aux;
    }
  }
  splitFrom.kind = MarkKind::Paragraph;
  splitFrom.aux = cell;

  size_t s = static_cast<size_t>(start);
  text_.Replace(s, static_cast<size_t>(end - start),
                std::span<const char16_t>(text.data(), text.size()));
  fmt_.Erase(s, static_cast<size_t>(end - start));
  fmt_.Insert(s, text.size(), fmt);

  size_t used = 0;
  size_t at = k0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != host::kParagraphMark) continue;
    Mark m = used < removed.size() ? removed[used++] : splitFrom;
    marks_.Insert(at, 1, Entry{start + static_cast<long>(i), m});
    ++at;
  }
  // A paragraph split without losing a mark: its start now begins the first half, so block
  // content kept before it belongs before the first new mark, not between the halves.
  if (removed.empty() && at > k0 && marks_.size() > at && marks_[at].mark.before != 0) {
    marks_[k0].mark.before = marks_[at].mark.before;
    marks_[at].mark.before = 0;
  }
  // Block content kept before a removed paragraph must not vanish: hand it to the next one.
  // Nor what belonged to a removed mark (a section's properties): the section then ends at
  // the next paragraph rather than vanishing into the one after it.
  for (; used < removed.size(); ++used) {
    if (removed[used].before != 0 && marks_.size() > at && marks_[at].mark.before == 0)
      marks_[at].mark.before = removed[used].before;
    if (removed[used].own != 0 && marks_.size() > at && marks_[at].mark.own == 0)
      marks_[at].mark.own = removed[used].own;
  }
}

namespace {

// CR LF and a lone LF become one paragraph mark. Most edits have neither and need no copy:
// then `text` stays as it is and `storage` is left empty.
std::u16string_view NormalizeLineEnds(std::u16string_view text, std::u16string& storage) {
  if (text.find(u'\n') == std::u16string_view::npos) return text;
  storage.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      storage.push_back(u'\r');
      ++i;
    } else if (c == u'\n') {
      storage.push_back(u'\r');
    } else {
      storage.push_back(c);
    }
  }
  return storage;
}

}  // namespace

long Story::Replace(long start, long end, std::u16string_view rawText, uint32_t fmt) {
  start = std::clamp(start, 0L, Length());
  end = std::clamp(end, start, Length());
  std::u16string normalized;
  std::u16string_view text = NormalizeLineEnds(rawText, normalized);
  ++edits_;
  // Table marks inside the span stay where they are.
  for (long k = MarkIndexAtOrAfter(start); k < MarkCount() && MarkPosition(k) < end; ++k)
    if (MarkAt(k).kind != MarkKind::Paragraph)
      return ReplaceAroundTableMarks(start, end, text, fmt);
  RawReplace(start, end, text, fmt);
  AdjustAnchors(start, end - start, static_cast<long>(text.size()));
  return static_cast<long>(text.size());
}

long Story::ReplaceAroundTableMarks(long start, long end, std::u16string_view text, uint32_t fmt) {
  std::vector<long> marksInSpan;
  std::vector<MarkKind> kindsInSpan;
  long k = MarkIndexAtOrAfter(start);
  for (; k < MarkCount() && MarkPosition(k) < end; ++k) {
    marksInSpan.push_back(MarkPosition(k));
    kindsInSpan.push_back(MarkAt(k).kind);
  }
  const MarkKind kindAfter = k < MarkCount() ? MarkAt(k).kind : MarkKind::Paragraph;
  // Split the new text at its paragraph ends and lay the pieces between the marks.
  std::vector<std::u16string_view> pieces;
  size_t from = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\r') {
      pieces.push_back(text.substr(from, i - from));
      from = i + 1;
    }
  }
  bool deleting = text.empty();
  if (!deleting && pieces.size() != marksInSpan.size() + 1)
    throw host::Error("无法替换跨越表格单元格的文本");
  // Work from the last segment back so that earlier positions stay valid.
  long segEnd = end;
  long inserted = 0;
  long pieceIdx = static_cast<long>(pieces.size()) - 1;
  // No cell holds text between a row's last cell end and its row end: a piece that would
  // land there joins the last cell as a paragraph of its own, as it reads back from a file.
  std::u16string carried;
  for (long m = static_cast<long>(marksInSpan.size()); m >= 0; --m) {
    long segStart = m == 0 ? start : marksInSpan[static_cast<size_t>(m - 1)] + 1;
    long markPos = m == 0 ? -1 : marksInSpan[static_cast<size_t>(m - 1)];
    bool keepMark = m > 0 && kindsInSpan[static_cast<size_t>(m - 1)] != MarkKind::Paragraph;
    std::u16string seg;
    if (!deleting) seg = std::u16string(pieces[static_cast<size_t>(pieceIdx--)]);
    MarkKind endsAt =
        m < static_cast<long>(kindsInSpan.size()) ? kindsInSpan[static_cast<size_t>(m)] : kindAfter;
    bool rowSlot = m > 0 && kindsInSpan[static_cast<size_t>(m - 1)] == MarkKind::CellEnd &&
                   endsAt == MarkKind::RowEnd;
    if (rowSlot && !seg.empty()) {
      carried = u"\r" + seg + carried;
      seg.clear();
    } else if (!carried.empty()) {
      seg += carried;
      carried.clear();
    }
    // The mark before this segment goes with it unless it is a table mark.
    long cutStart = (m > 0 && !keepMark) ? markPos : segStart;
    if (m > 0 && !keepMark && !deleting) seg.insert(seg.begin(), u'\r');
    RawReplace(cutStart, segEnd, seg, fmt);
    AdjustAnchors(cutStart, segEnd - cutStart, static_cast<long>(seg.size()));
    inserted += static_cast<long>(seg.size()) + (keepMark ? 1 : 0);
    segEnd = m > 0 ? markPos : start;
  }
  return inserted;
}

void Story::Erase(long start, long end) {
  start = std::clamp(start, 0L, Length());
  end = std::clamp(end, start, Length());
  if (end == start) return;
  ++edits_;
  RawReplace(start, end, u"", 0);
  AdjustAnchors(start, end - start, 0);
}

bool Story::EraseSpans(const std::vector<std::pair<long, long>>& spans) {
  if (spans.empty()) return true;
  // First check them all, so that a refusal leaves the story as it was. The marks are
  // passed in order, as the spans are.
  const long first = MarkIndexAtOrAfter(spans.front().first);
  long k = first, prevEnd = 0;
  for (auto [s, e] : spans) {
    if (s < prevEnd || e <= s || e > Length()) return false;
    while (k < MarkCount() && MarkPosition(k) < s) ++k;
    if (k < MarkCount() && MarkPosition(k) < e) return false;
    prevEnd = e;
  }
  ++edits_;
  std::vector<long> before(spans.size());  // length removed ahead of each span
  long removed = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    before[i] = removed;
    removed += spans[i].second - spans[i].first;
  }
  // The buffers' gaps cross the spans once, from the end nearer to where the last edit left
  // them: from the last span back, each where it stands (k is the first mark at or after the
  // last span now), or in document order, each where the removals before it moved it.
  auto erase = [&](long at, long n) {
    MoveMarkGap(static_cast<size_t>(k));
    text_.Erase(static_cast<size_t>(at), static_cast<size_t>(n));
    fmt_.Erase(static_cast<size_t>(at), static_cast<size_t>(n));
  };
  if (2 * static_cast<long>(text_.GapPosition()) > spans.front().first + spans.back().second) {
    for (size_t i = spans.size(); i-- > 0;) {
      auto [s, e] = spans[i];
      while (k > first && MarkPosition(k - 1) >= s) --k;
      erase(s, e - s);
    }
  } else {
    k = first;
    for (size_t i = 0; i < spans.size(); ++i) {
      auto [s, e] = spans[i];
      long at = s - before[i];
      while (k < MarkCount() && MarkPosition(k) < at) ++k;
      erase(at, e - s);
    }
  }
  // A position inside a span goes to where the span began; one past it moves back by all
  // that was removed up to it.
  auto moved = [&](long x) {
    auto it =
        std::lower_bound(spans.begin(), spans.end(), x,
                         [](const std::pair<long, long>& sp, long v) { return sp.first < v; });
    if (it == spans.begin()) return x;
    size_t i = static_cast<size_t>(it - spans.begin()) - 1;
    return x - before[i] - (std::min(x, spans[i].second) - spans[i].first);
  };
  for (Anchor* a : anchors_) {
    a->start = moved(a->start);
    a->end = std::max(a->start, moved(a->end));
  }
  for (long* lw : lowWaters_) *lw = std::min(*lw, spans.front().first);
  // As one removal after another in document order, each where the ones before it left it.
  for (host::EditListener* l : listeners_)
    for (size_t i = 0; i < spans.size(); ++i)
      l->Edited(spans[i].first - before[i], spans[i].second - spans[i].first, 0);
  return true;
}

void Story::AdjustAnchors(long pos, long removed, long inserted) {
  long delta = inserted - removed;
  long delEnd = pos + removed;
  for (Anchor* a : anchors_) {
    bool collapsed = a->start == a->end;
    auto move = [&](long x, bool isStart) {
      if (x < pos) return x;
      if (x == pos) {
        // Text inserted at a non-collapsed range's start pushes the range right.
        if (removed == 0 && isStart && !collapsed) return x + inserted;
        return x;
      }
      if (x >= delEnd) return x + delta;
      return isStart ? pos : pos + inserted;  // inside the removed span
    };
    long s = move(a->start, true);
    long e = move(a->end, false);
    a->start = s;
    a->end = std::max(s, e);
  }
  for (long* lw : lowWaters_) *lw = std::min(*lw, pos);
  for (host::EditListener* l : listeners_) l->Edited(pos, removed, inserted);
}

std::string Story::Check() const {
  const long len = Length();
  if (fmt_.size() != text_.size())
    return "format ids for " + std::to_string(fmt_.size()) + " characters, text of " +
           std::to_string(len);
  const long n = MarkCount();
  long k = 0;
  for (long i = 0; i < len; ++i) {
    if (CharAt(i) != host::kParagraphMark) continue;
    if (k == n) return "paragraph mark at " + std::to_string(i) + " has no entry in the index";
    long at = MarkPosition(k);
    if (at != i)
      return "mark " + std::to_string(k) + " indexed at " + std::to_string(at) +
             ", the text's next paragraph mark is at " + std::to_string(i);
    ++k;
  }
  if (k != n) return std::to_string(n) + " marks indexed, " + std::to_string(k) + " in the text";
  for (size_t i = 0; i < anchors_.size(); ++i) {
    const Anchor& a = *anchors_[i];
    if (a.start < 0 || a.start > a.end || a.end > len)
      return "anchor " + std::to_string(i) + " at [" + std::to_string(a.start) + ", " +
             std::to_string(a.end) + ") in a text of " + std::to_string(len);
  }
  return {};
}

void Story::Register(Anchor* a) { anchors_.push_back(a); }
void Story::Unregister(Anchor* a) {
  auto it = std::find(anchors_.rbegin(), anchors_.rend(), a);
  if (it != anchors_.rend()) anchors_.erase(std::next(it).base());
}
void Story::NoteEditListener(long* lw) { lowWaters_.push_back(lw); }
void Story::DropEditListener(long* lw) {
  lowWaters_.erase(std::remove(lowWaters_.begin(), lowWaters_.end(), lw), lowWaters_.end());
}

}  // namespace model
