// Files that are not readable documents: each fails with one line naming the file and the
// cause, and nothing is written or crashes.
#include <gtest/gtest.h>

#include <functional>

#include "docx/docx.h"
#include "support/package_files.h"

namespace {

using pkg::ZipEntry;

std::vector<ZipEntry> Replace(std::vector<ZipEntry> v, const std::string& name, std::string data) {
  for (auto& e : v)
    if (e.name == name) e.data = std::move(data);
  return v;
}

std::vector<ZipEntry> Without(std::vector<ZipEntry> v, const std::string& name) {
  std::erase_if(v, [&](const ZipEntry& e) { return e.name == name; });
  return v;
}

std::vector<ZipEntry> With(std::vector<ZipEntry> v, ZipEntry e) {
  v.push_back(std::move(e));
  return v;
}

const std::string kPackageRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

const std::string kSheetTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
    "PartName=\"/xl/workbook.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";

std::string OleFile(bool encrypted) {
  std::string s("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  s.resize(512, '\0');
  if (encrypted)
    for (char c : std::string("EncryptedPackage")) {
      s.push_back(c);
      s.push_back('\0');
    }
  s.resize(2048, '\0');
  return s;
}

struct BadCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::string cause;  // the message after "<path>: "
};

class BadInputs : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInputs, FailWithOneLineNamingFileAndCause) {
  const BadCase& c = GetParam();
  std::string dir = pkg::ScratchDir(std::string("bad-") + c.name);
  std::string path = dir + "/input.docx";
  c.make(path);
  try {
    docx::Load(path);
    ADD_FAILURE() << "loaded";
  } catch (const docx::LoadError& e) {
    std::string what = e.what();
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
    EXPECT_NE(what.find(c.cause), std::string::npos) << what;
  }
  // LoadAny takes the same road for a .docx.
  EXPECT_THROW(docx::LoadAny(path), docx::LoadError);
}

auto Zip(std::vector<ZipEntry> entries) {
  return [entries](const std::string& path) { pkg::WriteZip(path, entries); };
}
auto Bytes(std::string bytes) {
  return [bytes](const std::string& path) { pkg::WriteFile(path, bytes); };
}

