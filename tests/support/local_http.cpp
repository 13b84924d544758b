/*
 * Runs a small HTTP server on a loopback port picked by the kernel, and builds the canned
 * responses it gives. The constructor binds, listens and starts a thread in Serve, which passes
 * each accepted connection to Handle and closes it afterwards. Handle reads one request head,
 * records it, looks up a Responder by exact target and lets it write through a send callback. The
 * test's thread and the server's share the routes and the request log under one mutex, and an
 * atomic stop flag that the waiting loops check about every 20 ms.
 */
#include "support/local_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace fixture {

namespace {

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back into
// `port`. The caller owns the returned descriptor and decides whether to listen on it.
int BoundSocket(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error("bind");
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Waits until the client closes the connection or the server stops.
void WaitForClose(int fd, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[256];
      // Whatever the client still sends is read and dropped; zero means it closed, a negative
      // result that the connection failed.
      if (recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }
}

}  // namespace

// The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 0, byte 0 is 0 but
// byte 256 is 1, so data lost or moved by a whole 256 bytes shows up.
std::string Body(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7 + i / 251) & 0xFF);
  return s;
}

LocalHttpServer::LocalHttpServer() {
  listen_ = BoundSocket(port_);
  if (listen(listen_, 8) != 0) throw std::runtime_error("listen");
  // Started last, since Serve uses the listening socket at once.
  thread_ = std::thread([this] { Serve(); });
}

// The join comes before the close, so Serve never polls a descriptor that is already closed.
LocalHttpServer::~LocalHttpServer() {
  stopping_ = true;
  thread_.join();
  close(listen_);
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Can be called while the server runs; a second responder for the same target replaces the first.
void LocalHttpServer::Route(const std::string& target, Responder responder) {
  std::lock_guard<std::mutex> lock(mu_);
  routes_[target] = std::move(responder);
}

// Returns a copy made under the lock, as the server thread may append at any moment.
std::vector<LocalHttpServer::Request> LocalHttpServer::Requests() {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

int LocalHttpServer::UnusedPort() {
  int port = 0;
  int fd = BoundSocket(port);
  close(fd);  // bound but never listening: a connection is refused
  return port;
}

NeverAccepts::NeverAccepts() {
  listen_ = BoundSocket(port_);
  if (listen(listen_, 0) != 0) throw std::runtime_error("listen");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  // The kernel queues a connection or two more than the backlog asks: fill it with a few.
  for (int i = 0; i < 4; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    // Non-blocking, so a connect that finds the queue full returns at once instead of hanging the
    // constructor. The descriptors stay open to keep their places in the queue.
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    waiting_.push_back(fd);
  }
  poll(nullptr, 0, 50);  // let the handshakes that can complete do so
}

NeverAccepts::~NeverAccepts() {
  for (int fd : waiting_) close(fd);
  close(listen_);
}

void LocalHttpServer::Serve() {
  while (!stopping_) {
    pollfd p{listen_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept(listen_, nullptr, nullptr);
    if (fd < 0) continue;
    Handle(fd);
    close(fd);
  }
}

void LocalHttpServer::Handle(int fd) {
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[1024];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    head.append(buf, static_cast<size_t>(n));
  }
  Request req;
  size_t eol = head.find("\r\n");
  std::string line = head.substr(0, eol);
  size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  req.method = line.substr(0, sp1);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4,
  // "/a".
  req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t at = eol + 2;
  while (at < head.size()) {
    size_t end = head.find("\r\n", at);
    // An empty line, where the next line end is right at `at`, closes the headers.
    if (end == at || end == std::string::npos) break;
    std::string h = head.substr(at, end - at);
    size_t colon = h.find(':');
    if (colon != std::string::npos) {
      size_t v = h.find_first_not_of(' ', colon + 1);
      req.headers[Lower(h.substr(0, colon))] = v == std::string::npos ? "" : h.substr(v);
    }
    at = end + 2;
  }
  // Copied out under the lock and run after its release, so a responder that stalls does not block
  // Route or Requests. The request is logged before any reply, so a client that has its answer
  // will find it in Requests.
  Responder responder;
  {
    std::lock_guard<std::mutex> lock(mu_);
    requests_.push_back(req);
    auto it = routes_.find(req.target);
    if (it != routes_.end()) responder = it->second;
  }
  if (!responder) responder = Fixed(404, "no route");
  // Never blocks for long, so that shutting down cannot hang on a client that stopped reading.
  auto send = [fd, this](const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      if (stopping_) return false;
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      if (p.revents & (POLLERR | POLLHUP)) return false;
      // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
      // would end the process. A partial send only advances `done`, and the loop sends the rest.
      ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  };
  responder(send, fd, stopping_);
}

// The lambda captures by value, so the responder outlives the arguments. Without a length, the
// closing of the connection marks the end of the body.
LocalHttpServer::Responder LocalHttpServer::Fixed(int status, const std::string& body,
                                                  bool withLength) {
  return [=](const auto& send, int, const std::atomic<bool>&) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    send(head + body);
  };
}

LocalHttpServer::Responder LocalHttpServer::Chunked(const std::vector<std::string>& pieces) {
  return [=](const auto& send, int, const std::atomic<bool>&) {
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (const auto& p : pieces) {
      char size[32];
      // Chunk sizes are hexadecimal: a piece of 26 bytes is headed "1a". Pieces should not be
      // empty, as a size of 0 ends the body.
      std::snprintf(size, sizeof size, "%zx\r\n", p.size());
      out += size + p + "\r\n";
    }
    send(out + "0\r\n\r\n");
  };
}

LocalHttpServer::Responder LocalHttpServer::Redirect(const std::string& location) {
  return [=](const auto& send, int, const std::atomic<bool>&) {
    send("HTTP/1.1 302 Found\r\nLocation: " + location +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  };
}

LocalHttpServer::Responder LocalHttpServer::Stall(size_t length, size_t sent) {
  return [=](const auto& send, int fd, const std::atomic<bool>& stopping) {
    send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + Body(sent));
    // Returning would let Serve close the connection, and the client would see an early end
    // instead of silence.
    WaitForClose(fd, stopping);
  };
}

LocalHttpServer::Responder LocalHttpServer::Endless() {
  return [=](const auto& send, int, const std::atomic<bool>& stopping) {
    if (!send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    std::string piece = Body(4096);
    // Hexadecimal 1000 is 4096, the length of `piece`; the two must change together. The loop ends
    // when the client goes or the server stops.
    while (!stopping && send("1000\r\n" + piece + "\r\n")) {
    }
  };
}

}  // namespace fixture
