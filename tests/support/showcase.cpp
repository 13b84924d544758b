/*
 * Builds a sample document in two passes: the plain text with its cell and row marks goes in
 * first, then formatting is laid over it by paragraph number. Links, pictures, lists and table
 * parts are stored in the document's own tables, and characters, paragraphs or marks refer to them
 * by id. Filling replaces the content, so it has to come before any formatting. Positions are
 * looked up again for each step, because inserting a picture moves the text behind it.
 */
#include "support/showcase.h"

#include "docx/docx.h"
#include "host/text.h"
#include "model/host_impl.h"

namespace showcase {

std::string TinyPng() {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
      0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
      0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is passed because the data contains zero bytes, at which a string made from the
  // pointer alone would end.
  return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

// Only the first occurrence counts. If the part is missing, the result is an empty span at the
// paragraph's mark, not an error.
Span Find(const model::Doc& doc, long paragraph, const std::u16string& part) {
  long s = doc.story().ParagraphStart(paragraph), e = doc.story().MarkPosition(paragraph);
  std::u16string t = doc.story().GetText(s, e);
  size_t at = t.find(part);
  if (at == std::u16string::npos) return {e, e};
  return {s + static_cast<long>(at), s + static_cast<long>(at + part.size())};
}

// Collects the whole text and, in step with it, one entry in marks for each "\r". "|a|b|" becomes
// "a\rb\r\r" with two CellEnd entries and a RowEnd. Rows in succession share a table; a plain line
// between them makes the next row start a new one.
void Fill(const std::shared_ptr<model::Doc>& doc, const std::vector<std::string>& lines) {
  struct Mk {
    model::MarkKind kind;
    uint32_t aux;
  };
  std::vector<Mk> marks;
  std::u16string all;
  uint32_t table = 0;
  bool inTable = false;
  for (const auto& l : lines) {
    if (l.size() > 1 && l.front() == '|' && l.back() == '|') {
      if (!inTable) {
        table = doc->AddTable(model::TableInfo{});
        inTable = true;
      }
      size_t from = 1;
      // The line ends in a bar, so find succeeds on each round. For "|a|b|" the cells start at 1
      // and 3, and from = 5 ends the loop; "||" gives one empty cell.
      while (from < l.size()) {
        size_t bar = l.find('|', from);
        uint32_t cell = doc->AddCell(model::CellInfo{});
        all += host::Utf16(l.substr(from, bar - from)) + u"\r";
        marks.push_back({model::MarkKind::CellEnd, cell});
        from = bar + 1;
      }
      model::RowInfo r;
      r.table = table;
      uint32_t row = doc->AddRow(r);
      all += u"\r";
      marks.push_back({model::MarkKind::RowEnd, row});
      continue;
    }
    inTable = false;
    all += host::Utf16(l) + u"\r";
    marks.push_back({model::MarkKind::Paragraph, 0});
  }
  // The document's own last paragraph ends the text.
  if (!all.empty() && marks.back().kind == model::MarkKind::Paragraph) {
    // After a closing table row nothing is dropped, and the document's last paragraph stays behind
    // the table as an empty one.
    all.pop_back();
    marks.pop_back();
  }
  doc->ReplaceText(0, doc->story().Length() - 1, all);
  // Entry k belongs to the k-th mark of the story. A line that itself held a "\r" would shift all
  // later kinds and ids by one.
  for (size_t k = 0; k < marks.size(); ++k) {
    model::Mark& m = doc->MutableStory().MarkAt(static_cast<long>(k));
    m.kind = marks[k].kind;
    m.aux = marks[k].aux;
  }
}

uint32_t Link(model::Doc& doc, Span s, const std::string& address, const std::string& tip,
              const std::string& subAddress) {
  uint32_t id =
      doc.AddHyperlink({host::Utf16(address), host::Utf16(subAddress), host::Utf16(tip), u"", ""});
  doc.EditChars(s.start, s.end, [&](model::CharFormat& f) { f.hyperlink = id; });
  return id;
}

uint32_t Picture(const std::shared_ptr<model::Doc>& doc, long paragraph, long widthPx,
                 long heightPx) {
  model::ObjectInfo o;
  o.kind = model::ObjectKind::Picture;
  o.mediaBytes = TinyPng();
  o.mediaExt = "png";
  o.widthPx = widthPx;
  o.heightPx = heightPx;
  uint32_t id = doc->AddObject(o);
  long at = doc->story().ParagraphStart(paragraph);
  // The inserted character moves everything behind it by one, so positions taken earlier no longer
  // hold.
  doc->ReplaceText(at, at, std::u16string(1, host::kObjectChar));
  doc->EditChars(at, at + 1, [&](model::CharFormat& f) { f.object = id; });
  return id;
}

int AddList(model::Doc& doc, bool bullets, std::optional<long> startOverride) {
  model::ListDef def;
  for (int i = 0; i < 9; ++i) {
    model::ListLevelDef l;
    if (bullets) {
      l.numberFormat = u"\uF0B7";
      l.numberStyle = 23;
      l.font = u"Symbol";
    } else {
      l.numberFormat = u"%" + host::Utf16(std::to_string(i + 1)) + u".";
    }
    // Each level sits 18 further in: for i = 2 the number is at 36 and its text at 54.
    l.numberPosition = 18.0f * static_cast<float>(i);
    l.textPosition = l.numberPosition + 18.0f;
    def.levels.push_back(l);
  }
  // Abstract ids follow the definitions' order; the instance takes the next free numId.
  int index = doc.AddListDef(def);
  // The index is known only once the definition has been added, so the id is filled in afterwards.
  doc.EditListDef(static_cast<size_t>(index), [&](model::ListDef& d) { d.abstractId = index; });
  model::ListInstance inst;
  inst.def = index;
  inst.startOverride = startOverride;
  return doc.AddListInstance(inst);
}

std::shared_ptr<model::Doc> Build() {
  auto doc = docx::NewDocument();
  std::string rule;
  for (int i = 0; i < 39; ++i) rule += "─";
  // The steps below address these lines by number, so their order matters. The numbers beside them
  // count lines; from the table on, paragraph numbers run ahead, since its two rows make six marks
  // (14 to 19) and the link line becomes paragraph 20.
  Fill(doc, {
                "Vantrel 展示文档",  // 0
                "二级标题",
                "三级标题",
                "四级标题",
                "五级标题",
                "六级标题",                                        // 1-5
                "正文段落：粗体、斜体、删除线和行内代码 ls -l。",  // 6
                rule,                                              // 7 rule line
                "| 引用段落",                                      // 8
                "int main() {\treturn 0; }",                       // 9 code
                "第一项",
                "第二项",  // 10-11 bullets
                "步骤一",
                "步骤二",       // 12-13 numbers
                "|名称|数量|",  // table
                "|苹果|12|",
                "链接：示例网站 和 脚注^1",  // 16
                " 图片",                     // 17
                "行一\v行二",                // 18
            });
  model::Application app;
  app.Open(doc);
  auto host = app.ActiveDocument();
  auto para = [&](long k) { return host->Paragraphs()->Item(k + 1)->Range(); };
  auto range = [&](long k, const std::u16string& part) {
    Span s = Find(*doc, k, part);
    return host->Range(s.start, s.end);
  };
  // Headings by their Chinese names.
  for (long k = 0; k < 6; ++k) para(k)->SetStyle(u"标题 " + host::Utf16(std::to_string(k + 1)));
  range(6, u"粗体")->Font()->SetBold(true);
  range(6, u"斜体")->Font()->SetItalic(true);
  range(6, u"删除线")->Font()->SetStrikeThrough(true);
  auto code = range(6, u"ls -l");
  code->Font()->SetName(u"Courier New");
  code->Font()->SetScaling(150);
  // The rule line: 39 box-drawing characters, centred.
  para(7)->ParagraphFormat()->SetAlignment(1);
  // A bar paragraph: character border single 0.5 pt automatic, 25 % grey highlight.
  auto bar = range(8, u"| 引用段落");
  auto border = bar->Font()->Borders(1);
  border->SetLineStyle(1);
  // The width counts eighths of a point, so 4 is 0.5 pt.
  border->SetLineWidth(4);
  border->SetColor(host::wdColorAutomatic);
  bar->SetHighlightColorIndex(16);
  // A code block: Courier New, indented, shaded paragraph.
  auto block = para(9);
  block->Font()->SetName(u"Courier New");
  block->ParagraphFormat()->SetLeftIndent(21);
  block->ParagraphFormat()->SetSpaceBefore(6);
  block->ParagraphFormat()->SetSpaceAfter(6);
  block->ParagraphFormat()->SetLineSpacingRule(0);
  block->Shading()->SetBackgroundPatternColor(host::RGB(240, 240, 240));
  // Lists.
  int bullets = AddList(*doc, true);
  int numbers = AddList(*doc, false, 1);
  doc->EditParas(doc->story().ParagraphStart(10), doc->story().MarkPosition(11),
                 [&](model::ParaFormat& f) { f.numId = bullets; });
  doc->EditParas(doc->story().ParagraphStart(12), doc->story().MarkPosition(13),
                 [&](model::ParaFormat& f) { f.numId = numbers; });
  for (long k = 10; k <= 13; ++k) para(k)->SetStyle(u"List Paragraph");
  // The table: grid style, rows centred, widths, cells centred vertically.
  auto grid = doc->ResolveStyle("网格型");
  doc->EditTable(static_cast<uint32_t>(doc->tables().size() - 1), [&](model::TableInfo& t) {
    t.style = grid;
    t.rowAlignment = 1;
    t.autoFitContent = true;
  });
  // Entry 0 is left alone. Cells are added left to right, two a row, so odd ids are the first
  // column (90) and even ids the second (60); another column count would break this.
  for (uint32_t c = 1; c < doc->cells().size(); ++c) {
    doc->EditCell(c, [&](model::CellInfo& cell) {
      cell.preferredWidth = c % 2 ? 90.0f : 60.0f;
      cell.verticalAlignment = 1;
    });
  }
  // Links, one with a screen tip as the footnote conversion makes them.
  long linkPara = 14 + 6;  // paragraphs before it, plus the table's cell and row marks
  Link(*doc, Find(*doc, linkPara, u"示例网站"), "https://example.com/a b?x=1&y=中",
       "示例网站的说明");
  Link(*doc, Find(*doc, linkPara, u"^1"), "", "脚注的正文", "fn1");
  // A linked picture.
  Picture(doc, linkPara + 1, 640, 480);
  // Has to follow Picture: the span covers the object character now at the paragraph's start,
  // where the line's leading space was before.
  Link(*doc,
       {doc->story().ParagraphStart(linkPara + 1), doc->story().ParagraphStart(linkPara + 1) + 1},
       "https://example.com/picture.png", "");
  // The application is a local that ends with this function while the document lives on, so the
  // document must let go of it first.
  doc->SetApp(nullptr);
  return doc;
}

}  // namespace showcase
