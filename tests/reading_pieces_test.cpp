// Long text is read in pieces side by side. Whatever the cuts, the reading must be the one
// of the whole text at once: every construct, every place, every decoded string.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "convert/reading/reading.h"
#include "host/text.h"
#include "support/gfm_examples.h"

namespace {

std::u16string DocumentText(const std::string& markdown) {
  std::u16string text = host::Utf16(markdown);
  for (auto& c : text)
    if (c == u'\n') c = u'\r';
  return text;
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Read whole, then in pieces of `piece` units (1: a cut at every line that allows one), and
// compared list by list, so that a failure names what differs.
void ExpectSameInPieces(const std::u16string& text, size_t piece, long base = 0) {
  convert::Constructs whole, pieces;
  convert::ReadMarkdown(text, base, whole, text.size() + 1);
  convert::ReadMarkdown(text, base, pieces, piece);
#define SAME(list)                                                           \
  EXPECT_EQ(whole.list.size(), pieces.list.size()) << #list;                 \
  for (size_t i = 0; i < std::min(whole.list.size(), pieces.list.size()); ++i) \
    if (!(whole.list[i] == pieces.list[i])) {                                \
      ADD_FAILURE() << #list << "[" << i << "] differs";                     \
      break;                                                                 \
    }
  SAME(codeBlocks) SAME(codeSpans) SAME(headings) SAME(rules) SAME(emphasis) SAME(escapes)
  SAME(entities) SAME(blanks) SAME(tables) SAME(formulas) SAME(quoteLines) SAME(breakTags)
  SAME(barLeads) SAME(footnoteDefinitions) SAME(footnoteOpens) SAME(closingBrackets)
  SAME(listItems) SAME(links) SAME(definitions)
#undef SAME
  EXPECT_TRUE(whole == pieces);
}

// Every GFM example one after another, each ending in a paragraph line that allows a cut:
// fences and HTML blocks left open, definitions used far from where they stand, lists,
// quotes and tables of every kind end up on both sides of cuts.
TEST(ReadingInPieces, GfmExamplesOneAfterAnother) {
  std::string md;
  for (const gfm::Example& e :
       gfm::LoadExamples(std::string(VANTREL_SOURCE_DIR) + "/tests/data/gfm/examples.json"))
    md += e.markdown + "\n\nexample " + std::to_string(e.number) + "\n\n";
  const std::u16string text = DocumentText(md);
  for (size_t piece : {size_t{1}, size_t{500}, size_t{20000}}) {
    SCOPED_TRACE("piece " + std::to_string(piece));
    ExpectSameInPieces(text, piece, 7);
  }
}

// Real answers, many times over: code in many languages, CJK text, formulas, tables.
TEST(ReadingInPieces, HeldAnswers) {
  std::string md;
  for (const auto& f :
       std::filesystem::directory_iterator(std::string(VANTREL_SOURCE_DIR) + "/tests/data/answers"))
    md += Slurp(f.path()) + "\n\n";
  std::string many;
  for (int i = 0; i < 8; ++i) many += md;
  ExpectSameInPieces(DocumentText(many), 1);
}

// What reaches over an empty line and a line that begins with a letter.
TEST(ReadingInPieces, WhatReachesOverACut) {
  const char* cases[] = {
      // a fence left open, at the top and in a list
      "```\ncode\n\nmore code\n\nstill code\n",
      "- ```\n  code\n\nafter\n",
      // HTML blocks that only their closing mark ends
      "<!-- a\n\nb\n\nc -->\n\nafter\n",
      "<pre>\nx\n\ny\n\n</pre>\n\nafter\n",
      "> <script>\n\nvar a\n\n</script>\n",
      "<?php\n\necho 1;\n\n?>\n\nafter\n",
      "```\n<!--\n```\n\nafter *a*\n\nb\n",  // an opener inside code opens nothing
      // definitions used before and after they stand, and defined twice
      "[foo] and [Bar][]\n\nmiddle\n\n[foo]: /one\n\nthen [foo]\n\n[bar]: /b\n\n[foo]: /two\n",
      "![pic][p]\n\nword\n\n[p]: <a b> 'title'\n",
      "[^1] and [x\\]y]\n\nword\n\n[x\\]y]: /u\n\n[^1]: note\n",
      "[Émile]\n\nword\n\n[émile]: /e\n",
      // a pair of surrogates wherever it falls
      "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀 ![alt 🎉](x.png)\n\nnext 🎉\n",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    std::string md;
    for (int i = 0; i < 3; ++i) md += std::string(c) + "\nword " + std::to_string(i) + "\n\n";
    ExpectSameInPieces(DocumentText(md), 1);
  }
}

// A pair of surrogates is one character wherever it stands, also in what is decoded from it.
TEST(ReadingInPieces, AltTextKeepsEveryPairOfSurrogates) {
  for (int lead = 55; lead < 75; ++lead) {
    std::string md = std::string(static_cast<size_t>(lead), 'a') + " ![😀🎉😀](x.png)";
    convert::Constructs found;
    convert::ReadMarkdown(DocumentText(md), 0, found);
    ASSERT_EQ(found.links.size(), 1u) << lead;
    EXPECT_EQ(host::Utf8(found.links[0].alt), "😀🎉😀") << lead;
  }
}

}  // namespace
