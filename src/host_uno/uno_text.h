// Text between the host interface (UTF-16 in std::u16string, UTF-8 in std::string) and UNO's
// OUString, whose units the SDK declares as unsigned short.
#pragma once

#include <rtl/ustring.hxx>
#include <string>

namespace host_uno {

inline rtl::OUString U(const std::u16string& t) {
  return rtl::OUString(reinterpret_cast<const sal_Unicode*>(t.data()),
                       static_cast<sal_Int32>(t.size()));
}
inline std::u16string T(const rtl::OUString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getStr()),
                        static_cast<size_t>(s.getLength()));
}
inline rtl::OUString U8(const std::string& s) {
  return rtl::OUString(s.data(), static_cast<sal_Int32>(s.size()), RTL_TEXTENCODING_UTF8);
}
inline std::string S8(const rtl::OUString& s) {
  return rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr();
}

}  // namespace host_uno
