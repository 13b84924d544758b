// The formula step on about 2 MB of text: without any formula it costs one read of the text
// and one pass over it; with formulas, about linear in their number.
#include <benchmark/benchmark.h>

#include <memory>

#include "convert/inline/math.h"
#include "support/fixture.h"

namespace {

// About `bytes` of UTF-8 in paragraphs of prose and markup; every `every`-th paragraph holds
// two formulas (none when 0).
std::string Generate(size_t bytes, int every) {
  const char* lines[] = {
      "普通段落 with ***bold italic*** and **粗体** text, 价格 5 元.",
      "Some *italic* words and ~~struck~~ ones, plus `code()` and [a link](http://x.y/).",
      "混合 __下划线粗体__ 与 _下划线斜体_，还有 **多个** **粗体**。| a | b |",
      "A plain line with a lone * star, (brackets) [and] a path C:\\dir\\file_name_here.",
  };
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    if (every && i % every == 0)
      text += "由 $x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}$ 与 \\(\\sum_{i=1}^{n} i^2\\) 可得";
    text += lines[i % 4];
    text += '\n';
  }
  return text;
}

void BM_MathStep(benchmark::State& state) {
  std::string text = Generate(2u << 20, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<fixture::Bench>(text);
    state.ResumeTiming();
    convert::ConvertMarkdownMath(*b->hostDoc, b->ctx);
    benchmark::DoNotOptimize(b->doc->story().Length());
    state.PauseTiming();
    b.reset();  // free outside the timing
    state.ResumeTiming();
  }
}

// 0: no formula at all (the documents bench/run converts); 100 and 10: formulas in one
// paragraph of a hundred, of ten.
BENCHMARK(BM_MathStep)->Arg(0)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
