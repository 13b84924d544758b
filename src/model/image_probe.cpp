/*
 * Matches the leading bytes against four signatures and hands the buffer to that format's reader.
 * Each reader checks the length before it picks out width and height with the byte-order helpers,
 * which check nothing themselves. Every size then passes through Facts, the one place that bounds
 * it. A failure at any stage gives nullopt, and no second format is tried.
 */
#include "model/image_probe.h"

#include <cstdint>

namespace model {

namespace {

// Anything larger is no picture a document should carry inline.
constexpr long kMaxSide = 1L << 20;

// The casts to uint8_t come first because char may be signed: 0xFF would widen to -1 and swamp the
// other byte.
uint32_t Be16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]));
}
uint32_t Be32(std::string_view b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }
uint32_t Le16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// Sizes arrive as int64_t so that a 32-bit value such as 0xFFFFFFFF stays positive and fails the
// upper bound.
std::optional<ImageFacts> Facts(const char* ext, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  return ImageFacts{ext, static_cast<long>(w), static_cast<long>(h)};
}

std::optional<ImageFacts> Png(std::string_view b) {
  // Signature, then the IHDR chunk first of all: length, type, width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Facts("png", Be32(b, 16), Be32(b, 20));
}

std::optional<ImageFacts> Jpeg(std::string_view b) {
  // Walk the marker segments to the first start-of-frame, which holds height and width.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[at]) != 0xFF) return std::nullopt;
    uint8_t marker = static_cast<uint8_t>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;  // markers without a length
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
    uint32_t len = Be16(b, at + 2);
    if (len < 2) return std::nullopt;
    // C4, C8 and CC lie in the frame range but do not start a frame.
    bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      return Facts("jpeg", Be16(b, at + 7), Be16(b, at + 5));
    }
    // The length counts its own two bytes but not the marker: at 2 with length 16, the next marker
    // is at 20.
    at += 2 + len;
  }
  return std::nullopt;
}

std::optional<ImageFacts> Gif(std::string_view b) {
  if (b.size() < 10) return std::nullopt;
  return Facts("gif", Le16(b, 6), Le16(b, 8));
}

std::optional<ImageFacts> Bmp(std::string_view b) {
  // 26 bytes reach the end of the height field in the longer header layout.
  if (b.size() < 26) return std::nullopt;
  uint32_t header = Le32(b, 14);
  if (header == 12) return Facts("bmp", Le16(b, 18), Le16(b, 20));  // OS/2 core header
  if (header < 40) return std::nullopt;
  int32_t w = static_cast<int32_t>(Le32(b, 18));
  int32_t h = static_cast<int32_t>(Le32(b, 22));
  // Widening before negating keeps INT32_MIN from overflowing.
  return Facts("bmp", w, h < 0 ? -int64_t{h} : int64_t{h});  // negative: stored top-down
}

}  // namespace

std::optional<ImageFacts> ProbeImage(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Png(b);
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return Jpeg(b);
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return Gif(b);
  if (b.size() >= 2 && b.substr(0, 2) == "BM") return Bmp(b);
  return std::nullopt;
}

}  // namespace model
