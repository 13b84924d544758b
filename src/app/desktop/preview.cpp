#include "preview.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <map>
#include <pugixml.hpp>
#include <unordered_map>

#include "docx/source.h"
#include "docx/styles_map.h"
#include "host/host.h"
#include "kept_markup.h"
#include "list_labels.h"
#include "open_file.h"

namespace desktop {

namespace {

constexpr double kPxPerPt = 96.0 / 72.0;
constexpr double kBodyPt = 10.5;  // the body text size of a Chinese-language word processor
constexpr int kMaxPictureWidth = 640;

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

QColor ColorOfRgb(long rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// The host's highlight colour indexes.
QColor HighlightColor(int index) {
  static const QColor kColors[] = {QColor(),
                                   Qt::black,
                                   QColor(0, 0, 255),
                                   QColor(0, 255, 255),
                                   QColor(0, 255, 0),
                                   QColor(255, 0, 255),
                                   QColor(255, 0, 0),
                                   QColor(255, 255, 0),
                                   Qt::white,
                                   QColor(0, 0, 128),
                                   QColor(0, 128, 128),
                                   QColor(0, 128, 0),
                                   QColor(128, 0, 128),
                                   QColor(128, 0, 0),
                                   QColor(128, 128, 0),
                                   QColor(128, 128, 128),
                                   QColor(192, 192, 192)};
  return index > 0 && index < int(std::size(kColors)) ? kColors[index] : QColor();
}

std::string_view LocalName(std::string_view qualified) {
  size_t colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// "标题 1" .. "标题 9": the heading level; 0 for any other style.
int HeadingLevel(const model::Doc& doc, uint32_t style) {
  if (style == 0 || style >= doc.styles().Count()) return 0;
  static const std::string kPrefix = "标题 ";
  std::string name = doc.styles().LocalName(style);
  if (name.size() != kPrefix.size() + 1 || name.rfind(kPrefix, 0) != 0) return 0;
  char d = name.back();
  return d >= '1' && d <= '9' ? d - '0' : 0;
}

// What a paragraph style sets, as its definition says, over the styles it is based on.
struct StyleLook {
  std::optional<bool> bold, italic;
  std::optional<double> sizePt, before, after, left, firstLine;
  std::optional<Qt::Alignment> align;
  QColor color, shading;
  QStringList fonts;
};

double Twips(const pugi::xml_attribute& a) { return a.as_double() / 20.0; }

QColor HexColor(const char* v) {
  std::string_view s = v;
  if (s.size() != 6) return {};
  QColor c(QString::fromLatin1("#") + QString::fromLatin1(v));
  return c.isValid() ? c : QColor();
}

pugi::xml_node ChildLocal(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
  return {};
}

pugi::xml_attribute AttrLocal(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_attribute a : n.attributes())
    if (LocalName(a.name()) == local) return a;
  return {};
}

// A toggle such as w:b: on unless its value says off.
bool On(const pugi::xml_node& n) {
  pugi::xml_attribute v = AttrLocal(n, "val");
  std::string_view s = v ? v.value() : "";
  return s != "0" && s != "false" && s != "off";
}

void ReadLook(const pugi::xml_node& style, StyleLook& look) {
  if (pugi::xml_node p = ChildLocal(style, "pPr")) {
    if (pugi::xml_node sp = ChildLocal(p, "spacing")) {
      if (auto a = AttrLocal(sp, "before")) look.before = Twips(a);
      if (auto a = AttrLocal(sp, "after")) look.after = Twips(a);
    }
    if (pugi::xml_node ind = ChildLocal(p, "ind")) {
      if (auto a = AttrLocal(ind, "left")) look.left = Twips(a);
      if (auto a = AttrLocal(ind, "start")) look.left = Twips(a);
      if (auto a = AttrLocal(ind, "firstLine")) look.firstLine = Twips(a);
      if (auto a = AttrLocal(ind, "hanging")) look.firstLine = -Twips(a);
    }
    if (pugi::xml_node jc = ChildLocal(p, "jc")) {
      std::string_view v = AttrLocal(jc, "val").value();
      look.align = v == "center"                      ? Qt::AlignHCenter
                   : v == "right" || v == "end"       ? Qt::AlignRight
                   : v == "both" || v == "distribute" ? Qt::AlignJustify
                                                      : Qt::AlignLeft;
    }
    if (pugi::xml_node shd = ChildLocal(p, "shd"))
      if (QColor c = HexColor(AttrLocal(shd, "fill").value()); c.isValid()) look.shading = c;
  }
  if (pugi::xml_node r = ChildLocal(style, "rPr")) {
    if (pugi::xml_node b = ChildLocal(r, "b")) look.bold = On(b);
    if (pugi::xml_node i = ChildLocal(r, "i")) look.italic = On(i);
    if (pugi::xml_node sz = ChildLocal(r, "sz")) {
      double half = AttrLocal(sz, "val").as_double();
      if (half > 0) look.sizePt = half / 2;
    }
    if (pugi::xml_node c = ChildLocal(r, "color"))
      if (QColor col = HexColor(AttrLocal(c, "val").value()); col.isValid()) look.color = col;
    if (pugi::xml_node f = ChildLocal(r, "rFonts")) {
      QStringList fonts;
      for (const char* which : {"ascii", "hAnsi", "eastAsia"})
        if (auto a = AttrLocal(f, which); a && *a.value()) fonts << QString::fromUtf8(a.value());
      if (!fonts.isEmpty()) look.fonts = fonts;
    }
  }
}

// The style's definition: as read, or for a style the conversions added, the standard one
// the saved file will hold.
StyleLook LookOfStyle(const model::Doc& doc, uint32_t style) {
  StyleLook look;
  const model::StyleSheet& styles = doc.styles();
  std::vector<std::string> chain;
  for (int depth = 0; depth < 12 && style < styles.Count(); ++depth) {
    const model::StyleDef& def = styles.At(style);
    std::string xml =
        def.xml.empty() && def.added ? docx::StandardStyle(def.name, def.id, styles) : def.xml;
    if (xml.empty()) break;
    chain.push_back(std::move(xml));
    pugi::xml_document x;
    if (!x.load_buffer(chain.back().data(), chain.back().size(),
                       pugi::parse_default | pugi::parse_fragment))
      break;
    pugi::xml_node based = ChildLocal(x.first_child(), "basedOn");
    auto next = based ? styles.FindById(AttrLocal(based, "val").value()) : std::nullopt;
    if (!next || *next == style) break;
    style = *next;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    pugi::xml_document x;
    if (x.load_buffer(it->data(), it->size(), pugi::parse_default | pugi::parse_fragment))
      ReadLook(x.first_child(), look);
  }
  return look;
}

bool IsGridStyle(const model::Doc& doc, std::optional<uint32_t> style) {
  if (!style || *style >= doc.styles().Count()) return false;
  std::string local = doc.styles().LocalName(*style);
  return local == "网格型" || doc.styles().At(*style).name == "Table Grid";
}

// The document's paragraphs and tables in order, read as the .docx writer reads them. A
// table's rows are told apart by the table each row end names; a cell holds the paragraphs
// up to its end mark. A paragraph in a cell names its cell, as the reader leaves it; one that
// does not (split off by an edit) belongs to the cell when it stands between marks of the
// same table.
struct TableData {
  uint32_t id = 0;
  std::vector<std::vector<std::vector<long>>> rows;  // rows, cells, paragraph indexes
};
struct Block {
  long para = -1;  // a paragraph's index, or
  int table = -1;  // a table's index
};

struct Layout {
  std::vector<Block> blocks;
  std::vector<TableData> tables;
};

Layout Structure(const model::Doc& doc) {
  Layout out;
  const model::Story& st = doc.story();
  std::vector<long> held, cell;
  std::vector<std::vector<long>> row;
  size_t heldInFirstCell = 0;
  bool inRow = false;
  int open = -1;  // the table the last row went to
  auto body = [&](long k) { out.blocks.push_back({k, -1}); };
  auto endRow = [&](uint32_t tableId, long rowMark) {
    // Text typed right before the row's end has no cell: it joins the last one.
    if (rowMark >= 0 && st.MarkPosition(rowMark) > st.ParagraphStart(rowMark))
      cell.push_back(rowMark);
    if (!cell.empty()) {  // paragraphs after the last cell end: they join that cell
      if (row.empty()) row.emplace_back();
      auto& last = row.back();
      last.insert(last.end(), cell.begin(), cell.end());
      cell.clear();
    }
    if (open >= 0 && out.tables[size_t(open)].id == tableId) {
      out.tables[size_t(open)].rows.push_back(std::move(row));
    } else {
      // Another table: what stood between the two was body text.
      auto& first = row.front();
      for (size_t i = 0; i < heldInFirstCell; ++i) body(first[i]);
      first.erase(first.begin(), first.begin() + long(heldInFirstCell));
      out.tables.push_back({tableId, {std::move(row)}});
      open = int(out.tables.size() - 1);
      out.blocks.push_back({-1, open});
    }
    row.clear();
    inRow = false;
    heldInFirstCell = 0;
  };
  for (long k = 0; k < st.MarkCount(); ++k) {
    const model::Mark& m = st.MarkAt(k);
    bool rowEndWithoutCells = m.kind == model::MarkKind::RowEnd && !inRow;
    bool namesCell =
        m.kind == model::MarkKind::Paragraph && m.aux != 0 && m.aux < doc.cells().size();
    if ((m.kind == model::MarkKind::Paragraph && !namesCell) || rowEndWithoutCells) {
      if (inRow)
        cell.push_back(k);
      else if (open >= 0)
        held.push_back(k);
      else
        body(k);
    } else if (m.kind == model::MarkKind::CellEnd || namesCell) {
      if (!inRow) {
        inRow = true;
        heldInFirstCell = held.size();
        cell = std::move(held);
        held.clear();
      }
      cell.push_back(k);
      if (m.kind == model::MarkKind::CellEnd) {
        row.push_back(std::move(cell));
        cell.clear();
      }
    } else {
      uint32_t tableId = m.aux < doc.rows().size() ? doc.rows()[m.aux].table : 0;
      endRow(tableId, k);
    }
  }
  if (inRow) endRow(open >= 0 ? out.tables[size_t(open)].id : UINT32_MAX, -1);
  for (long k : held) body(k);
  return out;
}

class Renderer {
 public:
  Renderer(const model::Doc& doc, QTextDocument& out) : doc_(doc), out_(out) {}
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void Run() {
    out_.clear();
    QFont f;
    f.setFamilies({"Noto Sans CJK SC", "Noto Sans CJK", "DejaVu Sans"});
    f.setPointSizeF(kBodyPt);
    out_.setDefaultFont(f);
    out_.setDocumentMargin(24);
    // The default tab stops of a Chinese-language document: every 21 points.
    QTextOption tabs = out_.defaultTextOption();
    tabs.setTabStopDistance(21 * kPxPerPt);
    out_.setDefaultTextOption(tabs);
    Layout lay = Structure(doc_);
    QTextCursor c(&out_);
    // One edit block: a view lays the document out once at its end, not after each insert.
    c.beginEditBlock();
    bool fresh = true;  // the cursor stands in an empty block that the next paragraph takes
    for (const Block& b : lay.blocks) {
      if (b.para >= 0)
        Paragraph(c, b.para, fresh);
      else
        Table(c, lay.tables[size_t(b.table)], fresh);
    }
    c.endEditBlock();
  }

 private:
  void Paragraph(QTextCursor& c, long k, bool& fresh) {
    const model::Story& st = doc_.story();
    long s = st.ParagraphStart(k), e = st.MarkPosition(k);
    const model::ParaFormat& pf = doc_.paraFormats().Get(st.MarkAt(k).para);
    QTextFrame* box = nullptr;
    if (WhollyBordered(s, e)) {
      // A frame inserted at the end of a paragraph goes after it; one inserted into an
      // empty block would leave that block standing before it.
      QTextFrameFormat ff;
      ff.setBorder(1);
      ff.setBorderBrush(Qt::black);
      ff.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      ff.setPadding(2);
      box = c.insertFrame(ff);
      fresh = true;
    }
    if (!fresh) c.insertBlock();
    fresh = false;
    const StyleLook& look = Look(pf.style);
    QTextBlockFormat bf = BlockFormatOf(pf, HeadingLevel(doc_, pf.style), look);
    if (DisplayMathOnly(s, e)) bf.setAlignment(Qt::AlignHCenter);
    ListLabels::Label label;
    if (pf.numId != 0) label = labels_.Next(pf.numId, pf.ilvl);
    if (label.level) Hang(bf, pf, *label.level);
    c.setBlockFormat(bf);
    const QTextCharFormat& base = CharFormatOf(0, pf.style, false);
    c.setBlockCharFormat(base);
    if (label.level && !label.text.isEmpty()) Label(c, label, base);
    Runs(c, s, e, pf.style, box != nullptr);
    if (box) {
      c.setPosition(box->lastPosition() + 1);
      fresh = true;
    }
  }

  bool WhollyBordered(long s, long e) {
    if (s == e) return false;
    for (long i = s; i < e; ++i)
      if (!doc_.charFormats().Get(doc_.story().FormatAt(i)).border) return false;
    return true;
  }

  const model::ObjectInfo* ObjectAt(long pos) {
    const model::CharFormat& cf = doc_.charFormats().Get(doc_.story().FormatAt(pos));
    if (cf.object == 0 || cf.object >= doc_.objects().size()) return nullptr;
    return &doc_.objects()[cf.object];
  }

  // A paragraph that holds one equation set apart: the word processor centres it.
  bool DisplayMathOnly(long s, long e) {
    if (e - s != 1 || doc_.story().GetText(s, e)[0] != host::kObjectChar) return false;
    const model::ObjectInfo* o = ObjectAt(s);
    if (!o) return false;
    if (o->kind == model::ObjectKind::Equation) return o->display;
    return o->kind == model::ObjectKind::Opaque && o->xml.find("oMathPara") != std::string::npos;
  }

  const StyleLook& Look(uint32_t style) {
    auto it = looks_.find(style);
    if (it == looks_.end()) it = looks_.emplace(style, LookOfStyle(doc_, style)).first;
    return it->second;
  }

  QTextBlockFormat BlockFormatOf(const model::ParaFormat& pf, int level, const StyleLook& look) {
    QTextBlockFormat bf;
    Qt::Alignment align = look.align.value_or(Qt::AlignLeft);
    if (pf.alignment) {
      switch (*pf.alignment) {
        case host::wdAlignParagraphCenter:
          align = Qt::AlignHCenter;
          break;
        case host::wdAlignParagraphRight:
          align = Qt::AlignRight;
          break;
        case 3:
          align = Qt::AlignJustify;
          break;
        default:
          align = Qt::AlignLeft;
          break;
      }
    }
    bf.setAlignment(align);
    double before = look.before.value_or(level ? 12 : 0);
    double after = look.after.value_or(level ? 6 : 3);
    if (pf.spaceBefore) before = *pf.spaceBefore;
    if (pf.spaceAfter) after = *pf.spaceAfter;
    bf.setTopMargin(before * kPxPerPt);
    bf.setBottomMargin(after * kPxPerPt);
    if (pf.leftIndent)
      bf.setLeftMargin(*pf.leftIndent * kPxPerPt);
    else if (look.left)
      bf.setLeftMargin(*look.left * kPxPerPt);
    if (look.firstLine) bf.setTextIndent(*look.firstLine * kPxPerPt);
    if (pf.shading)
      bf.setBackground(ColorOfRgb(*pf.shading));
    else if (look.shading.isValid())
      bf.setBackground(look.shading);
    return bf;
  }

  // A list paragraph hangs its label in front of its text: the level places both, unless
  // the paragraph sets an indent of its own.
  static void Hang(QTextBlockFormat& bf, const model::ParaFormat& pf,
                   const model::ListLevelDef& lv) {
    double text = pf.leftIndent ? *pf.leftIndent : lv.textPosition;
    double hang = std::max(0.0, double(lv.textPosition - lv.numberPosition));
    bf.setLeftMargin(text * kPxPerPt);
    bf.setTextIndent(-hang * kPxPerPt);
    bf.setTabPositions({QTextOption::Tab(hang * kPxPerPt, QTextOption::LeftTab)});
  }

  void Label(QTextCursor& c, const ListLabels::Label& label, const QTextCharFormat& base) {
    QTextCharFormat f = base;
    f.setProperty(kListLabelProperty, true);
    QString text = label.text;
    const model::ListLevelDef& lv = *label.level;
    if (lv.numberStyle == model::kNumberStyleBullet) {
      text = BulletOf(text, lv.font);
      // A Latin face: a CJK face draws the bullet as a small middle dot.
      f.setFontFamilies({"DejaVu Sans", "Liberation Sans", "Noto Sans CJK SC"});
    }
    // What follows the label: a tab to the text's place, a space, or nothing.
    text += lv.trailingCharacter == 1 ? QString(" ") : lv.trailingCharacter == 2 ? QString() : "\t";
    c.insertText(text, f);
  }

  // A bullet given in a symbol font's own codes, as Word's bullet galleries give them.
  static QString BulletOf(const QString& bullet, const std::u16string& font) {
    if (bullet.size() != 1) return bullet.isEmpty() ? QString("•") : bullet;
    char16_t ch = bullet[0].unicode();
    QString f = QString::fromStdU16String(font);
    if (ch >= 0xF000 && ch <= 0xF0FF) ch = char16_t(ch - 0xF000);
    // The Symbol font's bullet, often given as the middle dot with no font to draw it in.
    if (ch == 0xB7) return "•";
    if (f.startsWith("Wingdings", Qt::CaseInsensitive)) {
      switch (ch) {
        case 0xA7:
          return "▪";
        case 0x6C:
          return "●";
        case 0x6E:
          return "■";
        case 0x75:
          return "◆";
        case 0x76:
          return "❖";
        case 0xD8:
          return "➢";
        case 0xFC:
          return "✓";
        default:
          return "•";
      }
    }
    return bullet[0].unicode() >= 0xF000 && bullet[0].unicode() <= 0xF0FF ? QString("•") : bullet;
  }

  // The character format of a paragraph style with no formatting of its own: the heading
  // look the view has always given, then what the style's definition says.
  QTextCharFormat BaseFormat(uint32_t style) {
    QTextCharFormat f;
    if (int level = HeadingLevel(doc_, style)) {
      static const double kSizes[] = {22, 16, 16, 14, 14, 12, 12, 12, 12};
      f.setFontWeight(QFont::Bold);
      f.setFontPointSize(kSizes[level - 1]);
    }
    const StyleLook& look = Look(style);
    if (look.bold) f.setFontWeight(*look.bold ? QFont::Bold : QFont::Normal);
    if (look.italic) f.setFontItalic(*look.italic);
    if (look.sizePt) f.setFontPointSize(*look.sizePt);
    if (look.color.isValid()) f.setForeground(look.color);
    if (!look.fonts.isEmpty()) f.setFontFamilies(look.fonts + QStringList{"Noto Sans CJK SC"});
    return f;
  }

  void Runs(QTextCursor& c, long s, long e, uint32_t style, bool boxed) {
    const model::Story& st = doc_.story();
    std::u16string text = st.GetText(s, e);
    long n = e - s;
    for (long i = 0; i < n;) {
      uint32_t id = st.FormatAt(s + i);
      if (text[size_t(i)] == host::kObjectChar) {
        Object(c, id, style);
        ++i;
        continue;
      }
      long j = i + 1;
      while (j < n && st.FormatAt(s + j) == id && text[size_t(j)] != host::kObjectChar) ++j;
      QString piece = Q(std::u16string_view(text).substr(size_t(i), size_t(j - i)));
      piece.replace(QChar(host::kLineBreak), QChar(QChar::LineSeparator));
      c.insertText(piece, CharFormatOf(id, style, boxed));
      i = j;
    }
  }

  const QTextCharFormat& CharFormatOf(uint32_t id, uint32_t style, bool boxed) {
    uint64_t key = (uint64_t(id) << 32) | (uint64_t(style) << 1) | (boxed ? 1 : 0);
    auto it = charFormats_.find(key);
    if (it != charFormats_.end()) return it->second;
    const model::CharFormat& cf = doc_.charFormats().Get(id);
    QTextCharFormat f = BaseFormat(style);
    if (cf.bold) f.setFontWeight(*cf.bold ? QFont::Bold : QFont::Normal);
    if (cf.italic) f.setFontItalic(*cf.italic);
    if (cf.strike) f.setFontStrikeOut(*cf.strike);
    if (cf.scaling && *cf.scaling != 100) f.setFontStretch(std::clamp(*cf.scaling, 1, 4000));
    if (cf.font) {
      QString name = Q(*cf.font);
      QStringList families{name};
      if (cf.fontEastAsia) families << Q(*cf.fontEastAsia);
      if (name.contains("Courier") || name.contains("Mono") || name.contains("Consolas")) {
        families << "Liberation Mono"
                 << "DejaVu Sans Mono";
        f.setFontStyleHint(QFont::TypeWriter);
      }
      families << "Noto Sans CJK SC";
      f.setFontFamilies(families);
    }
    if (cf.size && *cf.size > 0) f.setFontPointSize(*cf.size);
    if (cf.color) f.setForeground(ColorOfRgb(*cf.color));
    if (cf.shading) f.setBackground(ColorOfRgb(*cf.shading));
    if (cf.highlight) {
      QColor h = HighlightColor(*cf.highlight);
      if (h.isValid()) f.setBackground(h);
    }
    // A border around part of a paragraph: lines above and below stand in for the box.
    if (cf.border && !boxed) {
      f.setFontOverline(true);
      f.setFontUnderline(true);
    }
    if (cf.hyperlink && cf.hyperlink < doc_.hyperlinks().size()) {
      const model::HyperlinkInfo& h = doc_.hyperlinks()[cf.hyperlink];
      QString href = Q(h.address);
      if (!h.subAddress.empty()) href += "#" + Q(h.subAddress);
      f.setAnchor(true);
      f.setAnchorHref(href);
      f.setToolTip(h.screenTip.empty() ? href : Q(h.screenTip));
      f.setForeground(QColor(0x05, 0x63, 0xC1));
      f.setFontUnderline(true);
    }
    return charFormats_.emplace(key, f).first->second;
  }

  void Object(QTextCursor& c, uint32_t id, uint32_t style) {
    const model::CharFormat& cf = doc_.charFormats().Get(id);
    if (cf.object == 0 || cf.object >= doc_.objects().size()) return;
    const model::ObjectInfo& o = doc_.objects()[cf.object];
    QTextCharFormat around = CharFormatOf(id, style, false);
    around.setProperty(kObjectProperty, int(cf.object));
    if (o.kind == model::ObjectKind::Equation) {
      Equation(c, LinearMath(o.xml), around);
      return;
    }
    if (o.kind == model::ObjectKind::Opaque) {
      KeptLook look = LookOfKept(o.xml);
      switch (look.kind) {
        case KeptLook::Hidden:
          return;
        case KeptLook::Math:
          Equation(c, look.text, around);
          return;
        case KeptLook::Text:
          if (!look.symbolFont.isEmpty())
            around.setFontFamilies({look.symbolFont, "DejaVu Sans", "Noto Sans CJK SC"});
          c.insertText(look.text, around);
          return;
        case KeptLook::Unknown:
          Unknown(c, look.text, around);
          return;
      }
    }
    QImage img;
    std::string bytes = PictureBytes(doc_, o);
    if (!bytes.empty())
      img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), qsizetype(bytes.size()));
    if (img.isNull()) {
      Unknown(c, QCoreApplication::translate("desktop::PreviewView", "picture"), around);
      return;
    }
    QString name = QString("vantrel-object:%1").arg(cf.object);
    out_.addResource(QTextDocument::ImageResource, QUrl(name), img);
    double w = o.widthPx > 0 ? double(o.widthPx) : img.width();
    double h = o.heightPx > 0 ? double(o.heightPx) : img.height();
    if (w > kMaxPictureWidth) {
      h *= kMaxPictureWidth / w;
      w = kMaxPictureWidth;
    }
    QTextImageFormat f;
    f.merge(around);
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    c.insertImage(f);
  }

