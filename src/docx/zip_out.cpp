#include "docx/zip_out.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace docx {

struct Deflater::ZState {
  z_stream s{};
};

Deflater::Deflater(int level) : z_(new ZState) {
  // Raw deflate (negative window bits): the zip headers carry what a zlib header would.
  if (deflateInit2(&z_->s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    delete z_;
    throw std::runtime_error("cannot start compressing");
  }
  out_.crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  worker_ = std::thread([this] { Run(); });
}

Deflater::~Deflater() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    closing_ = true;
    queue_.clear();
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  deflateEnd(&z_->s);
  delete z_;
}

void Deflater::Write(std::string chunk) {
  if (chunk.empty()) return;
  std::unique_lock<std::mutex> lock(mu_);
  // Two chunks waiting are enough to keep the worker busy.
  cv_.wait(lock, [&] { return queue_.size() < 2 || !error_.empty(); });
  if (!error_.empty()) return;  // reported by Finish
  queue_.push_back(std::move(chunk));
  cv_.notify_all();
}

Packed Deflater::Finish() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    done_ = true;
  }
  cv_.notify_all();
  worker_.join();
  if (!error_.empty()) throw std::runtime_error(error_);
  return std::move(out_);
}

void Deflater::Run() {
  for (;;) {
    std::string chunk;
    bool last = false;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [&] { return !queue_.empty() || done_ || closing_; });
      if (closing_) return;
      if (!queue_.empty()) {
        chunk = std::move(queue_.front());
        queue_.pop_front();
      }
      last = queue_.empty() && done_;
    }
    cv_.notify_all();
    try {
      Compress(chunk, last);
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> lock(mu_);
      error_ = e.what();
      queue_.clear();
      cv_.notify_all();
      return;
    }
    if (last) return;
  }
}

void Deflater::Compress(std::string_view in, bool last) {
  z_stream& s = z_->s;
  out_.size += in.size();
  // zlib counts in 32-bit units: feed big chunks in slices.
  constexpr size_t kSlice = 1u << 30;
  size_t done = 0;
  do {
    size_t n = std::min(kSlice, in.size() - done);
    const auto* p = reinterpret_cast<const Bytef*>(in.data() + done);
    out_.crc = static_cast<uint32_t>(crc32(out_.crc, p, static_cast<uInt>(n)));
    s.next_in = const_cast<Bytef*>(p);
    s.avail_in = static_cast<uInt>(n);
    done += n;
    int flush = last && done == in.size() ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    do {
      size_t bound = deflateBound(&s, s.avail_in) + 64;
      size_t at = out_.data.size();
      if (out_.data.capacity() < at + bound) out_.data.reserve(std::max(at + bound, at * 3 / 2));
      out_.data.resize(at + bound);
      s.next_out = reinterpret_cast<Bytef*>(out_.data.data() + at);
      s.avail_out = static_cast<uInt>(bound);
      rc = deflate(&s, flush);
      out_.data.resize(at + (bound - s.avail_out));
      if (rc == Z_STREAM_ERROR) throw std::runtime_error("compressing failed");
    } while (s.avail_in > 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  } while (done < in.size());
}

Packed Pack(std::string_view bytes, bool deflate) {
  if (!deflate) {
    Packed p;
    p.method = 0;
    p.size = bytes.size();
    p.crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    for (size_t done = 0; done < bytes.size();) {
      size_t n = std::min<size_t>(1u << 30, bytes.size() - done);
      p.crc = static_cast<uint32_t>(
          crc32(p.crc, reinterpret_cast<const Bytef*>(bytes.data() + done), static_cast<uInt>(n)));
      done += n;
    }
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

constexpr uint32_t kUtf8Names = 1u << 11;
// 1980-01-01 00:00, as word processors write it: the same document saves to the same bytes.
constexpr uint32_t kDosTime = 0;
constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

std::string BuildZip(const std::vector<ZipEntry>& entries) {
  constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();
  if (entries.size() > 0xffff) throw std::length_error("too many parts for a zip archive");
  size_t total = 22;
  for (const auto& e : entries) total += 30 + 46 + 2 * e.name.size() + e.packed.data.size();
  std::string out;
  out.reserve(total);
  std::vector<uint64_t> offsets;
  offsets.reserve(entries.size());
  auto header = [&](const ZipEntry& e) {
    Put16(out, 20);  // version needed: 2.0
    Put16(out, kUtf8Names);
    Put16(out, e.packed.method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.packed.crc);
    Put32(out, e.packed.data.size());
    Put32(out, e.packed.size);
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put16(out, 0);  // extra field
  };
  for (const auto& e : entries) {
    if (e.name.size() > 0xffff || e.packed.size > kMax32 || e.packed.data.size() > kMax32 ||
        out.size() > kMax32)
      throw std::length_error("a part too large for a zip archive");
    offsets.push_back(out.size());
    Put32(out, 0x04034b50);
    header(e);
    out += e.name;
    out += e.packed.data;
  }
  uint64_t directory = out.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& e = entries[i];
    Put32(out, 0x02014b50);
    Put16(out, 20);  // made by: MS-DOS, version 2.0
    header(e);
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, 0);  // external attributes
    Put32(out, offsets[i]);
    out += e.name;
  }
  uint64_t directorySize = out.size() - directory;
  if (out.size() > kMax32) throw std::length_error("the document is too large for a zip archive");
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, directorySize);
  Put32(out, directory);
  Put16(out, 0);  // comment
  return out;
}

}  // namespace docx
