// The word processor as the test host plays it: an Application whose CommandBars record
// what is done to them, and whose ActiveDocument is our own document model served through
// IDispatch, member by member, as the host serves its object model.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "host_com/com_positions.h"
#include "win/disp_server.h"

namespace testhost {

struct ButtonState {
  long type = 0;
  long style = 0;
  long faceId = 0;
  std::u16string caption, tooltip;
  size_t argsToAdd = 0;          // arguments Controls.Add was given
  DispObject* object = nullptr;  // while alive
};

struct BarState {
  std::u16string name;
  bool visible = false;
  long position = 4;  // msoBarFloating until told otherwise
  bool deleted = false;
  size_t argsToAdd = 0;  // arguments CommandBars.Add was given
  std::vector<std::shared_ptr<ButtonState>> controls;
};

// What the host is besides the model's document: its command bars, its window and the
// document's folder, and the calls it refuses.
struct Bars {
  Bars() = default;
  Bars(const Bars&) = delete;
  Bars& operator=(const Bars&) = delete;
  ~Bars();
  std::vector<std::shared_ptr<BarState>> bars;
  std::vector<std::string> log;  // one line per call, in order
  // Command-bar calls the host refuses, by their log name: "Button.FaceId", "Bar.Visible",
  // "Controls.Add", "CommandBars.Add"...
  std::set<std::string> refuse;
  HWND window = nullptr;          // Application.ActiveWindow.Hwnd; null: no window
  std::u16string documentFolder;  // ActiveDocument.Path; empty: never saved

  // Word's own rules for positions and text, which our model does not keep. A hyperlink is a
  // field: its begin mark, code and separator hold positions before its text, its end mark
  // one after it, and Text leaves them all out (field codes hidden). A cell's or a row's end
  // mark is one position that Text reads as CR BEL. Off, the model is served as it is.
  bool wordRules = true;
  struct Field {
    std::shared_ptr<host::Range> result;  // the model's range of the text it shows
    long prefix = 0;                      // begin mark, code, separator
  };
  std::vector<Field> fields;  // in document order
  // The one set of search settings Word keeps, the user's Find dialog among them: what every
  // search leaves, and every new range's search starts from.
  host_com::FindSettings find;
  std::vector<std::u16string> findTexts;  // every Find.Text put, in order
};

// The Application object: command bars, window and folder from `bars`, everything else from
// `app` (our model's application). Both must outlive the object.
IDispatch* ServeApplication(host::Application& app, Bars& bars);

// Clicks a button as the user does: Click(Ctrl, CancelDefault) to every advised sink.
// Returns the number of sinks reached.
int FireClick(ButtonState& button, bool& cancelDefault);

}  // namespace testhost
