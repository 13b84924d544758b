/*
 * Turns positions counted from 1 into string offsets and back, so a search result can feed Mid
 * directly. A "not found" 0 passed on as a start makes InStr and Mid throw, while InStrRev just
 * returns 0.
 */
#include "convert/media/scan.h"

#include <algorithm>

#include "host/host.h"

namespace convert::scan {

namespace {
host::Error InvalidArgument() { return host::Error("无效的过程调用或参数"); }
}  // namespace

long InStr(long from, std::u16string_view s, std::u16string_view what) {
  if (from < 1) throw InvalidArgument();
  if (static_cast<size_t>(from - 1) > s.size()) return 0;
  size_t at = s.find(what, static_cast<size_t>(from - 1));
  return at == std::u16string_view::npos ? 0 : static_cast<long>(at) + 1;
}

long InStrRev(std::u16string_view s, std::u16string_view what, long at) {
  if (at < 1) return 0;
  size_t last = std::min(static_cast<size_t>(at - 1), s.size());
  size_t found = s.rfind(what, last);
  return found == std::u16string_view::npos ? 0 : static_cast<long>(found) + 1;
}

std::u16string Mid(std::u16string_view s, long from, long length) {
  if (from < 1 || length < 0) throw InvalidArgument();
  if (static_cast<size_t>(from - 1) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(length)));
}

std::u16string Left(std::u16string_view s, long length) {
  // Checked before the cast: -1 as size_t would be huge and return the whole text.
  if (length < 0) throw InvalidArgument();
  return std::u16string(s.substr(0, static_cast<size_t>(length)));
}

long AfterLastMark(std::u16string_view match) {
  size_t at = match.find_last_of(u"\r\a");
  // Counted from 0, unlike InStr: in "ab\rcd" the mark is at index 2, so 3 comes back, the offset
  // of "c".
  return at == std::u16string_view::npos ? -1 : static_cast<long>(at) + 1;
}

std::shared_ptr<host::Find> WildcardSearch(host::Range& r, const std::u16string& pattern) {
  auto find = r.Find();
  find->ClearFormatting();
  find->SetText(pattern);
  find->SetMatchWildcards(true);
  find->SetForward(true);
  // Wrapping means a loop over unchanged matches needs its own stop.
  find->SetWrap(host::wdFindContinue);
  return find;
}

}  // namespace convert::scan
