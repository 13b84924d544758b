// Lists as a saved .docx shows them: bullet templates 1 and 2 and the number template are
// written as list definitions, each run of items is one w:num that starts at 1, so Word and
// LibreOffice number 1, 2, 3 ... and start again after a non-item, as the model does.
#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>

#include "convert/block/lists.h"
#include "docx/docx.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

// "***" ends the list above it, where a line of text would go on with the item's paragraph.
const char* kInput = "- a\n- b\n  - c\ntext\n1. one\n2. two\n***\n1. again";

struct Level0 {
  std::string numFmt, lvlText, font, left, hanging;
};

struct Saved {
  std::vector<std::pair<std::string, int>> paras;  // text, numId (0: none)
  std::map<int, int> abstractOf;                   // numId -> abstractNumId
  std::map<int, std::string> startOf;              // numId -> level-1 startOverride
  std::map<int, Level0> level0;                    // abstractNumId -> its first level
};

Saved Read(const std::string& path) {
  Saved s;
  pugi::xml_document doc, numbering;
  std::string d = pkg::Entry(path, "word/document.xml");
  std::string n = pkg::Entry(path, "word/numbering.xml");
  EXPECT_TRUE(doc.load_buffer(d.data(), d.size()));
  EXPECT_TRUE(numbering.load_buffer(n.data(), n.size()));
  for (pugi::xml_node p : doc.child("w:document").child("w:body").children("w:p")) {
    std::string text;
    for (pugi::xpath_node t : p.select_nodes(".//w:t")) text += t.node().text().get();
    int numId = p.child("w:pPr").child("w:numPr").child("w:numId").attribute("w:val").as_int();
    s.paras.push_back({text, numId});
  }
  pugi::xml_node root = numbering.child("w:numbering");
  for (pugi::xml_node a : root.children("w:abstractNum")) {
    pugi::xml_node l = a.find_child_by_attribute("w:lvl", "w:ilvl", "0");
    pugi::xml_node ind = l.child("w:pPr").child("w:ind");
    s.level0[a.attribute("w:abstractNumId").as_int()] = {
        l.child("w:numFmt").attribute("w:val").value(),
        l.child("w:lvlText").attribute("w:val").value(),
        l.child("w:rPr").child("w:rFonts").attribute("w:ascii").value(),
        ind.attribute("w:left").value(), ind.attribute("w:hanging").value()};
  }
  for (pugi::xml_node num : root.children("w:num")) {
    int id = num.attribute("w:numId").as_int();
    s.abstractOf[id] = num.child("w:abstractNumId").attribute("w:val").as_int();
    pugi::xml_node o = num.find_child_by_attribute("w:lvlOverride", "w:ilvl", "0");
    s.startOf[id] = o.child("w:startOverride").attribute("w:val").value();
  }
  return s;
}

std::string Converted(const std::string& folder, const char* input = kInput) {
  fixture::Bench b(input);
  convert::ConvertnoNumberedList(*b.hostDoc, b.ctx);
  convert::ApplyNumberedListToEntireDocument(*b.hostDoc, b.ctx);
  EXPECT_EQ(b.Messages(), "");
  std::string path = pkg::ScratchDir(folder) + "/lists.docx";
  docx::Save(*b.doc, path);
  return path;
}

