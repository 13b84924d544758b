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
  std::string data;     // compressed, or stored as is
  uint32_t crc = 0;     // of the uncompressed content
  uint64_t size = 0;    // uncompressed
  uint16_t method = 8;  // 0 stored, 8 deflated, or whatever a copied entry used
};

// Deflates a stream handed over in chunks, on two processors. Each chunk is deflated on its
// own, primed with the 32 KB before it as a dictionary and ended on a byte boundary, so that
// the pieces laid end to end are one deflate stream, almost as small as one made in a single
// pass, and the same bytes whichever thread made each piece. A worker thread deflates chunks
// while the producer makes the next; a producer that gets ahead deflates a waiting chunk
// itself rather than wait, and so does Finish. At most a few chunks wait, so memory stays
// bounded.
class Deflater {
 public:
  explicit Deflater(int level = kDeflateLevel);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Takes the chunk; returns the buffer of one deflated before, when there is one, for the
  // producer to fill next (a fresh megabyte each time costs more than it seems). What it
  // holds is left over: it keeps its length, so that making it full length again fills
  // nothing.
  std::string Write(std::string chunk);
  // Ends the stream; throws std::runtime_error when zlib failed.
  Packed Finish();

 private:
  struct Job {
    size_t index = 0;
    std::string dictionary;  // the end of the chunk before
    std::string in;
    bool last = false;
  };
  struct Piece {
    std::string data;
    uint32_t crc = 0;
    uint64_t size = 0;
    bool ready = false;
  };
  struct ZState;

  void Queue(std::string chunk, bool last);
  // Deflates the oldest waiting chunk, the lock released meanwhile. False when none waits.
  bool DeflateOne(std::unique_lock<std::mutex>& lock, ZState& z);
  void Run();

  const int level_;
  ZState* mine_ = nullptr;      // the producer's compressor
  ZState* worker_z_ = nullptr;  // the worker's
  std::string pending_;         // the newest chunk: not known to be the last until Finish
  bool anyChunk_ = false;
  std::string tail_;  // the last 32 KB handed over, the next chunk's dictionary
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  std::vector<Piece> pieces_;
  std::vector<std::string> spare_;  // buffers of chunks deflated
  size_t busy_ = 0;                 // chunks being deflated
  bool closing_ = false;
  std::string error_;
  std::thread worker_;
};

// The whole of `bytes`, deflated or stored.
Packed Pack(std::string_view bytes, bool deflate);

struct ZipEntry {
  std::string name;  // UTF-8
  Packed packed;
};

// The archive's bytes. Past what the plain zip format holds (65,535 entries, a size or an
// offset past 4 GB) the entries and the end of the archive that need it take the format's
// 64-bit extension (ZIP64); `zip64` writes it everywhere (for tests). Throws
// std::length_error for a part name longer than 65,535 bytes.
std::string BuildZip(const std::vector<ZipEntry>& entries, bool zip64 = false);

}  // namespace docx
