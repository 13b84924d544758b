// The pieces of Markdown the run fuzzer strings together, one input byte each: shared with
// the tests that replay its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzrun {

// clang-format off
inline constexpr const char* kPieces[] = {
    "**", "*", "***", "__", "_", "~~", "`", "```", "\n", "\n\n", "# ", "## ", "###### ", "===",
    "-----", "---", "- ", "* ", "+ ", "  - ", "1. ", "2. ", "- [x] ", "- [ ] ", "<br>", "|", " | ",
    "|---|---|", "[^1]", "[^1]: note", "[a](http://127.0.0.1:9/x \"t\")", "![p](missing.png)",
    "[![p](missing.png)](http://127.0.0.1:9/)", "word", "词语", " ", "\t", "a", "x", "12", "[", "]",
    "(", ")", "\"", "^", "\\",
};
// clang-format on

// The Markdown of one corpus input (bytes 2 on; bytes 0 and 1 are the option mask).
inline std::string Markdown(const uint8_t* data, size_t size) {
  std::string md;
  for (size_t i = 2; i < size && md.size() < 4000; ++i)
    md += kPieces[data[i] % (sizeof kPieces / sizeof kPieces[0])];
  return md;
}

}  // namespace fuzzrun
