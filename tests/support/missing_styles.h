// A host document that lacks some styles: every call goes to the wrapped document, except
// that setting a style by one of the given names raises, as a host without that style does.
// The model itself adds any built-in style on first use, so this is how tests reach the
// conversions' "no such style" path.
#pragma once

#include <memory>
#include <set>

#include "host/host.h"

namespace fixture {

std::shared_ptr<host::Document> WithoutStyles(std::shared_ptr<host::Document> inner,
                                              std::set<host::Text> missing);

}  // namespace fixture
