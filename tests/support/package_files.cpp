/*
 * Reads and hand-builds zip packages for tests, and provides scratch folders, shell commands and
 * the corpus list. Reading goes through libzip, with a second attempt at the compressed bytes when
 * an entry cannot be unpacked. Writing does without the library and joins headers, data, central
 * directory and end record as strings, which makes it possible to state a false size.
 * MinimalPackage produces the entry list that WriteZip takes, and WriteZip hands the finished
 * bytes to WriteFile.
 */
#include "support/package_files.h"

#include <zip.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pkg {

namespace fs = std::filesystem;

std::map<std::string, std::string> Entries(const std::string& path) {
  std::map<std::string, std::string> out;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  // An archive that cannot be opened gives the same empty map as one without entries.
  if (!z) return out;
  zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string data;
    bool ok = false;
    if (zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0)) {
      data.resize(st.size);
      zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
      ok = got == static_cast<zip_int64_t>(st.size);
      char extra;
      // Asking for one byte more must return 0. This shows that the entry is no longer than its
      // stated size, and it brings libzip to the end of the data, where it compares the CRC.
      ok = ok && zip_fread(f, &extra, 1) == 0;
      zip_fclose(f);
    }
    if (!ok) {
      data = "\x01raw:";
      // Opened again from the start, this time without unpacking, so a damaged entry can still be
      // compared by its compressed bytes.
      if (zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED)) {
        std::string raw(st.comp_size, '\0');
        zip_fread(f, raw.data(), st.comp_size);
        zip_fclose(f);
        data += raw;
      }
    }
    // When a name occurs twice, the entry with the higher index wins.
    out[st.name] = data;
  }
  zip_discard(z);
  return out;
}

std::string Entry(const std::string& path, const std::string& name) {
  // Unpacks the whole archive for one name, so call Entries once when several parts are needed. A
  // missing entry and an empty one both give an empty string.
  auto e = Entries(path);
  auto it = e.find(name);
  return it == e.end() ? std::string() : it->second;
}

namespace {

uint32_t Crc32(const std::string& data) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    // Subtracting the low bit from 0 gives all ones or all zeros, which applies the polynomial
    // only when that bit is set. The usual check input "123456789" gives 0xCBF43926, and empty
    // data gives 0.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void Put16(std::string& s, uint16_t v) {
  // Zip fields are little-endian: 0x0800 is written as 00, then 08. Put32 keeps the same order by
  // writing its low half first.
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

}  // namespace

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  std::string body, dir;
  for (const auto& e : entries) {
    uint32_t crc = Crc32(e.data);
    // Only the uncompressed size can be faked. The compressed size keeps the true length, which
    // readers rely on to find where the stored data ends.
    uint32_t size = static_cast<uint32_t>(e.declaredSize.value_or(e.data.size()));
    // Taken before the header is added, so it points at this entry's local header. A first entry
    // named "a" with 2 bytes of data takes 30 + 1 + 2 bytes, so the second starts at 33.
    uint32_t offset = static_cast<uint32_t>(body.size());
    body += "PK\x03\x04";
    Put16(body, 20);
    Put16(body, 0x0800);  // UTF-8 names
    Put16(body, 0);       // stored
    Put16(body, 0);
    // A constant instead of the current date, so the same entries give the same bytes on every
    // run.
    Put16(body, 0x21);
    Put32(body, crc);
    Put32(body, static_cast<uint32_t>(e.data.size()));
    Put32(body, size);
    Put16(body, static_cast<uint16_t>(e.name.size()));
    Put16(body, 0);
    body += e.name;
    body += e.data;
    dir += "PK\x01\x02";
    Put16(dir, 20);
    Put16(dir, 20);
    Put16(dir, 0x0800);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0x21);
    Put32(dir, crc);
    Put32(dir, static_cast<uint32_t>(e.data.size()));
    Put32(dir, size);
    Put16(dir, static_cast<uint16_t>(e.name.size()));
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put32(dir, 0);
    Put32(dir, offset);
    dir += e.name;
  }
  std::string end = "PK\x05\x06";
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, static_cast<uint16_t>(entries.size()));
  Put16(end, static_cast<uint16_t>(entries.size()));
  Put32(end, static_cast<uint32_t>(dir.size()));
  // The length of body is also the offset of the central directory, which holds only as long as
  // the parts are joined in the order body, dir, end.
  Put32(end, static_cast<uint32_t>(body.size()));
  Put16(end, 0);
  WriteFile(path, body + dir + end);
}

std::string WordDocument(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<w:body>" +
         body + "</w:body></w:document>";
}

std::vector<ZipEntry> MinimalPackage(const std::string& documentBody,
                                     const std::vector<ZipEntry>& more,
                                     const std::string& documentRels) {
  std::vector<ZipEntry> v = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
       "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
       "</Types>",
       {}},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>",
       {}},
      {"word/document.xml", WordDocument(documentBody), {}},
  };
  if (!documentRels.empty())
    v.push_back({"word/_rels/document.xml.rels",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                 "<Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                     documentRels + "</Relationships>",
                 {}});
  // Names are not compared with those above: repeating one puts a second entry in the archive, and
  // Entries would then return the later one.
  for (const auto& m : more) v.push_back(m);
  return v;
}

std::string ScratchDir(const std::string& name) {
  fs::path p = fs::path(VANTREL_BINARY_DIR) / "test-scratch" / name;
  std::error_code ec;
  // The error code form ignores a failed removal, while create_directories throws if the folder
  // cannot be made.
  fs::remove_all(p, ec);
  fs::create_directories(p);
  return p.string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int Run(const std::string& command, std::string* out) {
  std::string cmd = command + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf;
  std::string s;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.append(buf.data(), n);
  int status = pclose(p);
  if (out) *out = s;
  // Exit statuses lie between 0 and 255, so -1 stands apart: the pipe could not be opened, or the
  // command was ended by a signal. A command the shell cannot find gives 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTool(const std::string& name) { return Run("command -v " + name + " >/dev/null") == 0; }

bool SlowTestsOff() {
  const char* v = std::getenv("VANTREL_SLOW_TESTS");
  // Only a value of exactly "0" turns them off; unset or anything else leaves them on.
  return v && std::string(v) == "0";
}

std::string DataDir() { return std::string(VANTREL_SOURCE_DIR) + "/tests/data"; }

std::string CorpusDir() { return DataDir() + "/corpus"; }

std::vector<CorpusFile> Corpus() {
  std::vector<CorpusFile> out;
  std::ifstream f(CorpusDir() + "/MANIFEST.tsv");
  std::string line;
  std::getline(f, line);  // header
  while (std::getline(f, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string c;
    while (std::getline(ss, c, '\t')) cols.push_back(c);
    // Columns up to index 7 are read below, so shorter rows are skipped. getline yields nothing
    // after a final tab, so a row whose eighth and last column is empty is skipped too.
    if (cols.size() < 8) continue;
    CorpusFile cf;
    cf.file = cols[0];
    cf.opensInOffice = cols[5] == "yes";
    // Only the start has to match, so "yes, bad CRC" counts as well, whereas column 5 must be
    // exactly "yes".
    cf.brokenOnPurpose = cols[6].rfind("yes", 0) == 0;
    cf.schemaResult = cols[7];
    out.push_back(cf);
  }
  return out;
}

}  // namespace pkg
