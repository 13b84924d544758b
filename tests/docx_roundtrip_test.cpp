// Every file of the corpus (tests/data/corpus) read, written and read again: the text and its
// formatting come back unchanged, the body is written back paragraph for paragraph, parts the model
// does not own are copied byte for byte, every XML part written is well-formed, and a second round
// trip changes nothing more. Files broken on
// purpose either load all the same or fail with a one-line error naming the file.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <vector>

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

bool IsWordNamespace(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
         uri == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

// The paragraphs of a main part's body in document order (those in tables, text boxes and
// content controls too), each as its text with "\\v" for a break and "\\t" for a tab. Elements
// are told by namespace, whatever prefix the producer bound it to.
std::vector<std::string> BodyParagraphs(const std::string& xml) {
  pugi::xml_document d;
  EXPECT_TRUE(d.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata));
  std::vector<std::string> paras;
  struct Level {
    pugi::xml_node node;
    std::map<std::string, std::string> ns;  // prefix ("" the default) -> namespace
    bool inBody;
    long para;  // the paragraph its text goes to, -1 none
  };
  std::vector<Level> stack{{d.document_element(), {}, false, -1}};
  while (!stack.empty()) {
    Level l = std::move(stack.back());
    stack.pop_back();
    pugi::xml_node n = l.node;
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) continue;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      std::string_view name = a.name();
      if (name == "xmlns") l.ns[""] = a.value();
      if (name.starts_with("xmlns:")) l.ns[std::string(name.substr(6))] = a.value();
    }
    std::string_view q = n.name();
    size_t colon = q.find(':');
    std::string prefix(colon == std::string_view::npos ? "" : q.substr(0, colon));
    std::string_view local = colon == std::string_view::npos ? q : q.substr(colon + 1);
    bool w = IsWordNamespace(l.ns[prefix]);
    if (w && local == "p" && l.inBody) {
      l.para = static_cast<long>(paras.size());
      paras.emplace_back();
    } else if (w && l.para >= 0 && local == "t") {
      paras[static_cast<size_t>(l.para)] += n.text().get();
    } else if (w && l.para >= 0 && (local == "br" || local == "tab")) {
      paras[static_cast<size_t>(l.para)] += local == "br" ? "\\v" : "\\t";
    }
    bool inBody = l.inBody || (w && local == "body");
    std::vector<pugi::xml_node> kids;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) kids.push_back(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      stack.push_back({*it, l.ns, inBody, l.para});
  }
  return paras;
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
  // Nothing was changed, so nothing is added to the body or taken from it: no paragraph
  // where the body had none.
  EXPECT_EQ(BodyParagraphs(before[src->mainPart]), BodyParagraphs(after[src->mainPart]));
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
