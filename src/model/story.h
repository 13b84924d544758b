// The document's one character stream: text, a character-format id per character, and an
// index of the marks that end paragraphs, table cells and table rows. Live anchors (the
// ends of every range handed out) follow each edit.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/host.h"
#include "model/format_ids.h"
#include "model/gap_buffer.h"
#include "model/wildcard.h"

namespace model {

enum class MarkKind : uint8_t {
  Paragraph = 0,  // an ordinary paragraph mark
  CellEnd = 1,    // ends the last paragraph of a table cell
  RowEnd = 2,     // ends a table row; belongs to no cell
};

// What a mark carries. Every mark is stored in the text as CR (13).
// A paragraph mark inside a table cell that is not the cell's last carries the cell's id in
// `aux` too, so that a table's first cell can be told from the paragraphs before the table
// without scanning; outside tables `aux` of a paragraph mark is 0. On a table's first mark,
// `before` is content kept before the table.
struct Mark {
  uint32_t para = 0;    // paragraph format id (cell ends too: they end a paragraph)
  uint32_t aux = 0;     // cell id for CellEnd and in-cell paragraphs, row id for RowEnd
  uint32_t before = 0;  // blob id of block content kept before this paragraph (0 = none)
  // Blob id of what belongs to this very mark (a section break's properties): it stays with
  // the mark when the paragraph is split, as a section ends where its mark stands.
  uint32_t own = 0;
  MarkKind kind = MarkKind::Paragraph;
};

// A position pair that the story moves on every edit.
struct Anchor {
  long start = 0;
  long end = 0;
};

class Story {
 public:
  Story();
  ~Story();

  long Length() const { return static_cast<long>(text_.size()); }
  char16_t CharAt(long pos) const { return text_[static_cast<size_t>(pos)]; }
  uint32_t FormatAt(long pos) const { return fmt_[static_cast<size_t>(pos)]; }
  std::u16string GetText(long start, long end) const;
  // Appends [start, end) to `out`: at most two block copies.
  void AppendText(long start, long end, std::u16string& out) const;
  // The first position in [start, end) whose format id is not `id` or whose character is
  // one `stop` says yes to; `end` when there is none. Scans the buffers directly.
  template <typename Stop>
  long RunEnd(long start, long end, uint32_t id, Stop&& stop) const {
    return fmt_.Visit([&](const auto& fmts) {
      size_t i = static_cast<size_t>(start), e = static_cast<size_t>(end);
      auto ta = text_.Before(), tb = text_.After();
      auto fa = fmts.Before(), fb = fmts.After();
      // The text's and the formats' gaps stand apart: walk each piece where both are plain.
      while (i < e) {
        const char16_t* t = i < ta.size() ? ta.data() + i : tb.data() + (i - ta.size());
        size_t tn = i < ta.size() ? ta.size() - i : tb.size() - (i - ta.size());
        const auto* f = i < fa.size() ? fa.data() + i : fb.data() + (i - fa.size());
        size_t fn = i < fa.size() ? fa.size() - i : fb.size() - (i - fa.size());
        size_t n = std::min({tn, fn, e - i});
        size_t k = 0;
        while (k < n && f[k] == id && !stop(t[k])) ++k;
        i += k;
        if (k < n) break;
      }
      return static_cast<long>(i);
    });
  }
  // How many of the n ids from f on equal `id`, which f[0] is: eight bytes at a time, the
  // first that differs found from the lowest differing byte of the word that holds it.
  template <typename T>
  static size_t SameIdsFrom(const T* f, size_t n, T id) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    constexpr size_t kPer = 8 / sizeof(T);
    uint64_t pattern = 0;
    for (size_t i = 0; i < kPer; ++i) pattern |= static_cast<uint64_t>(id) << (i * 8 * sizeof(T));
    size_t k = 1;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has it (every x86-64 does).
    const __m128i same = sizeof(T) == 2 ? _mm_set1_epi16(static_cast<short>(id))
                                        : _mm_set1_epi32(static_cast<int>(id));
    for (; k + 2 * kPer <= n; k += 2 * kPer) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + k));
      __m128i eq = sizeof(T) == 2 ? _mm_cmpeq_epi16(v, same) : _mm_cmpeq_epi32(v, same);
      unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(eq)) & 0xFFFFu;
      if (differ) return k + static_cast<size_t>(std::countr_zero(differ)) / sizeof(T);
    }
