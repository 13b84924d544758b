// The parsed formula: a tree whose nodes are the Office Math objects they will be written as,
// so the writer (omml.cpp) maps each node to one element and decides nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace convert::math {

enum class Kind {
  Run,      // text: one letter, a number, an operator, a name, \text
  Row,      // a sequence; written flat into its parent
  Frac,     // kids: numerator, denominator
  Rad,      // kids: degree (an empty row hides it), base
  Scripts,  // kids: base, sub, sup (has_sub / has_sup)
  Nary,     // chr; kids: sub, sup, operand
  Delim,    // chr = opening, chr2 = closing, sep; kids: the parts between separators
  Matrix,   // kids: rows, each a Row of cells; align: one letter per column (l, c, r)
  Acc,      // chr; kids: base
  Bar,      // top or bottom line; kids: base
  Func,     // kids: name, argument
  LimLow,   // kids: base, limit
  LimUpp,   // kids: base, limit
  GroupChr, // chr (a brace) above or below; kids: base
  Box,      // a frame; kids: base
  EqArr,    // rows of an aligned group; kids: the rows (alignment points on runs: aln)
};

// How a run's text is set (m:sty / m:scr / m:nor).
enum class Sty { Italic, Plain, Bold, BoldItalic };
enum class Scr { None, Script, Fraktur, DoubleStruck, SansSerif, Monospace };

// What a run is for the steps after parsing: fences pair up into delimiters, large operators
// and function names take the operand after them.
enum class Role { Ord, Operator, Open, Close, Fence, LargeOp, Function, LimitFunction, Space };

struct Node {
  Kind kind = Kind::Row;
  std::u16string text;  // Run: the text
  std::u16string chr, chr2, sep;
  Sty sty = Sty::Italic;
  Scr scr = Scr::None;
  bool normal_text = false;  // \text: m:nor
  bool aln = false;          // an equation array's row aligns at the start of this run
  Role role = Role::Ord;
  bool has_sub = false, has_sup = false;
  bool top = true;            // Bar, GroupChr: above the base
  bool under_over = false;    // Nary: limits under and over; Frac: no bar (binomials)
  bool linear = false;        // Frac: written on one line
  std::optional<bool> limits; // \limits / \nolimits after an operator
  std::string align;          // Matrix
  std::vector<Node> kids;
};

}  // namespace convert::math
