// Finding the next (or last) character that is one of a few, eight characters at a time.
// Every search over the document's text spends most of its time here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

// The offset in p[0, n) of the first character that is one of `cand` (four, repeats allowed),
// or n.
inline size_t ScanAny(const char16_t* p, size_t n, const std::array<char16_t, 4>& cand) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i c0 = _mm_set1_epi16(static_cast<short>(cand[0]));
  const __m128i c1 = _mm_set1_epi16(static_cast<short>(cand[1]));
  const __m128i c2 = _mm_set1_epi16(static_cast<short>(cand[2]));
  const __m128i c3 = _mm_set1_epi16(static_cast<short>(cand[3]));
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, c0), _mm_cmpeq_epi16(v, c1)),
                               _mm_or_si128(_mm_cmpeq_epi16(v, c2), _mm_cmpeq_epi16(v, c3)));
    int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)) / 2);
  }
#endif
  for (; i < n; ++i)
    if (p[i] == cand[0] || p[i] == cand[1] || p[i] == cand[2] || p[i] == cand[3]) return i;
  return n;
}

// The offset in p[0, n) of the last character that is one of `cand`, or n when none is.
inline size_t ScanAnyBackward(const char16_t* p, size_t n, const std::array<char16_t, 4>& cand) {
  size_t i = n;
#if defined(__SSE2__)
  const __m128i c0 = _mm_set1_epi16(static_cast<short>(cand[0]));
  const __m128i c1 = _mm_set1_epi16(static_cast<short>(cand[1]));
  const __m128i c2 = _mm_set1_epi16(static_cast<short>(cand[2]));
  const __m128i c3 = _mm_set1_epi16(static_cast<short>(cand[3]));
  for (; i >= 8; i -= 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 8));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, c0), _mm_cmpeq_epi16(v, c1)),
                               _mm_or_si128(_mm_cmpeq_epi16(v, c2), _mm_cmpeq_epi16(v, c3)));
    int mask = _mm_movemask_epi8(hit);
    if (mask != 0)
      return i - 8 + static_cast<size_t>((31 - __builtin_clz(static_cast<unsigned>(mask))) / 2);
  }
#endif
  while (i-- > 0)
    if (p[i] == cand[0] || p[i] == cand[1] || p[i] == cand[2] || p[i] == cand[3]) return i;
  return n;
}

// The first position at or after `from` in `s` that holds one of `cand`, or s.size().
inline size_t NextOf(std::u16string_view s, size_t from, const std::array<char16_t, 4>& cand) {
  return from >= s.size() ? s.size() : from + ScanAny(s.data() + from, s.size() - from, cand);
}

}  // namespace host
