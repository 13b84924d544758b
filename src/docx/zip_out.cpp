#include "docx/zip_out.h"

#include <zlib.h>
#if defined(VANTREL_HAVE_ISAL)
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace docx {

namespace {

constexpr size_t kWindow = 32 * 1024;  // what deflate can refer back to
constexpr size_t kWaiting = 2;         // chunks waiting: enough to keep both processors busy

}  // namespace

#if defined(VANTREL_HAVE_ISAL)

// ISA-L's deflate: several times faster than zlib's at a similar size on document XML, and
// its CRC uses the processor's carry-less multiply.
static uint32_t Crc32(uint32_t crc, std::string_view bytes) {
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

struct Deflater::ZState {
  explicit ZState(int level) : level_buf(LevelBufferSize(IsalLevel(level))) {
    isal_deflate_init(&s);
    s.level = static_cast<uint32_t>(IsalLevel(level));
  }
  ZState(const ZState&) = delete;
  ZState& operator=(const ZState&) = delete;

  // ISA-L has levels 0 to 3 for zlib's 0 to 9. Its level 2 makes document XML as small as
  // its level 3 does, for a third less time.
  static int IsalLevel(int zlibLevel) {
    if (zlibLevel <= 1) return std::max(zlibLevel, 0);
    return zlibLevel <= 6 ? 2 : 3;
  }
  static size_t LevelBufferSize(int level) {
    switch (level) {
      case 0:
        return 0;
      case 1:
        return ISAL_DEF_LVL1_DEFAULT;
      case 2:
        return ISAL_DEF_LVL2_DEFAULT;
      default:
        return ISAL_DEF_LVL3_DEFAULT;
    }
  }

  // One chunk: fresh state, the dictionary, and the chunk's bytes ended on a byte boundary
  // (or, for the last, with the final block).
  void Deflate(std::string_view dict, std::string_view in, bool last, std::string& out) {
    isal_deflate_reset(&s);
    s.level_buf = level_buf.empty() ? nullptr : level_buf.data();
    s.level_buf_size = static_cast<uint32_t>(level_buf.size());
    if (!dict.empty() &&
        isal_deflate_set_dict(&s, reinterpret_cast<uint8_t*>(const_cast<char*>(dict.data())),
                              static_cast<uint32_t>(dict.size())) != COMP_OK)
      throw std::runtime_error("compressing failed");
    // The stream counts in 32-bit units: feed big chunks in slices.
    constexpr size_t kSlice = 1u << 30;
    size_t done = 0;
    do {
      size_t n = std::min(kSlice, in.size() - done);
      s.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(in.data() + done));
      s.avail_in = static_cast<uint32_t>(n);
      done += n;
      bool end = done == in.size();
      s.end_of_stream = end && last ? 1 : 0;
      s.flush = end && !last ? SYNC_FLUSH : NO_FLUSH;
      for (;;) {
        // Into a buffer kept from chunk to chunk, then copied out at its deflated size.
        size_t room = s.avail_in + s.avail_in / 8 + 1024;
        if (scratch.size() < room) scratch.resize(room);
        s.next_out = reinterpret_cast<uint8_t*>(scratch.data());
        s.avail_out = static_cast<uint32_t>(room);
        if (isal_deflate(&s) != COMP_OK) throw std::runtime_error("compressing failed");
        out.append(scratch.data(), room - s.avail_out);
        bool drained = s.avail_in == 0 && s.avail_out > 0;
        if (!end && s.avail_in == 0) break;
        if (end && last && s.internal_state.state == ZSTATE_END) break;
        if (end && !last && drained) break;
      }
    } while (done < in.size());
  }

  isal_zstream s{};
  std::vector<uint8_t> level_buf;
  std::string scratch;
};

#else

static uint32_t Crc32(uint32_t crc, std::string_view bytes) {
  // zlib counts in 32-bit units.
  for (size_t done = 0; done < bytes.size();) {
    size_t n = std::min<size_t>(1u << 30, bytes.size() - done);
    crc = static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), static_cast<uInt>(n)));
    done += n;
  }
  return crc;
}

struct Deflater::ZState {
  explicit ZState(int level) {
    // Raw deflate (negative window bits): the zip headers carry what a zlib header would.
    if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("cannot start compressing");
  }
  ~ZState() { deflateEnd(&s); }
  ZState(const ZState&) = delete;
  ZState& operator=(const ZState&) = delete;

