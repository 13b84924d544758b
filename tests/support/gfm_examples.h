// The GFM examples as tests/data/gfm/examples.json holds them, and the
// list of those known to pass (tests/data/gfm/passing.txt).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace gfm {

struct Example {
  int number = 0;
  std::string section;
  std::string markdown;
  std::string html;  // cmark-gfm's rendering, as the examples give it
};

// Every example of the file, in its order. Throws std::runtime_error when the file cannot
// be read or is not the JSON it should be.
std::vector<Example> LoadExamples(const std::string& path);

// The numbers of a list written one a line; blank lines are passed over. Throws on any
// other line, so a damaged list is not read as a shorter one.
std::set<int> ReadNumbers(const std::string& path);
std::string NumbersText(const std::set<int>& numbers);

}  // namespace gfm
