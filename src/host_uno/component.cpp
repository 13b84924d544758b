// The extension's UNO component inside soffice: the command behind the toolbar button
// (vnd.vantrel:dialog, vnd.vantrel:convert) and a job that runs the conversion on a given
// document and reports what it did, which the tests and the benchmark drive. A run is one
// undo step named "Vantrel", with the controllers locked while it works.
#include <uno/lbnames.h>
#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>
#include <com/sun/star/task/XStatusIndicatorFactory.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase5.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <osl/file.hxx>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/common/picture_folder.h"
#include "dialog/frmaddin.h"
#include "host/text.h"
#include "host_uno/dialog.h"
#include "host_uno/uno_host.h"
#include "host_uno/uno_text.h"

using namespace css;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using rtl::OUString;

namespace {

// This is the name component_getFactory is asked for. ImplName hands it to kEntries, so the
// registered name and this string have to agree for the factory to be found.
constexpr char kImplName[] = "org.vantrel.writer.Converter";

using host_uno::S8;
using host_uno::T;
using host_uno::U8;

// What a run inside Writer asks of its surroundings. Messages are kept for the caller (the
// job hands them back); the picture folder is the user's own, as the command's.
class WriterServices : public platform::Services {
 public:
  // The prompt is recorded before show runs, so the caller gets it back whether or not a box
  // appears. The answer is 1 in either case, so no choice made in a box reaches the conversion.
  int MsgBox(const std::string& prompt, int buttons, const std::string&) override {
    messages.push_back(prompt);
    if (show) show(prompt, buttons);
    return 1;
  }
  // Left empty by the job and by the convert command, which then run without opening a box; the
  // dialog's run sets it to the dialog's own message box.
  std::function<void(const std::string&, int)> show;  // Writer's message box, when set
  void DoEvents() override {}
  std::string LibraryFolder() override { return app::DefaultPictureFolder(); }
  std::string CurrentFolder() override { return folder; }
  std::vector<std::string> messages;
  std::string folder;  // where relative picture paths start: the document's folder
};

// Writer's own description of a paragraph's text and the runs the conversions formatted:
// per run what was set on the characters or their paragraph, not what a style gives them
// (Writer keeps a format given to a whole paragraph's text as the paragraph's own).
void DescribeParagraph(const Reference<beans::XPropertySet>& para, std::string& text,
                       std::string& marks) {
  // run gathers the text of neighbouring portions that share the same marks, and runMarks holds
  // those marks. Writer may split a paragraph into more portions than its formatting needs, and
  // merging them keeps the description independent of that split.
  std::string run, runMarks;
  auto flush = [&] {
    // Text with no marks is dropped here and shows up in text alone. A bold "abc" gives "{b:abc}".
    if (!runMarks.empty()) marks += "{" + runMarks + ":" + run + "}";
    run.clear();
  };
  Reference<container::XEnumerationAccess> pe(para, UNO_QUERY);
  auto portions = pe->createEnumeration();
  Reference<beans::XPropertyState> paraState(para, UNO_QUERY);
  while (portions->hasMoreElements()) {
    Reference<beans::XPropertySet> p(portions->nextElement(), UNO_QUERY);
    OUString type;
    p->getPropertyValue("TextPortionType") >>= type;
    std::u16string t;
    // Portions that stand for an object give one placeholder character, so the position of a
    // picture, field or footnote stays visible in the text. Other portion types leave t empty and
    // are skipped.
    if (type == "Text")
      t = T(Reference<text::XTextRange>(p, UNO_QUERY)->getString());
    else if (type == "Frame" || type == "TextField" || type == "Footnote")
      t = u"\uFFFC";
    if (t.empty()) continue;
    Reference<beans::XPropertyState> state(p, UNO_QUERY);
    // Reads a property into v only when it is set directly on the portion or on the paragraph, and
    // otherwise leaves v at the neutral value it started with. The link address is judged by the
    // portion alone. A portion that can't report states has its value read as it is.
    auto direct = [&](const char* name, auto& v) {
      OUString n = OUString::createFromAscii(name);
      if (!state.is() || state->getPropertyState(n) == beans::PropertyState_DIRECT_VALUE ||
          (paraState.is() && n != "HyperLinkURL" &&
           paraState->getPropertyState(n) == beans::PropertyState_DIRECT_VALUE))
        p->getPropertyValue(n) >>= v;
    };
    // These starting values mean "no format", so a property that direct skips adds no mark below.
    float weight = 100;
    awt::FontSlant slant = awt::FontSlant_NONE;
    sal_Int16 strike = 0, width = 100;
    OUString url;
    direct("CharWeight", weight);
    direct("CharPosture", slant);
    direct("CharStrikeout", strike);
    direct("CharScaleWidth", width);
    direct("HyperLinkURL", url);
    // The letters come in a fixed order, so equal formatting gives equal strings and the
    // comparison below can be plain. Bold text scaled to 80 percent gives "bw80"; a struck link
    // gives "sa".
    std::string m = std::string(weight > 100 ? "b" : "") +
                    (slant != awt::FontSlant_NONE ? "i" : "") + (strike != 0 ? "s" : "") +
                    (width != 100 ? "w" + std::to_string(width) : "") + (url.isEmpty() ? "" : "a");
    // A line break inside the paragraph must not end its line in the description, where each
    // paragraph takes one line.
    for (char16_t& c : t)
      if (c == u'\n') c = u'\v';
    // The run gathered so far is written with its old marks before the new ones replace them.
    // Swapping the two steps would label it with the marks of the text that follows.
    if (m != runMarks) {
      flush();
      runMarks = m;
    }
    run += host::Utf8(t);
    text += host::Utf8(t);
  }
  // The last run has no later change of marks to close it, so it is closed here.
  flush();
}

// The document, one line a paragraph: its style, its text (a line break as \v) and its
// formatted runs ({b i s wNNN a:text}); a table one line a row, "row" and each cell's text
// and runs (a cell's paragraphs joined by "¶").
std::string Describe(const Reference<frame::XModel>& model) {
  std::string out;
  Reference<text::XTextDocument> td(model, UNO_QUERY);
  Reference<container::XEnumerationAccess> body(td->getText(), UNO_QUERY);
  auto paras = body->createEnumeration();
  while (paras->hasMoreElements()) {
    Any next = paras->nextElement();
    // The body's enumeration yields tables as well as paragraphs, so each element is first asked
    // whether it is a table.
    Reference<text::XTextTable> table(next, UNO_QUERY);
    if (table.is()) {
      // Keyed by row number, then column, so the loop below goes through the table row by row.
      // Comparing the row as a number puts row 10 after row 2, which sorting the names as text
      // would not.
      std::map<std::pair<int, int>, OUString> cells;
      for (const OUString& name : table->getCellNames()) {
        int col = 0, i = 0;
        for (; i < name.getLength() && !(name[i] >= '0' && name[i] <= '9'); ++i)
          col = col * 52 + (name[i] >= 'a' ? name[i] - 'a' + 26 : name[i] - 'A');
        cells[{name.copy(i).toInt32(), col}] = name;
      }
      // No row has been opened yet; Writer numbers its rows from 1, so -1 can't match a real one.
      int row = -1;
      for (auto& [place, name] : cells) {
        if (place.first != row) {
          // A newline closes the previous row, so none is written before the first. The last row
          // is closed after the loop.
          if (row >= 0) out += "\n";
          out += "row";
          row = place.first;
        }
        Reference<container::XEnumerationAccess> ce(table->getCellByName(name), UNO_QUERY);
        auto cps = ce->createEnumeration();
        std::string text, marks;
        bool firstPara = true;
        while (cps->hasMoreElements()) {
          Reference<beans::XPropertySet> cp(cps->nextElement(), UNO_QUERY);
          // Only the text gets the separator. The marks of a cell's paragraphs follow one another
          // directly, since each run has its own braces.
          if (!firstPara) text += "¶";
          firstPara = false;
          // DescribeParagraph appends to both strings, which is how the paragraphs of one cell add
          // up.
          DescribeParagraph(cp, text, marks);
        }
        // Both columns are written even when empty, so a row always has two fields a cell: a plain
        // "x" beside an empty cell gives "row", "x", "", "", "" between tabs.
        out += "\t" + text + "\t" + marks;
      }
      if (row >= 0) out += "\n";
      continue;
    }
    Reference<beans::XPropertySet> para(next, UNO_QUERY);
    if (!para.is()) continue;
    OUString style;
    para->getPropertyValue("ParaStyleName") >>= style;
    std::string text, marks;
    // text and marks are fresh for each paragraph, because DescribeParagraph adds to what it is
    // given.
    DescribeParagraph(para, text, marks);
    out += S8(style) + "\t" + text + "\t" + marks + "\n";
  }
  return out;
}

// The folder of the document's file, empty for a document never saved.
std::string DocumentFolder(const Reference<frame::XModel>& model) {
  if (!model.is() || model->getURL().isEmpty()) return {};
  OUString path;
  // A document opened from somewhere other than the file system has a URL with no system path, and
  // then counts as having no folder.
  if (osl::FileBase::getSystemPathFromFileURL(model->getURL(), path) != osl::FileBase::E_None)
    return {};
  std::string p = S8(path);
  size_t slash = p.rfind('/');
  // The result has no trailing slash: "/data/in/report.odt" gives "/data/in".
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

class Converter
    : public cppu::WeakImplHelper5<task::XJob, frame::XDispatchProvider, frame::XDispatch,
                                   lang::XInitialization, lang::XServiceInfo> {
 public:
  explicit Converter(Reference<uno::XComponentContext> context) : context_(std::move(context)) {}

  // XInitialization: a protocol handler is given its frame.
  void SAL_CALL initialize(const Sequence<Any>& args) override {
    // Arguments that are not a frame are passed over. If there were several frames, the last would
    // stay.
    for (const Any& a : args) {
      Reference<frame::XFrame> f;
      if (a >>= f) frame_ = f;
    }
  }

  // XJob: "Document" (the model, else the current one), "Options" ("all", "defaults" or
  // "none"), "Describe" (only describe the document). Returns "Messages", "Label",
  // "Seconds", "Calls", "Paragraphs" and "Description".
  Any SAL_CALL execute(const Sequence<beans::NamedValue>& args) override {
    Reference<frame::XModel> model;
    // These values hold for arguments that are not given. Extracting from an Any of an unsuitable
    // type leaves the variable untouched, so such an argument also falls back to them.
    OUString options = "defaults";
    bool describe = false, pressOK = false;
    OUString folder;
    for (const auto& a : args) {
      // "Folder" replaces the document's own folder as the start of relative picture paths.
      // "PressOK", further down, runs the conversion through the open dialog instead of directly.
      if (a.Name == "Folder") a.Value >>= folder;
      if (a.Name == "Document") a.Value >>= model;
      if (a.Name == "Options") a.Value >>= options;
      if (a.Name == "Describe") a.Value >>= describe;
      if (a.Name == "PressOK") a.Value >>= pressOK;
    }
    if (!model.is()) model = CurrentModel();
    std::vector<beans::NamedValue> out;
    // With "Describe" set the document is left as it is, and the result holds "Description" alone.
    if (!describe) {
      WriterServices services;
      services.folder = folder.isEmpty() ? DocumentFolder(model) : S8(folder);
      auto t0 = std::chrono::steady_clock::now();
      // The call count and the time spent in Writer are running totals, so their values before the
      // run are kept and subtracted afterwards to give this run's share.
      long calls0 = host_uno::UnoCalls();
      double uno0 = host_uno::UnoSeconds();
      std::string label;
      if (pressOK) {
        // The dialog of the document's window, opened by its command, and its OK.
        Reference<frame::XFrame> frame;
        // Dialogs are kept by frame, so the document's frame is needed to find the one that
        // belongs to it. A document without a controller has no window and so no dialog.
        if (model.is() && model->getCurrentController().is())
          frame = model->getCurrentController()->getFrame();
        if (!frame.is() || !host_uno::PressDialogOK(frame, label))
          throw uno::RuntimeException("no Vantrel dialog is open on this document");
      } else {
        // The empty last argument means no dialog label follows the progress; the texts still go
        // to the status bar.
        label = Run(context_, model, Values(S8(options)), services, {});
      }
      // Taken before the document is described, so that the time covers the conversion and not the
      // description.
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::string messages;
      // Each message is followed by a newline, so two messages "a" and "b" come back as "a\nb\n".
      for (auto& m : services.messages) messages += m + "\n";
      out.push_back({"Messages", Any(U8(messages))});
      out.push_back({"Label", Any(U8(label))});
      out.push_back({"Seconds", Any(seconds)});
      out.push_back({"Calls", Any(static_cast<sal_Int64>(host_uno::UnoCalls() - calls0))});
      out.push_back({"WriterSeconds", Any(host_uno::UnoSeconds() - uno0)});
    }
    // Described after the run, so the text shows the result of the conversion. Without a document
    // it is empty.
    out.push_back({"Description", Any(U8(model.is() ? Describe(model) : std::string()))});
    return Any(Sequence<beans::NamedValue>(out.data(), static_cast<sal_Int32>(out.size())));
  }

  // XDispatchProvider, XDispatch: the toolbar's commands.
  Reference<frame::XDispatch> SAL_CALL queryDispatch(const util::URL& url, const OUString&,
                                                     sal_Int32) override {
    // In a parsed URL the protocol includes its colon, hence the colon in the comparison. The
    // object is its own dispatch, so the path is looked at only in dispatch.
    if (url.Protocol == "vnd.vantrel:") return this;
    return nullptr;
  }
  Sequence<Reference<frame::XDispatch>> SAL_CALL
  queryDispatches(const Sequence<frame::DispatchDescriptor>& requests) override {
    // One entry for each request, in the same order. Requests for other protocols keep their place
    // with a null entry, so the caller can match answers to requests by index.
    Sequence<Reference<frame::XDispatch>> out(requests.getLength());
    for (sal_Int32 i = 0; i < requests.getLength(); ++i)
      out.getArray()[i] =
          queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
    return out;
  }
  // vnd.vantrel:dialog shows the window's dialog; vnd.vantrel:convert converts with the
  // dialog's defaults (or "Options": "all").
  void SAL_CALL dispatch(const util::URL& url,
                         const Sequence<beans::PropertyValue>& args) override {
    // The frame comes from initialize; without it the desktop's current frame is used.
    Reference<frame::XFrame> frame = frame_;
    if (!frame.is()) frame = frame::Desktop::create(context_)->getCurrentFrame();
    if (url.Path == "dialog" && frame.is()) {
      // The dialog keeps the callback after this call returns. It therefore captures a copy of the
      // context reference and not this object, which may be gone by the time OK is pressed.
      Reference<uno::XComponentContext> context = context_;
      host_uno::ShowDialog(context_, frame,
                           [context](const Reference<frame::XFrame>& f,
                                     const std::array<int, dialog::kOptionCount>& values,
                                     const std::function<void(const std::string&)>& label,
                                     const std::function<void(const std::string&, int)>& message) {
                             Reference<frame::XModel> model;
                             // The document is looked up at each press of OK, so the run works on
                             // what the window shows then and not on what it showed when the
                             // dialog was opened.
                             if (f->getController().is()) model = f->getController()->getModel();
                             WriterServices services;
                             services.folder = DocumentFolder(model);
                             // Messages appear over the dialog while the run is still going,
                             // through the function the dialog passes in.
                             services.show = message;
                             return Run(context, model, values, services, label);
                           });
      return;
    }
    // Any path other than "dialog" arrives here and converts at once, as does "dialog" when no
    // frame was found.
    OUString options = "defaults";
    for (const auto& a : args)
      if (a.Name == "Options") a.Value >>= options;
    Reference<frame::XModel> model;
    if (frame.is() && frame->getController().is()) model = frame->getController()->getModel();
    // The window's own document comes first; the desktop's current one serves only when the frame
    // gave none.
    if (!model.is()) model = CurrentModel();
    WriterServices services;
    services.folder = DocumentFolder(model);
    Run(context_, model, Values(S8(options)), services, {});
  }
  // The commands have no state to report, so listeners are not kept.
  void SAL_CALL addStatusListener(const Reference<frame::XStatusListener>&,
                                  const util::URL&) override {}
  void SAL_CALL removeStatusListener(const Reference<frame::XStatusListener>&,
                                     const util::URL&) override {}

  OUString SAL_CALL getImplementationName() override { return kImplName; }
  sal_Bool SAL_CALL supportsService(const OUString& name) override {
    // The helper looks the name up in getSupportedServiceNames, so Names is the one list to
    // change.
    return cppu::supportsService(this, name);
  }
  Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return Names(); }
  // Static, so the factory table can report the services without creating a Converter.
  static Sequence<OUString> Names() {
    Sequence<OUString> names(2);
    names.getArray()[0] = "org.vantrel.writer.Converter";
    names.getArray()[1] = "com.sun.star.frame.ProtocolHandler";
    return names;
  }

 private:
  Reference<frame::XModel> CurrentModel() {
    auto desktop = frame::Desktop::create(context_);
    // The current component need not be a document with a model; the query then gives an empty
    // reference, which the callers pass on.
    return Reference<frame::XModel>(desktop->getCurrentComponent(), UNO_QUERY);
  }

  // The boxes as `options` names them: the dialog's defaults, all or none.
  static std::array<int, dialog::kOptionCount> Values(const std::string& options) {
    std::array<int, dialog::kOptionCount> v{};
    // Only "all" and "none" are matched. Any other text, "defaults" included, takes each option's
    // default, the same value the dialog starts its boxes with.
    for (int i = 0; i < dialog::kOptionCount; ++i)
      v[static_cast<size_t>(i)] = options == "all"    ? 1
                                  : options == "none" ? 0
                                                      : dialog::Option(i).defaultValue;
    return v;
  }

  // The conversion run on `model` with the boxes' `values`, as one undo step named
  // "Vantrel", its progress texts in Writer's status bar and to `label`. Returns the status
  // label's last text.
  static std::string Run(const Reference<uno::XComponentContext>& context,
                         const Reference<frame::XModel>& model,
                         std::array<int, dialog::kOptionCount> values, WriterServices& services,
                         const std::function<void(const std::string&)>& label) {
    // Stays empty for a document without a controller, or whose frame offers no indicator.
    // Progress texts then skip the status bar.
    Reference<task::XStatusIndicator> indicator;
    if (model.is() && model->getCurrentController().is()) {
      Reference<task::XStatusIndicatorFactory> f(model->getCurrentController()->getFrame(),
                                                 UNO_QUERY);
      if (f.is()) indicator = f->createStatusIndicator();
    }
    bool started = false;
    // The first text starts the indicator, later ones replace its text, and an empty one ends it.
    // Texts "A", "B", "" therefore lead to start, setText and end, and a further "" does nothing.
    // After an end, a new text starts it again.
    auto status = [&](const std::string& text) {
      if (!indicator.is()) return;
      if (text.empty()) {
        if (started) indicator->end();
        started = false;
      } else if (!started) {
        indicator->start(U8(text), 0);
        started = true;
      } else {
        indicator->setText(U8(text));
      }
    };
    auto app = host_uno::MakeApplication(context, model, status);
    dialog::Frmaddin form(*app, services);
    // The values must be in place before OKButton_Click, which runs the form with them.
    form.Chk_Type = values;
    form.onLabtip = [&](const std::string& text) {
      status(text);
      // label is an empty function for runs not started from the dialog, and calling an empty
      // std::function would throw.
      if (label) label(text);
    };
    Reference<document::XUndoManager> undo;
    if (Reference<document::XUndoManagerSupplier> us{model, UNO_QUERY}; us.is())
      undo = us->getUndoManager();
    // Edits made between entering and leaving the context are grouped into one step on the undo
    // list. Each enter needs its leave, which is why the handler below leaves the context before
    // passing the exception on; otherwise the user's later edits would land in the same step.
    if (undo.is()) undo->enterUndoContext("Vantrel");
    try {
      form.OKButton_Click();
    } catch (...) {
      if (undo.is()) undo->leaveUndoContext();
      throw;
    }
    if (undo.is()) undo->leaveUndoContext();
    // The empty text ends the indicator and gives the status bar back to Writer.
    status("");
    return form.Labtip();
  }

  Reference<uno::XComponentContext> context_;
  // Empty until initialize passes a frame, which an instance created as a job need not receive.
  Reference<frame::XFrame> frame_;
};

Reference<uno::XInterface> SAL_CALL Create(const Reference<uno::XComponentContext>& context) {
  // The object reaches XInterface through several bases, so the cast picks one path. The new
  // object has no owner yet, and the returned reference takes the first hold on it.
  return static_cast<cppu::OWeakObject*>(new Converter(context));
}

Sequence<OUString> SAL_CALL Names() { return Converter::Names(); }
OUString SAL_CALL ImplName() { return kImplName; }

// One row for each implementation, then a row of nulls that tells the helper where the table ends.
const cppu::ImplementationEntry kEntries[] = {
    {Create, ImplName, Names, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0}};

}  // namespace

// The component loader finds this function by its exact name, hence the C linkage and the export.
// The helper returns a factory for the entry whose implementation name equals name, and null if
// there is none.
extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* name, void* smgr,
                                                                    void* registry) {
  return cppu::component_getFactoryHelper(name, smgr, registry, kEntries);
}

// Tells the loader which language binding the component was built with, so that it can connect the
// two sides if they differ.
extern "C" SAL_DLLPUBLIC_EXPORT void SAL_CALL
component_getImplementationEnvironment(const char** envTypeName, uno_Environment**) {
  *envTypeName = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}
