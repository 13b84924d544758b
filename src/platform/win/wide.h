// UTF-8 <-> UTF-16 for the Windows API, whose wide ("W") functions take every character;
// the narrow ones would squeeze text through the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// The system's text for a Windows error code, in UTF-8; "文件错误 N" when it has none.
std::string ErrorText(unsigned long err);

}  // namespace platform::win
