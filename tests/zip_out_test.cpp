// Deflating in chunks on two threads must make one valid deflate stream of exactly the
// input, with the input's CRC, however the input is cut up.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "docx/docx.h"
#include "docx/package.h"
#include "docx/zip_out.h"

namespace {

// Unpacks `packed` in a single call; `size` is the length the caller expects and only sizes the
// buffer, so the result can come out shorter or longer.
std::string Inflate(const std::string& packed, size_t size) {
  z_stream s{};
  // Negative window bits select raw deflate with a 32 KB window and no zlib header or trailer, the
  // form a zip entry holds.
  EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
  // The 16 spare bytes let a stream that yields slightly too much show up as a longer result, and
  // keep the buffer non-empty when `size` is 0.
  std::string out(size + 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  s.avail_in = static_cast<uInt>(packed.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&s, Z_FINISH);
  EXPECT_EQ(rc, Z_STREAM_END);
  // A block marked final too early, say at the end of the first chunk, would stop inflate there
  // and leave the later chunks unread.
  EXPECT_EQ(s.avail_in, 0u) << "bytes after the final block";
  out.resize(s.total_out);
  inflateEnd(&s);
  return out;
}

uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// XML-like text that repeats enough to be matched across chunk boundaries.
std::string Markup(size_t n, unsigned seed) {
  std::string s;
  s.reserve(n + 64);
  unsigned x = seed;
  while (s.size() < n) {
    // Unsigned arithmetic wraps, so a seed gives the same text on each run.
    x = x * 1103515245u + 12345u;
    s += "<w:r><w:t>";
    s += std::to_string(x % 1000);
    s += (x >> 16) % 3 ? "</w:t></w:r>" : "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>\xe4\xb8\xad";
  }
  // The loop overshoots, so the cut may fall inside a tag or a three-byte character; the deflater
  // sees only bytes.
  s.resize(n);
  return s;
}

// Compares one Deflater fed piece by piece with the joined input. With no writes at all, Finish
// must still return a complete stream, because Inflate insists on reaching its end.
TEST(Deflater, ChunksMakeOneStreamOfTheWholeInput) {
  struct Case {
    const char* name;
    std::vector<size_t> chunks;
  };
  const Case kCases[] = {
      {"nothing", {}},
      {"one byte", {1}},
      {"one small chunk", {5000}},
      {"many megabyte chunks", {1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20, 300}},
      {"chunks shorter than the window", {10, 20000, 7, 40000, 3, 1 << 20, 1}},
      {"empty writes between", {0, 70000, 0, 0, 70000, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    docx::Deflater d;
    std::string whole;
    unsigned seed = 1;
    for (size_t n : c.chunks) {
      std::string chunk = Markup(n, seed++);
      // Appended before the move below, which may leave `chunk` empty.
      whole += chunk;
      d.Write(std::move(chunk));
    }
    docx::Packed p = d.Finish();
    EXPECT_EQ(p.method, 8);
    EXPECT_EQ(p.size, whole.size());
    EXPECT_EQ(p.crc, Crc(whole));
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(Inflate(p.data, whole.size()) == whole);
    // Short inputs are exempt from the ratio; the 140000 bytes of the last case must pack into
    // fewer than 46666.
    if (whole.size() > 100000) {
      EXPECT_LT(p.data.size(), whole.size() / 3);
    }
  }
}

TEST(Deflater, StoredAndDeflatedPartsCarryTheSameCrc) {
  const std::string bytes = Markup(3 << 20, 7);
  docx::Packed stored = docx::Pack(bytes, false);
  docx::Packed deflated = docx::Pack(bytes, true);
  EXPECT_EQ(stored.method, 0);
  EXPECT_TRUE(stored.data == bytes);
  EXPECT_EQ(stored.crc, Crc(bytes));
  EXPECT_EQ(deflated.crc, stored.crc);
  EXPECT_TRUE(Inflate(deflated.data, bytes.size()) == bytes);
}

}  // namespace

namespace {

// Archives in the zip format's 64-bit extension: one with more entries than the plain
// format counts, and one written in it throughout. Both must read back whole with the
// reader the documents are opened with and with unzip.
std::string WriteTemp(const std::string& bytes, const std::string& name) {
  std::string path = ::testing::TempDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

// The plain format keeps its entry count in 16 bits and 65535 doubles as the marker for the 64-bit
// records, so that exact count is tested as well as one beyond it.
TEST(BuildZip, PastTheLimitsOfThePlainFormatTheArchiveTakesTheSixtyFourBitOne) {
  struct Case {
    const char* name;
    size_t entries;
    bool zip64;
  };
  for (const Case& c :
       {Case{"more_than_65535_entries", 70000, false}, Case{"exactly_65535_entries", 65535, false},
        Case{"forced_throughout", 3, true}}) {
    std::vector<docx::ZipEntry> entries;
    // Even entries are deflated and odd ones stored, so both methods occur in each archive.
    for (size_t i = 0; i < c.entries; ++i)
      entries.push_back({"parts/p" + std::to_string(i) + ".xml",
                         docx::Pack("<p>" + std::to_string(i) + "</p>", i % 2 == 0)});
    std::string bytes = docx::BuildZip(entries, c.zip64);
    auto shared = std::make_shared<const std::string>(bytes);
    docx::ZipIn in(shared, c.name);
    // Must stop here on a wrong count, as the indexes below assume `c.entries` parts.
    ASSERT_EQ(in.parts().size(), c.entries) << c.name;
    for (size_t i : {size_t{0}, c.entries / 2, c.entries - 1}) {
      EXPECT_EQ(in.parts()[i].name, "parts/p" + std::to_string(i) + ".xml") << c.name;
      EXPECT_EQ(in.Read(in.parts()[i]), "<p>" + std::to_string(i) + "</p>") << c.name;
    }
    std::string path = WriteTemp(bytes, std::string(c.name) + ".zip");
    // Needs a shell and unzip on the path; without them the status is not 0 and the check fails.
    EXPECT_EQ(std::system(("unzip -tqq " + path + " >/dev/null 2>&1").c_str()), 0) << c.name;
    std::remove(path.c_str());
  }
}

// A document whose package holds more parts than the plain format counts saves, and its
// copy opens again with every part.
TEST(BuildZip, ADocumentOfMoreThan65535PartsSavesAndOpensAgain) {
  std::string blank = ::testing::TempDir() + "/blank.docx";
  docx::Save(*docx::NewDocument(), blank);
  auto base = docx::ReadFile(blank);
  docx::ZipIn plain(base, blank);
  std::vector<docx::ZipEntry> entries;
  // The parts of a real blank document come first, so that Load below has a document to open among
  // the extra parts.
  for (const auto& p : plain.parts()) entries.push_back({p.name, docx::Pack(plain.Read(p), true)});
  const size_t own = entries.size();
  for (int i = 0; i < 70000; ++i)
    entries.push_back({"customXml/extra" + std::to_string(i) + ".xml",
                       docx::Pack("<x>" + std::to_string(i) + "</x>", false)});
  std::string many = WriteTemp(docx::BuildZip(entries), "many.docx");
  std::string saved = ::testing::TempDir() + "/many-saved.docx";
  docx::Save(*docx::Load(many), saved);
  docx::ZipIn again(docx::ReadFile(saved), saved);
  // A lower bound, so Save may add parts of its own, but a smaller total than went in fails.
  EXPECT_GE(again.parts().size(), own + 70000);
  EXPECT_EQ(std::system(("unzip -tqq " + saved + " >/dev/null 2>&1").c_str()), 0);
  for (const std::string& f : {blank, many, saved}) std::remove(f.c_str());
}

}  // namespace
