// The conversion dialog drawn with Qt: a fixed-size modeless window over the toolkit-free
// dialog state, and the one instance the add-in's button shows.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

#include "dialog/form_instance.h"
#include "dialog/frmaddin.h"
#include "dialog/layout.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace desktop {

// A check box that a click only ever ticks or clears, as the dialog's boxes behave; the
// grayed state (value 2) comes only from the program.
class OptionBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;
  static int ValueOf(Qt::CheckState s);
  static Qt::CheckState StateOf(int value);

 protected:
  void nextCheckState() override;
};

class FrmaddinWindow : public QDialog {
  Q_OBJECT
 public:
  FrmaddinWindow(host::Application& app, platform::Services& services);
  ~FrmaddinWindow() override;

  dialog::Frmaddin& form() { return form_; }
  OptionBox* Chk_Type(int index) const { return boxes_.at(static_cast<size_t>(index)); }
  QPushButton* CmdSelectAll(int index) const { return select_.at(static_cast<size_t>(index)); }
  QPushButton* OKButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLabel* Labtip() const { return labtip_; }
  QLabel* Label1() const { return label1_; }
  QGroupBox* Frame1() const { return frame_; }
  QGroupBox* Frame2() const { return frame2_; }
  bool running() const { return running_; }
  // Cancel was pressed during the run under way: it stops before its next step.
  bool cancelRequested() const { return cancelRequested_; }

  // Twips to pixels: 15 twips a pixel at 96 dpi, more on a denser screen.
  int Px(int twips) const;

  // Closes and discards the dialog; a run under way finishes first, with the window hidden.
  void Discard();
  // Another window's run is under way: OK stays disabled meanwhile.
  void SetRunLock(bool locked);
  // A new document: the label starts again from "就绪". Nothing happens during a run.
  void ResetLabtip();

 signals:
  void runStarted();
  void runFinished(bool cancelled);
  void discarded();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape: as Cancel

 private:
  void OKButton_Click();
  void CancelButton_Click();
  void CmdSelectAll_Click(int index);
  void ShowBoxes();
  // Building the window's controls, placed in twips as the form lays them out.
  void Place(QWidget* w, const dialog::TwipsRect& r);
  QPushButton* MakeButton(QWidget* parent, const char* caption, const dialog::TwipsRect& r,
                          const QString& name);
  void BuildBoxes();
  void BuildLabels();

  dialog::Frmaddin form_;
  double scale_ = 1.0;
  std::array<OptionBox*, dialog::kOptionCount> boxes_{};
  std::array<QPushButton*, 2> select_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* labtip_ = nullptr;
  QLabel* label1_ = nullptr;
  QGroupBox* frame_ = nullptr;
  QGroupBox* frame2_ = nullptr;
  bool running_ = false;
  bool cancelRequested_ = false;
  bool cancelled_ = false;
  bool runLock_ = false;
  bool discardAfterRun_ = false;
  bool discarded_ = false;
};

// The dialog's one instance for the add-in's lifetime, as the connection reaches it.
class FrmaddinInstance : public QObject, public dialog::FormInstance {
  Q_OBJECT
 public:
  // `centreOn`: the window the dialog is centred on when it is created (the host's).
  FrmaddinInstance(host::Application& app, platform::Services& services,
                   QWidget* centreOn = nullptr);
  ~FrmaddinInstance() override;

  void Show() override;
  void Unload() override;
  void ResetLabtip();

  FrmaddinWindow* window() const { return window_; }
  bool runUnderWay() const { return runs_ > 0; }

 signals:
  void runStarted();
  void runFinished(bool cancelled);

 private:
  host::Application& app_;
  platform::Services& services_;
  QPointer<QWidget> centreOn_;
  QPointer<FrmaddinWindow> window_;
  int runs_ = 0;
};

}  // namespace desktop
