// Formulas in a document become equations: through the host into the model, and out as a
// .docx that the schemas accept and LibreOffice draws.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/inline/emphasis.h"
#include "convert/inline/math.h"
#include "convert/literal.h"
#include "docx/docx.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

// The comparison yields 0 or 1, so each equation is counted under one value of `display`: the
// calls with false and true split a document's equations into inline and display.
int Equations(const model::Doc& doc, bool display) {
  int n = 0;
  for (const auto& o : doc.objects())
    n += o.kind == model::ObjectKind::Equation && o.display == display;
  return n;
}

TEST(MathDocument, FormulasBecomeEquationsInPlace) {
  fixture::Bench b(
      "设 $x_1$ 与 $x_2$ 为根，费用 $5 和 $10。\n"
      "由求根公式\n"
      "$$x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}$$\n"
      "可得 \\(x_1 + x_2 = -\\frac{b}{a}\\)，且 \\[ x_1 x_2 = \\frac{c}{a} \\] 成立。\n"
      "`$code$` 与 \\$ 不变");
  convert::MarkCode(*b.hostDoc, b.ctx);  // as the run does before its first step
  convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{
                           "设 {obj} 与 {obj} 为根，费用 $5 和 $10。",
                           "由求根公式",
                           "{obj}",
                           "可得 {obj}，且 ",
                           "{obj}",
                           " 成立。",
                           "`$code$` 与 \\$ 不变",
                       }));
  EXPECT_EQ(Equations(*b.doc, false), 3);
  EXPECT_EQ(Equations(*b.doc, true), 2);
  EXPECT_EQ(b.Messages(), "");
}

TEST(MathDocument, DisplayFormulaOverSeveralLines) {
  fixture::Bench b("前\n$$\n\\begin{aligned}\na &= b \\\\\nc &= d\n\\end{aligned}\n$$\n后");
  convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
  // The six paragraphs from the opening `$$` to the closing one collapse into a single equation
  // paragraph.
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"前", "{obj}", "后"}));
  ASSERT_EQ(Equations(*b.doc, true), 1);
}

// Currency between \( \) is a dollar sign, bare or escaped, while a formula between dollars
// keeps its own rules; rows broken by \\ over the lines of a display formula are one equation.
TEST(MathDocument, CurrencyAndRowsAsAnswersWriteThem) {
  fixture::Bench b(
      "价格 \\(x = \\$5\\) 与 \\( 10$ + 5$ \\)，而 $a$ 照旧\n"
      "$$\n"
      "a &= b + c \\\\\n"
      "  &= d \\quad \\text{因为 } x\n"
      "$$\n"
      "后");
  convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Lines(),
            (std::vector<std::string>{"价格 {obj} 与 {obj}，而 {obj} 照旧", "{obj}", "后"}));
  EXPECT_EQ(Equations(*b.doc, false), 3);
  EXPECT_EQ(Equations(*b.doc, true), 1);
  EXPECT_EQ(b.Messages(), "");
}

// In the first case an unknown command and an unbalanced brace give the count of 2, and the good
// formula after them still converts. With no failure there is no message at all.
TEST(MathDocument, UntranslatableFormulasStayAsTypedAndAreCounted) {
  struct Case {
    const char* text;
    const char* after;
    const char* message;
  } cases[] = {
      {"$\\foo{x}$ and $\\frac{1}{2$ but $y$", "$\\foo{x}$ and $\\frac{1}{2$ but {obj}",
       "2 个公式无法转换为公式对象，已按原样保留。\n"},
      {"$$\\begin{tikzcd}a\\end{tikzcd}$$", "$$\\begin{tikzcd}a\\end{tikzcd}$$",
       "1 个公式无法转换为公式对象，已按原样保留。\n"},
      {"no math here at all", "no math here at all", ""},
  };
  for (const Case& c : cases) {
    // A new bench for each case keeps one case's messages out of the next.
    fixture::Bench b(c.text);
    convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
    EXPECT_EQ(fixture::Dump(*b.doc), std::string(c.after) + "\n") << c.text;
    EXPECT_EQ(b.Messages(), c.message) << c.text;
  }
}