  // An equation as its linear text in a math font, upright, on the paragraph's baseline.
  static void Equation(QTextCursor& c, const QString& linear, QTextCharFormat f) {
    f.setFontFamilies({"Cambria Math", "STIX Two Math", "Latin Modern Math", "DejaVu Math TeX Gyre",
                       "DejaVu Serif", "Noto Serif CJK SC"});
    f.setFontItalic(false);
    f.setProperty(kEquationProperty, true);
    QString text = linear;
    text.replace('\n', QChar(QChar::LineSeparator));
    c.insertText(text.isEmpty() ? QString(" ") : text, f);
  }

  // What the file holds and the view cannot draw: named in brackets on grey, so that it is
  // never missed.
  static void Unknown(QTextCursor& c, const QString& what, QTextCharFormat f) {
    f.setBackground(QColor(0xE0, 0xE0, 0xE0));
    f.setForeground(QColor(0x40, 0x40, 0x40));
    f.setToolTip(QCoreApplication::translate("desktop::PreviewView",
                                             "Kept in the document, not drawn here: %1")
                     .arg(what));
    c.insertText("[" + what + "]", f);
  }
  void Table(QTextCursor& c, const TableData& t, bool& fresh) {
    size_t cols = 0;
    for (const auto& r : t.rows) cols = std::max(cols, r.size());
    if (cols == 0) return;
    const model::TableInfo* info = t.id < doc_.tables().size() ? &doc_.tables()[t.id] : nullptr;
    QTextTableFormat tf;
    tf.setCellPadding(4);
    tf.setCellSpacing(0);
    tf.setBorderCollapse(true);
    tf.setTopMargin(4);
    tf.setBottomMargin(8);  // the paragraph after a table does not touch it
    tf.setBorder(1);
    if (info && IsGridStyle(doc_, info->style)) {
      tf.setBorderBrush(Qt::black);
    } else {
      // No table style: the faint grid the word processor shows on screen only.
      tf.setBorderBrush(QColor(0xC0, 0xC0, 0xC0));
      tf.setBorderStyle(QTextFrameFormat::BorderStyle_Dotted);
    }
    if (info && info->rowAlignment == host::wdAlignRowCenter) tf.setAlignment(Qt::AlignHCenter);
    // A table fitted to its contents sizes its columns by their text, as Qt's variable
    // columns do; otherwise the preferred widths hold.
    if (!info || !info->autoFitContent) {
      QList<QTextLength> widths;
      const auto& first = t.rows.front();
      for (size_t j = 0; j < cols; ++j) {
        const model::CellInfo* ci =
            j < first.size() && !first[j].empty() ? CellOf(first[j].back()) : nullptr;
        widths << (ci && ci->preferredWidth
                       ? QTextLength(QTextLength::FixedLength, *ci->preferredWidth * kPxPerPt)
                       : QTextLength());
      }
      tf.setColumnWidthConstraints(widths);
    }
    QTextTable* table = c.insertTable(int(t.rows.size()), int(cols), tf);
    for (size_t r = 0; r < t.rows.size(); ++r) {
      for (size_t j = 0; j < t.rows[r].size(); ++j) {
        QTextTableCell cell = table->cellAt(int(r), int(j));
        const model::CellInfo* ci = t.rows[r][j].empty() ? nullptr : CellOf(t.rows[r][j].back());
        if (ci && ci->verticalAlignment) {
          QTextTableCellFormat cf = cell.format().toTableCellFormat();
          cf.setVerticalAlignment(*ci->verticalAlignment == host::wdCellAlignVerticalCenter
                                      ? QTextCharFormat::AlignMiddle
                                  : *ci->verticalAlignment == 3 ? QTextCharFormat::AlignBottom
                                                                : QTextCharFormat::AlignTop);
          cell.setFormat(cf);
        }
        QTextCursor cc = cell.firstCursorPosition();
        bool cellFresh = true;
        for (long k : t.rows[r][j]) Paragraph(cc, k, cellFresh);
      }
    }
    c.setPosition(table->lastPosition() + 1);
    fresh = true;
  }

