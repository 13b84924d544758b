// The run's step table: which routine each step calls, which option box gates it, and the
// progress texts around it. The order is fixed: later steps see what earlier ones made.
#include "convert/block/codeblocks.h"
#include "convert/block/footnotes.h"
#include "convert/block/headings.h"
#include "convert/block/lists.h"
#include "convert/block/quotes.h"
#include "convert/block/rules.h"
#include "convert/inline/autolinks.h"
#include "convert/inline/emphasis.h"
#include "convert/inline/escapes.h"
#include "convert/inline/math.h"
#include "convert/inline/reference_links.h"
#include "convert/media/links.h"
#include "convert/media/pictures.h"
#include "convert/table/tables.h"
#include "dialog/frmaddin.h"

namespace dialog {

const std::array<BoxInfo, kBoxCount>& Boxes() {
  static const std::array<BoxInfo, kBoxCount> kBoxes = {{
      {"表格(&0)", "tables", 1},
      {"粗斜体(&1)", "bold-italic", 1},
      {"粗体(&2)", "bold", 1},
      {"删除线(&3)", "strike", 1},
      {"斜体(&4)", "italic", 1},
      {"标题(&5)", "headings", 1},
      {"有序列表(&6)", "ordered-lists", 0},
      {"无序列表(&7)", "bullets", 1},
      {"段落(&8)", "line-breaks", 1},
      {"链接(&9)", "links", 1},
      {"图片(&P)", "images", 1},
      {"带链接图片(&J)", "linked-images", 1},
      {"代码块(&D)", "code-blocks", 1},
      {"分割线(&L)", "rules", 1},
      {"脚注(&F)", "footnotes", 1},
      {"任务列表(&R)", "tasks", 1},
  }};
  return kBoxes;
}

// The second group: conversions beyond the sixteen, with indexes from kBoxCount on.
const std::array<BoxInfo, kExtraCount>& Extras() {
  static const std::array<BoxInfo, kExtraCount> kExtras = {{
      {"引用块(&Q)", "quotes", 1},
      {"网址链接(&U)", "autolinks", 1},
      {"引用式链接(&K)", "reference-links", 1},
      {"公式(&M)", "math", 1},
      {"转义与缩进(&E)", "escapes", 1},
      {"代码样式(&Y)", "code-style", 1},
  }};
  return kExtras;
}

const std::vector<Step>& StepTable() {
  using namespace convert;
  // Extra steps are numbered after the nineteen, where they stand: formulas first, so the
  // emphasis and table steps never see their underscores, stars and bars; quotes next, so
  // what a quote holds converts with the rest; reference links and web addresses where they
  // have always run (all link steps take their links from the reading, so none sees another's
  // markup); escapes and character references last, when no step can take what they stand
  // for for markup.
  static const std::vector<Step> kSteps = {
      {20, 19, "ConvertMarkdownMath", ConvertMarkdownMath, "正在转换公式....", "公式转换结束"},
      {21, 16, "ConvertMarkdownQuotes", ConvertMarkdownQuotes, "正在转换引用块....", "引用块转换结束"},
      {22, 18, "ConvertReferenceLinks", ConvertReferenceLinks, "正在转换引用式链接....", "引用式链接转换结束"},
      {1, 0, "ConvertMarkdownTablesToWordTables", ConvertMarkdownTablesToWordTables, "正在查找转换表格....", "表格查找转换结束"},
      {2, 1, "ConvertBoldAndItalic", ConvertBoldAndItalic, "正在查找转换粗斜体....", "粗斜体查找转换结束"},
      {3, 2, "ConvertBold", ConvertBold, "正在查找转换粗体....", nullptr},
      {4, 3, "ConvertStrikeThrough", ConvertStrikeThrough, "正在查找转换删除线....", "删除线查找转换结束"},
      {5, 4, "ConvertItalic", ConvertItalic, "正在查找转换斜体....", "斜线查找转换结束"},
      {6, 4, "ConvertInlineCode", ConvertInlineCode, "正在查找转换字符缩放....", "字符缩放查找转换结束"},
      {7, 5, "ConvertEqualLinesToHeading", ConvertEqualLinesToHeading, "正在查找转换形式一标题....", "形式一标题查找转换结束"},
      {8, 5, "ConvertMarkdownHeadings_Corrected", ConvertMarkdownHeadings_Corrected, "正在查找转换形式二标题....", "形式二标题查找转换结束"},
      {9, 13, "FindStandaloneDashes", FindStandaloneDashes, "正在查找转换分割线...", "分割线查找转换结束"},
      {10, 7, "ConvertnoNumberedList", ConvertnoNumberedList, "正在查找转换无序列表....", "无序列表查找转换结束"},
      {11, 6, "ApplyNumberedListToEntireDocument", ApplyNumberedListToEntireDocument, "正在查找转换有序列表....", "有序列表查找转换结束"},
      {12, 15, "ConvertMarkdownTaskListWithSymbols", ConvertMarkdownTaskListWithSymbols, "正在查找转换任务列表....", "任务列表查找转换结束"},
      {13, 8, "Convertbrnewpara", Convertbrnewpara, "正在查找转换段落....", "段落查找转换结束"},
      {14, 12, "ConvertMarkdownCodeBlocksToWordFormat", ConvertMarkdownCodeBlocksToWordFormat, "正在查找转换代码块....", "代码块查找转换结束"},
      {15, 14, "ConvertMarkdownFootnotesToWordFootnotes", ConvertMarkdownFootnotesToWordFootnotes, "正在转换脚注....", "脚注查找转换结束"},
      {16, 15, "MarkBarParagraphs", MarkBarParagraphs, "正在转换引用....", "引用查找转换结束"},
      {17, 11, "ConvertMarkdownLinkedImages", ConvertMarkdownLinkedImages, "正在查找转换图片链接....", "图片链接查找转换结束"},
      {18, 10, "ConvertMarkdownImages", ConvertMarkdownImages, "正在查找转换插图....", "插图查找转换结束"},
      {19, 9, "ConvertMarkdownLinks", ConvertMarkdownLinks, "正在转换链接....", "链接查找转换结束"},
      {23, 17, "ConvertAutolinks", ConvertAutolinks, "正在转换网址链接....", "网址链接转换结束"},
      {24, 20, "ConvertEscapes", ConvertEscapes, "正在转换转义与缩进....", "转义与缩进转换结束"},
  };
  return kSteps;
}

}  // namespace dialog
