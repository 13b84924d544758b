// Syntax colours for code: which spans of a code block's text take which colour, as a light
// editor theme colours keywords, strings, comments and numbers, by the fence's language name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The highlighter is a shared library of its own where it has one: its entry points are
// all it shows of itself (highlight_engine.h).
#if defined(__GNUC__) && !defined(_WIN32)
#define VANTREL_HIGHLIGHT_API __attribute__((visibility("default")))
#else
#define VANTREL_HIGHLIGHT_API
#endif

namespace convert {

struct ColourSpan {
  long start, end;  // in UTF-16 units of the code text
  long rgb;         // as host::RGB makes it
};

// The coloured spans of `code` (lines end with a paragraph mark or a line break) in the
// language `language` names ("python", "py", "c++", "Dockerfile"...), in order, none
// overlapping; none when the name is empty or unknown, or when this build has no highlighter.
std::vector<ColourSpan> SyntaxColours(std::u16string_view language, std::u16string_view code);

// Makes ready, on a thread of its own, what colouring `languages` (fence names) will need:
// the engine's index and the definitions, which load as they are first used and take some
// milliseconds. The steps of a run before the code blocks' hide that time; the next
// SyntaxColours on the calling thread takes what was made ready (waiting for it if need be).
void PrepareSyntaxColours(const std::vector<std::u16string>& languages);

// Whether code is coloured at all: this build has a highlighter, and it could be loaded.
bool HasSyntaxColours();

}  // namespace convert
