#include "command_bar_view.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "face_icons.h"
#include "host/ignoring.h"
#include "platform/atomic_file.h"

namespace desktop {

namespace {

Qt::ToolBarArea AreaOf(int position) {
  switch (position) {
    case host::msoBarLeft:
      return Qt::LeftToolBarArea;
    case host::msoBarRight:
      return Qt::RightToolBarArea;
    case host::msoBarBottom:
      return Qt::BottomToolBarArea;
    default:
      return Qt::TopToolBarArea;  // top, and floating, which this host docks on top
  }
}

Qt::ToolButtonStyle ButtonStyleOf(int style) {
  switch (style) {
    case host::msoButtonCaption:
    case host::msoButtonWrapCaption:
      return Qt::ToolButtonTextOnly;
    case host::msoButtonIconAndCaption:
    case host::msoButtonIconAndWrapCaption:
      return Qt::ToolButtonTextBesideIcon;
    case host::msoButtonIconAndCaptionBelow:
    case host::msoButtonIconAndWrapCaptionBelow:
      return Qt::ToolButtonTextUnderIcon;
    default:
      return Qt::ToolButtonIconOnly;  // automatic and icon: a toolbar shows the face
  }
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr const char* kButtonName = "CommandBarButton";

}  // namespace

CommandBarView::CommandBarView(QMainWindow* window, std::shared_ptr<model::CommandBarSet> bars,
                               QString file, platform::Services& services)
    : QObject(window),
      window_(window),
      bars_(std::move(bars)),
      file_(std::move(file)),
      services_(services) {
  if (!file_.isEmpty()) {
    QFile f(file_);
    if (f.open(QIODevice::ReadOnly)) bars_->Load(f.readAll().toStdString());
  }
  bars_->onChanged = [this] { Changed(); };
  Rebuild();
}

CommandBarView::~CommandBarView() {
  if (bars_) bars_->onChanged = nullptr;
}

void CommandBarView::Changed() {
  Save();
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (clicks_ == 0) Rebuild();  // else the click rebuilds when it returns
  });
}

// Written after every change, so that bars survive an app that ends without disconnecting
// the add-in: that is when a stale bar is met at the next start.
void CommandBarView::Save() {
  if (file_.isEmpty()) return;
  QDir().mkpath(QFileInfo(file_).absolutePath());
  // Settings only: a failed write leaves the last ones, and the session goes on without.
  platform::WriteFileAtomic(QFile::encodeName(file_).toStdString(), bars_->Save());
}

void CommandBarView::Rebuild() {
  rebuildPending_ = false;
  for (QToolBar* t : toolBars_) {
    window_->removeToolBar(t);
    t->deleteLater();
  }
  toolBars_.clear();
  for (long i = 1; i <= bars_->Count(); ++i) {
    auto bar = bars_->Item(i);
    if (!bar->Visible()) continue;
    auto* t = new QToolBar(Q(bar->Name()), window_);
    t->setObjectName("CommandBar:" + Q(bar->Name()));
    t->setMovable(false);
    t->toggleViewAction()->setVisible(false);  // shown and hidden through the bar only
    auto controls = bar->Controls();
    for (long k = 1; k <= controls->Count(); ++k) {
      auto button = controls->Item(k);
      auto* a = new QAction(FaceIcon(button->FaceId()), Q(button->Caption()), t);
      a->setToolTip(Q(button->TooltipText().empty() ? button->Caption() : button->TooltipText()));
      connect(a, &QAction::triggered, this, [this, button] { Click(button); });
      // Each button keeps its own style; the toolbar's single style would overrule it.
      auto* tb = new QToolButton(t);
      tb->setObjectName(kButtonName);
      tb->setDefaultAction(a);
      tb->setToolButtonStyle(ButtonStyleOf(button->Style()));
      tb->setIconSize(t->iconSize());
      tb->setAutoRaise(true);
      t->addWidget(tb);
    }
    window_->addToolBar(AreaOf(bar->Position()), t);
    t->show();
    toolBars_.push_back(t);
  }
}

std::vector<QToolButton*> CommandBarView::Buttons(QToolBar* bar) {
  std::vector<QToolButton*> out;
  for (auto* b : bar->findChildren<QToolButton*>(kButtonName, Qt::FindDirectChildrenOnly))
    out.push_back(b);
  return out;
}

void CommandBarView::Click(const std::shared_ptr<host::CommandBarButton>& button) {
  ++clicks_;
  try {
    button->Execute();
  } catch (const std::exception& e) {
    services_.MsgBox(e.what(), platform::vbCritical, "Vantrel");
  }
  if (--clicks_ == 0 && rebuildPending_) QTimer::singleShot(0, this, [this] { Rebuild(); });
}

void CommandBarView::FillMenu(QMenu* menu) {
  for (long i = 1; i <= bars_->Count(); ++i) {
    auto bar = bars_->Item(i);
    QAction* show = menu->addAction(Q(bar->Name()));
    show->setCheckable(true);
    show->setChecked(bar->Visible());
    connect(show, &QAction::toggled, this, [bar](bool on) {
      host::Ignoring([&] { bar->SetVisible(on); });  // deleted meanwhile
    });
  }
  if (bars_->Count() == 0) return;
  menu->addSeparator();
  for (long i = 1; i <= bars_->Count(); ++i) {
    auto bar = bars_->Item(i);
    QString name = Q(bar->Name());
    QAction* del = menu->addAction(tr("Delete Toolbar “%1”").arg(name));
    connect(del, &QAction::triggered, this, [this, bar, name] {
      // A deleted bar is gone with its buttons (only an add-in's comes back, by connecting
      // the add-in again): ask first.
      constexpr int vbOKCancel = 1, vbQuestion = 32, vbOK = 1;
      QString question = tr("Delete the toolbar “%1” and its buttons?\n\nAn add-in's toolbar "
                            "can be brought back under View › Toolbars.")
                             .arg(name);
      if (services_.MsgBox(question.toStdString(), vbOKCancel | vbQuestion, "Vantrel") != vbOK)
        return;
      host::Ignoring([&] { bar->Delete(); });
    });
  }
}

}  // namespace desktop
