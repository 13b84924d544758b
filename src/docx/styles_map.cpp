/*
 * Reads the styles part into a StyleSheet plus a Shell for everything around the styles, and
 * writes the two back as one part. A style that was read keeps its serialized element and is
 * written from it; one without it, or marked as added, gets its definition from StandardStyle, or
 * a bare one when the name is not built in. NewStylesPart builds a complete part for a new
 * document from the same definitions. Both writers depend on Normal being the sheet's first style,
 * since StandardStyle takes its id from index 0.
 */
#include "docx/styles_map.h"

#include <optional>

#include "docx/package.h"

namespace docx {

namespace {

// Ids can differ from one document to another, so links between styles are resolved by name,
// ignoring case. The first match wins; nullopt tells the caller to leave the link out.
std::optional<std::string> IdOfName(const model::StyleSheet& styles, std::string_view name) {
  for (uint32_t i = 0; i < styles.Count(); ++i)
    if (Lower(styles.At(i).name) == Lower(name)) return styles.At(i).id;
  return std::nullopt;
}

std::string Val(std::string_view el, std::string_view v) {
  std::string s = "<w:";
  s.append(el);
  AppendAttr(s, "w:val", v);
  return s + "/>";
}

// `before` and `after` are twentieths of a point, `line` is in 240ths of a line because it is
// written with lineRule "auto", and `size` is in half-points. Heading 1 thus gets 17 pt before,
// 16.5 pt after, about 2.4 lines of spacing and 22 pt type.
struct HeadingMetrics {
  int before, after, line, size;
};
// Spacing and size of heading 1..6 as a Chinese-language Word sets them (二号, 三号, 四号, 小四).
const HeadingMetrics kHeadings[] = {{340, 330, 578, 44}, {260, 260, 416, 32}, {260, 260, 416, 32},
                                    {280, 290, 376, 28}, {280, 290, 376, 28}, {240, 64, 320, 24}};

// Leaves the element open after its name, so each caller appends the remaining children, in schema
// order, and the closing tag.
std::string Open(std::string_view type, const std::string& id, std::string_view name,
                 bool isDefault = false) {
  std::string s = "<w:style";
  AppendAttr(s, "w:type", type);
  if (isDefault) AppendAttr(s, "w:default", "1");
  AppendAttr(s, "w:styleId", id);
  s += ">";
  s += Val("name", name);
  return s;
}

}  // namespace

void ReadStyles(const pugi::xml_node& root, const Names& names, model::StyleSheet& out,
                Shell& shell) {
  shell.rootName = root.name();
  shell.rootAttrs = SerializeAttrs(root);
  shell.names = names;
  std::vector<model::StyleDef> defs;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    // Text directly under the root is just whitespace between elements and is not kept.
    if (c.type() == pugi::node_pcdata) continue;
    // Other children are divided by position: those before the first style go to the head, later
    // ones to the tail. Something that stood between two styles therefore comes out after all of
    // them.
    if (!names.IsW(c, "style")) {
      (defs.empty() ? shell.head : shell.tail) += Serialize(c);
      continue;
    }
    model::StyleDef d;
    d.id = names.Attr(c, "styleId").value();
    std::string_view type = names.Attr(c, "type").value();
    // A missing or unknown type is treated as a paragraph style.
    d.type = type == "character"   ? model::StyleType::Character
             : type == "table"     ? model::StyleType::Table
             : type == "numbering" ? model::StyleType::Numbering
                                   : model::StyleType::Paragraph;
    // A style without a name is known by its id, so lookups by name can still find it.
    pugi::xml_attribute name = names.Attr(names.Child(c, "name"), "val");
    d.name = name ? name.value() : d.id;
    // The whole element is kept, including the parts the model does not interpret, and WriteStyles
    // puts it back as it is.
    d.xml = Serialize(c);
    defs.push_back(std::move(d));
  }
  out.Load(std::move(defs));
}

