// Headings, rules and bar paragraphs as a saved .docx shows them: heading paragraphs carry
// the heading styles' ids, the rule paragraph is body text, a bar paragraph's runs carry a
// box border and the light-grey highlight; the package reads back into the same document.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "convert/block/headings.h"
#include "convert/block/rules.h"
#include "docx/docx.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

// The style id the package gives the style whose w:name is `name`.
std::string StyleId(const pugi::xml_document& styles, const std::string& name) {
  for (pugi::xml_node s : styles.child("w:styles").children("w:style"))
    if (s.child("w:name").attribute("w:val").value() == name)
      return s.attribute("w:styleId").value();
  return "";
}

std::string ParaText(pugi::xml_node p) {
  std::string t;
  for (pugi::xpath_node n : p.select_nodes(".//w:t")) t += n.node().text().get();
  return t;
}

TEST(BlockDocx, SavedDocumentCarriesStylesBorderAndHighlight) {
  fixture::Bench b("Title\n=====\n## Sub\n---\n| a | b |\nend");
  for (convert::Routine r :
       {convert::ConvertEqualLinesToHeading, convert::ConvertMarkdownHeadings_Corrected,
        convert::FindStandaloneDashes, convert::MarkBarParagraphs})
    r(*b.hostDoc, b.ctx);
  ASSERT_EQ(b.Messages(), "");

  std::string path = pkg::ScratchDir("block-docx") + "/converted.docx";
  docx::Save(*b.doc, path);

  pugi::xml_document document, styles;
  std::string docXml = pkg::Entry(path, "word/document.xml");
  std::string stylesXml = pkg::Entry(path, "word/styles.xml");
  ASSERT_TRUE(document.load_buffer(docXml.data(), docXml.size()));
  ASSERT_TRUE(styles.load_buffer(stylesXml.data(), stylesXml.size()));
  std::string h1 = StyleId(styles, "heading 1"), h2 = StyleId(styles, "heading 2");
  std::string normal = StyleId(styles, "Normal");
  ASSERT_FALSE(h1.empty());
  ASSERT_FALSE(h2.empty());

  std::vector<pugi::xml_node> paras;
  for (pugi::xml_node p : document.child("w:document").child("w:body").children("w:p"))
    paras.push_back(p);
  ASSERT_EQ(paras.size(), 5u);
  auto pStyle = [](pugi::xml_node p) {
    return std::string(p.child("w:pPr").child("w:pStyle").attribute("w:val").value());
  };
  EXPECT_EQ(pStyle(paras[0]), h1);
  EXPECT_EQ(ParaText(paras[0]), "Title");
  EXPECT_EQ(pStyle(paras[1]), h2);
  EXPECT_EQ(ParaText(paras[1]), "Sub");

  // The rule: 39 box-drawing characters in body text (no style, or Normal's id).
  std::string rule;
  for (int i = 0; i < 39; ++i) rule += "─";
  EXPECT_EQ(ParaText(paras[2]), rule);
  std::string ruleStyle = pStyle(paras[2]);
  EXPECT_TRUE(ruleStyle.empty() || ruleStyle == normal) << ruleStyle;

  EXPECT_EQ(ParaText(paras[3]), "| a | b |");
  auto runs = paras[3].select_nodes("w:r");
  ASSERT_GT(runs.size(), 0u);
  for (pugi::xpath_node r : runs) {
    pugi::xml_node rPr = r.node().child("w:rPr");
    EXPECT_STREQ(rPr.child("w:bdr").attribute("w:val").value(), "single");
    EXPECT_STREQ(rPr.child("w:highlight").attribute("w:val").value(), "lightGray");
  }
  EXPECT_TRUE(paras[4].child("w:r").child("w:rPr").child("w:bdr").empty());

  // Read back, the document is the one converted.
  auto back = docx::Load(path);
  EXPECT_EQ(fixture::Dump(*back), fixture::Dump(*b.doc));
}

}  // namespace
