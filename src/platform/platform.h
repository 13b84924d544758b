// What the system asks of its surroundings: message boxes, yielding to the message loop,
// the folder of the program, HTTP and files. Each front end supplies its own; tests record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform {

// What ends a folder in a path built for the user to read (the picture folder in the
// download message): "\" on Windows, "/" elsewhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

enum : int { vbOKOnly = 0, vbCritical = 16, vbExclamation = 48, vbInformation = 64 };

class Services {
 public:
  virtual ~Services() = default;
  // A modal message box; returns the button pressed (1 = OK).
  virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
  // Lets the message loop process pending window messages.
  virtual void DoEvents() = 0;
  // The folder of the add-in's library (here: of the running program), without a trailing
  // separator guarantee; the run adds one.
  virtual std::string LibraryFolder() = 0;
  // The HTTP client that fetches remote pictures (by default libcurl).
  virtual HttpClient& Http() { return DefaultHttpClient(); }
  // The folder relative picture paths resolve against: the folder of the document being
  // converted. Empty: the process's current folder.
  virtual std::string CurrentFolder() { return {}; }
  // A note for whoever debugs the program (the system debugger's output on Windows); never
  // shown to the user.
  virtual void DebugLog(const std::string& /*text*/) {}
};

// Services for tests and batch work: message boxes are recorded, not shown.
class RecordingServices : public Services {
 public:
  struct Box {
    std::string prompt;
    int buttons;
    std::string title;
  };
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    boxes.push_back({prompt, buttons, title});
    if (onMsgBox) onMsgBox(boxes.back());
    return 1;
  }
  void DoEvents() override {
    ++yields;
    if (onDoEvents) onDoEvents();
  }
  std::string LibraryFolder() override { return folder; }
  // Offline unless a test or a batch front end gives it a client.
  HttpClient& Http() override { return http ? *http : NoHttpClient(); }
  std::string CurrentFolder() override { return currentFolder; }
  void DebugLog(const std::string& text) override { debugLog.push_back(text); }

  std::vector<Box> boxes;
  int yields = 0;
  std::string folder = "/opt/vantrel";
  HttpClient* http = nullptr;
  std::string currentFolder;
  std::vector<std::string> debugLog;
  std::function<void()> onDoEvents;
  std::function<void(const Box&)> onMsgBox;
};

// The folder that holds the running program.
std::string ProgramFolder();

}  // namespace platform
