// vantrel-desktop-shots [DIR [FILE]]: opens a sample Markdown document (or FILE) in the host
// window, converts it through the add-in's button and the dialog's OK, and writes PNG
// pictures into DIR (default: docs): the main window with the converted document
// (desktop-main.png), the dialog while the run goes through its steps (desktop-dialog.png),
// and the Edit menu with Undo Conversion (desktop-undo.png). The app's own texts are the
// English of the code, whatever the machine's language.
// Runs on the offscreen platform unless another is set; message boxes are listed, not shown.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>

#include "face_icons.h"
#include "main_window.h"
#include "platform/http.h"
#include "qt_services.h"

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
  QLinearGradient g(0, 0, 0, bar);
  g.setColorAt(0, QColor(0xF2, 0xF4, 0xF7));
  g.setColorAt(1, QColor(0xDD, 0xE2, 0xE8));
  p.fillRect(QRect(1, 1, client.width(), bar - 1), g);
  p.drawPixmap(8, (bar - 16) / 2, w->windowIcon().pixmap(16, 16));
  QString title = w->windowTitle().replace("[*]", w->isWindowModified() ? "*" : "");
  QFont f = w->font();
  f.setPointSizeF(9.5);
  p.setFont(f);
  p.setPen(QColor(0x20, 0x20, 0x20));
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
  return ok ? 0 : 1;
}
