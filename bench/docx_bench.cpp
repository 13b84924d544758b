// Load and save of .docx files: the largest corpus document, and a generated document of
// 100 000 formatted paragraphs. Run one case at a time under /usr/bin/time -v to see the
// peak memory as well:
//   build/vantrel_bench --benchmark_filter=Docx/LoadSave100k
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "docx/docx.h"
#include "host/text.h"

namespace {

// The corpus documents kept in the repository as test data.
std::string Corpus() { return std::string(VANTREL_SOURCE_DIR) + "/tests/data/corpus"; }

std::string Scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "vantrel-bench";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

void LoadSave(benchmark::State& state, const std::string& in) {
  std::string out = Scratch("out.docx");
  auto size = std::filesystem::file_size(in);
  for (auto _ : state) {
    auto doc = docx::Load(in);
    docx::Save(*doc, out);
    benchmark::DoNotOptimize(doc);
  }
  state.counters["MB"] = static_cast<double>(size) / 1e6;
  state.counters["paragraphs"] = static_cast<double>(docx::Load(in)->story().MarkCount());
}

// The corpus file with the largest main document part (1.6 MB of XML).
void BM_LoadSaveLargestCorpusFile(benchmark::State& state) {
  LoadSave(state, Corpus() + "/poi_integration_stress010.docx");
}
BENCHMARK(BM_LoadSaveLargestCorpusFile)
    ->Name("Docx/LoadSaveLargestCorpus")
    ->Unit(benchmark::kMillisecond);

// The largest corpus file by size (mostly a picture the model copies).
void BM_LoadSaveBiggestCorpusFile(benchmark::State& state) {
  LoadSave(state, Corpus() + "/docx4j_word2003-vml.docx");
}
BENCHMARK(BM_LoadSaveBiggestCorpusFile)
    ->Name("Docx/LoadSaveBiggestCorpus")
    ->Unit(benchmark::kMillisecond);

// 100 000 paragraphs, every fourth a heading, each with a bold and an italic run.
std::string Generated() {
  std::string path = Scratch("generated-100k.docx");
  if (std::filesystem::exists(path)) return path;
  auto doc = docx::NewDocument();
  std::u16string text;
  for (int i = 0; i < 100000; ++i) {
    if (i) text += u'\r';
    text += host::Utf16("段落 " + std::to_string(i) +
                        " with bold and italic words, and some more text.");
  }
  doc->ReplaceText(0, 0, text);
  auto heading = doc->ResolveStyle("标题 2");
  for (long k = 0; k < doc->story().MarkCount(); ++k) {
    long s = doc->story().ParagraphStart(k);
    doc->EditChars(s + 10, s + 14, [](model::CharFormat& f) { f.bold = true; });
    doc->EditChars(s + 19, s + 25, [](model::CharFormat& f) { f.italic = true; });
    if (k % 4 == 0) doc->EditParas(s, s, [&](model::ParaFormat& f) { f.style = *heading; });
  }
  docx::Save(*doc, path);
  return path;
}

void BM_LoadSave100k(benchmark::State& state) { LoadSave(state, Generated()); }
BENCHMARK(BM_LoadSave100k)->Name("Docx/LoadSave100k")->Unit(benchmark::kMillisecond);

}  // namespace
