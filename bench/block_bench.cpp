// Code blocks and footnotes on generated documents: a code block every few paragraphs and
// footnote references throughout; the cost should grow about linearly with the size.
#include <benchmark/benchmark.h>

#include <memory>

#include "convert/block/codeblocks.h"
#include "convert/block/footnotes.h"
#include "support/fixture.h"

namespace {

// Groups of ten paragraphs: text with references, and a four-line code block.
std::string Generate(int groups) {
  std::string text;
  for (int i = 0; i < groups; ++i) {
    text += "正文段落 with a note[^" + std::to_string(i % 50) + "] and another[^a].\n";
    text += "More text, [^missing] and [^] stay.\n";
    text += "```cpp\nint main() {\n  return 0;\n}\n```\n";
    text += "混合段落，脚注[^a]。\n";
    text += "A plain line.\nAnother plain line.\n";
  }
  for (int k = 0; k < 50; ++k)
    text += "[^" + std::to_string(k) + "]: Note " + std::to_string(k) + "\n";
  text += "[^a]: The a note.";
  return text;
}

template <void (*Routine)(host::Document&, convert::Context&)>
void BM_Block(benchmark::State& state) {
  std::string text = Generate(static_cast<int>(state.range(0)) / 10);
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<fixture::Bench>(text);
    state.ResumeTiming();
    Routine(*b->hostDoc, b->ctx);
    benchmark::DoNotOptimize(b->doc->story().Length());
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_Block<convert::ConvertMarkdownCodeBlocksToWordFormat>)
    ->Name("BM_CodeBlocks")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_Block<convert::ConvertMarkdownFootnotesToWordFootnotes>)
    ->Name("BM_Footnotes")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// One long paragraph of unclosed "[^a " (range(0) bytes) ending in a defined reference: each
// hit looks for its "]" only up to the hit after it, so the cost stays linear.
void BM_FootnotesUnclosed(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<size_t>(state.range(0))) text += "[^a ";
  text += "[^a]\n[^a]: t";
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<fixture::Bench>(text);
    state.ResumeTiming();
    convert::ConvertMarkdownFootnotesToWordFootnotes(*b->hostDoc, b->ctx);
    benchmark::DoNotOptimize(b->doc->story().Length());
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FootnotesUnclosed)
    ->Arg(160000)
    ->Arg(320000)
    ->Arg(640000)
    ->Arg(2560000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
