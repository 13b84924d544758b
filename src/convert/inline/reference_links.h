// Reference links: [text][label], [text][] and [label] with a definition line
// "[label]: address "title"" anywhere in the document become hyperlinks whose screen tip is
// the title; a definition that was used goes, one never used stays as typed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "convert/routine.h"

namespace convert {

struct LinkDefinition {
  long start = 0, end = 0;  // the paragraph, without its mark
  std::u16string address, title;
};

struct ReferenceLink {
  long open = 0;   // the "[" before the text
  long close = 0;  // the "]" after it
  long end = 0;    // past the reference ("[label]" or "[]"), or close + 1
  size_t definition = 0;
};

struct ReferenceLinks {
  std::vector<LinkDefinition> definitions;
  std::vector<ReferenceLink> links;
};

// The definitions and the links that use them; `literal(s, e)` tells whether [s, e) holds
// code.
template <typename Literal>
ReferenceLinks FindReferenceLinks(const std::u16string& text, Literal&& literal);

// A label as labels compare: blanks trimmed and collapsed, ASCII letters in lower case.
std::u16string NormalLabel(std::u16string_view label);

void ConvertReferenceLinks(host::Document& doc, Context& ctx);

}  // namespace convert

#include "convert/inline/reference_links_find.h"
