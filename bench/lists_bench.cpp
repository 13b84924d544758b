// The three list steps on generated documents where lists of every kind alternate with
// plain paragraphs: the cost should grow about linearly with the number of paragraphs.
#include <benchmark/benchmark.h>

#include <memory>

#include "convert/block/lists.h"
#include "support/fixture.h"

namespace {

std::string Generate(int paragraphs) {
  const char* lines[] = {
      "- 第一项 with **bold** words",
      "* second item",
      "  - nested item 嵌套",
      "+ third item",
      "普通段落 between the lists, see step 2. Then go on.",
      "1. 第一步 first step",
      "2. second step",
      "3. third step",
      "- [x] done task",
      "- [ ] open task",
      "A plain line with - [x] in it.",
  };
  std::string text;
  for (int i = 0; i < paragraphs; ++i) {
    text += lines[i % 11];
    text += '\n';
  }
  return text;
}

void BM_ListSteps(benchmark::State& state) {
  std::string text = Generate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<fixture::Bench>(text);
    state.ResumeTiming();
    convert::ConvertnoNumberedList(*b->hostDoc, b->ctx);
    convert::ApplyNumberedListToEntireDocument(*b->hostDoc, b->ctx);
    convert::ConvertMarkdownTaskListWithSymbols(*b->hostDoc, b->ctx);
    benchmark::DoNotOptimize(b->doc->story().Length());
    state.PauseTiming();
    b.reset();  // free outside the timing
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ListSteps)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
