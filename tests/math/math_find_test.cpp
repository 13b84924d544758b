// Where formulas are recognised in text, and where dollars and backslashes stay text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "convert/reading/reading.h"
#include "host/text.h"

namespace {

// The formulas found, each as its LaTeX with "D:" for display, joined by " | ".
std::string Found(const std::string& utf8) {
  std::u16string text = host::Utf16(utf8);
  for (char16_t& c : text)
    if (c == u'\n') c = 13;
  convert::Constructs read;
  convert::ReadMarkdown(text, 0, read);
  std::string out;
  for (const auto& s : read.formulas) {
    if (!out.empty()) out += " | ";
    std::u16string inner = text.substr(s.tex.start, s.tex.end - s.tex.start);
    for (char16_t& c : inner)
      if (c == 13) c = u'\n';
    out += (s.display ? "D:" : "") + host::Utf8(inner);
  }
  return out;
}

TEST(MathFind, Recognition) {
  struct Case {
    const char* text;
    const char* found;
  } cases[] = {
      {"energy $E = mc^2$ and \\(a^2+b^2\\)", "E = mc^2 | a^2+b^2"},
      {"设$x_1$为根，则$x_1+x_2=-\\frac{b}{a}$。", "x_1 | x_1+x_2=-\\frac{b}{a}"},
      {"the $n$th term", "n"},
      // currency
      {"it costs $5 and $10 today", ""},
      {"from $5 to $6.50, or $7", ""},
      {"price: 5$ or 6$", ""},
      {"$20,000$", "20,000"},
      // a dollar inside a word opens nothing; the space rules
      {"US$5$ and a$b$", ""},
      {"$ x$ and $x $", ""},
      // escaped dollars stay dollars
      {"\\$5 and \\$x\\$", ""},
      {"$a\\$b$", "a\\$b"},
      // display, on one line or across lines, and \[ \]
      {"$$\\int_0^1 x\\,dx$$", "D:\\int_0^1 x\\,dx"},
      {"so\n$$\n\\sum_i i\n= n\n$$\nthen", "D:\n\\sum_i i\n= n\n"},
      {"\\[ x = 1 \\] and \\[\na\n\\]", "D: x = 1  | D:\na\n"},
      {"$$ $$ and $$", ""},
      // a blank line ends a display formula unclosed
      {"$$a\n\nb$$", ""},
      {"\\[a\n  \nb\\]", ""},
      // inline formulas never cross paragraphs
      {"$a\nb$", ""},
      {"\\(a\nb\\)", ""},
      // code is never math
      {"`$x$` but $y$", "y"},
      {"``a ` $x$ ``", ""},
      {"```\n$x$\n\\[y\\]\n```\n$z$", "z"},
      {"`a$` $c$ and $a `b` c$", "c"},
      {"`unclosed $x$", "x"},
      // a link's address, an autolink and an escaped opening are no text of the reading's
      {"[a](http://x.org/$y$) and $z$", "z"},
      {"<http://x.org/$y$> \\\\(a\\)", ""},
      {"see http://x.org/$y$ or www.x.org/$y$ and [$z$](u)", "z"},
      // in a table's cell, and in a heading
      {"| $a|b$ | c |\n|---|---|\n| $x$ | y |", "x"},
      {"| $a | | b$ | \\(c | d\\) |\n|---|---|---|---|\n| $x$ | | $y$ |", "x | y"},
      {"# $h$", "h"},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.text), c.found) << c.text;
}

}  // namespace
