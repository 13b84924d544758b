// Our translation against pandoc's, formula by formula, over the corpus in
// tests/data/math/formulas.txt: one pandoc run writes them all into one .docx, and the shape of
// each of its equations (omml_shape.h) is compared with ours.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "convert/math/math.h"
#include "math/omml_shape.h"

namespace {

// `tex` goes to pandoc and into the report, while `inner` is what our translator gets.
struct Formula {
  std::string tex;  // as in the corpus, dollars included
  std::string inner;
  bool display;
};

// A formula's position in the result is its identity later on: it numbers the markers given to
// pandoc and keys the shapes that come back.
std::vector<Formula> Corpus() {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/tests/data/math/formulas.txt");
  std::vector<Formula> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    bool display = line.rfind("$$", 0) == 0;
    size_t d = display ? 2 : 1;
    // The same number of characters is cut from both ends, so a line must end with its dollars:
    // `$$a$$` has 5 characters, and 2 off each end leaves `a`.
    out.push_back({line, line.substr(d, line.size() - 2 * d), display});
  }
  return out;
}

// The lead byte gives the sequence length and the top bits, and each following byte adds six more.
// Malformed input is not reported.
std::u16string Utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    // The bound on `i + k` stops a sequence cut short at the end from reading past the string.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += n;
    // Characters above U+FFFF need two units: U+1D400 less 0x10000 is 0xD400, which gives 0xD835
    // and 0xDC00.
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// An archive that does not open or an entry that is not there gives an empty string, which then
// fails to parse as XML in the caller.
std::string ReadEntry(const std::string& docx, const char* name) {
  int err = 0;
  zip_t* z = zip_open(docx.c_str(), ZIP_RDONLY, &err);
  if (!z) return {};
  std::string out;
  zip_stat_t st;
  if (zip_stat(z, name, 0, &st) == 0) {
    zip_file_t* f = zip_fopen(z, name, 0);
    out.resize(st.size);
    if (f) {
      zip_fread(f, out.data(), st.size);
      zip_fclose(f);
    }
  }
  zip_close(z);
  return out;
}

// Pandoc's shape for each formula, by its index in the corpus (missing where pandoc left the
// formula as text).
std::map<size_t, std::string> PandocShapes(const std::vector<Formula>& corpus) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(VANTREL_BINARY_DIR) / "math-pandoc";
  fs::create_directories(dir);
  {
    // The inner block closes the stream, so the text is all on disk before pandoc reads it.
    std::ofstream md(dir / "formulas.md");
    // Each formula follows a marker paragraph such as `F12`, which ties pandoc's output back to
    // the corpus even where some formulas yield no equation.
    for (size_t i = 0; i < corpus.size(); ++i) md << "F" << i << "\n\n" << corpus[i].tex << "\n\n";
  }
  std::string cmd = "pandoc -f markdown -t docx -o '" + (dir / "formulas.docx").string() + "' '" +
                    (dir / "formulas.md").string() + "' 2>/dev/null";
  std::map<size_t, std::string> shapes;
  if (std::system(cmd.c_str()) != 0) return shapes;
  std::string xml = ReadEntry((dir / "formulas.docx").string(), "word/document.xml");
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) return shapes;
  // -1 means that no marker is waiting for its equation.
  long current = -1;
  for (pugi::xml_node p : doc.child("w:document").child("w:body").children("w:p")) {
    pugi::xpath_node math = p.select_node(".//m:oMath");
    if (math) {
      if (current >= 0) shapes[static_cast<size_t>(current)] = mathtest::Shape(math.node());
      // Clearing the marker keeps a second equation from overwriting the shape just stored.
      current = -1;
      continue;
    }
    std::string text;
    for (pugi::xpath_node t : p.select_nodes(".//w:t")) text += t.node().text().get();
    // `F12` gives 12; a paragraph not starting with F clears the marker.
    current = text.size() > 1 && text[0] == 'F' ? std::atol(text.c_str() + 1) : -1;
  }
  return shapes;
}

TEST(MathAgainstPandoc, CorpusShapesAgree) {
  if (std::system("command -v pandoc >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "pandoc is not installed (scripts/install-deps --bench installs it)";
  std::vector<Formula> corpus = Corpus();
  // A floor on the corpus size keeps the share below from resting on a handful of formulas.
  ASSERT_GE(corpus.size(), 200u);
  std::map<size_t, std::string> theirs = PandocShapes(corpus);
  ASSERT_FALSE(theirs.empty()) << "pandoc wrote no equations";
  size_t agree = 0;
  std::string report;
  for (size_t i = 0; i < corpus.size(); ++i) {
    auto ours = convert::math::LatexToOmml(Utf16(corpus[i].inner), corpus[i].display);
    std::string mine = ours ? mathtest::ShapeOf(*ours) : "(left as typed)";
    auto it = theirs.find(i);
    // The two fallback texts differ on purpose of comparison: a formula that neither side
    // translates counts as a disagreement.
    std::string other = it == theirs.end() ? "(pandoc left it as text)" : it->second;
    if (mine == other) {
      ++agree;
      continue;
    }
    report += corpus[i].tex + "\n  ours:   " + mine + "\n  pandoc: " + other + "\n";
  }
  double share = static_cast<double>(agree) / static_cast<double>(corpus.size());
  std::printf("math: %zu of %zu formulas agree with pandoc (%.1f %%)\n%s", agree, corpus.size(),
              100.0 * share, report.c_str());
  // With 200 formulas, 190 must agree, so up to 10 may differ; the printed report lists them even
  // when the test passes.
  EXPECT_GE(share, 0.95);
}

}  // namespace
