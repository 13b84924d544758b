// The entry points of the highlighting library, libvantrel_highlight.so: the core opens it
// when code is first to be coloured (highlight_loader.cpp), so a run that colours nothing
// never loads it, nor the Qt 5 it is built on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "convert/block/highlight.h"

namespace convert {

inline constexpr const char* kHighlightLibrary = "libvantrel_highlight.so";

// An engine with the definitions of `languages` (fence names) loaded: for one thread at a
// time.
using HighlightNew = void* (*)(const std::vector<std::u16string>* languages);
// The coloured spans of `code` in `language` into `out` (left as it is when none).
using HighlightColours = void (*)(void* engine, const char16_t* language, size_t languageLength,
                                  const char16_t* code, size_t codeLength,
                                  std::vector<ColourSpan>* out);
using HighlightFree = void (*)(void* engine);

}  // namespace convert