  const model::CellInfo* CellOf(long mark) {
    const model::Mark& m = doc_.story().MarkAt(mark);
    if (m.kind != model::MarkKind::CellEnd || m.aux >= doc_.cells().size()) return nullptr;
    return &doc_.cells()[m.aux];
  }

  const model::Doc& doc_;
  QTextDocument& out_;
  std::unordered_map<uint64_t, QTextCharFormat> charFormats_;
  std::unordered_map<uint32_t, StyleLook> looks_;
  ListLabels labels_{doc_.numbering()};
};

}  // namespace

void RenderDocument(const model::Doc& doc, QTextDocument& out) { Renderer(doc, out).Run(); }

PreviewView::PreviewView(QWidget* parent) : QTextBrowser(parent) {
  QPalette page = palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    page.setColor(g, QPalette::Base, Qt::white);
    page.setColor(g, QPalette::Text, Qt::black);
    page.setColor(g, QPalette::PlaceholderText, QColor(0x70, 0x70, 0x70));
    page.setColor(g, QPalette::Link, QColor(0x05, 0x63, 0xC1));
  }
  setPalette(page);
  setReadOnly(true);
  setOpenLinks(false);
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    // Only addresses a browser or mail program handles: a document's link must not start
    // programs or open local files from a preview click.
    QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") QDesktopServices::openUrl(url);
  });
}