// Emphasis after the formulas: a converted formula is an object, an untranslated one is
// literal, so neither loses its underscores.
TEST(MathDocument, EmphasisLeavesFormulasAlone) {
  fixture::Bench b("$x_1 + x_2$ and $a_1 \\foo b_1$ and _x_");
  convert::MarkCode(*b.hostDoc, b.ctx);
  convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
  convert::ConvertItalic(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Lines(), std::vector<std::string>{"{obj} and $a_1 \\foo b_1$ and {i}x{/i}"});
}

TEST(MathDocument, FormulaAroundAnObjectIsLeft) {
  fixture::Bench b("$a X b$");
  b.hostDoc->Range(3, 4)->InsertEquation("<m:oMath><m:r><m:t>y</m:t></m:r></m:oMath>", false);
  b.ctx.reading.reset();  // the object stood there when the run read the document
  convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Lines(), std::vector<std::string>{"$a {obj} b$"});
  EXPECT_EQ(b.Messages(), "1 个公式无法转换为公式对象，已按原样保留。\n");
}

TEST(MathDocument, DisplayFormulaOverATableIsLeft) {
  fixture::Bench b("$$a\nb|c\nd$$");
  // Items count from 1, so this turns the middle paragraph, `b|c`, into a table between the two
  // `$$`.
  b.hostDoc->Paragraphs()->Item(2)->Range()->ConvertToTable({u'|', {}, {}, {}});
  convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
  // The row's end reads as a blank line, which no display formula crosses.
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"$$a", "| b | c |", "d$$"}));
  // Nothing was recognised as a formula here, so nothing counts as failed, unlike the dollars
  // around an object, which give a message.
  EXPECT_EQ(b.Messages(), "");
}

// The saved package: equations written as m:oMath / m:oMathPara with their namespace, valid
// against the schemas, read back as the same text, and drawn by LibreOffice.
TEST(MathDocument, SavedEquationsAreValidAndOpen) {
  fixture::Bench b(
      "inline $\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}$ here\n"
      "$$\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix} \\text{与} \\textbf{粗} \\sqrt[3]{x}$$\n"
      "$$\\begin{aligned} a &= \\lim_{n\\to\\infty} b_n \\\\ & \\frac{1}{2} \\end{aligned}$$");
  convert::ConvertMarkdownMath(*b.hostDoc, b.ctx);
  std::string dir = pkg::ScratchDir("math-docx");
  std::string path = dir + "/math.docx";
  docx::Save(*b.doc, path);
  std::string xml = pkg::Entry(path, "word/document.xml");
  // The declaration has to sit on the equation element itself, not merely somewhere in the
  // document.
  EXPECT_NE(
      xml.find("<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">"),
      std::string::npos);
  EXPECT_NE(xml.find("<m:oMathPara xmlns:m="), std::string::npos);
  auto back = docx::Load(path);
  EXPECT_EQ(fixture::PlainText(*back), fixture::PlainText(*b.doc));

  // The checks above need no outside tools, so they run even when slow tests are off.
  if (pkg::SlowTestsOff()) GTEST_SKIP() << "slow tests are off (VANTREL_SLOW_TESTS=0)";
  std::string validate = pkg::DataDir() + "/ooxml-schemas/validate-docx.sh";
  // If the script or a tool is absent, validation is passed over without ending the test, so
  // LibreOffice still gets its turn.
  if (std::filesystem::exists(validate) && pkg::HaveTool("xmllint") && pkg::HaveTool("xsltproc")) {
    std::string out;
    EXPECT_EQ(pkg::Run(validate + " -v '" + path + "'", &out), 0) << out;
    EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
  }
  if (!pkg::HaveTool("soffice"))
    GTEST_SKIP() << "soffice is missing: LibreOffice was not asked to open it";
  std::string out;
  // A profile inside the scratch folder keeps this run apart from the user's own LibreOffice
  // settings. The PDF's existence is the sign of success, and the captured output explains a
  // failure.
  pkg::Run("cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
               "/profile --headless --norestore --convert-to pdf --outdir '" + dir + "' '" + path +
               "'",
           &out);
  EXPECT_TRUE(std::filesystem::exists(dir + "/math.pdf")) << out;
}

}  // namespace
