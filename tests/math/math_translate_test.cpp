// LaTeX to Office Math: the shape of what each construct becomes, the markup the shape does
// not show, and the formulas left as typed.
#include <gtest/gtest.h>

#include <string>

#include "convert/math/math.h"
#include "math/omml_shape.h"

namespace {

std::string Omml(std::u16string_view tex, bool display = false) {
  auto out = convert::math::LatexToOmml(tex, display);
  return out ? *out : "(none)";
}

std::string Shape(std::u16string_view tex, bool display = false) {
  auto out = convert::math::LatexToOmml(tex, display);
  return out ? mathtest::ShapeOf(*out) : "(none)";
}

TEST(MathTranslate, ConstructsTakeTheirShape) {
  struct Case {
    std::u16string_view tex;
    bool display;
    std::string shape;
  } cases[] = {
      {u"\\frac12", false, "f( '1' '2' )"},
      {u"\\sqrt[3]{x} + \\sqrt x", false, "rad( '3' 'x' ) '+' rad( 'x' )"},
      {u"x_1^2 + x^{a}_{b} + x''", false,
       "sSubSup( 'x' '1' '2' ) '+' sSubSup( 'x' 'b' 'a' ) '+x″'"},
      {u"x^{y^z}", false, "sSup( 'x' sSup( 'y' 'z' ) )"},
      // brackets that match become delimiters and take the scripts of the closing one
      {u"(a+b)^2 - [0, 1) + |x|", false, "sSup( d( 'a+b' ) '2' ) '−[0,1)+' d( 'x' )"},
      {u"P(A|B)", false, "'P' d( 'A|B' )"},
      {u"\\left\\{ x \\middle| x>0 \\right.", false, "d( 'x' 'x>0' )"},
      // operators with limits take the operand after them; bare ones stay symbols
      {u"\\sum_{i=1}^n i^2 = \\int f", false, "nary( 'i=1' 'n' sSup( 'i' '2' ) ) '=∫f'"},
      {u"\\int_a^b\\int_c^d f\\,dy\\,dx", false,
       "nary( 'a' 'b' nary( 'c' 'd' 'f' ) ) '\u2009dy\u2009dx'"},
      {u"\\sin^2 x + \\log_2 n", false, "sSup( 'sin' '2' ) 'x+' sSub( 'log' '2' ) 'n'"},
      {u"\\lim_{x\\to 0} f", true, "'lim' 'x→0' 'f'"},
      {u"\\hat{a} \\vec v \\overline{AB} \\underbrace{a+b}_{n}", false,
       "acc( 'a' ) acc( 'v' ) 'AB' 'a+b' 'n'"},
      {u"\\binom{n}{k}", false, "d( f( 'n' 'k' ) )"},
      {u"\\begin{pmatrix}1&2\\\\3\\end{pmatrix}", false, "d( m( '1' '2' '3' ) )"},
      {u"\\begin{cases} 1 & x>0 \\\\ 0 & \\text{否则} \\end{cases}", false,
       "d( m( '1' 'x>0' '0' '否则' ) )"},
      {u"\\begin{aligned} a &= b \\\\ &= c \\end{aligned}", true, "eqArr( 'a=b' '=c' )"},
      {u"\\mathbb{R}^n \\mathbf{v} \\mathrm{d}x \\operatorname{tr} A", false,
       "sSup( 'R' 'n' ) 'vdxtrA'"},
      {u"\\operatorname{arg\\,max}_x f \\xrightarrow{k} g", false,
       "sSub( 'arg\u2009max' 'x' ) 'f' '\u2192' 'k' 'g'"},
      {u"a\\,b\\quad c \\pmod{p}", false, "'a\u2009b\u2001c\u2005(mod\u2005p)'"},
      {u"\\not= \\not\\in \\boxed{1}", false, "'≠∉' '1'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shape(c.tex, c.display), c.shape) << std::string(c.tex.begin(), c.tex.end());
}

// What chat answers write beyond the constructs above: plain TeX's infix fractions, currency
// in a formula between brackets, rows of a formula set apart with no environment around them,
// equation numbers and the smaller commands they bring along.
TEST(MathTranslate, WhatChatAnswersWrite) {
  using convert::math::Delimiters;
  struct Case {
    std::u16string_view tex;
    bool display;
    Delimiters delimiters;
    std::string shape;
  } cases[] = {
      // the group's left and right become a binomial, a fraction, a bar-less one
      {u"{n \\choose k}", false, Delimiters::Dollars, "d( f( 'n' 'k' ) )"},
      {u"n \\choose k", false, Delimiters::Dollars, "d( f( 'n' 'k' ) )"},
      {u"\\sum_{k=0}^n {n \\choose k} x^k", false, Delimiters::Dollars,
       "nary( 'k=0' 'n' d( f( 'n' 'k' ) ) ) sSup( 'x' 'k' )"},
      {u"{a+1 \\over b} + {n \\atop k} + {n \\brack k}", false, Delimiters::Dollars,
       "f( 'a+1' 'b' ) '+' f( 'n' 'k' ) '+' d( f( 'n' 'k' ) )"},
      {u"x^{1 \\over 2}", false, Delimiters::Dollars, "sSup( 'x' f( '1' '2' ) )"},
      // a dollar sign: escaped anywhere, bare between \( \) or \[ \]
      {u"x = \\$5", false, Delimiters::Dollars, "'x=$5'"},
      {u"\\text{cost} = 5\\$", false, Delimiters::Brackets, "'cost=5$'"},
      {u"\\text{costs \\$5}", false, Delimiters::Brackets, "'costs $5'"},
      {u" 10$ + 5$ ", false, Delimiters::Brackets, "'10$+5$'"},
      {u"10\\$ + 5\\$", true, Delimiters::Brackets, "'10$+5$'"},
      // rows of a formula set apart, stacked as an aligned group, & marking where they align
      {u"\na = b + c \\\\\nd = e + f\n", true, Delimiters::Dollars, "eqArr( 'a=b+c' 'd=e+f' )"},
      {u"a &= b + c \\\\ &= d \\quad \\text{因为 } x", true, Delimiters::Dollars,
       "eqArr( 'a=b+c' '=d\u2001因为 x' )"},
      {u"a = b \\\\", true, Delimiters::Dollars, "'a=b'"},  // a trailing \\ adds no row
      {u"a \\\\[4pt] b \\\\ [0, 1)", true, Delimiters::Dollars, "eqArr( 'a' 'b' '[0,1)' )"},
      {u"f(x) = x^2 \\\\ g(x) = \\sqrt{x}", true, Delimiters::Brackets,
       "eqArr( 'f' d( 'x' ) '=' sSup( 'x' '2' ) 'g' d( 'x' ) '=' rad( 'x' ) )"},
      // equation numbers, labels and numbered environments
      {u"x = 1 \\tag{1}", true, Delimiters::Dollars, "'x=1\u2001\u2001(1)'"},
      {u"x = 1 \\tag*{A} \\label{eq:x}", true, Delimiters::Dollars, "'x=1\u2001\u2001A'"},
      {u"\\begin{equation} x = 1 \\end{equation}", true, Delimiters::Dollars, "'x=1'"},
      {u"\\begin{eqnarray} a &=& b \\\\ c &=& d \\end{eqnarray}", true, Delimiters::Dollars,
       "eqArr( 'a=b' 'c=d' )"},
      {u"\\begin{multline*} a \\\\ b \\end{multline*}", true, Delimiters::Dollars,
       "eqArr( 'a' 'b' )"},
      {u"\\begin{aligned}[t] a &= b \\\\ c &= d \\end{aligned} \\tag{2}", true, Delimiters::Dollars,
       "eqArr( 'a=b' 'c=d' ) '\u2001\u2001(2)'"},
      {u"\\mathop{\\mathrm{argmax}}_{x} f", true, Delimiters::Dollars, "'argmax' 'x' 'f'"},
      // lines stacked under a sum, font switches, labelled arrows, bra-kets and the like
      {u"\\sum_{\\substack{i=1\\\\ j\\neq i}} a_{ij}", true, Delimiters::Dollars,
       "nary( eqArr( 'i=1' 'j≠i' ) sSub( 'a' 'ij' ) )"},
      {u"{\\rm d}x + {\\bf v}", false, Delimiters::Dollars, "'dx+v'"},
      {u"\\xrightarrow[a]{b} \\xRightarrow{c}", false, Delimiters::Dollars, "'→' 'b' 'a' '⇒' 'c'"},
      {u"\\ket{\\psi} \\bra{\\phi} \\braket{a}", false, Delimiters::Dollars,
       "d( 'ψ' ) d( 'ϕ' ) d( 'a' )"},
      {u"\\overparen{AB} \\dddot x 30\\degree", false, Delimiters::Dollars,
       "'AB' acc( 'x' ) '30°'"},
      {u"\\sqrt{\\smash[b]{y}} \\vphantom{x} a \\hspace{1em} b", false, Delimiters::Dollars,
       "rad( 'y' ) 'a\u2001b'"},
  };
  for (const Case& c : cases) {
    auto out = convert::math::LatexToOmml(c.tex, c.display, c.delimiters);
    EXPECT_EQ(out ? mathtest::ShapeOf(*out) : "(none)", c.shape)
        << std::string(c.tex.begin(), c.tex.end());
  }
  // The markup the shape does not show: which fractions have a bar, which brackets, the fonts.
  EXPECT_NE(Omml(u"{n \\choose k}").find("<m:type m:val=\"noBar\"/>"), std::string::npos);
  EXPECT_NE(Omml(u"{n \\atop k}").find("<m:type m:val=\"noBar\"/>"), std::string::npos);
  EXPECT_NE(Omml(u"{a \\over b}").find("<m:type m:val=\"bar\"/>"), std::string::npos);
  EXPECT_NE(Omml(u"{n \\brack k}").find("<m:begChr m:val=\"[\"/>"), std::string::npos);
  EXPECT_EQ(Omml(u"{\\rm d}x"), Omml(u"\\mathrm{d}x"));
  EXPECT_EQ(Omml(u"{\\bf v}"), Omml(u"\\mathbf{v}"));
  EXPECT_NE(Omml(u"\\xrightarrow[a]{b}").find("<m:limLow><m:e><m:limUpp>"), std::string::npos);
  EXPECT_NE(Omml(u"\\mathop{\\rm arg\\,min}_x f").find("<m:fName><m:limLow>"), std::string::npos);
  // Rows align where their & stands.
  EXPECT_NE(Omml(u"a &= b \\\\ &= c", true)
                .find("<m:e><m:r><m:rPr><m:sty m:val=\"p\"/><m:aln/></m:rPr><m:t>=</m:t></m:r>"),
            std::string::npos);
}

TEST(MathTranslate, MarkupTheShapeDoesNotShow) {
  // The matrix pads short rows: every row of m:m has as many cells as m:mcs has columns.
  std::string m = Omml(u"\\begin{matrix}1&2\\\\3\\end{matrix}");
  EXPECT_NE(m.find("<m:mr><m:e><m:r><m:t>3</m:t></m:r></m:e><m:e></m:e></m:mr>"), std::string::npos)
      << m;
  // A root without an index hides the empty one; integrals set limits beside, sums under.
  EXPECT_NE(Omml(u"\\sqrt{x}").find("<m:degHide m:val=\"1\"/>"), std::string::npos);
  EXPECT_NE(Omml(u"\\int_0^1 x").find("subSup"), std::string::npos);
  EXPECT_NE(Omml(u"\\sum_0^1 x", true).find("undOvr"), std::string::npos);
  EXPECT_NE(Omml(u"\\sum_0^1 x", false).find("subSup"), std::string::npos);
  EXPECT_NE(Omml(u"\\int\\limits_0^1 x").find("undOvr"), std::string::npos);
  EXPECT_NE(Omml(u"\\sum_{i} x").find("<m:supHide m:val=\"1\"/>"), std::string::npos);
  // \lim is a function whose name carries its limit under it, unless told \nolimits.
  EXPECT_NE(Omml(u"\\lim_{n} a", false).find("<m:func><m:fName><m:limLow>"), std::string::npos);
  EXPECT_NE(Omml(u"\\lim\\nolimits_{n} a", false).find("<m:fName><m:sSub>"), std::string::npos);
  // An aligned row aligns where its cell begins, at a run made for it if need be.
  EXPECT_NE(Omml(u"\\begin{aligned} a &= b \\end{aligned}")
                .find("<m:r><m:rPr><m:sty m:val=\"p\"/><m:aln/></m:rPr><m:t>=</m:t></m:r>"),
            std::string::npos);
  EXPECT_NE(Omml(u"\\begin{aligned} a & \\frac12 \\end{aligned}")
                .find("<m:r><m:rPr><m:aln/></m:rPr><m:t></m:t></m:r><m:f>"),
            std::string::npos);
  // Text keeps its spaces and is normal text; markup characters are escaped.
  EXPECT_NE(Omml(u"\\text{if } x")
                .find("<m:r><m:rPr><m:nor/></m:rPr><m:t xml:space=\"preserve\">if </m:t></m:r>"),
            std::string::npos);
  EXPECT_NE(Omml(u"a<b \\& c").find("<m:t>&lt;</m:t>"), std::string::npos);
  EXPECT_NE(Omml(u"\\left< x \\right>").find("<m:begChr m:val=\"\xE2\x9F\xA8\"/>"),
            std::string::npos);
  EXPECT_EQ(Omml(u"x"), "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>");
}

TEST(MathTranslate, WhatCannotBeTranslatedIsLeftWhole) {
  const std::u16string_view untranslatable[] = {
      u"",                                   // nothing
      u"   ",                                // nothing but spaces
      u"{}",                                 // nothing to show
      u"\\frac{1}{2",                        // unbalanced brace
      u"a}",                                 // stray closing brace
      u"\\left( x",                          // \left without \right
      u"x \\right)",                         // \right without \left
      u"\\begin{pmatrix} 1 \\end{bmatrix}",  // environments crossed
      u"\\begin{tikzcd} a \\end{tikzcd}",    // environment we do not know
      u"\\unknowncommand{x}",                // command we do not know
      u"x^2^3",                              // double superscript
      u"a & b",                              // alignment outside an environment
      u"a \\\\ b",                           // rows in running text
      u"{a \\over b \\over c}",              // two infixes in one group
      u"10$ + 5$",                           // a bare dollar between dollars
      u"100% sure",                          // a comment sign: not math a chat answer means
      u"\\text{$x$}",                        // math inside text
      u"\\frac{a}",                          // missing argument
      u"\\sqrt",                             // missing argument
      u"x^",                                 // missing script
      u"\\",                                 // lone backslash
      u"a\x01"
      u"b",  // a character XML cannot carry
  };
  for (std::u16string_view tex : untranslatable)
    EXPECT_EQ(convert::math::LatexToOmml(tex, false), std::nullopt)
        << std::string(tex.begin(), tex.end());
  // Set apart, alignment points need a second row, and rows need something in them.
  for (std::u16string_view tex : {u"a &= b", u"\\\\", u"\\\\ \\\\", u"a \\end{x}"})
    EXPECT_EQ(convert::math::LatexToOmml(tex, true), std::nullopt)
        << std::string(tex.begin(), tex.end());
}

TEST(MathTranslate, DeepNestingIsRefusedNotOverflowed) {
  std::u16string deep(100000, u'{');
  EXPECT_EQ(convert::math::LatexToOmml(deep, false), std::nullopt);
  std::u16string roots;
  for (int i = 0; i < 50000; ++i) roots += u"\\sqrt";
  EXPECT_EQ(convert::math::LatexToOmml(roots + u"x", false), std::nullopt);
  std::u16string fine;
  for (int i = 0; i < 10; ++i) fine = u"\\frac{" + fine + u"1}{2}";
  EXPECT_NE(convert::math::LatexToOmml(fine, false), std::nullopt);
}

}  // namespace