// The document is built apart from the view and then handed to it whole: the view lays out
// a document it is given whole lazily, what is in sight first and the rest in the
// background, so even a long document shows at once.
void PreviewView::Show(const model::Doc& doc, bool keepPosition) {
  int at = keepPosition ? verticalScrollBar()->value() : 0;
  auto* fresh = new QTextDocument(this);
  fresh->setUndoRedoEnabled(false);
  RenderDocument(doc, *fresh);
  QPointer<QTextDocument> old = document();  // the view deletes the one it made itself
  setDocument(fresh);
  if (old && old->parent() == this) delete old.data();
  if (at > 0) {
    // Back to where the reader was: that needs the layout down to there, which here means
    // all of it. The scroll bar learns the new height only later, from the event loop.
    double height = fresh->documentLayout()->documentSize().height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, int(height) - viewport()->height()));
    bar->setValue(at);
  } else {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
  }
}

void PreviewView::GoTo(bool end) {
  QTextCursor c(document());
  if (end) c.movePosition(QTextCursor::End);
  setTextCursor(c);
  QScrollBar* bar = verticalScrollBar();
  if (end) {
    // The end is known once the whole document is laid out; the scroll bar learns the
    // height only later, from the event loop.
    double height = document()->documentLayout()->documentSize().height();
    bar->setRange(0, std::max(0, int(height) - viewport()->height()));
    bar->setValue(bar->maximum());
  } else {
    bar->setValue(0);
    horizontalScrollBar()->setValue(0);
  }
}

}  // namespace desktop
