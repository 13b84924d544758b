// How faithfully the whole conversion reads Markdown: every GFM example (0.29-gfm)
// in the sections the conversion covers, run as a user runs it with every
// option ticked, and the document compared block by block, character by character with
// cmark-gfm's HTML for it (tests/support/gfm_*.h).
//
// A ratchet: tests/data/gfm/passing.txt lists the examples that pass, and a listed one that
// fails fails its section's test. One that passes unlisted is only noted. With
// VANTREL_GFM_WRITE=DIR, GfmConformance.WritesTheReportWhenAsked writes DIR/passing.txt and
// DIR/conformance.md (docs/conformance.md is that file for the code it was made with):
//
//   VANTREL_GFM_WRITE=docs build/vantrel_tests
//   --gtest_filter=GfmConformance.WritesTheReportWhenAsked mv docs/passing.txt
//   tests/data/gfm/passing.txt
//
// The deliberate differences from HTML, each applied in one place:
//   (a) every typed line stays its own paragraph: soft and hard breaks split the expected
//       block into paragraphs of the same kind (HtmlReader::LineEnds in gfm_html.cpp;
//       a line break in the document counts the same, LinesOf in gfm_document.cpp), and
//       trailing spaces at a paragraph's end are not compared (WithoutTrailingSpaces in
//       gfm_blocks.cpp);
//   (b) raw HTML but "<br>" stays as the text of the tag as typed (HtmlReader::RawHtml);
//   (c) a table row keeps cells past the header's (TableDifference);
//   (d) the converter's own outputs: a rule is a paragraph of "─" (IsRule); a task item's
//       checkbox is "■ " or "□ " (HtmlReader::MarkdownTag, "input"); a fenced code block keeps
//       its fence lines, the first holding the info string, and each line begins with a tab
//       (CodeLines); a picture's caption is a paragraph before it (SettleImages); a number
//       in an unaligned table column is set to the right (IsNumber); a picture kept as
//       typed keeps the definition line it uses (WithoutDefinitionsOfKeptPictures).
// Two readings besides: link addresses compare percent-decoded (LinkAddress), and the five
// Autolinks examples whose expected HTML is written without the autolink extension
// are measured as cmark-gfm renders them with it, as GitHub does (ExpectedHtml).
//
// Pictures: a relative address is served from a folder of the test's own, and such a
// picture must be embedded; an absolute one cannot be had in a test, and there the picture
// steps' report must name it and its markup stay as typed, the text around it right
// (ServePictures in gfm_run.cpp, SettleImages in gfm_blocks.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "support/gfm_examples.h"
#include "support/gfm_run.h"

