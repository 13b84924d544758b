// The conversion dialog drawn with Writer's own dialog toolkit: the controls, captions,
// layout and defaults every front end shares (dialog/layout.h, dialog/frmaddin.h), modeless,
// one per document window. OK runs the conversion on that window's document.
#include "host_uno/dialog.h"

#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/MessageBoxType.hpp>
#include <com/sun/star/awt/PushButtonType.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XActionListener.hpp>
#include <com/sun/star/awt/XButton.hpp>
#include <com/sun/star/awt/XCheckBox.hpp>
#include <com/sun/star/awt/XControl.hpp>
#include <com/sun/star/awt/XControlContainer.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XMessageBoxFactory.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XTopWindowListener.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <cppuhelper/implbase2.hxx>
#include <rtl/ref.hxx>

#include <map>

#include "dialog/layout.h"
#include "host_uno/uno_text.h"

namespace host_uno {

using namespace css;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// Twips to the dialog toolkit's units (a quarter of the font's mean character width across,
// an eighth of its height down), for the dialog font of about 9 points.
sal_Int32 X(int twips) { return static_cast<sal_Int32>(twips / 22.5 + 0.5); }
// Adding 0.5 before the cast cuts off the fraction rounds a positive size to the nearest unit: 300
// twips are 10.71 units down and become 11, while across they are 13.33 and become 13.
sal_Int32 Y(int twips) { return static_cast<sal_Int32>(twips / 28.0 + 0.5); }

// "&" marks an access key in the shared captions; Writer's toolkit marks it with "~".
OUString Caption(const std::string& text) {
  std::string out;
  // Going byte by byte is fine for UTF-8 text, as "&" never occurs inside a longer sequence.
  // "&Start" becomes "~Start".
  for (char c : text) out += c == '&' ? '~' : c;
  return U8(out);
}

// Build inserts the boxes under these names, and ReadBoxes and WriteBoxes find them again by the
// same names, so the index is the only link between a box and its option.
std::string BoxName(int i) { return "Chk_Type" + std::to_string(i); }

// Declared ahead because the map of open dialogs names the class, and the class itself uses the
// map in Discard.
class Dialog;
// The open dialogs by frame. The map's reference keeps a dialog alive between calls, hidden ones
// included, until Discard removes it. The key is a bare pointer, which stays valid because the
// dialog holds a reference to its frame.
std::map<frame::XFrame*, rtl::Reference<Dialog>>& Open() {
  static std::map<frame::XFrame*, rtl::Reference<Dialog>> open;
  return open;
}

// One dialog for one frame. Build is called once, then Show as often as needed. The ticks live in
// the toolkit's model; values_ is a copy that must be refreshed with ReadBoxes before use and
// written back with WriteBoxes after a change.
class Dialog : public cppu::WeakImplHelper2<awt::XActionListener, awt::XTopWindowListener> {
 public:
  Dialog(Reference<uno::XComponentContext> context, Reference<frame::XFrame> frame, RunFn run)
      : context_(std::move(context)), frame_(std::move(frame)), run_(std::move(run)) {
    for (int i = 0; i < dialog::kOptionCount; ++i)
      values_[static_cast<size_t>(i)] = dialog::Option(i).defaultValue;
  }

