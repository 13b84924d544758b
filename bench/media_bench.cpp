// Links and pictures on generated documents with markup in every paragraph: the cost should
// grow about linearly with the number of paragraphs.
#include <benchmark/benchmark.h>

#include <memory>

#include "convert/media/links.h"
#include "convert/media/pictures.h"
#include "support/fixture.h"
#include "support/temp_files.h"

namespace {

// Paragraphs cycle through four kinds by i % 4, so 1000 paragraphs hold 750 links (one or two a
// line), 250 pictures and 250 lines without markup.
std::string Generate(int paragraphs, const std::string& picture) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) {
    switch (i % 4) {
      case 0:
        text += "参见 [说明](https://example.test/docs/" + std::to_string(i) + ") 与正文。";
        break;
      case 1:
        text += "A [link](https://example.test/a \"tip\") and [another](b) in one line.";
        break;
      case 2:
        text += "![图 " + std::to_string(i) + "](" + picture + " \"caption\") below.";
        break;
      default:
        text += "Plain text with [brackets] and (parentheses) but no link.";
        break;
    }
    text += '\n';
  }
  return text;
}

void BM_MediaSteps(benchmark::State& state) {
  fixture::TempDir dir;
  fixture::WriteFile(dir / "p.png", fixture::PngBytes(16, 16));
  std::string text = Generate(static_cast<int>(state.range(0)), dir / "p.png");
  for (auto _ : state) {
    state.PauseTiming();
    // The steps rewrite the document, so each iteration converts a fresh one, built while the
    // clock is stopped.
    auto b = std::make_unique<fixture::Bench>(text);
    b->ctx.addinFolder = dir.Path() + "/";
    state.ResumeTiming();
    convert::ConvertMarkdownLinkedImages(*b->hostDoc, b->ctx);
    // Pictures go before links, since "![a](b)" also contains the link form "[a](b)".
    convert::ConvertMarkdownImages(*b->hostDoc, b->ctx);
    convert::ConvertMarkdownLinks(*b->hostDoc, b->ctx);
    benchmark::DoNotOptimize(b->doc->story().Length());
    state.PauseTiming();
    // Left to the end of the scope, the document would be freed after ResumeTiming and its
    // teardown counted.
    b.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// Complexity() without an argument picks the best-fitting growth curve over the three sizes, with
// N in paragraphs.
BENCHMARK(BM_MediaSteps)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
