// A tiny HTTP server on 127.0.0.1 for the download tests: it serves canned responses from a
// thread of its own, one connection at a time, and remembers every request it saw.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fixture {

class LocalHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;                          // as sent: a path, or a whole URL via a proxy
    std::map<std::string, std::string> headers;  // names in lower case
  };
  // Writes the whole response to the connection. `send` returns false once the client has
  // gone; `stopping` turns true when the server shuts down.
  using Responder = std::function<void(const std::function<bool(const std::string&)>& send,
                                       int socket, const std::atomic<bool>& stopping)>;

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path) const;
  void Route(const std::string& target, Responder responder);
  std::vector<Request> Requests();

  // Canned responses.
  static Responder Fixed(int status, const std::string& body, bool withLength = true);
  static Responder Chunked(const std::vector<std::string>& pieces);
  static Responder Redirect(const std::string& location);
  // Head and the first `sent` bytes of a body of `length`, then nothing until the client
  // gives up.
  static Responder Stall(size_t length, size_t sent);
  // A chunked body that never ends.
  static Responder Endless();

  // A port on 127.0.0.1 where nothing listens.
  static int UnusedPort();

 private:
  void Serve();
  void Handle(int fd);

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::map<std::string, Responder> routes_;
  std::vector<Request> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that listens and never accepts, its queue of connections already full:
// a new connection is never made, and a client waits for its connect time-out.
class NeverAccepts {
 public:
  NeverAccepts();
  ~NeverAccepts();
  NeverAccepts(const NeverAccepts&) = delete;
  NeverAccepts& operator=(const NeverAccepts&) = delete;
  int Port() const { return port_; }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::vector<int> waiting_;  // the connections that fill the queue
};

// A deterministic body of `n` bytes.
std::string Body(size_t n, int seed = 0);

}  // namespace fixture
