// Web addresses in the text become hyperlinks: <http://…>, <https://…> and <mailto:…> show the
// address without their brackets; a bare http:// or https:// address in prose ends where
// GFM ends it, and full-width punctuation ends it too.
#pragma once

#include <string>
#include <vector>

#include "convert/routine.h"

namespace convert {

struct Autolink {
  long start = 0, end = 0;  // the span that becomes the link, brackets included
  std::u16string address;
  bool angle = false;       // <…>: the brackets go, the address is shown
};
// The autolinks of a text, in order; `literal(s, e)` tells code, asked in order of rising s.
template <typename Literal>
std::vector<Autolink> FindAutolinks(const std::u16string& text, Literal&& literal);

void ConvertAutolinks(host::Document& doc, Context& ctx);

}  // namespace convert

#include "convert/inline/autolinks_find.h"
