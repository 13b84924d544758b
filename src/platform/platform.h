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
  // Whether the document being converted has never been saved: it has no folder of its own,
  // and CurrentFolder is the working folder it was looked up in.
  virtual bool DocumentUnsaved() { return false; }
  // A note for whoever debugs the program (the system debugger's output on Windows); never
  // shown to the user.
  virtual void DebugLog(const std::string& /*text*/) {}
};

// The folder that holds the running program.
std::string ProgramFolder();

}  // namespace platform
