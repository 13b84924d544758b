// Answers pasted as one paragraph of lines (separated by line breaks): a paragraph whose
// lines hold block markup is split into its lines before the steps run, so that headings,
// tables, lists, fences and rules convert as if typed line by line; prose keeps its breaks.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "convert/block/pasted_lines.h"
#include "dialog/frmaddin.h"
#include "docx/docx.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

TEST(PastedLines, WhichLinesHoldBlockMarkup) {
  struct Line {
    const char* text;
    bool block;
  };
  for (const Line& l : {
           Line{"# Title", true},
           Line{"###### six", true},
           Line{"   ## three spaces in", true},
           Line{"##", true},
           Line{"####### seven", false},
           Line{"#hashtag", false},
           Line{"C# 和 F#", false},
           Line{"    # indented code", false},
           Line{"- item", true},
           Line{"* item", true},
           Line{"+ item", true},
           Line{"    - nested by four", true},
           Line{"\t- nested by a tab", true},
           Line{"-item", false},
           Line{"1. one", true},
           Line{"10) ten", true},
           Line{"   2. nested number", true},
           Line{"3.14 是圆周率", false},
           Line{"2024.06 版本发布", false},
           Line{"0.5 秒", false},
           Line{"1234567890. too long a number", false},
           // A tab after the marker is a word processor's own typed numbering.
           Line{"7.\tОтветственность сторон", false},
           Line{"-\tdash and a tab", false},
           Line{"| a | b |", true},
           Line{"  | in a list item |", true},
           Line{"---|:---:", true},
           Line{"a | b", false},
           Line{"```python", true},
           Line{"~~~", true},
           Line{"``", false},
           Line{"---", true},
           Line{"* * *", true},
           Line{"- - -", true},
           Line{"___", true},
           Line{"--", false},
           Line{"--- x", false},
           Line{"", false},
           Line{"普通的一行文字", false},
       })
    EXPECT_EQ(convert::IsBlockLine(host::Utf16(l.text)), l.block) << l.text;
}

TEST(PastedLines, SplitsOnlyParagraphsHoldingBlockMarkup) {
  struct Case {
    const char* name;
    std::string in;   // "\v" is a line break
    std::string out;  // the dump after the split
  };
  for (const Case& c : {
           Case{"heading_and_text", "## 标题\v正文一行", "## 标题\n正文一行\n"},
           Case{"list", "步骤：\v1. 下载\v2. 安装", "步骤：\n1. 下载\n2. 安装\n"},
           Case{"table_row", "| a | b |\v|---|---|\v| 1 | 2 |",
                "| a | b |\n|---|---|\n| 1 | 2 |\n"},
           Case{"fence", "```\vx = 1\v```", "```\nx = 1\n```\n"},
           Case{"rule_last", "text\v***", "text\n***\n"},
           Case{"rule_of_spaced_stars", "text\v* * *", "text\n* * *\n"},
           Case{"one_item_and_a_heading", "# 步骤\v1. 下载", "# 步骤\n1. 下载\n"},
           // A document's own numbered heading or clause with a manual break: one line that
           // opens like a list item is no pasted Markdown, with a tab or a space after the
           // number; clauses numbered with tabs are none either.
           Case{"numbered_heading_tab", "7.\tОтветственность сторон\vСтороны несут ответственность",
                "7.\\tОтветственность сторон\\vСтороны несут ответственность\n"},
           Case{"numbered_heading_space",
                "7. Ответственность сторон\vСтороны несут ответственность",
                "7. Ответственность сторон\\vСтороны несут ответственность\n"},
           Case{"one_item_after_prose", "Regarding the cases:\v1. Why does it fail?",
                "Regarding the cases:\\v1. Why does it fail?\n"},
           Case{"clauses_numbered_with_tabs", "7.\tОтветственность\v8.\tФорс-мажор",
                "7.\\tОтветственность\\v8.\\tФорс-мажор\n"},
           // Only the paragraph with block markup is split; the next keeps its breaks.
           Case{"prose_kept", "第一行\v第二行\n- a\v- b", "第一行\\v第二行\n- a\n- b\n"},
           Case{"numbers_are_no_items", "3.14 是圆周率\v2024.06 版本发布",
                "3.14 是圆周率\\v2024.06 版本发布\n"},
           // Empty lines between blocks stay as empty paragraphs, as typed.
           Case{"blank_line", "# A\v\vtext", "# A\n\ntext\n"},
           Case{"no_breaks", "# A", "# A\n"},
       }) {
    fixture::Bench b(c.in);
    convert::SplitPastedLines(*b.hostDoc);
    EXPECT_EQ(fixture::Dump(*b.doc), c.out) << c.name;
  }
}

TEST(PastedLines, NewParagraphsKeepTheParagraphsProperties) {
  fixture::Bench b("- a\v- b\vc");
  b.hostDoc->Content()->ParagraphFormat()->SetSpaceAfter(6);
  b.hostDoc->Content()->ParagraphFormat()->SetAlignment(host::wdAlignParagraphRight);
  b.hostDoc->Range(2, 9)->Font()->SetItalic(true);
  convert::SplitPastedLines(*b.hostDoc);
  EXPECT_EQ(fixture::Dump(*b.doc),
            "<jc=2 after=6> - {i}a{/i}\n<jc=2 after=6> {i}- b{/i}\n<jc=2 after=6> {i}c{/i}\n");
}

