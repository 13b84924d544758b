// The preview: the model drawn as a Qt text document, and a picture read back from a
// saved package.
#include "desktop_fixture.h"

namespace desktop_test {

namespace {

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

    b = b.next();
    QCOMPARE(b.text(), QString("item"));
    QVERIFY(b.textList());
    QCOMPARE(b.textList()->format().style(), QTextListFormat::ListDecimal);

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
    // A run's own colour rides among the properties the model does not interpret; "auto" is
    // the default colour. Highlight shows as the text's background.
    auto coloured = std::make_shared<model::Doc>();
    coloured->ReplaceText(0, 0, u"red auto");
    uint32_t red = coloured->AddBlob(docx::PackExtra("", "<w:color w:val=\"FF0000\"/>"));
    uint32_t automatic = coloured->AddBlob(docx::PackExtra("", "<w:color w:val=\"auto\"/>"));
    coloured->EditChars(0, 3, [&](model::CharFormat& f) {
      f.extra = red;
      f.highlight = 7;  // yellow
    });
    coloured->EditChars(4, 8, [&](model::CharFormat& f) { f.extra = automatic; });
    QTextDocument shown;
    desktop::RenderDocument(*coloured, shown);
    QTextCursor cc(&shown);
    cc.setPosition(1);
    QCOMPARE(cc.charFormat().foreground().color(), QColor(255, 0, 0));
    QCOMPARE(cc.charFormat().background().color(), QColor(255, 255, 0));
    cc.setPosition(6);
    QCOMPARE(cc.charFormat().foreground().style(), Qt::NoBrush);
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
