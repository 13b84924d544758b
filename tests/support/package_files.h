// Helpers for tests of .docx reading and writing: a package's entries, zip files built by
// hand (to make broken ones), scratch folders, the corpus, and external tools.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pkg {

// Every entry of a zip archive, name -> content. An entry whose data cannot be unpacked
// (a bad CRC) maps to "\x01raw:" followed by its compressed bytes.
std::map<std::string, std::string> Entries(const std::string& path);
std::string Entry(const std::string& path, const std::string& name);

// A zip file written by hand, entries stored uncompressed. `declaredSize`, when set,
// replaces the uncompressed size the headers state (to fake a zip bomb).
struct ZipEntry {
  std::string name;
  std::string data;
  std::optional<uint64_t> declaredSize;
};
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// A minimal valid package with `documentBody` as the content of w:body, and extra parts.
std::vector<ZipEntry> MinimalPackage(const std::string& documentBody,
                                     const std::vector<ZipEntry>& more = {},
                                     const std::string& documentRels = "");
std::string WordDocument(const std::string& body);  // the document.xml around a body

// A fresh, empty folder under the build tree.
std::string ScratchDir(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Runs a shell command; returns its exit status, output (stdout and stderr) in `out`.
int Run(const std::string& command, std::string* out = nullptr);
bool HaveTool(const std::string& name);
// Slow tests (LibreOffice, schema checks) are off when VANTREL_SLOW_TESTS=0.
bool SlowTestsOff();

std::string DataDir();  // tests/data: the corpus and the schemas, in the repository
std::string CorpusDir();
struct CorpusFile {
  std::string file;
  bool opensInOffice = true;
  bool brokenOnPurpose = false;
  std::string schemaResult;  // "pass", "fail: a.xml,b.xml", "n/a ..."
};
std::vector<CorpusFile> Corpus();

}  // namespace pkg
