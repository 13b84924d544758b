// Code blocks and footnote links as written to .docx: the block's paragraphs indented,
// spaced and shaded in Courier New, and a reference a w:hyperlink carrying the note as tip.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "convert/block/codeblocks.h"
#include "convert/block/footnotes.h"
#include "docx/docx.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

// Both views of one saved file: its raw XML parts and the model read back from it. Nodes taken
// from these documents are only handles into them, so the struct must outlive every node a test
// holds.
struct Written {
  pugi::xml_document document, rels;
  std::shared_ptr<model::Doc> back;  // the package read again
};

// Fills `w` instead of returning it, because gtest's ASSERT macros need a void function. A failed
// ASSERT only leaves this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
// well.
void Convert(const std::string& text, const std::string& name, Written& w) {
  fixture::Bench b(text);
  convert::ConvertMarkdownCodeBlocksToWordFormat(*b.hostDoc, b.ctx);
  convert::ConvertMarkdownFootnotesToWordFootnotes(*b.hostDoc, b.ctx);
  ASSERT_EQ(b.Messages(), "");
  std::string path = pkg::ScratchDir(name) + "/out.docx";
  docx::Save(*b.doc, path);
  std::string xml = pkg::Entry(path, "word/document.xml");
  std::string rels = pkg::Entry(path, "word/_rels/document.xml.rels");
  // load_buffer parses its own copy, so the local strings may go out of scope while the nodes stay
  // usable.
  ASSERT_TRUE(w.document.load_buffer(xml.data(), xml.size()));
  ASSERT_TRUE(w.rels.load_buffer(rels.data(), rels.size()));
  w.back = docx::Load(path);
  // Loading what was saved must give the same dump as the converted document, so nothing the dump
  // shows may be lost on the way.
  EXPECT_EQ(fixture::Dump(*w.back), fixture::Dump(*b.doc));
}

// Joins the w:t text below a node. A tab is a w:tab element of its own and adds nothing, so a code
// line reads "select 1" here, without its leading tab.
std::string Text(const pugi::xml_node& n) {
  std::string t;
  for (auto r : n.select_nodes(".//w:t")) t += r.node().text().get();
  return t;
}

TEST(CodeFootDocx, CodeBlockParagraphsAreIndentedShadedAndInCourierNew) {
  Written w;
  ASSERT_NO_FATAL_FAILURE(Convert("before\n```sql\nselect 1\n```\nafter", "codeblock-docx", w));
  auto paras = w.document.select_nodes("//w:body/w:p");
  // "before", the language line, the code line, the line left by the closing fence, and "after".
  ASSERT_EQ(paras.size(), 5u);
  EXPECT_EQ(Text(paras[0].node()), "before");
  EXPECT_FALSE(paras[0].node().select_node("w:pPr/w:ind"));
  for (size_t i = 1; i <= 3; ++i) {
    pugi::xml_node p = paras[i].node();
    SCOPED_TRACE(i);
    // WordprocessingML counts indents and spacing in twentieths of a point: 36 pt gives 720 and 6
    // pt gives 120. Font size is in half-points, so 10 pt gives 20 below.
    EXPECT_STREQ(p.select_node("w:pPr/w:ind").node().attribute("w:left").value(), "720");
    pugi::xml_node spacing = p.select_node("w:pPr/w:spacing").node();
    EXPECT_STREQ(spacing.attribute("w:before").value(), "120");
    EXPECT_STREQ(spacing.attribute("w:after").value(), "120");
    auto runs = p.select_nodes("w:r[w:t or w:tab]");
    ASSERT_FALSE(runs.empty());
    for (auto r : runs) {
      pugi::xml_node rPr = r.node().child("w:rPr");
      EXPECT_STREQ(rPr.child("w:rFonts").attribute("w:ascii").value(), "Courier New");
      EXPECT_TRUE(rPr.child("w:i"));
      EXPECT_STREQ(rPr.child("w:sz").attribute("w:val").value(), "20");
      EXPECT_STREQ(rPr.child("w:shd").attribute("w:fill").value(), "F0F0F0");
    }
    EXPECT_TRUE(p.select_node(".//w:tab")) << "each line begins with a tab";
  }
  EXPECT_EQ(Text(paras[2].node()), "select 1");
  EXPECT_EQ(Text(paras[4].node()), "after");
}

TEST(CodeFootDocx, FootnoteReferenceIsAHyperlinkWithTheNoteAsTooltip) {
  Written w;
  ASSERT_NO_FATAL_FAILURE(Convert("Text[^1] more.\n[^1]: Note one.", "footnote-docx", w));
  auto links = w.document.select_nodes("//w:hyperlink");
  ASSERT_EQ(links.size(), 1u);
  pugi::xml_node h = links[0].node();
  EXPECT_EQ(Text(h), "^1");
  // The tip is the definition's text up to and with its paragraph mark.
  EXPECT_STREQ(h.attribute("w:tooltip").value(), "Note one.\r");
  std::string id = h.attribute("r:id").value();
  ASSERT_FALSE(id.empty());
  // The link element holds only an id; its target stands in the relationships part under the same
  // id.
  pugi::xml_node rel = w.rels.select_node(("//*[@Id='" + id + "']").c_str()).node();
  EXPECT_STREQ(rel.attribute("Target").value(), "1");
  EXPECT_STREQ(rel.attribute("TargetMode").value(), "External");
  // The reloaded list has two entries although the XML has one link; the one with the note is at
  // index 1.
  ASSERT_EQ(w.back->hyperlinks().size(), 2u);
  EXPECT_EQ(w.back->hyperlinks()[1].screenTip, u"Note one.\r");
}

}  // namespace
