// What other programs make of the documents written: the ISO 29500 schemas (with
// tests/data's validate-docx.sh and its schemas and markup-compatibility step) and LibreOffice.
// These run external tools and take a while; VANTREL_SLOW_TESTS=0 turns them off.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "docx/docx.h"
#include "docx/source.h"
#include "support/fixture.h"
#include "support/package_files.h"
#include "support/showcase.h"

namespace {

namespace fs = std::filesystem;

// A shell argument, with the space before it.
std::string Arg(const std::string& s) {
  std::string r = " '";
  r += s;
  r += "'";
  return r;
}

// Why this check cannot run here, or "".
std::string Unavailable(std::initializer_list<const char*> tools) {
  if (pkg::SlowTestsOff()) return "slow tests are off (VANTREL_SLOW_TESTS=0)";
  for (const char* t : tools)
    if (!pkg::HaveTool(t)) return std::string(t) + " is not installed; this check needs it";
  return "";
}

// Documents the model makes: from text, from nothing, and one with every kind of formatting
// the conversions produce.
std::vector<std::string> MadeDocuments(const std::string& dir) {
  std::vector<std::string> out;
  pkg::WriteFile(dir + "/notes.md",
                 "# 标题\n\n正文 **粗体** 和 `代码`\n\t缩进\n| a | b |\n|---|---|\n| 1 | 2 |\n");
  pkg::WriteFile(dir + "/plain.txt", "\xD6\xD0\xCE\xC4\r\nline two\r\n");
  for (const char* name : {"notes.md", "plain.txt"}) {
    std::string path = dir + "/" + name + ".docx";
    docx::Save(*docx::ImportText(dir + "/" + name), path);
    out.push_back(path);
  }
  out.push_back(dir + "/new.docx");
  docx::Save(*docx::NewDocument(), out.back());
  out.push_back(dir + "/showcase.docx");
  docx::Save(*showcase::Build(), out.back());
  out.push_back(dir + "/in-memory.docx");
  docx::Save(*fixture::FromText("made in memory\nwithout a template"), out.back());
  return out;
}

// Every corpus file that loads, written back into `dir`.
struct RoundTrip {
  pkg::CorpusFile corpus;
  std::string path;
  std::shared_ptr<model::Doc> doc;
};
std::vector<RoundTrip> RoundTrips(const std::string& dir) {
  std::vector<RoundTrip> out;
  for (const auto& c : pkg::Corpus()) {
    std::shared_ptr<model::Doc> doc;
    try {
      doc = docx::Load(pkg::CorpusDir() + "/" + c.file);
    } catch (const docx::LoadError&) {
      continue;  // broken on purpose; the round-trip test checks the message
    }
    std::string path = dir + "/" + c.file;
    docx::Save(*doc, path);
    out.push_back({c, path, doc});
  }
  return out;
}

TEST(Schemas, DocumentsTheModelMakesAreValid) {
  if (auto why = Unavailable({"xmllint", "xsltproc", "unzip"}); !why.empty()) GTEST_SKIP() << why;
  std::string dir = pkg::ScratchDir("office-made");
  std::string cmd = pkg::DataDir() + "/ooxml-schemas/validate-docx.sh -v";
  for (const auto& p : MadeDocuments(dir)) cmd += Arg(p);
  std::string out;
  int status = pkg::Run(cmd, &out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
}

// Only the parts the model owns are written anew; the round-trip test shows every other part
// is copied byte for byte, so its validity cannot change. The owned parts of each output are
// checked against the failures the corpus manifest records for its input.
TEST(Schemas, RoundTripAddsNoInvalidPart) {
  if (auto why = Unavailable({"xmllint", "xsltproc"}); !why.empty()) GTEST_SKIP() << why;
  std::string dir = pkg::ScratchDir("office-schema");
  std::string schemas = pkg::DataDir() + "/ooxml-schemas";
  struct Checked {
    std::string file, part, path;
    std::set<std::string> failedBefore;
  };
  std::vector<Checked> wml, rels, types;
  for (const auto& [c, path, doc] : RoundTrips(dir)) {
    if (c.schemaResult.rfind("n/a", 0) == 0) continue;  // Strict: the schemas do not cover it
    std::set<std::string> failed;
    if (c.schemaResult.rfind("fail: ", 0) == 0) {
      std::stringstream ss(c.schemaResult.substr(6));
      std::string p;
      while (std::getline(ss, p, ',')) failed.insert(p);
    }
    auto* src = dynamic_cast<const docx::DocxSource*>(doc->source().get());
    std::string base = fs::path(path).stem().string();
    for (const auto& [name, bytes] : pkg::Entries(path)) {
      if (!src->IsOwned(name)) continue;
      std::string flat = dir + "/" + base + "--" + fs::path(name).filename().string();
      pkg::WriteFile(flat, bytes);
      Checked k{c.file, name, flat, failed};
      if (name == "[Content_Types].xml")
        types.push_back(k);
      else if (name.ends_with(".rels"))
        rels.push_back(k);
      else
        wml.push_back(k);
    }
  }
  ASSERT_FALSE(wml.empty());
  // Markup compatibility first (drops ignorable extensions), many at a time.
  std::string list = dir + "/wml.list";
  std::string names;
  for (const auto& k : wml) names += k.path + "\n";
  pkg::WriteFile(list, names);
  std::string out;
  std::string strip = "xargs -P 8 -I{} xsltproc --nonet -o {}.s";
  strip += Arg(schemas + "/strip-mce.xsl");
  strip += " {} <";
  strip += Arg(list);
  ASSERT_EQ(pkg::Run(strip, &out), 0) << out;
  auto validate = [&](std::vector<Checked>& files, const std::string& xsd,
                      const std::string& suffix) {
    std::string cmd = "xmllint --noout --nonet --schema";
    cmd += Arg(xsd);
    for (const auto& k : files) cmd += Arg(k.path + suffix);
    std::string result;
    pkg::Run(cmd, &result);
    for (const auto& k : files) {
      bool ok = result.find(k.path + suffix + " validates") != std::string::npos;
      std::string partName = fs::path(k.part).filename().string();
      if (!ok) {
        EXPECT_TRUE(k.failedBefore.count(partName))
            << k.file << ": " << k.part << " fails, its input did not\n"
            << result.substr(0, 4000);
      }
    }
  };
  validate(wml, schemas + "/transitional/wml-validate.xsd", ".s");
  validate(rels, schemas + "/opc/opc-relationships.xsd", "");
  validate(types, schemas + "/opc/opc-contentTypes.xsd", "");
}

// LibreOffice opens every document written: the corpus round trips (those it opened before)
// and the documents the model makes. One soffice run converts them all, as it is slow to start.
TEST(LibreOffice, OpensEveryDocumentWritten) {
  if (pkg::SlowTestsOff()) GTEST_SKIP() << "slow tests are off (VANTREL_SLOW_TESTS=0)";
  if (!pkg::HaveTool("soffice"))
    GTEST_SKIP() << "soffice is missing: install libreoffice-writer-nogui (scripts/install-deps "
                    "--office) to check that LibreOffice opens the documents written";
  std::string dir = pkg::ScratchDir("office-lo");
  std::string pdf = dir + "/pdf";
  fs::create_directories(pdf);
  std::vector<std::string> files = MadeDocuments(dir);
  for (const auto& r : RoundTrips(dir))
    if (r.corpus.opensInOffice) files.push_back(r.path);
  std::string cmd = "cd";
  cmd += Arg(dir);
  cmd += " && soffice -env:UserInstallation=file://" + dir +
         "/profile --headless --norestore --convert-to pdf --outdir";
  cmd += Arg(pdf);
  for (const auto& f : files) cmd += Arg(f);
  std::string out;
  pkg::Run(cmd, &out);
  for (const auto& f : files) {
    fs::path p = fs::path(pdf) / (fs::path(f).stem().string() + ".pdf");
    std::error_code ec;
    EXPECT_TRUE(fs::exists(p) && fs::file_size(p, ec) > 0) << f << " did not open\n" << out;
  }
}

}  // namespace
