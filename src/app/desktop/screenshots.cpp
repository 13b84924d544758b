// vantrel-desktop-shots [DIR [FILE]]: opens a sample Markdown document (or FILE) in the host
// window, converts it through the add-in's button and the dialog's OK, and writes PNG
// pictures into DIR (default: docs): the main window with the converted document
// (desktop-main.png), the dialog while the run goes through its steps (desktop-dialog.png),
// and the Edit menu with Undo Conversion (desktop-undo.png). The app's own texts are the
// English of the code, whatever the machine's language.
// Then the road of a chat answer, in a light and a dark desktop theme, in English and in
// Chinese: the empty window (desktop-empty-LANG.png), and an answer with code, a table, a
// formula and a quote pasted (Ctrl+V), before and after the conversion side by side
// (desktop-paste-THEME-LANG.png).
// Runs on the offscreen platform unless another is set; message boxes are listed, not shown.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>

#include "face_icons.h"
#include "main_window.h"
#include "platform/http.h"
#include "qt_services.h"
#include "translations.h"

namespace {

// The app's services, except that message boxes are listed on standard error instead of
// shown, nothing is fetched from the network, and downloads would go to a scratch folder.
class ShotServices : public desktop::QtServices {
 public:
  explicit ShotServices(std::string folder) : folder_(std::move(folder)) {}
  int MsgBox(const std::string& prompt, int, const std::string&) override {
    std::fprintf(stderr, "message box: %s\n", prompt.c_str());
    ++boxes;
    return 1;
  }
  std::string LibraryFolder() override { return folder_; }
  platform::HttpClient& Http() override { return offline_; }
  int boxes = 0;

 private:
  struct Offline : platform::HttpClient {
    std::unique_ptr<platform::HttpResponse> Get(const platform::HttpRequest&,
                                                std::string& failure) override {
      failure = "offline";
      return nullptr;
    }
  } offline_;
  std::string folder_;
};

const char* const kSample = R"(Vantrel 使用示例
================

把文档里的 Markdown 标记变成文档自己的格式：**粗体**、*斜体*、***粗斜体***、~~删除线~~ 和 `行内代码`。

## 列表与任务

- 第一项
- 第二项
- [x] 已完成的任务
- [ ] 未完成的任务

1. 打开文档
2. 按工具栏上的 Vantrel 按钮
3. 选好转换类型后按确定

## 表格

| 名称 | 数量 | 说明 |
|------|-----:|------|
| 苹果 | 12 | 红色 |
| 香蕉 | 7 | 黄色 |

## 代码块

```
int main() {
  return 0;
}
```

---

| 以竖线开头的段落加上边框和灰色底纹

参见 [Vantrel 项目](https://example.com/vantrel "项目主页")，以及脚注[^1]。

![示意图](@PICTURE@ "图 1 示意图")

[^1]: 脚注的文字显示为链接的提示。
)";

// Chat answers as they are copied from the chat window: plain Markdown.
const char* const kAnswerEn = R"(### Binary search in Python

> **Note:** the list must be sorted first.

Each step halves the range, so a list of $n$ items takes at most $\lceil \log_2 n \rceil$ steps:

$$T(n) = T\left(\frac{n}{2}\right) + O(1)$$

```python
def search(items, x):
    lo, hi = 0, len(items)
    while lo < hi:
        mid = (lo + hi) // 2
        if items[mid] < x:
            lo = mid + 1
        else:
            hi = mid
    return lo
```

| Items | Steps |
|------:|------:|
| 1,000 | 10 |
| 1,000,000 | 20 |

1. Sort the list once.
2. Search as often as needed.
)";

const char* const kAnswerZh = R"(### 二分查找

> **提示**：列表必须先排好序。

每一步把范围减半，所以 $n$ 个元素最多查找 $\lceil \log_2 n \rceil$ 次：

$$T(n) = T\left(\frac{n}{2}\right) + O(1)$$

```python
def search(items, x):
    lo, hi = 0, len(items)
    while lo < hi:
        mid = (lo + hi) // 2
        if items[mid] < x:
            lo = mid + 1
        else:
            hi = mid
    return lo
```

| 元素个数 | 查找次数 |
|-------:|-------:|
| 1,000 | 10 |
| 1,000,000 | 20 |

1. 先把列表排序一次。
2. 之后可以反复查找。
)";

QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x2B, 0x2D, 0x31), base(0x1E, 0x1F, 0x22), text(0xE8, 0xE8, 0xE8);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, QColor(0x3B, 0x82, 0xC4));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
  return p;
}