  // One chunk: fresh state, the dictionary, and the chunk's bytes ended on a byte boundary
  // (or, for the last, with the final block).
  void Deflate(std::string_view dict, std::string_view in, bool last, std::string& out) {
    if (deflateReset(&s) != Z_OK) throw std::runtime_error("compressing failed");
    if (!dict.empty() && deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dict.data()),
                                              static_cast<uInt>(dict.size())) != Z_OK)
      throw std::runtime_error("compressing failed");
    // zlib counts in 32-bit units: feed big chunks in slices.
    constexpr size_t kSlice = 1u << 30;
    size_t done = 0;
    do {
      size_t n = std::min(kSlice, in.size() - done);
      s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + done));
      s.avail_in = static_cast<uInt>(n);
      done += n;
      bool end = done == in.size();
      int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      int rc;
      do {
        // Into a buffer kept from chunk to chunk, then copied out at its deflated size: a
        // buffer of the worst-case size for each would be most of a megabyte, kept.
        size_t bound = deflateBound(&s, s.avail_in) + 64;
        if (scratch.size() < bound) scratch.resize(bound);
        s.next_out = reinterpret_cast<Bytef*>(scratch.data());
        s.avail_out = static_cast<uInt>(bound);
        rc = deflate(&s, flush);
        out.append(scratch.data(), bound - s.avail_out);
        if (rc == Z_STREAM_ERROR) throw std::runtime_error("compressing failed");
      } while (s.avail_in > 0 || (flush == Z_FINISH && rc != Z_STREAM_END) ||
               (flush == Z_SYNC_FLUSH && s.avail_out == 0));
    } while (done < in.size());
  }

  z_stream s{};
  std::string scratch;
};

#endif

Deflater::Deflater(int level) : level_(level), mine_(new ZState(level)) {}

Deflater::~Deflater() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    closing_ = true;
    queue_.clear();
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  delete worker_z_;
  delete mine_;
}

std::string Deflater::Write(std::string chunk) {
  if (chunk.empty()) return chunk;
  if (anyChunk_) Queue(std::move(pending_), false);
  pending_ = std::move(chunk);
  anyChunk_ = true;
  std::lock_guard<std::mutex> lock(mu_);
  if (spare_.empty()) return std::string();
  std::string buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

void Deflater::Queue(std::string chunk, bool last) {
  Job job;
  job.dictionary = tail_;
  if (chunk.size() >= kWindow) {
    tail_.assign(chunk, chunk.size() - kWindow, kWindow);
  } else {
    tail_ += chunk;
    if (tail_.size() > kWindow) tail_.erase(0, tail_.size() - kWindow);
  }
  job.in = std::move(chunk);
  job.last = last;
  std::unique_lock<std::mutex> lock(mu_);
  if (!error_.empty()) return;  // reported by Finish
  job.index = pieces_.size();
  pieces_.emplace_back();
  queue_.push_back(std::move(job));
  // A stream of more than one chunk gets the worker; a small part is deflated where it is made.
  if (!last && !worker_.joinable()) {
    worker_z_ = new ZState(level_);
    worker_ = std::thread([this] { Run(); });
  }
  cv_.notify_all();
  // Ahead of the worker: deflate here rather than wait.
  while (queue_.size() > kWaiting && error_.empty()) DeflateOne(lock, *mine_);
}

bool Deflater::DeflateOne(std::unique_lock<std::mutex>& lock, ZState& z) {
  if (queue_.empty()) return false;
  Job job = std::move(queue_.front());
  queue_.pop_front();
  ++busy_;
  lock.unlock();
  Piece piece;
  std::string error;
  try {
    z.Deflate(job.dictionary, job.in, job.last, piece.data);
    piece.crc = Crc32(0, job.in);
    piece.size = job.in.size();
    piece.ready = true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  lock.lock();
  --busy_;
  if (spare_.size() < 2) spare_.push_back(std::move(job.in));
  if (!error.empty()) {
    if (error_.empty()) error_ = error;
    queue_.clear();
  } else {
    pieces_[job.index] = std::move(piece);
  }
  cv_.notify_all();
  return true;
}

void Deflater::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] { return !queue_.empty() || closing_; });
    if (closing_) return;
    DeflateOne(lock, *worker_z_);
  }
}