  // Creates the model with its control models, then the control, then the peer, each needing the
  // one before. The caller must already hold a reference to this object: registering it as a
  // listener takes and may release references, and with no other holder that could delete it.
  void Build() {
    using namespace dialog::layout;
    auto smgr = context_->getServiceManager();
    model_.set(smgr->createInstanceWithContext("com.sun.star.awt.UnoControlDialogModel", context_),
               UNO_QUERY_THROW);
    model_->setPropertyValue("Title", Any(U8(kCaption)));
    model_->setPropertyValue("Width", Any(X(kClientWidth)));
    model_->setPropertyValue("Height", Any(Y(kClientHeight)));
    model_->setPropertyValue("Closeable", Any(true));
    model_->setPropertyValue("Moveable", Any(true));
    // The dialog model plays two parts: it creates the control models and it holds them by name.
    Reference<lang::XMultiServiceFactory> mf(model_, UNO_QUERY_THROW);
    Reference<container::XNameContainer> names(model_, UNO_QUERY_THROW);
    // dx and dy are the origin of the group box that r is measured from, or 0 for a rectangle
    // measured from the dialog. They are added in twips, before the conversion, so a position is
    // rounded only once.
    auto add = [&](const char* type, const std::string& name, dialog::TwipsRect r, int dx, int dy,
                   const OUString& label) {
      Reference<beans::XPropertySet> c(mf->createInstance(OUString::createFromAscii(type)),
                                       UNO_QUERY_THROW);
      c->setPropertyValue("PositionX", Any(X(r.left + dx)));
      c->setPropertyValue("PositionY", Any(Y(r.top + dy)));
      c->setPropertyValue("Width", Any(X(r.width)));
      c->setPropertyValue("Height", Any(Y(r.height)));
      c->setPropertyValue("Label", Any(label));
      names->insertByName(U8(name), Any(c));
      return c;
    };
    auto button = [&](const std::string& name, dialog::TwipsRect r, int dx, int dy,
                      const char* caption, const char* command) {
      auto b = add("com.sun.star.awt.UnoControlButtonModel", name, r, dx, dy, Caption(caption));
      // A standard button does nothing by itself. The ok and cancel presses arrive in
      // actionPerformed, which decides whether the dialog stays.
      b->setPropertyValue("PushButtonType",
                          Any(static_cast<sal_Int16>(awt::PushButtonType_STANDARD)));
      // Only noted here, since the buttons' controls don't exist yet; the commands are attached
      // once the dialog control has its model.
      commands_[name] = command;
    };
    add("com.sun.star.awt.UnoControlGroupBoxModel", "Frame1", kFrame1, 0, 0, U8(kFrameCaption));
    add("com.sun.star.awt.UnoControlGroupBoxModel", "Frame2", kFrame2, 0, 0, U8(kFrame2Caption));
    button("OKButton", kOKButton, 0, 0, kOKCaption, "ok");
    button("CancelButton", kCancelButton, 0, 0, kCancelCaption, "cancel");
    // The selection buttons and the boxes are laid out from their group box's corner, so its
    // position goes along as the offset.
    button("CmdSelectAll0", kCmdSelectAll[0], kFrame1.left, kFrame1.top, kSelectCaptions[0], "all");
    button("CmdSelectAll1", kCmdSelectAll[1], kFrame1.left, kFrame1.top, kSelectCaptions[1],
           "invert");
    auto warning =
        add("com.sun.star.awt.UnoControlFixedTextModel", "Label1", kLabel1, 0, 0, U8(kWarning));
    warning->setPropertyValue("MultiLine", Any(true));
    warning->setPropertyValue("TextColor", Any(static_cast<sal_Int32>(0xFF0000)));
    // Kept because the progress texts are written to this model and Label reads them back from it.
    label_ = add("com.sun.star.awt.UnoControlFixedTextModel", "Labtip", kLabtip, 0, 0, U8(kReady));
    for (int i = 0; i < dialog::kOptionCount; ++i) {
      bool extra = dialog::IsExtra(i);
      // The extra options come after the first kBoxCount ones and have a table of their own,
      // counted from 0: option kBoxCount uses kExtraBox[0] and stands in the second group box.
      dialog::TwipsRect r = extra ? kExtraBox[static_cast<size_t>(i - dialog::kBoxCount)]
                                  : kChkType[static_cast<size_t>(i)];
      const dialog::TwipsRect& in = extra ? kFrame2 : kFrame1;
      auto box = add("com.sun.star.awt.UnoControlCheckBoxModel", BoxName(i), r, in.left, in.top,
                     Caption(dialog::Option(i).caption));
      box->setPropertyValue("State", Any(static_cast<sal_Int16>(values_[static_cast<size_t>(i)])));
    }

    control_.set(smgr->createInstanceWithContext("com.sun.star.awt.UnoControlDialog", context_),
                 UNO_QUERY_THROW);
    // Setting the model creates a control for each control model, so getControl below finds the
    // buttons only after this.
    control_->setModel(Reference<awt::XControlModel>(model_, UNO_QUERY_THROW));
    Reference<awt::XControlContainer> cc(control_, UNO_QUERY_THROW);
    for (auto& [name, command] : commands_) {
      Reference<awt::XButton> b(cc->getControl(U8(name)), UNO_QUERY_THROW);
      // The command travels with the event, so one listener can serve the four buttons without
      // comparing controls.
      b->setActionCommand(U8(command));
      b->addActionListener(this);
    }
    auto toolkit = awt::Toolkit::create(context_);
    // With the document window as parent, the dialog belongs to that window and not to the desktop
    // at large.
    Reference<awt::XWindowPeer> parent(frame_->getContainerWindow(), UNO_QUERY);
    control_->createPeer(Reference<awt::XToolkit>(toolkit, UNO_QUERY_THROW), parent);
    // The peer is the real window and exists only after createPeer. Listening to it is what brings
    // the close box to windowClosing.
    Reference<awt::XTopWindow> top(control_->getPeer(), UNO_QUERY);
    if (top.is()) top->addTopWindowListener(this);
    // The window's end ends its dialog.
    frame_->addEventListener(
        Reference<lang::XEventListener>(static_cast<awt::XTopWindowListener*>(this)));
  }