INSTANTIATE_TEST_SUITE_P(
    Docx, BadInputs,
    ::testing::Values(
        BadCase{"empty", Bytes(""), "the file is empty"},
        BadCase{"text", Bytes("# just some Markdown\n"), "not a .docx file (not a zip archive)"},
        BadCase{"truncated_zip",
                [](const std::string& path) {
                  pkg::WriteZip(path, pkg::MinimalPackage("<w:p/>"));
                  std::string b = pkg::ReadFile(path);
                  pkg::WriteFile(path, b.substr(0, b.size() / 2));
                },
                "the file is truncated or damaged: it begins as a .docx (a zip archive) but the "
                "archive's directory at its end is missing"},
        BadCase{"encrypted", Bytes(OleFile(true)), "the document is encrypted"},
        BadCase{"binary_doc", Bytes(OleFile(false)), "an old binary Word document (.doc)"},
        BadCase{"no_content_types",
                Zip(Without(pkg::MinimalPackage("<w:p/>"), "[Content_Types].xml")),
                "not a word-processing document (the package has no [Content_Types].xml)"},
        BadCase{"no_package_rels", Zip(Without(pkg::MinimalPackage("<w:p/>"), "_rels/.rels")),
                "not a word-processing document (the package has no _rels/.rels)"},
        BadCase{"spreadsheet",
                Zip({{"[Content_Types].xml", kSheetTypes, {}},
                     {"_rels/.rels", kPackageRels, {}},
                     {"xl/workbook.xml", "<workbook/>", {}}}),
                "not a word-processing document (its main part is "
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml)"},
        BadCase{"missing_main_part",
                Zip(Without(pkg::MinimalPackage("<w:p/>"), "word/document.xml")),
                "the main document part word/document.xml is missing"},
        BadCase{"wrong_root",
                Zip(Replace(pkg::MinimalPackage(""), "word/document.xml", "<html><body/></html>")),
                "not a word-processing document (its main part holds <html>)"},
        BadCase{"malformed_document",
                Zip(Replace(pkg::MinimalPackage(""), "word/document.xml",
                            pkg::WordDocument("<w:p><w:r><w:t>x</w:r></w:p>"))),
                "malformed XML in word/document.xml at byte "},
        BadCase{"malformed_styles",
                Zip(With(pkg::MinimalPackage("<w:p/>", {},
                                             "<Relationship Id=\"rId1\" Type=\"http://schemas."
                                             "openxmlformats.org/officeDocument/2006/relationships/"
                                             "styles\" Target=\"styles.xml\"/>"),
                         {"word/styles.xml", "<w:styles", {}})),
                "malformed XML in word/styles.xml"},
        BadCase{"malformed_relationships",
                Zip(Replace(pkg::MinimalPackage("<w:p/>"), "_rels/.rels", "<Relationships>")),
                "malformed XML in _rels/.rels"},
        BadCase{"doctype",
                Zip(Replace(pkg::MinimalPackage(""), "word/document.xml",
                            "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM "
                            "\"file:///etc/passwd\">]>" +
                                pkg::WordDocument("<w:p><w:r><w:t>&x;</w:t></w:r></w:p>"))),
                "word/document.xml has a DOCTYPE declaration"},
        BadCase{"zip_bomb_total",
                Zip(With(pkg::MinimalPackage("<w:p/>"),
                         {"word/media/huge.bin", "tiny", uint64_t{600} << 20})),
                "would unpack to more than 512 MB"},
        BadCase{"zip_bomb_ratio",
                Zip(With(pkg::MinimalPackage("<w:p/>"),
                         {"word/media/dense.bin", std::string(1000, 'x'), uint64_t{100} << 20})),
                "is compressed more than 1100 to 1"},
        BadCase{"parent_path", Zip(With(pkg::MinimalPackage("<w:p/>"), {"../evil.xml", "x", {}})),
                "unsafe archive: an entry name with a \"..\" segment (\"../evil.xml\")"},
        BadCase{"absolute_path", Zip(With(pkg::MinimalPackage("<w:p/>"), {"/etc/evil", "x", {}})),
                "unsafe archive: an absolute entry name"},
        BadCase{"drive_path", Zip(With(pkg::MinimalPackage("<w:p/>"), {"C:\\evil.xml", "x", {}})),
                "unsafe archive: an entry name with a backslash"},
        BadCase{"drive_letter", Zip(With(pkg::MinimalPackage("<w:p/>"), {"c:/evil.xml", "x", {}})),
                "unsafe archive: an entry name with a drive letter"},
        BadCase{"duplicate_part",
                Zip(With(pkg::MinimalPackage("<w:p/>"), {"WORD/document.xml", "<x/>", {}})),
                "the part name \"WORD/document.xml\" occurs twice"},
        BadCase{"nested_part",
                Zip(With(pkg::MinimalPackage("<w:p/>"), {"word/document.xml/image1.gif", "x", {}})),
                "the part \"word/document.xml/image1.gif\" lies inside the part "
                "\"word/document.xml\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxBadInput, FoldersAndMissingFiles) {
  std::string dir = pkg::ScratchDir("bad-paths");
  EXPECT_THROW(
      {
        try {
          docx::Load(dir);
        } catch (const docx::LoadError& e) {
          EXPECT_EQ(std::string(e.what()), dir + ": is a folder, not a file");
          throw;
        }
      },
      docx::LoadError);
  EXPECT_THROW(
      {
        try {
          docx::Load(dir + "/none.docx");
        } catch (const docx::LoadError& e) {
          EXPECT_EQ(std::string(e.what()),
                    dir + "/none.docx: cannot open: No such file or directory");
          throw;
        }
      },
      docx::LoadError);
}

}  // namespace