QImage SamplePicture() {
  QImage img(360, 140, QImage::Format_ARGB32);
  img.fill(QColor(0xF4, 0xF7, 0xFB));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const int heights[] = {40, 75, 60, 100, 85};
  const QColor colors[] = {QColor(0x3B, 0x82, 0xC4), QColor(0xF5, 0xA6, 0x23)};
  for (int i = 0; i < 5; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(colors[i % 2]);
    p.drawRoundedRect(QRectF(30 + i * 64, 125 - heights[i], 40, heights[i]), 4, 4);
  }
  p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
  p.drawLine(20, 126, 340, 126);
  return img;
}

// What the window system would draw around the window: the offscreen platform draws none.
QImage Framed(QWidget* w, bool minMax) {
  QPixmap client = w->grab();
  const int bar = 30;
  QImage out(client.width() + 2, client.height() + bar + 1, QImage::Format_ARGB32);
  out.fill(QColor(0x9A, 0xA4, 0xB0));
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  // The title bar in the theme's colours.
  QColor top = w->palette().color(QPalette::Window).lighter(108);
  QLinearGradient g(0, 0, 0, bar);
  g.setColorAt(0, top);
  g.setColorAt(1, top.darker(106));
  p.fillRect(QRect(1, 1, client.width(), bar - 1), g);
  p.drawPixmap(8, (bar - 16) / 2, w->windowIcon().pixmap(16, 16));
  QString title = w->windowTitle().replace("[*]", w->isWindowModified() ? "*" : "");
  QFont f = w->font();
  f.setPointSizeF(9.5);
  p.setFont(f);
  p.setPen(w->palette().color(QPalette::WindowText));
  p.drawText(QRect(30, 0, client.width() - 120, bar), Qt::AlignVCenter | Qt::AlignLeft, title);
  QStringList glyphs = minMax ? QStringList{"—", "☐", "✕"} : QStringList{"✕"};
  int x = client.width() - 26;
  for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it, x -= 34)
    p.drawText(QRect(x, 0, 24, bar), Qt::AlignCenter, *it);
  p.drawPixmap(1, bar, client);
  return out;
}

// The framed window with one of its menu bar's menus open, as the user sees it.
QImage WithMenuOpen(QMainWindow* w, QMenu* menu) {
  QImage out = Framed(w, true);
  QAction* title = menu->menuAction();
  QRect at = w->menuBar()->actionGeometry(title);
  QPoint below = w->menuBar()->mapTo(w, at.bottomLeft());
  menu->popup(w->mapToGlobal(below));
  QCoreApplication::processEvents();
  QPainter p(&out);
  const int bar = 30;  // Framed's title bar
  p.fillRect(QRect(at.topLeft() + QPoint(1, bar + w->menuBar()->y()), at.size()),
             w->palette().color(QPalette::Highlight));
  p.setPen(w->palette().color(QPalette::HighlightedText));
  p.setFont(w->menuBar()->font());
  p.drawText(QRect(at.topLeft() + QPoint(1, bar + w->menuBar()->y()), at.size()),
             Qt::AlignCenter | Qt::TextShowMnemonic, title->text());
  QPixmap shown = menu->grab();
  p.drawPixmap(below + QPoint(1, bar), shown);
  p.setPen(QColor(0x9A, 0xA4, 0xB0));
  p.drawRect(QRect(below + QPoint(1, bar), shown.size()).adjusted(0, 0, -1, -1));
  menu->hide();
  return out;
}

