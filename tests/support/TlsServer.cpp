/*
 * Runs a small HTTPS server on the loopback address for tests, with a route function deciding the
 * reply for each path. start() binds first and then serves on a thread of its own, taking one
 * connection at a time: handshake, one request, one reply, close. Waits go through short polls
 * that watch a shared stop flag, which lets the destructor end the thread promptly. The server
 * also stops accepting when its lifetime runs out.
 */
#include "support/TlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace kel::test {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `fd` to be readable until `deadline` or `stop`; false on timeout.
bool waitReadable(int fd, Clock::time_point deadline, const std::atomic<bool>& stop) {
    while (!stop && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Polls in slices of 50 ms so that a stop is noticed quickly. A hang-up or socket error
        // counts as readable too, and the caller learns of it from its next call on the socket.
        if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
}

}  // namespace

TlsServer::TlsServer(std::string certFile, std::string keyFile, Route route, double lifetimeSeconds)
    : cert_(std::move(certFile)),
      key_(std::move(keyFile)),
      route_(std::move(route)),
      lifetime_(lifetimeSeconds) {}

TlsServer::~TlsServer() {
    // The order matters: the thread uses the socket and the context, so it must be told to stop
    // and be joined before either is released.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

bool TlsServer::bind() {
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up mid-body must not end the test
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Stored before the checks, so the destructor frees it even when loading the certificate
    // fails.
    ctx_ = ctx;
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, cert_.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key_.c_str(), SSL_FILETYPE_PEM) != 1) {
        error_ = "cannot load " + cert_ + " / " + key_;
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname() below reads back which it was.
    a.sin_port = 0;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        error_ = "cannot listen on 127.0.0.1";
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    return true;
}

bool TlsServer::start() {
    if (!bind()) return false;
    // The socket is already listening here, so a client may connect as soon as start() returns,
    // even before the thread runs.
    thread_ = std::thread([this] { serve(); });
    return true;
}

// Does not ask the thread to stop, so it blocks until the lifetime is over.
void TlsServer::wait() {
    if (thread_.joinable()) thread_.join();
}

void TlsServer::serve() {
    auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(lifetime_));
    while (waitReadable(listenFd_, end, stop_)) {
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        handle(fd);
        ::close(fd);
    }
}

void TlsServer::handle(int fd) {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // Limits a single blocking read or write as well, because readable data may be only part of a
    // TLS record and OpenSSL would then wait for the rest.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    // The socket stays blocking; every read waits for data first, so a
    // client that goes quiet holds the server no longer than the deadline.
    bool ok = false;
    while (waitReadable(fd, deadline, stop_)) {
        int r = SSL_accept(ssl);
        if (r == 1) {
            ok = true;
            break;
        }
        int e = SSL_get_error(ssl, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
    }
    std::string request;
    while (ok && request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        // Bytes OpenSSL has already decrypted no longer show on the socket, so polling for them
        // would wait in vain.
        if (SSL_pending(ssl) == 0 && !waitReadable(fd, deadline, stop_)) {
            ok = false;
            break;
        }
        char buf[4096];
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) {
            ok = false;
            break;
        }
        request.append(buf, n);
    }
    if (ok) {
        ++requests_;
        std::string path;
        // For "GET /a/b HTTP/1.1" the second space is at 8, so 4 characters from position 4 give
        // "/a/b". Other methods reach the route with an empty path.
        if (request.rfind("GET ", 0) == 0) path = request.substr(4, request.find(' ', 4) - 4);
        TlsReply reply = route_(path);
        if (reply.silent) {
            // Hold the connection open until the client gives up.
            char buf[256];
            while (waitReadable(fd, deadline + std::chrono::seconds(5), stop_) &&
                   SSL_read(ssl, buf, sizeof buf) > 0) {
            }
        } else {
            std::string head =
                "HTTP/1.1 " + std::to_string(reply.status) + (reply.status == 200 ? " OK" : " Status") +
                "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
            if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
            std::string all = head + "\r\n" + reply.body;
            size_t sent = 0;
            // One write may take less than offered, so the loop goes on from what was accepted, in
            // pieces of up to 65536 bytes.
            while (sent < all.size()) {
                int n = SSL_write(ssl, all.data() + sent,
                                  static_cast<int>(std::min<size_t>(all.size() - sent, 65536)));
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            SSL_shutdown(ssl);
        }
    }
    // Frees the TLS state but leaves the descriptor open; serve() closes it.
    SSL_free(ssl);
}

}  // namespace kel::test
