// The shape of an Office Math formula, for comparing two writers' output: the structural
// elements in order and the text between them, with what does not show left out.
#pragma once

#include <pugixml.hpp>
#include <string>

namespace mathtest {

// Structural elements (f, rad, sSup, sSub, sSubSup, nary, d, m, acc, func, eqArr) as "name("
// ... ")", and the text of each stretch of runs as 'text'. Runs next to each other are one
// stretch (how a writer splits them does not show); a function object is read as its name
// then its argument, and U+200B (which some writers put in hidden limits) is dropped.
std::string Shape(const pugi::xml_node& omath);

// The same for a fragment given as text (m: prefix undeclared is fine).
std::string ShapeOf(const std::string& omml);

}  // namespace mathtest
