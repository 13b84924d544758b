/*
 * Turns a picture's address into a local folder and file name by string work alone, without
 * looking at the disk. DownloadFileName cuts the address down to its last part, filters and trims
 * that, then handles device names and length, each step relying on the one before. An empty result
 * means the address names no file.
 */
#include "convert/media/picture_name.h"

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace convert {

namespace {

constexpr size_t kMaxNameLength = 150;  // UTF-16 units; well inside every file system's limit

bool Forbidden(char16_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'*':
    case u'?':
    case u'/':
    case u'\\':
      return true;
    default:
      return false;
  }
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// CON, PRN, AUX, NUL, COM1..COM9 and LPT1..LPT9, with or without an extension.
bool DeviceName(std::u16string_view name) {
  std::u16string base;
  // Only what stands before the first dot counts, so "nul.tar.gz" is tested as NUL; without a dot
  // the whole name is taken.
  for (char16_t c : name.substr(0, name.find(u'.'))) base.push_back(Upper(c));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL") return true;
  return base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) &&
         base[3] >= u'1' && base[3] <= u'9';
}

std::u16string GeneratedName(std::u16string_view address) {
  // Unsigned arithmetic wraps at 32 bits, so one address gives the same eight hex digits each
  // time.
  uint32_t h = 2166136261u;
  for (char16_t c : address) {
    h ^= c;
    h *= 16777619u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "picture-%08x", h);
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

bool HighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::string PictureFolder(const std::string& addinFolder) {
  return addinFolder + "images" + platform::kPathSeparator;
}

std::u16string DownloadFileName(std::u16string_view address) {
  size_t slash = address.rfind(u'/');
  std::u16string_view last =
      slash == std::u16string_view::npos ? address : address.substr(slash + 1);
  last = last.substr(0, last.find(u'?'));
  if (last.empty()) return {};

  size_t backslash = last.rfind(u'\\');
  if (backslash != std::u16string_view::npos) last = last.substr(backslash + 1);
  std::u16string name;
  for (char16_t c : last)
    if (!Forbidden(c)) name.push_back(c);
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  size_t lead = name.find_first_not_of(u' ');
  name.erase(0, lead == std::u16string::npos ? name.size() : lead);
  if (name.empty()) return GeneratedName(address);

  // Tested after filtering and trimming, since "C?ON" becomes a device name only then.
  if (DeviceName(name)) name = std::u16string(1, u'_') + name;
  if (name.size() > kMaxNameLength) {
    size_t dot = name.rfind(u'.');
    // The extension, dot included, is kept up to 16 units: 200 units ending in ".jpeg" become 145
    // plus 5.
    std::u16string ext =
        dot != std::u16string::npos && name.size() - dot <= 16 ? name.substr(dot) : u"";
    size_t keep = kMaxNameLength - ext.size();
    // A cut between the halves of a surrogate pair would leave invalid UTF-16, so the first half
    // goes too.
    if (HighSurrogate(name[keep - 1])) --keep;
    name = name.substr(0, keep) + ext;
  }
  return name;
}

}  // namespace convert
