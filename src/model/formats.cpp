/*
 * Hashes formats for the Interner, which finds candidates by hash and settles them with ==, so
 * equal formats must hash alike.
 */
#include "model/formats.h"

namespace model {
namespace {

template <typename T>
void Mix(size_t& h, const T& v) {
  // Shifting h makes the order of calls count, so equal values in swapped fields give different
  // input.
  h ^= std::hash<T>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}
template <typename T>
void MixOpt(size_t& h, const std::optional<T>& v) {
  // Presence goes in first: unset bold mixes one value (false), bold set to false mixes two (true,
  // false).
  Mix(h, v.has_value());
  if (v) Mix(h, *v);
}

}  // namespace

size_t HashOf(const CharFormat& f) {
  size_t h = 0;
  MixOpt(h, f.bold);
  MixOpt(h, f.italic);
  MixOpt(h, f.strike);
  MixOpt(h, f.scaling);
  MixOpt(h, f.font);
  MixOpt(h, f.fontEastAsia);
  MixOpt(h, f.size);
  MixOpt(h, f.highlight);
  Mix(h, f.border.has_value());
  if (f.border) {
    Mix(h, f.border->lineStyle);
    Mix(h, f.border->lineWidth);
    Mix(h, f.border->color);
  }
  MixOpt(h, f.shading);
  MixOpt(h, f.color);
  Mix(h, f.hyperlink);
  Mix(h, f.object);
  Mix(h, f.extra);
  Mix(h, f.literal);
  return h;
}

// A field left out here would still intern correctly, but formats differing only in it would
// collide and lengthen the search.
size_t HashOf(const ParaFormat& f) {
  size_t h = 0;
  Mix(h, f.style);
  MixOpt(h, f.alignment);
  MixOpt(h, f.leftIndent);
  MixOpt(h, f.spaceBefore);
  MixOpt(h, f.spaceAfter);
  MixOpt(h, f.lineSpacingRule);
  MixOpt(h, f.shading);
  MixOpt(h, f.noLineGrid);
  Mix(h, f.numId);
  Mix(h, f.ilvl);
  Mix(h, f.extra);
  return h;
}

}  // namespace model