namespace {

// The sections whose Markdown the conversion reads. HTML blocks, raw HTML, reference
// definitions and the like are for a renderer of HTML.
const std::vector<std::string>& Sections() {
  static const std::vector<std::string> kSections = {
      "Tabs",
      "Thematic breaks",
      "ATX headings",
      "Setext headings",
      "Indented code blocks",
      "Fenced code blocks",
      "Paragraphs",
      "Block quotes",
      "List items",
      "Lists",
      "Backslash escapes",
      "Entity and numeric character references",
      "Code spans",
      "Emphasis and strong emphasis",
      "Strikethrough (extension)",
      "Links",
      "Images",
      "Autolinks",
      "Autolinks (extension)",
      "Hard line breaks",
      "Soft line breaks",
      "Tables (extension)",
      "Task list items (extension)",
  };
  return kSections;
}

std::string DataPath(const std::string& name) {
  return std::string(VANTREL_SOURCE_DIR) + "/tests/data/gfm/" + name;
}

const std::vector<gfm::Example>& Examples() {
  static const std::vector<gfm::Example> kExamples = gfm::LoadExamples(DataPath("examples.json"));
  return kExamples;
}

struct Result {
  const gfm::Example* example;
  gfm::Outcome outcome;
};

std::vector<Result> RunSection(const std::string& section) {
  std::vector<Result> out;
  for (const gfm::Example& e : Examples())
    if (e.section == section) out.push_back({&e, gfm::Convert(e)});
  return out;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  bool upper = true;
  for (char c : info.param) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

class GfmSection : public ::testing::TestWithParam<std::string> {};

TEST_P(GfmSection, ListedExamplesStillPass) {
  const std::set<int> passing = gfm::ReadNumbers(DataPath("passing.txt"));
  std::vector<Result> results = RunSection(GetParam());
  ASSERT_FALSE(results.empty()) << "examples.json has no section \"" << GetParam() << "\"";
  std::string unlisted;
  for (const Result& r : results) {
    bool listed = passing.count(r.example->number) > 0;
    if (listed && !r.outcome.passes)
      ADD_FAILURE() << "a listed example fails: " << gfm::Explain(*r.example, r.outcome);
    if (!listed && r.outcome.passes) unlisted += " " + std::to_string(r.example->number);
  }
  if (!unlisted.empty()) {
    // Not a failure: the list is brought up to date when the report is written.
    std::string note = "passing but not in tests/data/gfm/passing.txt:" + unlisted;
    RecordProperty("unlisted_passes", note);
    std::cout << "[   NOTE   ] " << GetParam() << ": " << note << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Gfm, GfmSection, ::testing::ValuesIn(Sections()), TestName);

// A number on the list that names no example of these sections is a damaged list, which
// would hold the ratchet on nothing.
TEST(GfmConformance, PassingListNamesExamplesOfTheSections) {
  std::map<int, std::string> sectionOf;
  for (const gfm::Example& e : Examples()) sectionOf[e.number] = e.section;
  for (int n : gfm::ReadNumbers(DataPath("passing.txt"))) {
    auto it = sectionOf.find(n);
    ASSERT_NE(it, sectionOf.end()) << "passing.txt lists " << n << ", which is no example";
    EXPECT_NE(std::find(Sections().begin(), Sections().end(), it->second), Sections().end())
        << "passing.txt lists " << n << ", of section " << it->second << ", which is not measured";
  }
}

// Markdown's punctuation in a reason, escaped for a table cell.
std::string CellText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::string_view("\\`*_[]<>|~&").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string Percent(int part, int whole) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f %%", whole ? 100.0 * part / whole : 0.0);
  return buf;
}

// Why each example that fails does: what the converter makes differs from what a renderer
// shows for a reason of the document's, or a fault left for later.
const std::map<int, std::string>& Reasons() {
  static const std::map<int, std::string> kReasons = {
      {31,
       "a rule inside a list item: the rule step makes the paragraph a line of \"─\" and "
       "the item's bullet goes with it"},
      {206, "a heading in a quote: a paragraph carries one style, and the heading's wins"},
      {207, "a heading in a quote: a paragraph carries one style, and the heading's wins"},
      {208, "a heading in a quote: a paragraph carries one style, and the heading's wins"},
      {210, "a heading in a quote: a paragraph carries one style, and the heading's wins"},
      {237,
       "a list in a nested quote: the list's indent replaces the quote's, which tells "
       "the nesting"},
      {238,
       "a list in a nested quote: the list's indent replaces the quote's, which tells "
       "the nesting"},
      {335,
       "\"&#10;\" becomes a line break in its paragraph, which the comparison cannot tell "
       "from a soft break of the HTML"},
      {614,
       "md4c splits the text at the escape \"\\+\", so the e-mail address inside never "
       "forms (cmark-gfm reads it after joining the text)"},
  };
  return kReasons;
}

TEST(GfmConformance, WritesTheReportWhenAsked) {
  const char* dir = std::getenv("VANTREL_GFM_WRITE");
  if (!dir || !*dir) GTEST_SKIP() << "VANTREL_GFM_WRITE names no folder to write the report to";
  std::set<int> passing;
  std::string table, failing;
  int all = 0, allPassing = 0;
  for (const std::string& section : Sections()) {
    int n = 0, ok = 0;
    for (const Result& r : RunSection(section)) {
      ++n;
      if (r.outcome.passes) {
        ++ok;
        passing.insert(r.example->number);
      } else {
        auto why = Reasons().find(r.example->number);
        failing += "| " + std::to_string(r.example->number) + " | " + section + " | " +
                   CellText(r.outcome.difference) + " | " +
                   (why == Reasons().end() ? std::string("not yet known") : CellText(why->second)) +
                   " |\n";
      }
    }
    table += "| " + section + " | " + std::to_string(n) + " | " + std::to_string(ok) + " | " +
             Percent(ok, n) + " |\n";
    all += n;
    allPassing += ok;
  }
  table += "| **all** | " + std::to_string(all) + " | " + std::to_string(allPassing) + " | " +
           Percent(allPassing, all) + " |\n";
  std::filesystem::create_directories(dir);
  std::ofstream list(std::string(dir) + "/passing.txt", std::ios::binary | std::ios::trunc);
  list << gfm::NumbersText(passing);
  std::ofstream md(std::string(dir) + "/conformance.md", std::ios::binary | std::ios::trunc);
  md << "# GFM conformance\n\n"
        "How faithfully a whole conversion run, every option ticked, reads the examples of the\n"
        "GitHub Flavored Markdown (0.29-gfm, `tests/data/gfm/`) in the sections\n"
        "the conversion covers: each example's lines are typed into a document, converted, and\n"
        "the document compared block by block, character by character with cmark-gfm's HTML\n"
        "for it. The comparison and its few deliberate differences are described at the top of\n"
        "`tests/gfm_conformance_test.cpp`. Written by that test (`VANTREL_GFM_WRITE=docs`);\n"
        "do not edit by hand.\n\n"
        "| section | examples | passing | % |\n| --- | ---: | ---: | ---: |\n"
     << table
     << "\n## Failing examples\n\nEach with the first difference found and why.\n\n"
        "| example | section | first difference | reason |\n| ---: | --- | --- | --- |\n"
     << failing;
  ASSERT_TRUE(list.good() && md.good()) << "cannot write the report to " << dir;
  std::cout << "[   NOTE   ] " << allPassing << " of " << all << " examples pass; report in " << dir
            << "\n";
}

}  // namespace
