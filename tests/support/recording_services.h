// Services that record message boxes instead of showing them and run offline unless given
// an HTTP client: for tests, benchmarks, fuzzers and the screenshot tool.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/platform.h"

namespace platform {

// A client that never reaches a server: every request goes unanswered.
class OfflineHttpClient : public HttpClient {
 public:
  std::unique_ptr<HttpResponse> Get(const HttpRequest&, std::string& failure) override {
    failure = "offline";
    return nullptr;
  }
};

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
  HttpClient& Http() override { return http ? *http : offline_; }
  std::string CurrentFolder() override { return currentFolder; }
  bool DocumentUnsaved() override { return unsaved; }
  void DebugLog(const std::string& text) override { debugLog.push_back(text); }

  std::vector<Box> boxes;
  int yields = 0;
  std::string folder = "/opt/vantrel";
  HttpClient* http = nullptr;
  std::string currentFolder;
  bool unsaved = false;
  std::vector<std::string> debugLog;
  std::function<void()> onDoEvents;
  std::function<void(const Box&)> onMsgBox;

 private:
  OfflineHttpClient offline_;
};

}  // namespace platform
