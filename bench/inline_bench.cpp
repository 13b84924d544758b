// The five inline steps on generated documents with markup in every paragraph: the cost
// should grow about linearly with the number of paragraphs.
#include <benchmark/benchmark.h>

#include "convert/inline/emphasis.h"
#include <memory>

#include "support/fixture.h"

namespace {

std::string Generate(int paragraphs) {
  std::string text;
  const char* lines[] = {
      "普通段落 with ***bold italic*** and **粗体** text.",
      "Some *italic* words and ~~struck~~ ones, plus `code()` here.",
      "混合 __下划线粗体__ 与 _下划线斜体_，还有 **多个** **粗体**。",
      "A plain line with a lone * star and a file_name_here.",
  };
  for (int i = 0; i < paragraphs; ++i) {
    text += lines[i % 4];
    text += '\n';
  }
  return text;
}

void BM_InlineSteps(benchmark::State& state) {
  std::string text = Generate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<fixture::Bench>(text);
    state.ResumeTiming();
    convert::ConvertBoldAndItalic(*b->hostDoc, b->ctx);
    convert::ConvertBold(*b->hostDoc, b->ctx);
    convert::ConvertStrikeThrough(*b->hostDoc, b->ctx);
    convert::ConvertItalic(*b->hostDoc, b->ctx);
    convert::ConvertInlineCode(*b->hostDoc, b->ctx);
    benchmark::DoNotOptimize(b->doc->story().Length());
    state.PauseTiming();
    b.reset();  // free outside the timing
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_InlineSteps)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