Packed Deflater::Finish() {
  Queue(std::move(pending_), true);
  pending_ = std::string();
  {
    std::unique_lock<std::mutex> lock(mu_);
    while (DeflateOne(lock, *mine_)) {
    }
    cv_.wait(lock, [&] { return busy_ == 0; });
    closing_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (!error_.empty()) throw std::runtime_error(error_);
  Packed out;
  for (const Piece& p : pieces_)
    if (!p.ready) throw std::runtime_error("compressing failed");
  size_t total = 0;
  for (const Piece& p : pieces_) total += p.data.size();
  out.data.reserve(total);
  out.crc = 0;
  for (Piece& p : pieces_) {
    out.data += p.data;
    out.crc = static_cast<uint32_t>(crc32_combine(out.crc, p.crc, static_cast<z_off_t>(p.size)));
    out.size += p.size;
    p = Piece();
  }
  pieces_.clear();
  return out;
}

Packed Pack(std::string_view bytes, bool deflate) {
  if (!deflate) {
    Packed p;
    p.method = 0;
    p.size = bytes.size();
    p.crc = Crc32(0, bytes);
    p.data.assign(bytes);
    return p;
  }
  Deflater d;
  d.Write(std::string(bytes));
  return d.Finish();
}

namespace {

void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string& out, uint64_t v) {
  Put16(out, static_cast<uint32_t>(v & 0xffff));
  Put16(out, static_cast<uint32_t>((v >> 16) & 0xffff));
}
void Put64(std::string& out, uint64_t v) {
  Put32(out, v & 0xffffffffu);
  Put32(out, v >> 32);
}

constexpr uint32_t kUtf8Names = 1u << 11;
// 1980-01-01 00:00, as word processors write it: the same document saves to the same bytes.
constexpr uint32_t kDosTime = 0;
constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

std::string BuildZip(const std::vector<ZipEntry>& entries, bool zip64) {
  // A field that does not fit its 16 or 32 bits holds all ones, and the real value goes into
  // the entry's 64-bit extra field (or the 64-bit end records): the zip format's extension,
  // written only where a package needs it (more than 65,535 parts, a size or an offset past
  // 4 GB), or everywhere when asked.
  constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();
  constexpr uint32_t kZip64Extra = 0x0001;
  size_t total = 22 + 56 + 20;
  for (const auto& e : entries) {
    if (e.name.size() > 0xffff) throw std::length_error("a part name too long for a zip archive");
    total += 30 + 20 + 46 + 28 + 2 * e.name.size() + e.packed.data.size();
  }
  std::string out;
  out.reserve(total);
  std::vector<uint64_t> offsets;
  offsets.reserve(entries.size());
  auto wide = [&](const ZipEntry& e) {
    return zip64 || e.packed.size >= kMax32 || e.packed.data.size() >= kMax32;
  };
  // What the local header and the central one share; `extra` is the extra field's length.
  auto header = [&](const ZipEntry& e, bool sizes64, size_t extra) {
    Put16(out, sizes64 || extra ? 45 : 20);  // version needed: 4.5 for the 64-bit fields
    Put16(out, kUtf8Names);
    Put16(out, e.packed.method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.packed.crc);
    Put32(out, sizes64 ? kMax32 : e.packed.data.size());
    Put32(out, sizes64 ? kMax32 : e.packed.size);
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put16(out, static_cast<uint32_t>(extra));
  };
  for (const auto& e : entries) {
    offsets.push_back(out.size());
    bool sizes64 = wide(e);
    Put32(out, 0x04034b50);
    header(e, sizes64, sizes64 ? 20 : 0);
    out += e.name;
    if (sizes64) {  // a local header's extra field holds both sizes
      Put16(out, kZip64Extra);
      Put16(out, 16);
      Put64(out, e.packed.size);
      Put64(out, e.packed.data.size());
    }
    out += e.packed.data;
  }
  const uint64_t directory = out.size();
  bool anyWide = zip64;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& e = entries[i];
    bool sizes64 = wide(e), offset64 = zip64 || offsets[i] >= kMax32;
    size_t extra = (sizes64 ? 16 : 0) + (offset64 ? 8 : 0);
    anyWide = anyWide || extra > 0;
    Put32(out, 0x02014b50);
    Put16(out, extra ? 45 : 20);  // made by: MS-DOS, version 2.0 (4.5 with 64-bit fields)
    header(e, sizes64, extra ? 4 + extra : 0);
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, 0);  // external attributes
    Put32(out, offset64 ? kMax32 : offsets[i]);
    out += e.name;
    if (extra) {  // a central header's holds only the fields that overflowed, in this order
      Put16(out, kZip64Extra);
      Put16(out, static_cast<uint32_t>(extra));
      if (sizes64) {
        Put64(out, e.packed.size);
        Put64(out, e.packed.data.size());
      }
      if (offset64) Put64(out, offsets[i]);
    }
  }
  const uint64_t directorySize = out.size() - directory;
  const uint64_t count = entries.size();
  const bool end64 = anyWide || count >= 0xffff || directory >= kMax32 || directorySize >= kMax32;
  if (end64) {
    const uint64_t record = out.size();
    Put32(out, 0x06064b50);  // the 64-bit end of the central directory
    Put64(out, 44);          // its size after this field
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, 0);  // this disk
    Put32(out, 0);  // the directory's disk
    Put64(out, count);
    Put64(out, count);
    Put64(out, directorySize);
    Put64(out, directory);
    Put32(out, 0x07064b50);  // where that record is
    Put32(out, 0);
    Put64(out, record);
    Put32(out, 1);  // disks in all
  }
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, end64 ? 0xffff : static_cast<uint32_t>(count));
  Put16(out, end64 ? 0xffff : static_cast<uint32_t>(count));
  Put32(out, end64 ? kMax32 : directorySize);
  Put32(out, end64 ? kMax32 : directory);
  Put16(out, 0);  // comment
  return out;
}

}  // namespace docx
