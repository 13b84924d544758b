/*
 * Converts text between UTF-8 and UTF-16 by calling the system twice, first for the length and
 * then for the characters, and words Windows error codes in UTF-8 through the same conversion.
 */
#include "platform/win/wide.h"

#include "platform/win/windows_lean.h"

namespace platform::win {

std::wstring Wide(std::string_view utf8) {
  // The system call rejects a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string ErrorText(unsigned long err) {
  wchar_t* msg = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
  std::wstring text = n && msg ? std::wstring(msg, n) : L"";
  // FormatMessageW allocated this buffer; it is freed once its text has been copied.
  if (msg) LocalFree(msg);
  // System messages usually end in a line break, which would split a message built around them.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  if (text.empty()) return "文件错误 " + std::to_string(err);
  return Narrow(text);
}

}  // namespace platform::win
