// Small text helpers shared by the conversions: UTF-8/UTF-16 conversion and the
// space-only trim the routines use on paragraph text.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);

// Removes leading and trailing U+0020 only; tabs, CRs and full-width spaces stay.
std::u16string TrimSpaces(std::u16string_view s);

}  // namespace host
