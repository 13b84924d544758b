// HTTP clients for tests: a scripted fake that answers from a table of canned replies, and a
// wrapper that writes down what the module asks of a real client. Both log each read as
// "r<bytes asked>" into an event list that the recorded message-loop yields also write to.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/platform.h"
#include "support/recording_services.h"

namespace fixture {

// The events of a download: "y" for a yield to the message loop, "r<n>" for a read of n.
struct EventLog {
  std::vector<std::string> events;
  void Attach(platform::RecordingServices& s) {
    s.onDoEvents = [this] { events.push_back("y"); };
  }
  std::string Joined() const {
    std::string out;
    for (const auto& e : events) out += (out.empty() ? "" : " ") + e;
    return out;
  }
};

struct FakeReply {
  std::optional<std::string> contentLength;  // the header's text, if any
  std::string body;
  // Scripted reads, in order: each delivers at most `first` bytes and reports `second`.
  // Once they are used up, reads deliver what is left of the body and then 0.
  std::vector<std::pair<size_t, bool>> script;
  int status = 200;
  std::string reason = "OK";
  std::string failure = {};  // what Failure() says once a scripted read has failed
};

class FakeHttp : public platform::HttpClient {
 public:
  std::map<std::string, FakeReply> replies;  // an address not here gets no response
  std::vector<platform::HttpRequest> requests;
  EventLog* log = nullptr;
  std::string unanswered = "the server refused the connection";  // why there is no response

  std::unique_ptr<platform::HttpResponse> Get(const platform::HttpRequest& request,
                                              std::string& failure) override {
    requests.push_back(request);
    auto it = replies.find(request.url);
    if (it == replies.end()) {
      failure = unanswered;
      return nullptr;
    }
    return std::make_unique<Response>(it->second, log);
  }

 private:
  class Response : public platform::HttpResponse {
   public:
    Response(FakeReply reply, EventLog* log) : reply_(std::move(reply)), log_(log) {}
    int Status() override { return reply_.status; }
    std::string Reason() override { return reply_.reason; }
    std::optional<std::string> ContentLength() override { return reply_.contentLength; }
    std::string Failure() override { return failed_ ? reply_.failure : std::string(); }
    bool Read(uint8_t* buf, size_t size, size_t& delivered) override {
      if (log_) log_->events.push_back("r" + std::to_string(size));
      size_t left = reply_.body.size() - at_;
      bool ok = true;
      size_t n = std::min(size, left);
      if (next_ < reply_.script.size()) {
        n = std::min(n, reply_.script[next_].first);
        ok = reply_.script[next_].second;
        ++next_;
      }
      if (n) std::memcpy(buf, reply_.body.data() + at_, n);
      at_ += n;
      delivered = n;
      failed_ = failed_ || !ok;
      return ok;
    }

   private:
    FakeReply reply_;
    EventLog* log_;
    bool failed_ = false;
    size_t at_ = 0;
    size_t next_ = 0;
  };
};

// Passes every call on to `inner`, logging the reads.
class LoggingHttp : public platform::HttpClient {
 public:
  LoggingHttp(platform::HttpClient& inner, EventLog& log) : inner_(inner), log_(log) {}
  std::unique_ptr<platform::HttpResponse> Get(const platform::HttpRequest& request,
                                              std::string& failure) override {
    auto r = inner_.Get(request, failure);
    if (!r) return nullptr;
    return std::make_unique<Response>(std::move(r), log_);
  }

 private:
  class Response : public platform::HttpResponse {
   public:
    Response(std::unique_ptr<platform::HttpResponse> inner, EventLog& log)
        : inner_(std::move(inner)), log_(log) {}
    int Status() override { return inner_->Status(); }
    std::string Reason() override { return inner_->Reason(); }
    std::optional<std::string> ContentLength() override { return inner_->ContentLength(); }
    std::string Failure() override { return inner_->Failure(); }
    bool Read(uint8_t* buf, size_t size, size_t& delivered) override {
      log_.events.push_back("r" + std::to_string(size));
      return inner_->Read(buf, size, delivered);
    }

   private:
    std::unique_ptr<platform::HttpResponse> inner_;
    EventLog& log_;
  };
  platform::HttpClient& inner_;
  EventLog& log_;
};

}  // namespace fixture
