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
#include "host/host.h"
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

// A run's own font colour. The model does not interpret it: it rides with the run's other
// properties as read, which the view reads for it. "auto" (the default colour) gives none.
QColor RunColor(const model::Doc& doc, uint32_t extra) {
  if (extra == 0) return {};
  std::string_view attrs, children;
  docx::UnpackExtra(doc.blobs().Get(extra), &attrs, &children);
  if (children.find("color") == std::string_view::npos) return {};
  pugi::xml_document x;
  if (!x.load_buffer(children.data(), children.size(), pugi::parse_minimal | pugi::parse_fragment))
    return {};
  for (pugi::xml_node n : x.children()) {
    if (LocalName(n.name()) != "color") continue;
    for (pugi::xml_attribute a : n.attributes()) {
      if (LocalName(a.name()) != "val") continue;
      std::string_view v = a.value();
      if (v.size() != 6) return {};
      QColor c(QString::fromLatin1("#") + QString::fromLatin1(v.data(), qsizetype(v.size())));
      return c.isValid() ? c : QColor();
    }
  }
  return {};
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

  void Run() {
    out_.clear();
    QFont f;
    f.setFamilies({"Noto Sans CJK SC", "Noto Sans CJK", "DejaVu Sans"});
    f.setPointSizeF(kBodyPt);
    out_.setDefaultFont(f);
    out_.setDocumentMargin(24);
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
    int level = HeadingLevel(doc_, pf.style);
    c.setBlockFormat(BlockFormatOf(pf, level));
    QTextCharFormat base = BaseFormat(level);
    c.setBlockCharFormat(base);
    Runs(c, s, e, level, box != nullptr);
    if (pf.numId != 0) AddToList(c, pf);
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

  QTextBlockFormat BlockFormatOf(const model::ParaFormat& pf, int level) {
    QTextBlockFormat bf;
    switch (pf.alignment.value_or(host::wdAlignParagraphLeft)) {
      case host::wdAlignParagraphCenter:
        bf.setAlignment(Qt::AlignHCenter);
        break;
      case host::wdAlignParagraphRight:
        bf.setAlignment(Qt::AlignRight);
        break;
      case 3:
        bf.setAlignment(Qt::AlignJustify);
        break;
      default:
        bf.setAlignment(Qt::AlignLeft);
        break;
    }
    double before = level ? 12 : 0, after = level ? 6 : 3;
    if (pf.spaceBefore) before = *pf.spaceBefore;
    if (pf.spaceAfter) after = *pf.spaceAfter;
    bf.setTopMargin(before * kPxPerPt);
    bf.setBottomMargin(after * kPxPerPt);
    if (pf.leftIndent) bf.setLeftMargin(*pf.leftIndent * kPxPerPt);
    if (pf.shading) bf.setBackground(ColorOfRgb(*pf.shading));
    return bf;
  }

  static QTextCharFormat BaseFormat(int level) {
    QTextCharFormat f;
    if (level) {
      static const double kSizes[] = {22, 16, 16, 14, 14, 12, 12, 12, 12};
      f.setFontWeight(QFont::Bold);
      f.setFontPointSize(kSizes[level - 1]);
    }
    return f;
  }

  void Runs(QTextCursor& c, long s, long e, int level, bool boxed) {
    const model::Story& st = doc_.story();
    std::u16string text = st.GetText(s, e);
    long n = e - s;
    for (long i = 0; i < n;) {
      uint32_t id = st.FormatAt(s + i);
      if (text[size_t(i)] == host::kObjectChar) {
        Object(c, id, level);
        ++i;
        continue;
      }
      long j = i + 1;
      while (j < n && st.FormatAt(s + j) == id && text[size_t(j)] != host::kObjectChar) ++j;
      QString piece = Q(std::u16string_view(text).substr(size_t(i), size_t(j - i)));
      piece.replace(QChar(host::kLineBreak), QChar(QChar::LineSeparator));
      c.insertText(piece, CharFormatOf(id, level, boxed));
      i = j;
    }
  }

  const QTextCharFormat& CharFormatOf(uint32_t id, int level, bool boxed) {
    uint64_t key = (uint64_t(id) << 8) | (uint64_t(level) << 1) | (boxed ? 1 : 0);
    auto it = charFormats_.find(key);
    if (it != charFormats_.end()) return it->second;
    const model::CharFormat& cf = doc_.charFormats().Get(id);
    QTextCharFormat f = BaseFormat(level);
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
    if (QColor c = RunColor(doc_, cf.extra); c.isValid()) f.setForeground(c);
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

  void Object(QTextCursor& c, uint32_t id, int level) {
    const model::CharFormat& cf = doc_.charFormats().Get(id);
    if (cf.object == 0 || cf.object >= doc_.objects().size()) return;
    const model::ObjectInfo& o = doc_.objects()[cf.object];
    if (o.kind != model::ObjectKind::Picture) return;  // fields, bookmarks ...: nothing to see
    QTextCharFormat around = CharFormatOf(id, level, false);
    QImage img;
    std::string bytes = PictureBytes(doc_, o);
    if (!bytes.empty())
      img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), qsizetype(bytes.size()));
    if (img.isNull()) {
      QTextCharFormat f = around;
      f.setBackground(QColor(0xE0, 0xE0, 0xE0));
      c.insertText(QCoreApplication::translate("desktop::PreviewView", "[picture]"), f);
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

  // Paragraphs of one list and level share a Qt list, so numbering runs on across the
  // paragraphs between them; an item of a higher level restarts the levels below it.
  void AddToList(QTextCursor& c, const model::ParaFormat& pf) {
    for (auto it = lists_.lower_bound({pf.numId, pf.ilvl + 1});
         it != lists_.end() && it->first.first == pf.numId;)
      it = lists_.erase(it);
    QTextList*& list = lists_[{pf.numId, pf.ilvl}];
    if (list) {
      list->add(c.block());
      return;
    }
    QTextListFormat lf;
    lf.setIndent(pf.ilvl + 1);
    lf.setStyle(QTextListFormat::ListDecimal);
    const model::ListInstance* inst = doc_.numbering().FindInstance(pf.numId);
    if (inst && inst->def >= 0 && size_t(inst->def) < doc_.numbering().defs.size()) {
      const auto& levels = doc_.numbering().defs[size_t(inst->def)].levels;
      if (pf.ilvl >= 0 && size_t(pf.ilvl) < levels.size()) {
        const model::ListLevelDef& lv = levels[size_t(pf.ilvl)];
        static const QTextListFormat::Style kBullets[] = {
            QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
        switch (lv.numberStyle) {
          case 23:
            lf.setStyle(kBullets[pf.ilvl % 3]);
            break;
          case 1:
            lf.setStyle(QTextListFormat::ListUpperRoman);
            break;
          case 2:
            lf.setStyle(QTextListFormat::ListLowerRoman);
            break;
          case 3:
            lf.setStyle(QTextListFormat::ListUpperAlpha);
            break;
          case 4:
            lf.setStyle(QTextListFormat::ListLowerAlpha);
            break;
          default:
            break;
        }
        // "%1." keeps its full stop, "%1)" its parenthesis.
        if (lv.numberStyle != 23 && !lv.numberFormat.empty() && lv.numberFormat.size() <= 4) {
          auto pos = lv.numberFormat.find(u"%");
          if (pos != std::u16string::npos && pos + 2 <= lv.numberFormat.size())
            lf.setNumberSuffix(Q(std::u16string_view(lv.numberFormat).substr(pos + 2)));
        }
      }
    }
    list = c.createList(lf);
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
    auto savedLists = std::move(lists_);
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
        lists_.clear();
        for (long k : t.rows[r][j]) Paragraph(cc, k, cellFresh);
      }
    }
    lists_ = std::move(savedLists);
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
  std::map<std::pair<int, int>, QTextList*> lists_;
};

}  // namespace

void RenderDocument(const model::Doc& doc, QTextDocument& out) { Renderer(doc, out).Run(); }

PreviewView::PreviewView(QWidget* parent) : QTextBrowser(parent) {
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
