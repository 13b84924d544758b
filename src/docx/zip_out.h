// Writing a zip archive: parts deflated as they are produced (on a second thread, so that the
// main document's XML is deflated while the rest of it is still being written, and never held
// whole), parts copied compressed from the archive we read, and the archive laid out around
// them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace docx {

// How deep to deflate. Level 9 (libzip's default) is six times slower than level 3 on document
// XML for files only a fifth smaller; saving is most of a conversion's time.
inline constexpr int kDeflateLevel = 3;

// A part's data as it goes into the archive.
struct Packed {
  std::string data;       // compressed, or stored as is
  uint32_t crc = 0;       // of the uncompressed content
  uint64_t size = 0;      // uncompressed
  uint16_t method = 8;    // 0 stored, 8 deflated, or whatever a copied entry used
};

// Deflates a stream handed over in chunks. Chunks are compressed on a worker thread while the
// producer makes the next one; at most a few chunks wait, so memory stays bounded.
class Deflater {
 public:
  explicit Deflater(int level = kDeflateLevel);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Write(std::string chunk);
  // Ends the stream; throws std::runtime_error when zlib failed.
  Packed Finish();

 private:
  void Run();
  void Compress(std::string_view in, bool last);

  struct ZState;
  ZState* z_;
  Packed out_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::string> queue_;
  bool closing_ = false;
  bool done_ = false;
  std::string error_;
  std::thread worker_;
};

// The whole of `bytes`, deflated or stored.
Packed Pack(std::string_view bytes, bool deflate);

struct ZipEntry {
  std::string name;  // UTF-8
  Packed packed;
};

// The archive's bytes. Throws std::length_error past what a zip without its 64-bit extension
// can hold (4 GB, 65,535 entries): far beyond any document.
std::string BuildZip(const std::vector<ZipEntry>& entries);

}  // namespace docx