// Two pictures side by side, with a gap, each under a caption.
QImage SideBySide(const QImage& left, const QImage& right, const QString& leftCaption,
                  const QString& rightCaption, const QPalette& palette) {
  const int gap = 16, caption = 28;
  QImage out(left.width() + gap + right.width(), caption + std::max(left.height(), right.height()),
             QImage::Format_ARGB32);
  out.fill(palette.color(QPalette::Window));
  QPainter p(&out);
  QFont f;
  f.setFamilies({"Noto Sans CJK SC", "DejaVu Sans"});
  f.setPointSizeF(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(palette.color(QPalette::WindowText));
  p.drawText(QRect(0, 0, left.width(), caption), Qt::AlignCenter, leftCaption);
  p.drawText(QRect(left.width() + gap, 0, right.width(), caption), Qt::AlignCenter, rightCaption);
  p.drawImage(0, caption, left);
  p.drawImage(left.width() + gap, caption, right);
  return out;
}

// The road of a pasted answer in one theme and language: the empty window, Paste, then the
// toolbar button and OK with the default choice.
bool PasteShots(const QString& outDir, bool dark, bool chinese, const QString& folder) {
  QPalette before = QApplication::palette();
  QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
  std::unique_ptr<desktop::Translations> zh;
  if (chinese)
    zh = std::make_unique<desktop::Translations>(QLocale(QLocale::Chinese, QLocale::China));
  QString lang = chinese ? "zh" : "en";
  ShotServices services(folder.toStdString());
  desktop::DesktopApplication app;
  QTemporaryDir tmp;
  bool ok = true;
  {
    desktop::MainWindow window(app, services, tmp.filePath("commandbars"));
    window.resize(760, 900);
    window.show();
    QCoreApplication::processEvents();
    if (!dark)
      ok = Framed(&window, true).save(QDir(outDir).filePath("desktop-empty-" + lang + ".png"));

    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(chinese ? kAnswerZh : kAnswerEn));
    QGuiApplication::clipboard()->setMimeData(mime);
    window.pasteAction()->trigger();
    window.preview()->document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    QImage pasted = Framed(&window, true);

    desktop::CommandBarView::Buttons(window.commandBars().toolBars().at(0)).at(0)->click();
    desktop::FrmaddinWindow* dialog = window.frmaddin().window();
    if (!dialog) return false;
    dialog->OKButton()->click();
    dialog->CancelButton()->click();
    window.preview()->document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    QImage converted = Framed(&window, true);
    QString name = QString("desktop-paste-%1-%2.png").arg(dark ? "dark" : "light", lang);
    ok = ok && !window.preview()->toPlainText().isEmpty() &&
         SideBySide(pasted, converted, chinese ? "粘贴后" : "Pasted",
                    chinese ? "按 Vantrel 和确定之后" : "After Vantrel and OK",
                    QApplication::palette())
             .save(QDir(outDir).filePath(name));
  }
  QApplication::setPalette(before);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  QString outDir =
      QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("docs")).absolutePath();
  QDir().mkpath(outDir);

  QTemporaryDir tmp;
  QString picture = tmp.filePath("chart.png");
  SamplePicture().save(picture);
  QString sample = tmp.filePath("示例.md");
  QFile f(sample);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(QString::fromUtf8(kSample).replace("@PICTURE@", picture).toUtf8());
  f.close();

  ShotServices services(tmp.filePath("data").toStdString());
  desktop::DesktopApplication app;
  desktop::MainWindow window(app, services, tmp.filePath("commandbars"));
  window.resize(920, 860);
  window.show();
  QString file = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : sample;
  if (!window.OpenFile(file)) return 1;
  QCoreApplication::processEvents();

  // As the user does it: the toolbar button, then OK with the default choice.
  QToolBar* bar = window.commandBars().toolBars().at(0);
  desktop::CommandBarView::Buttons(bar).at(0)->click();
  desktop::FrmaddinWindow* dialog = window.frmaddin().window();
  if (!dialog) {
    std::fprintf(stderr, "bars %zu connected %d\n", window.commandBars().toolBars().size(),
                 window.connected());
    return 1;
  }
  // The dialog as it stands while the bullet lists are converted.
  QImage during;
  dialog->form().onStep = [&](const dialog::Step& step) {
    if (step.number == 10) during = Framed(dialog, false);
  };
  dialog->OKButton()->click();
  dialog->form().onStep = nullptr;
  QCoreApplication::processEvents();
  // The whole document laid out, so that the view stands as it will; the status bar as it
  // reads once "Opened ..." has gone.
  window.preview()->document()->documentLayout()->documentSize();
  window.statusBar()->clearMessage();
  QCoreApplication::processEvents();

  QMenu* edit = nullptr;
  for (QAction* a : window.menuBar()->actions())
    if (a->menu() && a->menu()->actions().contains(window.undoAction())) edit = a->menu();
  bool ok = !during.isNull() && edit &&
            Framed(&window, true).save(QDir(outDir).filePath("desktop-main.png")) &&
            during.save(QDir(outDir).filePath("desktop-dialog.png")) &&
            WithMenuOpen(&window, edit).save(QDir(outDir).filePath("desktop-undo.png"));
  window.hide();
  for (bool dark : {false, true})
    for (bool chinese : {false, true})
      ok = ok && PasteShots(outDir, dark, chinese, tmp.filePath("data"));
  return ok ? 0 : 1;
}
