// The preview: the model drawn as a Qt text document, and a picture read back from a
// saved package.
#include "convert/math/math.h"
#include "desktop_fixture.h"
#include "kept_markup.h"

#include <QStyle>

namespace desktop_test {

namespace {

// The view's text, block by block: list labels left out, each object one U+FFFC whatever
// is drawn for it (an equation's linear text, a picture, a mark).
QString ViewText(const QTextDocument& view, QStringList* equations = nullptr) {
  QStringList blocks;
  for (QTextBlock b = view.begin(); b.isValid(); b = b.next()) {
    QString text;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment f = it.fragment();
      if (f.charFormat().boolProperty(desktop::kListLabelProperty)) continue;
      if (f.charFormat().hasProperty(desktop::kObjectProperty)) {
        text += QChar(0xFFFC);
        if (equations && f.charFormat().boolProperty(desktop::kEquationProperty))
          *equations << f.text();
      } else {
        text += f.text();
      }
    }
    blocks << text;
  }
  while (!blocks.isEmpty() && blocks.back().isEmpty()) blocks.pop_back();
  return blocks.join('\n');
}

// The document's text as the model holds it: a line for each paragraph and cell end (a
// row's end holds no text of its own), line breaks as the view draws them.
QString DocText(const model::Doc& doc, int* equations = nullptr) {
  const model::Story& st = doc.story();
  QStringList lines;
  for (long k = 0; k < st.MarkCount(); ++k) {
    if (st.MarkAt(k).kind == model::MarkKind::RowEnd) continue;
    long s = st.ParagraphStart(k), e = st.MarkPosition(k);
    std::u16string t = st.GetText(s, e);
    QString line;
    for (long i = 0; i < long(t.size()); ++i) {
      char16_t ch = t[size_t(i)];
      if (ch == host::kObjectChar) {
        const model::CharFormat& cf = doc.charFormats().Get(st.FormatAt(s + i));
        const model::ObjectInfo& o = doc.objects().at(cf.object);
        bool math =
            o.kind == model::ObjectKind::Equation || o.xml.find("oMath") != std::string::npos;
        if (equations && math) ++*equations;
        // Markup the word processor does not show either (bookmarks, field codes).
        if (!math && o.kind == model::ObjectKind::Opaque &&
            desktop::LookOfKept(o.xml).kind == desktop::KeptLook::Hidden)
          continue;
      }
      line += ch == host::kLineBreak ? QChar(QChar::LineSeparator) : QChar(ch);
    }
    lines << line;
  }
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines.join('\n');
}

const model::Doc& ModelOf(Host& h) {
  return *dynamic_cast<model::DocumentHost*>(h.app.ActiveDocument().get())->doc();
}

// A document made through the model as the .docx reader and the conversions leave it:
// a heading, bold, wide and linked text, a list item, a table row of two cells, a picture
// and a bordered paragraph.
std::shared_ptr<model::Doc> PreviewModel() {
  auto doc = std::make_shared<model::Doc>();
  doc->ReplaceText(0, 0, u"Title\rbold wide link\ritem\rA0\rA\rB\r\rpic \xFFFC\rboxed");
  model::Story& st = doc->MutableStory();
  auto para = [&](long k, auto edit) {
    model::ParaFormat f = doc->paraFormats().Get(st.MarkAt(k).para);
    edit(f);
    st.MarkAt(k).para = doc->InternParaFormat(f);
  };
  auto chars = [&](long s, long e, auto edit) { doc->EditChars(s, e, edit); };
  para(0, [&](model::ParaFormat& f) { f.style = *doc->ResolveStyle("标题 1"); });
  chars(6, 10, [](model::CharFormat& f) { f.bold = true; });
  chars(11, 15, [](model::CharFormat& f) { f.scaling = 150; });
  model::HyperlinkInfo link;
  link.address = u"https://example.com";
  link.screenTip = u"the tip";
  doc->AddHyperlink(link);
  chars(16, 20, [](model::CharFormat& f) { f.hyperlink = 1; });
  model::ListDef def;
  def.levels.resize(9);
  model::ListInstance list;
  list.def = doc->AddListDef(def);
  int numId = doc->AddListInstance(list);
  para(2, [&](model::ParaFormat& f) { f.numId = numId; });
  // One table row of two cells, the first of two paragraphs: "A0" names its cell, "A" and "B"
  // end with cell marks, then the row's mark.
  model::TableInfo grid;
  grid.style = doc->ResolveStyle("网格型");
  model::RowInfo row;
  row.table = doc->AddTable(grid);
  doc->AddRow(row);
  doc->AddCell({});
  doc->AddCell({});
  st.MarkAt(3).aux = 1;
  st.MarkAt(4).kind = model::MarkKind::CellEnd;
  st.MarkAt(4).aux = 1;
  st.MarkAt(5).kind = model::MarkKind::CellEnd;
  st.MarkAt(5).aux = 2;
  st.MarkAt(6).kind = model::MarkKind::RowEnd;
  st.MarkAt(6).aux = 1;
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray png;
  QBuffer buf(&png);
  img.save(&buf, "PNG");
  model::ObjectInfo pic;
  pic.kind = model::ObjectKind::Picture;
  pic.mediaBytes = png.toStdString();
  doc->AddObject(pic);
  long objPos = doc->story().GetText(0, doc->story().Length()).find(u'\xFFFC');
  chars(objPos, objPos + 1, [](model::CharFormat& f) { f.object = 1; });
  long boxed = objPos + 2;
  chars(boxed, boxed + 5, [](model::CharFormat& f) { f.border = model::BorderFormat{1, 4, 0}; });

  return doc;
}

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void previewRendersTheModel() {
    auto doc = PreviewModel();
    QTextDocument out;
    desktop::RenderDocument(*doc, out);
    QTextBlock b = out.firstBlock();
    QCOMPARE(b.text(), QString("Title"));
    QTextCursor c(b);
    c.setPosition(b.position() + 1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(c.charFormat().fontPointSize(), 22.0);

    b = b.next();
    c.setPosition(b.position() + 1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    c.setPosition(b.position() + 7);  // the format of the character before the position
    QCOMPARE(c.charFormat().fontStretch(), 150);
    c.setPosition(b.position() + 12);
    QVERIFY(c.charFormat().isAnchor());
    QCOMPARE(c.charFormat().anchorHref(), QString("https://example.com"));
    QCOMPARE(c.charFormat().toolTip(), QString("the tip"));

    // The list paragraph's number, hung in front of its text.
    b = b.next();
    QCOMPARE(b.text(), QString("1.\titem"));
    c.setPosition(b.position() + 1);
    QVERIFY(c.charFormat().boolProperty(desktop::kListLabelProperty));
    QVERIFY(b.blockFormat().textIndent() < 0);

    QTextTable* table = nullptr;
    QTextFrame* box = nullptr;
    for (QTextFrame* f : out.rootFrame()->childFrames()) {
      if (auto* t = qobject_cast<QTextTable*>(f))
        table = t;
      else
        box = f;
    }
    QVERIFY(table);
    QCOMPARE(table->rows(), 1);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->format().borderBrush().color(), QColor(Qt::black));
    auto cellText = [&](int col) {
      QTextTableCell cell = table->cellAt(0, col);
      QTextCursor cc = cell.firstCursorPosition();
      cc.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      return cc.selectedText();
    };
    QCOMPARE(cellText(0), QString("A0") + QChar(QChar::ParagraphSeparator) + "A");
    QCOMPARE(cellText(1), QString("B"));

    // The picture: an image of its own bytes at the object's place.
    QTextBlock picBlock = out.findBlock(table->lastPosition() + 1);
    QCOMPARE(picBlock.text().left(4), QString("pic "));
    c.setPosition(picBlock.position() + 5);
    QVERIFY(c.charFormat().isImageFormat());
    QString name = c.charFormat().toImageFormat().name();
    QCOMPARE(out.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size(),
             QSize(4, 3));

    // A wholly bordered paragraph stands in a box of its own.
    QVERIFY(box);
    QCOMPARE(box->frameFormat().border(), 1.0);
    QCOMPARE(out.findBlock(box->firstPosition()).text(), QString("boxed"));
    // No empty paragraphs around the table or the box; Qt keeps one block after the last frame.
    QCOMPARE(out.blockCount(), 9);
  }

  void previewShowsRunColours() {
    // A run's own colour shows as its text's; a run without one (w:color "auto" reads as
    // none) has the default. Highlight shows as the text's background.
    auto coloured = std::make_shared<model::Doc>();
    coloured->ReplaceText(0, 0, u"red auto");
    coloured->EditChars(0, 3, [&](model::CharFormat& f) {
      f.color = host::RGB(255, 0, 0);
      f.highlight = 7;  // yellow
    });
    QTextDocument shown;
    desktop::RenderDocument(*coloured, shown);
    QTextCursor cc(&shown);
    cc.setPosition(1);
    QCOMPARE(cc.charFormat().foreground().color(), QColor(255, 0, 0));
    QCOMPARE(cc.charFormat().background().color(), QColor(255, 255, 0));
    cc.setPosition(6);
    QCOMPARE(cc.charFormat().foreground().style(), Qt::NoBrush);
  }

  // Equations as their linear text, and the other markup a file keeps: shown as the word
  // processor shows it, hidden where it shows nothing, marked where the view cannot draw it.
  void keptMarkupAndEquationsAsText() {
    const std::pair<const char16_t*, QString> formulas[] = {
        {u"\\frac{a+b}{2}", "(a+b)/2"},
        {u"\\frac{1}{2}mv^2", "1/2 mv^2"},
        {u"x^{2} + y_{i}", "x^2+y_i"},
        {u"\\sqrt{2gh}", "√(2gh)"},
        {u"\\sum_{i=1}^{n} i", "∑_(i=1)^n i"},
        {u"\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}", "(■(a&b@c&d))"},
    };
    for (const auto& [latex, linear] : formulas) {
      auto omml = convert::math::LatexToOmml(latex, false);
      QVERIFY(omml);
      QCOMPARE(desktop::LinearMath(*omml), linear);
    }
    using desktop::KeptLook;
    const std::tuple<const char*, KeptLook::Kind, QString> kept[] = {
        {"<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>", KeptLook::Hidden, ""},
        {"<w:fldChar w:fldCharType=\"begin\"/>", KeptLook::Hidden, ""},
        {"<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>3</w:t></w:r></w:fldSimple>", KeptLook::Text,
         "3"},
        {"<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent><w:r><w:t>filled"
         "</w:t></w:r></w:sdtContent></w:sdt>",
         KeptLook::Text, "filled"},
        {"<w:sym w:font=\"Symbol\" w:char=\"F061\"/>", KeptLook::Text, "α"},
        {"<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>", KeptLook::Math, "x"},
        {"<w:pict><v:shape/></w:pict>", KeptLook::Unknown, "drawing"},
        {"<w:footnoteReference w:id=\"2\"/>", KeptLook::Unknown, "note"},
        {"<w14:unknownThing/>", KeptLook::Unknown, "w14:unknownThing"},
    };
    for (const auto& [xml, kind, text] : kept) {
      KeptLook look = desktop::LookOfKept(xml);
      QVERIFY2(look.kind == kind, xml);
      QCOMPARE(look.text, text);
    }
  }

  // The chat answers pasted and converted with the defaults, then saved and opened again:
  // the view holds the document's text, every paragraph and cell, and draws each
  // equation as text where the file holds it.
  void viewHoldsTheDocumentsTextForTheAnswers() {
    QDir answers(VANTREL_SOURCE_DIR "/tests/data/answers");
    const QStringList names = answers.entryList({"*.md"}, QDir::Files);
    QVERIFY(names.size() >= 3);
    int equationsSeen = 0;
    for (const QString& name : names) {
      QFile f(answers.filePath(name));
      QVERIFY(f.open(QIODevice::ReadOnly));
      Host h;
      QVERIFY(h.window->NewFromText(QString::fromUtf8(f.readAll())));
      h.ClickVantrel()->OKButton()->click();
      QString saved = h.dir.filePath("saved.docx");
      for (bool reopened : {false, true}) {
        if (reopened) {
          QVERIFY(h.window->SaveTo(saved));
          QVERIFY(h.window->OpenFile(saved));
        }
        int equations = 0;
        QStringList drawn;
        QString view = ViewText(*h.window->preview()->document(), &drawn);
        QString doc = DocText(ModelOf(h), &equations);
        if (view != doc)
          qWarning("%s: view\n%s\ndocument\n%s", qPrintable(name), qPrintable(view),
                   qPrintable(doc));
        QCOMPARE(view, doc);
        QCOMPARE(drawn.size(), equations);
        for (const QString& e : drawn) QVERIFY2(!e.trimmed().isEmpty(), qPrintable(name));
        equationsSeen += equations;
      }
      QVERIFY(h.services.boxes.empty());
    }
    QVERIFY(equationsSeen > 0);
  }

  // What the file says of lists, quotes and equations set apart, as the view draws them:
  // numbers resumed after nested bullets and started where the Markdown starts them.
  void listsQuotesAndEquationsAsTheFileSays() {
    Host h;
    QVERIFY(h.window->OpenFile(h.WriteFile(
        "l.md",
        "1. one\n2. two\n   - inner\n   - inner\n3. three\n\ntext\n\n7. seven\n8. eight\n\n"
        "> quoted\n\n$$x^2 + \\frac{a}{b}$$\n")));
    FrmaddinWindow* w = h.ClickVantrel();
    w->CmdSelectAll(0)->click();
    w->OKButton()->click();
    QStringList labels;
    QTextBlock quote, display;
    QTextDocument* view = h.window->preview()->document();
    for (QTextBlock b = view->begin(); b.isValid(); b = b.next()) {
      QTextBlock::iterator it = b.begin();
      if (!it.atEnd() && it.fragment().charFormat().boolProperty(desktop::kListLabelProperty))
        labels << it.fragment().text().trimmed();
      if (b.text() == "quoted") quote = b;
      if (b.text().startsWith("x^2")) display = b;
    }
    QCOMPARE(labels, (QStringList{"1.", "2.", "o", "o", "3.", "7.", "8."}));
    QVERIFY(quote.isValid());
    QVERIFY(quote.blockFormat().leftMargin() > 0);
    QTextCursor c(quote);
    c.setPosition(quote.position() + 1);
    QVERIFY(c.charFormat().fontItalic());
    QCOMPARE(c.charFormat().foreground().color(), QColor(0x40, 0x40, 0x40));
    QVERIFY(display.isValid());
    QCOMPARE(display.text(), QString("x^2+a/b"));
    QCOMPARE(display.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  }

  // The page is drawn the same in a dark desktop theme as in a light one: white, with the
  // document's own colours, code text and table borders on it.
  void themeDoesNotReachThePage() {
    const QString md = "text\n\n```\ncode line\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n";
    auto shot = [&](const QPalette& palette) {
      QPalette before = QApplication::palette();
      QApplication::setPalette(palette);
      Host h;
      h.window->resize(600, 400);
      [&] { QVERIFY(h.window->OpenFile(h.WriteFile("t.md", md))); }();
      h.ClickVantrel()->OKButton()->click();
      QCoreApplication::processEvents();
      QImage img = h.window->preview()->viewport()->grab().toImage();
      QApplication::setPalette(before);
      return img;
    };
    QPalette dark;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
      dark.setColor(role, QColor(0x20, 0x20, 0x20));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    QImage light = shot(QApplication::style()->standardPalette());
    QImage darkShot = shot(dark);
    QCOMPARE(QColor(darkShot.pixel(2, darkShot.height() - 3)), QColor(Qt::white));
    QCOMPARE(darkShot, light);
  }

  // A picture read back from a saved package: the model keeps its relationship only, and
  // the preview finds its bytes in the package. Saving goes through the .docx layer.
  void savedPictureShowsAfterReopening() {
    Host h;
    QString md = h.WriteFile("pic.md", "see");
    QVERIFY(h.window->OpenFile(md));
    auto doc = h.app.ActiveDocument();
    QImage img(6, 5, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    img.save(&buf, "PNG");
    auto* d = dynamic_cast<model::DocumentHost*>(doc.get())->doc().get();
    model::ObjectInfo pic;
    pic.kind = model::ObjectKind::Picture;
    pic.mediaBytes = png.toStdString();
    pic.mediaExt = "png";
    pic.widthPx = 6;
    pic.heightPx = 5;
    uint32_t id = d->AddObject(pic);
    d->ReplaceText(3, 3, u"\xFFFC");
    d->EditChars(3, 4, [&](model::CharFormat& f) { f.object = id; });
    QString saved = h.dir.filePath("pic.docx");
    QVERIFY(h.window->SaveTo(saved));
    QVERIFY(h.services.boxes.empty());
    QVERIFY(h.window->OpenFile(saved));
    QTextDocument* out = h.window->preview()->document();
    QTextCursor c(out);
    c.setPosition(4);
    QVERIFY(c.charFormat().isImageFormat());
    QImage shown =
        out->resource(QTextDocument::ImageResource, QUrl(c.charFormat().toImageFormat().name()))
            .value<QImage>();
    QCOMPARE(shown.size(), QSize(6, 5));
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(Qt::blue));
  }
};

int RunPreviewTest(int argc, char** argv) {
  PreviewTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace desktop_test

#include "preview_test.moc"
