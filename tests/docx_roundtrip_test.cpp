// Every file of the corpus (tests/data/corpus) read, written and read again: the text and its formatting
// come back unchanged, parts the model does not own are copied byte for byte, every XML part
// written is well-formed, and a second round trip changes nothing more. Files broken on
// purpose either load all the same or fail with a one-line error naming the file.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>

#include "docx/docx.h"
#include "docx/source.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

class CorpusRoundTrip : public ::testing::TestWithParam<pkg::CorpusFile> {};

std::string Text(const model::Doc& d) {
  std::u16string t = d.story().GetText(0, d.story().Length());
  return std::string(reinterpret_cast<const char*>(t.data()), t.size() * 2);
}

TEST_P(CorpusRoundTrip, KeepsTextFormattingAndParts) {
  const pkg::CorpusFile& c = GetParam();
  std::string in = pkg::CorpusDir() + "/" + c.file;
  std::string dir = pkg::ScratchDir("roundtrip-" + c.file);
  std::string out = dir + "/once.docx", again = dir + "/twice.docx";

  std::shared_ptr<model::Doc> doc;
  try {
    doc = docx::Load(in);
  } catch (const docx::LoadError& e) {
    std::string what = e.what();
    EXPECT_TRUE(c.brokenOnPurpose) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    EXPECT_EQ(what.rfind(in + ": ", 0), 0u) << what;
    return;
  }
  docx::Save(*doc, out);
  auto back = docx::Load(out);
  EXPECT_EQ(Text(*doc), Text(*back));
  EXPECT_EQ(fixture::Dump(*doc), fixture::Dump(*back));

  auto* src = dynamic_cast<const docx::DocxSource*>(doc->source().get());
  ASSERT_NE(src, nullptr);
  auto before = pkg::Entries(in), after = pkg::Entries(out);
  for (const auto& [name, bytes] : before) {
    if (name.back() == '/' || src->IsOwned(name)) continue;
    auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " changed";
  }
  for (const auto& [name, bytes] : after) {
    bool xml = name.ends_with(".xml") || name.ends_with(".rels");
    if (!xml || !src->IsOwned(name)) continue;
    pugi::xml_document d;
    EXPECT_TRUE(d.load_buffer(bytes.data(), bytes.size())) << name << " is not well-formed";
  }

  // What the model wrote reads back into the same model, so writing it again is a no-op.
  docx::Save(*back, again);
  auto third = pkg::Entries(again);
  EXPECT_EQ(after.size(), third.size());
  for (const auto& [name, bytes] : after) EXPECT_TRUE(third[name] == bytes) << name;
}

std::string Name(const ::testing::TestParamInfo<pkg::CorpusFile>& info) {
  std::string n = info.param.file.substr(0, info.param.file.size() - 5);
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip, ::testing::ValuesIn(pkg::Corpus()), Name);

// The corpus is in the repository: a manifest that lists nothing (a file lost, a path
// changed) must fail, not leave the round trip running no case at all.
TEST(CorpusManifest, EveryRowIsThere) {
  auto corpus = pkg::Corpus();
  ASSERT_FALSE(corpus.empty()) << pkg::CorpusDir() << "/MANIFEST.tsv lists nothing";
  for (const auto& c : corpus)
    EXPECT_TRUE(std::filesystem::exists(pkg::CorpusDir() + "/" + c.file)) << c.file;
}

}  // namespace