TEST(ListsDocx, NumberingRestartsPerRunAndHoldsTheTemplates) {
  std::string path = Converted("lists-docx");
  Saved s = Read(path);
  ASSERT_EQ(s.paras.size(), 8u);
  auto numId = [&](size_t i) { return s.paras[i].second; };
  auto level0 = [&](size_t i) { return s.level0[s.abstractOf[numId(i)]]; };

  // Bullet template 1: U+F0B7 in Symbol; template 2: "o" in Courier New.
  EXPECT_EQ(s.paras[0].first, "a");
  EXPECT_NE(numId(0), 0);
  EXPECT_EQ(numId(0), numId(1));
  EXPECT_EQ(level0(0).numFmt, "bullet");
  EXPECT_EQ(level0(0).lvlText, "\xEF\x82\xB7");
  EXPECT_EQ(level0(0).font, "Symbol");
  EXPECT_EQ(s.paras[2].first, "c");
  EXPECT_EQ(level0(2).numFmt, "bullet");
  EXPECT_EQ(level0(2).lvlText, "o");
  EXPECT_EQ(level0(2).font, "Courier New");
  EXPECT_EQ(numId(3), 0);

  // The number template: "%1." in Arabic numerals, text at 0.74 cm with the number at 0.
  EXPECT_EQ(s.paras[4].first, "one");
  EXPECT_EQ(s.paras[5].first, "two");
  EXPECT_EQ(numId(4), numId(5));
  EXPECT_EQ(level0(4).numFmt, "decimal");
  EXPECT_EQ(level0(4).lvlText, "%1.");
  EXPECT_EQ(level0(4).left, "420");
  EXPECT_EQ(level0(4).hanging, "420");
  EXPECT_EQ(s.startOf[numId(4)], "1");
  // After a non-item: a list of its own on the same definition, starting at 1 again.
  EXPECT_EQ(s.paras[7].first, "again");
  EXPECT_NE(numId(7), numId(4));
  EXPECT_EQ(s.abstractOf[numId(7)], s.abstractOf[numId(4)]);
  EXPECT_EQ(s.startOf[numId(7)], "1");

  // Read back, the paragraphs show the same lists and numbers.
  auto back = docx::Load(path);
  EXPECT_EQ(fixture::Dump(*back),
            "<ind=18 after=6 list=bullet> a\n"
            "<ind=18 after=6 list=bullet> b\n"
            "<ind=36 after=6 list=bullet> c\n"
            "text\n"
            "<list=num #1> one\n"
            "<list=num #2> two\n"
            "***\n"
            "<list=num #1> again\n");
}

// LibreOffice's own numbering of the saved file: its text export writes the numbers.
// The numbered lines of LibreOffice's text export of the converted input.
std::vector<std::string> OfficeNumbers(const std::string& folder, const char* input) {
  std::string path = Converted(folder, input);
  std::string dir = path.substr(0, path.rfind('/'));
  std::string out;
  int status = pkg::Run("cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
                            "/profile --headless --norestore --convert-to txt:Text --outdir '" +
                            dir + "' lists.docx",
                        &out);
  EXPECT_EQ(status, 0) << out;
  std::string text = pkg::ReadFile(dir + "/lists.txt");
  std::vector<std::string> numbered;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    size_t b = line.find_first_not_of(" \t\xEF\xBB\xBF");
    if (b != std::string::npos && line[b] >= '0' && line[b] <= '9') {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      for (char& c : line)
        if (c == '\t') c = ' ';  // the export puts a space or a tab after the number
      numbered.push_back(line.substr(b));
    }
  }
  return numbered;
}

TEST(ListsDocx, LibreOfficeNumbersAsTheModelDoes) {
  if (pkg::SlowTestsOff()) GTEST_SKIP() << "VANTREL_SLOW_TESTS=0";
  if (!pkg::HaveTool("soffice")) GTEST_SKIP() << "soffice is missing";
  EXPECT_EQ(OfficeNumbers("lists-docx-office", kInput),
            (std::vector<std::string>{"1. one", "2. two", "1. again"}));
  // Steps split by code blocks and nested bullets, a list going on over a blank line, one
  // starting at its typed number, and a second level numbered on its own.
  EXPECT_EQ(OfficeNumbers("lists-docx-office-steps",
                          "1. one\n```\ncode\n```\n2. two\n   - sub\n3. three\n\n4. four\n"
                          "   1. inner\n   2. inner\n5. five\n***\n3. c\n4. d"),
            (std::vector<std::string>{"1. one", "2. two", "3. three", "4. four", "1. inner",
                                      "2. inner", "5. five", "3. c", "4. d"}));
}

}  // namespace
