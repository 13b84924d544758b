// The conversion must not depend on how the host's wildcards treat paragraph marks: the word
// processor lets `?`, `*` and negated sets match one, the model by default does not. Every
// document of the corpus (the example, the add-in's fixtures, the run fuzzer's saved inputs)
// converts to the same document and the same messages under both rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/run_pieces.h"
#include "dialog/frmaddin.h"
#include "host/text.h"
#include "model/host_impl.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  std::string dump;
  std::vector<std::string> boxes;
};

Result Convert(const std::string& markdown, bool marksMatch) {
  auto doc = fixture::FromText(markdown);
  doc->SetWildcardMarksMatch(marksMatch);
  model::Application app;
  app.Open(doc);
  platform::RecordingServices services;  // offline: remote pictures fail alike
  services.folder = "/nonexistent-vantrel";
  dialog::Frmaddin form(app, services);
  form.Chk_Type.fill(1);
  form.OKButton_Click();
  Result r{fixture::Dump(*doc), {}};
  for (const auto& b : services.boxes) r.boxes.push_back(b.prompt);
  return r;
}

std::vector<std::pair<std::string, std::string>> Corpus() {
  std::vector<std::pair<std::string, std::string>> out;
  const fs::path src = VANTREL_SOURCE_DIR;
  out.emplace_back("showcase.md", ReadAll(src / "examples/showcase.md"));
  // Brackets and parentheses whose partners stand in a later paragraph.
  const char* across[] = {
      "see [note\nlater](x) and [a](b)",
      "[a](b\nc) [d](e)",
      "[x\n[a](b) y",
      "![a\nb](c.png) then ![](d.png)",
      "[![a](b.png)\n](c) [![d](e.png)](f)",
      "**a\nb** *c\nd* `e\nf` [g\n](h)",
  };
  for (const char* text : across) out.emplace_back(text, text);
  for (const auto& e : fs::directory_iterator(src / "tests/win/fixtures"))
    out.emplace_back(e.path().filename().string(), ReadAll(e.path()));
  for (const auto& e : fs::directory_iterator(src / "fuzz/corpus/run")) {
    std::string bytes = ReadAll(e.path());
    if (bytes.size() < 3) continue;
    out.emplace_back(
        e.path().filename().string(),
        fuzzrun::Markdown(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  return out;
}

TEST(HostRules, ConversionIsTheSameWhetherWildcardsMatchParagraphMarksOrNot) {
  auto corpus = Corpus();
  ASSERT_GT(corpus.size(), 10u);
  std::vector<std::string> differing;
  for (const auto& [name, markdown] : corpus) {
    Result model = Convert(markdown, false);
    Result host = Convert(markdown, true);
    if (model.dump != host.dump || model.boxes != host.boxes) {
      differing.push_back(name);
      if (differing.size() <= 3)
        ADD_FAILURE() << name << "\n--- model's rule\n"
                      << model.dump << "\n--- host's rule\n"
                      << host.dump;
    }
  }
  EXPECT_TRUE(differing.empty()) << differing.size() << " of " << corpus.size() << " differ";
}

}  // namespace
