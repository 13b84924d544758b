// The table step on generated documents of many small tables between text paragraphs: the
// cost should grow about linearly with the number of tables.
#include <benchmark/benchmark.h>

#include <memory>

#include "convert/table/tables.h"
#include "support/fixture.h"

namespace {

std::string Generate(int tables) {
  std::string text;
  for (int i = 0; i < tables; ++i) {
    std::string n = std::to_string(i);
    text += "第 " + n + " 张表 with some text before it.\n";
    text += "| 名称 | value | 数量 |\n| --- | :-: | ---: |\n";
    for (int r = 0; r < 6; ++r)
      text +=
          "| 项目 " + std::to_string(r) + " | **v" + n + "** | " + std::to_string(r * 7) + " |\n";
    text += "\n";
  }
  return text;
}

void BM_TableStep(benchmark::State& state) {
  std::string text = Generate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<fixture::Bench>(text);
    state.ResumeTiming();
    convert::ConvertMarkdownTablesToWordTables(*b->hostDoc, b->ctx);
    benchmark::DoNotOptimize(b->doc->story().Length());
    state.PauseTiming();
    b.reset();  // free outside the timing
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_TableStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
