// A deliberately simple matcher over the wildcard syntax (recursive backtracking from every
// start position), used by tests and fuzzers to check model::WildcardPattern.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "model/wildcard.h"

namespace model {

std::optional<WildcardMatch> ReferenceWildcardFind(std::u16string_view pattern,
                                                   std::u16string_view text, size_t from,
                                                   WildcardOptions options = {});

}  // namespace model