  void Show() {
    // Also brings back a dialog that Cancel has hidden, with its ticks as they were.
    Reference<awt::XWindow>(control_, UNO_QUERY_THROW)->setVisible(true);
    Reference<awt::XTopWindow> top(control_->getPeer(), UNO_QUERY);
    if (top.is()) top->toFront();
  }

  // OK: the boxes as they stand, the run, its texts in the status label.
  std::string PressOK() {
    // The user's clicks change the model, not values_, so the boxes are read before the values are
    // passed on.
    ReadBoxes();
    // While this is set, actionPerformed ignores another OK, which the modeless dialog could
    // otherwise deliver in the middle of a run. It is cleared on an exception as well, or the
    // button would stay dead for the rest of the dialog's life.
    running_ = true;
    std::string last;
    try {
      last = run_(
          frame_, values_, [this](const std::string& text) { SetLabel(text); },
          [this](const std::string& prompt, int buttons) { MessageBox(prompt, buttons); });
    } catch (...) {
      running_ = false;
      throw;
    }
    running_ = false;
    return last;
  }

  std::string Label() {
    OUString text;
    label_->getPropertyValue("Label") >>= text;
    return S8(text);
  }

  // XActionListener
  void SAL_CALL actionPerformed(const awt::ActionEvent& e) override {
    if (e.ActionCommand == "ok") {
      if (!running_) PressOK();
    } else if (e.ActionCommand == "cancel") {
      // Cancel only hides. The dialog stays in the map and the next ShowDialog shows the same one
      // again.
      Reference<awt::XWindow>(control_, UNO_QUERY_THROW)->setVisible(false);
    } else {
      // Inverting starts from the ticks as the user left them, so the boxes are read first. Ticks
      // 1, 0, 1 become 0, 1, 0, or 1, 1, 1 for "all"; nothing shows until WriteBoxes.
      ReadBoxes();
      for (int& v : values_) {
        if (e.ActionCommand == "all")
          v = 1;
        else
          v = v == 0 ? 1 : 0;
      }
      WriteBoxes();
    }
  }
  void SAL_CALL disposing(const lang::EventObject& e) override {
    // The buttons and the dialog's window report their end here too, for instance during Discard.
    // Only the end of the document's frame is acted on.
    if (e.Source == Reference<uno::XInterface>(frame_, UNO_QUERY)) Discard();
  }
  // XTopWindowListener: the close box discards the dialog.
  void SAL_CALL windowClosing(const lang::EventObject&) override { Discard(); }
  void SAL_CALL windowOpened(const lang::EventObject&) override {}
  void SAL_CALL windowClosed(const lang::EventObject&) override {}
  void SAL_CALL windowMinimized(const lang::EventObject&) override {}
  void SAL_CALL windowNormalized(const lang::EventObject&) override {}
  void SAL_CALL windowActivated(const lang::EventObject&) override {}
  void SAL_CALL windowDeactivated(const lang::EventObject&) override {}

  void Discard() {
    // The map may hold the last reference, and erasing the entry would then delete this object in
    // the middle of the method. keep holds it until the end.
    rtl::Reference<Dialog> keep(this);
    Open().erase(frame_.get());
    Reference<lang::XComponent> c(control_, UNO_QUERY);
    // Cleared before dispose, since disposing can call back into this object. A second Discard
    // then finds no control and disposes nothing.
    control_.clear();
    if (c.is()) c->dispose();
  }