std::string StandardStyle(const std::string& englishName, const std::string& id,
                          const model::StyleSheet& styles) {
  std::string low = Lower(englishName);
  // Built-in paragraph styles hang on whatever id the document's first style has; "Normal" is used
  // when the sheet is empty.
  std::string normal = styles.Count() ? styles.At(0).id : "Normal";
  if (low == "normal") {
    return Open("paragraph", id, "Normal", true) +
           "<w:qFormat/><w:pPr><w:widowControl w:val=\"0\"/><w:jc w:val=\"both\"/></w:pPr>"
           "</w:style>";
  }
  // The length test admits a single digit only, so "heading 10" is not taken for heading 1.
  if (low.size() == 9 && low.rfind("heading ", 0) == 0 && low[8] >= '1' && low[8] <= '6') {
    // Zero-based, which serves both the metrics table and the outline level: "heading 3" gives 2,
    // the third row and outlineLvl 2.
    int n = low[8] - '1';
    const HeadingMetrics& m = kHeadings[n];
    std::string s = Open("paragraph", id, low);
    // A style must not be based on itself, which would happen if this heading were the sheet's
    // first style.
    if (normal != id) s += Val("basedOn", normal) + Val("next", normal);
    s += Val("uiPriority", "9") + "<w:qFormat/><w:pPr><w:keepNext/><w:keepLines/><w:spacing";
    AppendAttr(s, "w:before", std::to_string(m.before));
    AppendAttr(s, "w:after", std::to_string(m.after));
    AppendAttr(s, "w:line", std::to_string(m.line));
    AppendAttr(s, "w:lineRule", "auto");
    s += "/>" + Val("outlineLvl", std::to_string(n)) + "</w:pPr>";
    s += "<w:rPr><w:rFonts w:eastAsia=\"黑体\"/><w:b/><w:bCs/>";
    if (n == 0) s += Val("kern", "44");
    s += Val("sz", std::to_string(m.size)) + Val("szCs", std::to_string(m.size));
    s += "</w:rPr></w:style>";
    return s;
  }
  if (low == "table grid") {
    // With a base table style the cell margins are inherited; the result also decides whether they
    // are spelled out below.
    auto base = IdOfName(styles, "Normal Table");
    std::string s = Open("table", id, "Table Grid");
    if (base) s += Val("basedOn", *base);
    s += Val("uiPriority", "39") +
         "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:tblPr>"
         "<w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
      s += "<w:";
      s += side;
      s += " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    }
    s += "</w:tblBorders>";
    // Without the base table style there are no cell margins to inherit.
    if (!base)
      s += "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/>"
           "<w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>";
    s += "</w:tblPr></w:style>";
    return s;
  }
  if (low == "hyperlink") {
    std::string s = Open("character", id, "Hyperlink");
    // The link to the base style is optional: without a default character style the definition
    // simply stands alone.
    if (auto base = IdOfName(styles, "Default Paragraph Font")) s += Val("basedOn", *base);
    s += Val("uiPriority", "99") +
         "<w:unhideWhenUsed/><w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr>"
         "</w:style>";
    return s;
  }
  if (low == "quote") {
    // The word processor's definition, but for its centring: a quote in an answer runs to
    // several lines, which read better set flush within the indents.
    std::string s = Open("paragraph", id, "Quote");
    if (normal != id) s += Val("basedOn", normal) + Val("next", normal);
    s += Val("uiPriority", "29") +
         "<w:qFormat/><w:pPr><w:spacing w:before=\"200\" w:after=\"160\"/>"
         "<w:ind w:left=\"864\" w:right=\"864\"/></w:pPr>"
         "<w:rPr><w:i/><w:iCs/><w:color w:val=\"404040\"/></w:rPr></w:style>";
    return s;
  }
  if (low == "list paragraph") {
    std::string s = Open("paragraph", id, "List Paragraph");
    if (normal != id) s += Val("basedOn", normal);
    s += Val("uiPriority", "34") +
         "<w:qFormat/><w:pPr><w:ind w:left=\"720\" w:firstLineChars=\"0\" w:firstLine=\"0\"/>"
         "<w:contextualSpacing/></w:pPr></w:style>";
    return s;
  }
  // The empty result is a signal, not an error: WriteStyles answers it with a minimal definition.
  return "";
}

