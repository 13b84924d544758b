// One GFM example through the whole conversion, as a user runs it with every option ticked,
// and what came of it against cmark-gfm's HTML for it.
#pragma once

#include <string>

#include "support/gfm_examples.h"

namespace gfm {

struct Outcome {
  bool passes = false;
  std::string difference;  // the first one, one line; empty when it passes
  std::string expected;    // the blocks, one a line (Describe)
  std::string actual;
};

// The HTML an example is measured against: the example's own, but where it differs from
// GFM as GitHub renders it. The examples' source writes each one as CommonMark alone reads
// it, with only the extensions it tags; GitHub, and the conversion, have them all on. For
// the five examples where that changes the HTML (bare web and mail addresses are links,
// extension "autolink"), it is cmark-gfm's rendering with every extension (0.29.0.gfm.6,
// -e table -e strikethrough -e autolink -e tasklist).
const std::string& ExpectedHtml(const Example& example);

Outcome Convert(const Example& example);

// Everything about a failing example that a reader needs to see why.
std::string Explain(const Example& example, const Outcome& outcome);

}  // namespace gfm