 private:
  void ReadBoxes() {
    Reference<container::XNameContainer> names(model_, UNO_QUERY_THROW);
    for (int i = 0; i < dialog::kOptionCount; ++i) {
      Reference<beans::XPropertySet> box(names->getByName(U8(BoxName(i))), UNO_QUERY_THROW);
      // A box whose state can't be extracted counts as not ticked.
      sal_Int16 state = 0;
      box->getPropertyValue("State") >>= state;
      values_[static_cast<size_t>(i)] = state;
    }
  }
  void WriteBoxes() {
    Reference<container::XNameContainer> names(model_, UNO_QUERY_THROW);
    for (int i = 0; i < dialog::kOptionCount; ++i) {
      Reference<beans::XPropertySet> box(names->getByName(U8(BoxName(i))), UNO_QUERY_THROW);
      box->setPropertyValue("State", Any(static_cast<sal_Int16>(values_[static_cast<size_t>(i)])));
    }
  }
  void SetLabel(const std::string& text) { label_->setPropertyValue("Label", Any(U8(text))); }
  // Writer's message box over the dialog: the critical icon for 16, the exclamation mark for
  // 48, the information sign otherwise.
  void MessageBox(const std::string& prompt, int buttons) {
    auto toolkit = awt::Toolkit::create(context_);
    Reference<awt::XMessageBoxFactory> boxes(toolkit, UNO_QUERY_THROW);
    // Keeps the icon part of the value and drops the button part: 17 gives 16 and the error box,
    // 52 gives 48 and the warning box, 64 gives the information box.
    int icon = buttons & 0x70;
    awt::MessageBoxType type = icon == 16   ? awt::MessageBoxType_ERRORBOX
                               : icon == 48 ? awt::MessageBoxType_WARNINGBOX
                                            : awt::MessageBoxType_INFOBOX;
    // After Discard there is no control any more, so the message goes over the document window
    // instead.
    Reference<awt::XWindowPeer> parent =
        control_.is() ? control_->getPeer()
                      : Reference<awt::XWindowPeer>(frame_->getContainerWindow(), UNO_QUERY);
    // The box has a single OK button whatever buttons asks for; only the icon is taken from it.
    auto box = boxes->createMessageBox(parent, type, awt::MessageBoxButtons::BUTTONS_OK, "Vantrel",
                                       U8(prompt));
    // Returns when the user closes the box, so the run waits here.
    box->execute();
  }

  Reference<uno::XComponentContext> context_;
  Reference<frame::XFrame> frame_;
  RunFn run_;
  Reference<beans::XPropertySet> model_;
  Reference<beans::XPropertySet> label_;
  // Empty before Build and again after Discard.
  Reference<awt::XControl> control_;
  // Command by button name, filled while the models are added and read once when the listeners are
  // attached.
  std::map<std::string, std::string> commands_;
  std::array<int, dialog::kOptionCount> values_{};
  bool running_ = false;
};

}  // namespace

void ShowDialog(const Reference<uno::XComponentContext>& context,
                const Reference<frame::XFrame>& frame, RunFn run) {
  auto& open = Open();
  auto it = open.find(frame.get());
  // A frame that already has a dialog keeps it with its first callback and its ticks; context and
  // run are then not used.
  if (it == open.end()) {
    // The reference is taken before Build, which hands the object out as a listener. The map gets
    // the dialog only after Build succeeds, so an exception there leaves no half-built entry
    // behind.
    rtl::Reference<Dialog> d(new Dialog(context, frame, std::move(run)));
    d->Build();
    it = open.emplace(frame.get(), d).first;
  }
  it->second->Show();
}

bool PressDialogOK(const Reference<frame::XFrame>& frame, std::string& label) {
  auto it = Open().find(frame.get());
  // A dialog hidden by Cancel is still in the map and can be pressed; one that was closed is not.
  if (it == Open().end()) return false;
  // A reference of its own keeps the dialog alive through the run, even if it is closed and leaves
  // the map meanwhile.
  rtl::Reference<Dialog> d = it->second;
  d->PressOK();
  // Read from the dialog's label after the run, so the caller gets the text the user would see.
  // When false is returned, label is left unchanged.
  label = d->Label();
  return true;
}

}  // namespace host_uno
