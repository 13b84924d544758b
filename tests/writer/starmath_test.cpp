// Formulas as Writer's formula objects take them: the LaTeX a chat answer types, through the
// conversions' Office Math, into StarMath.
#include <gtest/gtest.h>

#include "convert/math/math.h"
#include "host/host.h"
#include "host/text.h"
#include "host_uno/starmath.h"

namespace {

// Each row goes through both converters, LatexToOmml and then OmmlToStarMath, so a mismatch can
// come from either step. The comparison is of whole strings, spaces included.
TEST(WriterStarMath, SetsWhatTheOfficeMathSets) {
  struct Case {
    const char* latex;
    const char* starmath;
  } cases[] = {
      {"E = mc^2", "E = m { c }^{ 2 }"},
      {"\\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}",
       "{ - b +- sqrt{ { b }^{ 2 } - 4 a c } } over { 2 a }"},
      {"\\sum_{i=1}^{n} i", "sum from{ i = 1 } to{ n } { i }"},
      {"\\alpha + \\beta", "%alpha + %beta"},
      {"\\left( x \\right)", "left ( { x } right )"},
      {"\\sin x", "sin { x }"},
      {"\\vec{v}", "vec{ v }"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
       "left ( { matrix{ { a } # { b } ## { c } # { d } } } right )"},
  };
  for (const Case& c : cases) {
    auto omml = convert::math::LatexToOmml(host::Utf16(c.latex), false);
    // Leaves the test at the first formula that yields no Office Math, since the next line
    // dereferences the result; later rows then do not run.
    ASSERT_TRUE(omml) << c.latex;
    EXPECT_EQ(host_uno::OmmlToStarMath(*omml), c.starmath) << c.latex << "\n" << *omml;
  }
}

TEST(WriterStarMath, RefusesWhatItCannotSet) {
  // An unknown element inside a formula must throw, as must text that is no markup at all, so
  // neither comes back as partial StarMath.
  EXPECT_THROW(host_uno::OmmlToStarMath("<m:oMath><m:unknown/></m:oMath>"), host::Error);
  EXPECT_THROW(host_uno::OmmlToStarMath("not math"), host::Error);
}

}  // namespace
