// A table block's lines as one text: cells joined by "|" without their outer bars and the
// spaces round them, each row ended by a line break (11).
#pragma once

#include <string>
#include <vector>

namespace fixture {

std::u16string BuildTableText(const std::vector<std::u16string>& rowTexts);

}  // namespace fixture