std::string WriteStyles(const model::StyleSheet& styles, const Shell& shell, bool skipAddedNormal,
                        const std::vector<std::string>& more) {
  std::string s = kXmlDecl;
  // An empty root name means no styles part was read; the same name must be used for the opening
  // and closing tags.
  std::string root = shell.rootName.empty() ? "w:styles" : shell.rootName;
  s += "<" + root + RootAttrsWithW(shell, shell.names.strict(), false) + ">";
  s += shell.head;
  for (uint32_t i = 0; i < styles.Count(); ++i) {
    const model::StyleDef& d = styles.At(i);
    // Needs both conditions: an added style is given its standard definition even if it carries
    // markup.
    if (!d.xml.empty() && !d.added) {
      s += d.xml;
      continue;
    }
    // Tested after the verbatim case, so a Normal that came from the document is still written.
    if (i == 0 && skipAddedNormal) continue;
    std::string def = StandardStyle(d.name, d.id, styles);
    // An unknown name still gets an element with its type, id and name, so that paragraphs, runs
    // or tables referring to the id find a style.
    if (def.empty()) {
      const char* type = d.type == model::StyleType::Character   ? "character"
                         : d.type == model::StyleType::Table     ? "table"
                         : d.type == model::StyleType::Numbering ? "numbering"
                                                                 : "paragraph";
      def = Open(type, d.id, d.name) + "</w:style>";
    }
    s += def;
  }
  // Appended without comparing ids with the sheet, so the caller should pass only styles the sheet
  // does not write itself.
  for (const auto& m : more) s += m;
  s += shell.tail;
  s += "</" + root + ">";
  return s;
}

std::string NewStylesPart() {
  // Body text 五号 (10.5 pt) in 宋体 for Chinese and Times New Roman for Latin script, no
  // theme fonts, so the document needs no theme part.
  std::string s = kXmlDecl;
  s += "<w:styles xmlns:w=\"";
  s += kNsW;
  s += "\"><w:docDefaults><w:rPrDefault><w:rPr>"
       "<w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"宋体\" w:hAnsi=\"Times New Roman\" "
       "w:cs=\"Times New Roman\"/>"
       "<w:kern w:val=\"2\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"22\"/>"
       "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/>"
       "</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>";
  // This sheet serves lookups only and is not written itself. It lets StandardStyle find Normal at
  // index 0 and resolve "Normal Table" and "Default Paragraph Font", so its ids must match those
  // in the literal definitions below.
  model::StyleSheet base;
  base.Load(
      {{"Normal", "Normal", model::StyleType::Paragraph, "", false},
       {"DefaultParagraphFont", "Default Paragraph Font", model::StyleType::Character, "", false},
       {"TableNormal", "Normal Table", model::StyleType::Table, "", false}});
  s += StandardStyle("Normal", "Normal", base);
  s += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
       "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/>"
       "<w:unhideWhenUsed/></w:style>"
       "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\">"
       "<w:name w:val=\"Normal Table\"/><w:uiPriority w:val=\"99\"/><w:semiHidden/>"
       "<w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar>"
       "<w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
       "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
       "</w:tblCellMar></w:tblPr></w:style>"
       "<w:style w:type=\"numbering\" w:default=\"1\" w:styleId=\"NoList\">"
       "<w:name w:val=\"No List\"/><w:uiPriority w:val=\"99\"/><w:semiHidden/>"
       "<w:unhideWhenUsed/></w:style>";
  // Gives "heading 1" with id "Heading1" up to 6. The bases they refer to have already been
  // written above.
  for (int i = 1; i <= 6; ++i)
    s += StandardStyle("heading " + std::to_string(i), "Heading" + std::to_string(i), base);
  s += StandardStyle("Table Grid", "TableGrid", base);
  s += StandardStyle("Hyperlink", "Hyperlink", base);
  s += StandardStyle("List Paragraph", "ListParagraph", base);
  s += "</w:styles>";
  return s;
}

}  // namespace docx
