// UTF-8 <-> UTF-16 for the Windows API, whose wide ("W") functions take every character;
// the narrow ones would squeeze text through the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace platform::win