std::string ParaText(pugi::xml_node p) {
  std::string t;
  pugi::xpath_node_set nodes = p.select_nodes(".//w:t | .//w:br");
  nodes.sort();
  for (pugi::xpath_node n : nodes)
    t += std::string(n.node().name()) == "w:br" ? "\\v" : n.node().text().get();
  return t;
}

// A chat answer pasted into the word processor as one paragraph of lines, saved as .docx:
// after a whole run its heading, table and lists are converted; a paragraph of prose keeps
// its line break, and so does a table cell, and so does the document's own numbered heading
// with a manual break after it.
TEST(PastedLines, AnswerInOneParagraphConvertsFromDocx) {
  auto run = [](const std::vector<std::string>& lines) {
    std::string p = "<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr>";
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) p += "<w:r><w:br/></w:r>";
      if (!lines[i].empty()) p += "<w:r><w:t xml:space=\"preserve\">" + lines[i] + "</w:t></w:r>";
    }
    return p + "</w:p>";
  };
  std::string body = run({"## 安装步骤", "1. 下载安装包", "2. 运行安装程序", "",
                          "| 服务商 | 价格 |", "|---|---:|", "| 阿里云 | 1,299.00 |",
                          "| 腾讯云 | 999.00 |", "", "- **注意**：保存好密钥", "- 完成后重启"}) +
                     run({"第一行", "第二行"}) +
                     "<w:p><w:r><w:t>7.</w:t><w:tab/><w:t>Ответственность сторон</w:t><w:br/>"
                     "<w:t>Стороны несут ответственность</w:t></w:r></w:p>"
                     "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>"
                     "<w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t># "
                     "单元格</w:t></w:r><w:r><w:br/></w:r><w:r><w:t>"
                     "第二行</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
  std::string dir = pkg::ScratchDir("pasted-lines-docx");
  pkg::WriteZip(dir + "/in.docx", pkg::MinimalPackage(body));
  auto doc = docx::Load(dir + "/in.docx");
  model::Application app;
  app.Open(doc);
  platform::RecordingServices services;
  dialog::Frmaddin form{app, services};
  form.CmdSelectAll_Click(0);
  form.OKButton_Click();
  ASSERT_EQ(services.boxes.size(), 0u) << services.boxes[0].prompt;
  docx::Save(*doc, dir + "/out.docx");

  pugi::xml_document xml;
  std::string d = pkg::Entry(dir + "/out.docx", "word/document.xml");
  ASSERT_TRUE(xml.load_buffer(d.data(), d.size()));
  pugi::xml_node bodyNode = xml.child("w:document").child("w:body");
  std::vector<std::string> paras;  // text, then " [style]" and " [list]" where present
  int tables = 0;
  std::vector<std::string> cells;
  for (pugi::xml_node n : bodyNode.children()) {
    if (std::string(n.name()) == "w:tbl") {
      ++tables;
      for (pugi::xpath_node tc : n.select_nodes(".//w:tc")) {
        std::string t;
        for (pugi::xpath_node p : tc.node().select_nodes(".//w:p")) t += ParaText(p.node()) + "/";
        cells.push_back(t);
      }
      continue;
    }
    if (std::string(n.name()) != "w:p") continue;
    std::string t = ParaText(n);
    if (t.empty()) continue;
    pugi::xml_node pPr = n.child("w:pPr");
    if (pPr.child("w:pStyle"))
      t += std::string(" [") + pPr.child("w:pStyle").attribute("w:val").value() + "]";
    if (pPr.child("w:numPr")) t += " [list]";
    if (pPr.child("w:spacing").attribute("w:after").as_int() == 120) t += " [after=120]";
    paras.push_back(t);
  }
  ASSERT_EQ(paras.size(), 7u);
  EXPECT_EQ(paras[0].rfind("安装步骤 [", 0), 0u) << paras[0];  // a heading style
  EXPECT_NE(paras[1].find("下载安装包 [list]"), std::string::npos) << paras[1];
  EXPECT_NE(paras[2].find("运行安装程序 [list]"), std::string::npos) << paras[2];
  EXPECT_NE(paras[3].find("注意：保存好密钥 [list]"), std::string::npos) << paras[3];
  EXPECT_NE(paras[4].find("完成后重启 [list]"), std::string::npos) << paras[4];
  EXPECT_EQ(paras[5], "第一行\\v第二行 [after=120]");
  EXPECT_NE(paras[6].find("Ответственность сторон\\vСтороны несут ответственность"),
            std::string::npos)
      << paras[6];
  EXPECT_EQ(tables, 2);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(
      std::vector<std::string>(cells.begin(), cells.begin() + 6),
      (std::vector<std::string>{"服务商/", "价格/", "阿里云/", "1,299.00/", "腾讯云/", "999.00/"}));
  // The cell's one paragraph keeps its line break (its "#" is the heading step's to take).
  EXPECT_NE(cells[6].find("单元格\\v第二行/"), std::string::npos) << cells[6];
}

}  // namespace
