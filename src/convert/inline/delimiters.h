// Which "*", "_" and "~~" in a paragraph are emphasis markers: CommonMark's delimiter runs
// (flanking, the rule of three, "_" never inside a word), with one change for CJK writing,
// where no space separates words: a CJK character beside a run counts as a boundary, so
// "**注意：**内容" and "本季度的**关键成果**如下" pair as a reader expects.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace convert {

struct EmphasisPair {
  long open;    // first of the opener's markers used by this pair
  long close;   // first of the closer's markers used by this pair
  int count;    // markers used on each side: 1 italic, 2 bold (or strike for "~"), 3 both
  char16_t ch;  // '*', '_' or '~'
};

// The pairs of a paragraph's text (no paragraph mark inside). A character whose `blocked`
// entry is non-zero is never a marker (code, addresses, escaped characters); `blocked` has
// one entry per character of `para`. Pairs come in the order their closers appear.
std::vector<EmphasisPair> PairDelimiters(std::u16string_view para,
                                         const std::vector<uint8_t>& blocked);

// Sets `blocked` over what in `para` is an address, where no character is markup: link and
// picture destinations "](…)" with balanced parentheses, "<scheme:…>", bare http(s)://,
// ftp:// and www. addresses (trailing punctuation left out, as GFM does), Windows paths
// such as C:\Users\name\_data_\, and the character after a backslash.
void BlockAddresses(std::u16string_view para, std::vector<uint8_t>& blocked);

// Character classes the flanking rules use.
bool IsUnicodeSpace(char32_t c);
bool IsPunctuation(char32_t c);
bool IsCjk(char32_t c);

}  // namespace convert
