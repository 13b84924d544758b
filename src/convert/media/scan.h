// Position arithmetic on a match's text the way the media routines describe it: positions
// count from 1, 0 means "not found", and a negative length is an error.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"

namespace convert::scan {

// The position of the first `what` at or after `from`; 0 when there is none.
long InStr(long from, std::u16string_view s, std::u16string_view what);
// The position of the last `what` that begins at or before `at`; 0 when there is none.
long InStrRev(std::u16string_view s, std::u16string_view what, long at);
// `length` characters from position `from` (fewer at the end of `s`). Raises host::Error
// when `from` is below 1 or `length` below 0.
std::u16string Mid(std::u16string_view s, long from, long length);
// The first `length` characters; raises host::Error when `length` is below 0.
std::u16string Left(std::u16string_view s, long length);

// Markup never runs across paragraphs, but a host's wildcards may (the word processor's `*`
// matches a paragraph mark, the model's stops at one). A match that holds a paragraph or
// cell mark is searched again from just past its last mark: where this returns, counted
// from the match's start; -1 when it holds none.
long AfterLastMark(std::u16string_view match);

// Sets up the wildcard search loop on `r`: forward, wrapping round to the top.
std::shared_ptr<host::Find> WildcardSearch(host::Range& r, const std::u16string& pattern);

}  // namespace convert::scan
