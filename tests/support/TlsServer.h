// A small HTTPS server for tests: listens on 127.0.0.1 on a port of its own
// choosing, answers GETs one connection at a time from a route function,
// and stops by itself when its lifetime is over or when it is destroyed.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace kel::test {

struct TlsReply {
    int status = 200;
    std::string body;
    std::string location;  // sent as Location: when not empty
    bool silent = false;   // accept, finish the handshake, then never answer
};

class TlsServer {
public:
    using Route = std::function<TlsReply(const std::string& path)>;
    /// Serves with the PEM certificate and key; `lifetimeSeconds` bounds the whole run.
    TlsServer(std::string certFile, std::string keyFile, Route route, double lifetimeSeconds);
    ~TlsServer();
    /// Binds and starts serving on a thread; false (with `error()`) when it cannot.
    bool start();
    /// Waits until the lifetime ends.
    void wait();
    int port() const { return port_; }
    const std::string& error() const { return error_; }
    /// Requests answered so far (silent ones included).
    int requests() const { return requests_; }

private:
    bool bind();
    void serve();
    void handle(int fd);

    std::string cert_, key_;
    Route route_;
    double lifetime_;
    int listenFd_ = -1;
    int port_ = 0;
    void* ctx_ = nullptr;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace kel::test