#endif
    for (; k + kPer <= n; k += kPer) {
      uint64_t x;
      std::memcpy(&x, f + k, 8);
      if (uint64_t d = x ^ pattern) {
        int bits =
            std::endian::native == std::endian::little ? std::countr_zero(d) : std::countl_zero(d);
        return k + static_cast<size_t>(bits) / (8 * sizeof(T));
      }
    }
    while (k < n && f[k] == id) ++k;
    return k;
  }
  // Calls visit(s, e) for each longest stretch of [start, end) whose format ids `flagged`
  // says yes to, in order, until visit returns true. Only the formats are read, and `flagged`
  // is asked only where the id changes, so a long document is one quick pass.
  template <typename Flagged, typename Visit>
  void ForEachFlaggedRun(long start, long end, Flagged&& flagged, Visit&& visit) const {
    fmt_.Visit([&](const auto& fmts) {
      auto a = fmts.Before(), b = fmts.After();
      long spanStart = -1;
      bool inSpan = false, stopped = false;
      auto scan = [&](const auto* f, size_t n, long base) {
        for (size_t k = 0; k < n;) {
          const auto id = f[k];
          size_t runEnd = k + SameIdsFrom(f + k, n - k, id);
          bool on = flagged(static_cast<uint32_t>(id));
          if (on != inSpan) {
            inSpan = on;
            long p = base + static_cast<long>(k);
            if (on) {
              spanStart = p;
            } else if (visit(spanStart, p)) {
              stopped = true;
              return;
            }
          }
          k = runEnd;
        }
      };
      size_t s = static_cast<size_t>(start), e = static_cast<size_t>(end);
      if (s < a.size()) scan(a.data() + s, std::min(e, a.size()) - s, start);
      if (!stopped && e > a.size()) {
        size_t from = std::max(s, a.size());
        scan(b.data() + (from - a.size()), e - from, static_cast<long>(from));
      }
      if (!stopped && inSpan) visit(spanStart, end);
    });
  }
  SplitText View() const;

  // Marks: one per paragraph, in text order; index from 0.
  long MarkCount() const { return static_cast<long>(marks_.size()); }
  long MarkPosition(long k) const;
  const Mark& MarkAt(long k) const { return marks_[static_cast<size_t>(k)].mark; }
  Mark& MarkAt(long k) { return marks_[static_cast<size_t>(k)].mark; }
  // The first mark at or after pos (MarkCount() when none).
  long MarkIndexAtOrAfter(long pos) const;
  long ParagraphStart(long k) const { return k == 0 ? 0 : MarkPosition(k - 1) + 1; }

  // Replaces [start, end) by `text`, each new character taking `fmt`. CR LF and a lone LF
  // in `text` become one paragraph mark. New marks take the properties of the marks removed,
  // in order, then those of the paragraph they split. Table marks are never removed: when
  // [start, end) holds any, the text must hold as many paragraph ends as the span holds
  // marks and is laid between them piece by piece; otherwise host::Error is raised.
  // Returns the length of the inserted text (after line-end normalisation).
  long Replace(long start, long end, std::u16string_view text, uint32_t fmt);
  // Removes [start, end) with every mark in it, table marks included. Only table structure
  // edits (deleting a row) use it; text edits go through Replace.
  void Erase(long start, long end);
  // Removes every span of `spans` (positions before any removal) in one pass. The spans
  // must be sorted, apart from one another and hold no mark; returns false, having changed
  // nothing, when they are not. Ranges move as they would under one Replace per span.
  bool EraseSpans(const std::vector<std::pair<long, long>>& spans);
  // Appends one paragraph's worth of content while loading: text without its mark, then
  // the mark. `fmts` holds one format id per character of `text`.
  void AppendRaw(std::u16string_view text, const std::vector<uint32_t>& fmts);
  // Room for about `chars` characters to come: a loader that knows the size of its source
  // says so once, rather than have the text copied each time it outgrows its buffer. Memory
  // reserved and never written costs address space only.
  void ReserveForAppend(size_t chars);
  void AppendMark(const Mark& m, uint32_t markFmt);

  // Sets the format id of every character in [start, end) to f(old id).
  template <typename F>
  void MapFormats(long start, long end, F&& f) {
    uint32_t lastIn = UINT32_MAX, lastOut = 0;
    for (long i = start; i < end; ++i) {
      uint32_t id = fmt_[static_cast<size_t>(i)];
      if (id != lastIn) {
        lastIn = id;
        lastOut = f(id);
      }
      if (lastOut != id) fmt_.Set(static_cast<size_t>(i), lastOut);
    }
  }

  // Told of every edit after it is made (host::EditListener).
  void AddListener(host::EditListener* l) { listeners_.push_back(l); }
  void RemoveListener(host::EditListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
  }

  void Register(Anchor* a);
  void Unregister(Anchor* a);
  // Counts edits, so that cached search facts can be checked.
  uint64_t EditCount() const { return edits_; }
  // Counts an edit made to the marks directly (a table built over them): what was worked
  // out from the marks before must be worked out again.
  void NoteMarksChanged() { ++edits_; }
  // Lowest position touched by an edit since `since` was recorded; used by search caches.
  void NoteEditListener(long* lowWater);
  void DropEditListener(long* lowWater);

  // Checks the story's own bookkeeping against its text: every paragraph mark in the text
  // has its entry in the mark index and every entry stands on one, in order; every live
  // anchor lies inside the text with its start not past its end; there is one format id per
  // character. Returns what is wrong, in words, or an empty string when nothing is. Costs a
  // pass over the text: for tests and fuzzing, after edits.
  std::string Check() const;

 private:
  struct Entry {
    long stored;  // absolute before the index gap; distance from the text end after it
    Mark mark;
  };
  void MoveMarkGap(size_t k);
  // Replace's way when [start, end) holds table marks: the text is laid between them.
  long ReplaceAroundTableMarks(long start, long end, std::u16string_view text, uint32_t fmt);
  void RawReplace(long start, long end, std::u16string_view text, uint32_t fmt);
  void AdjustAnchors(long pos, long removed, long inserted);

  GapBuffer<char16_t> text_;
  FormatIds fmt_;
  GapBuffer<Entry> marks_;
  std::vector<Anchor*> anchors_;
  std::vector<long*> lowWaters_;
  std::vector<host::EditListener*> listeners_;
  uint64_t edits_ = 0;
  mutable long markHints_[2] = {0, 0};  // recent answers of MarkIndexAtOrAfter
  mutable int nextHint_ = 0;
};

}  // namespace model
