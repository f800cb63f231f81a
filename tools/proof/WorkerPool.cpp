#include "WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kel::proof {
namespace {

// A message is its length (8 bytes, this machine's order: both ends are
// the same program) and its bytes. Sends never raise SIGPIPE: a dead peer
// is an error like any other.
bool sendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

bool recvAll(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t k = ::recv(fd, p, n, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

bool sendMessage(int fd, const std::string& s) {
    uint64_t n = s.size();
    return sendAll(fd, reinterpret_cast<const char*>(&n), sizeof n) && sendAll(fd, s.data(), s.size());
}

// Answers of a few megabytes at most: anything larger is a broken peer.
constexpr uint64_t kLargestMessage = uint64_t(1) << 30;

bool recvMessage(int fd, std::string& s) {
    uint64_t n = 0;
    if (!recvAll(fd, reinterpret_cast<char*>(&n), sizeof n) || n > kLargestMessage) return false;
    s.resize(n);
    return recvAll(fd, s.data(), n);
}

}  // namespace

WorkerPool::WorkerPool(int workers, Work work) {
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) break;
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            // The worker: its siblings' sockets are not its business.
            for (const Worker& other : workers_) ::close(other.fd);
            ::close(fds[0]);
            std::string request;
            while (recvMessage(fds[1], request))
                if (!sendMessage(fds[1], work(request))) break;
            std::fflush(nullptr);
            ::_exit(0);
        }
        ::close(fds[1]);
        workers_.push_back({pid, fds[0]});
    }
}

WorkerPool::~WorkerPool() {
    for (const Worker& w : workers_) ::close(w.fd);  // its next read ends it
    for (const Worker& w : workers_) ::waitpid(w.pid, nullptr, 0);
}

void WorkerPool::drop(size_t k) {
    ::close(workers_[k].fd);
    ::kill(workers_[k].pid, SIGKILL);
    ::waitpid(workers_[k].pid, nullptr, 0);
    workers_.erase(workers_.begin() + long(k));
}

std::vector<std::optional<std::string>> WorkerPool::run(const std::vector<std::string>& requests) {
    std::vector<std::optional<std::string>> answers(requests.size());
    std::vector<long> busyWith(workers_.size(), -1);  // the request a worker has, or -1
    size_t next = 0, open = 0;
    auto hand = [&](size_t k) {
        while (next < requests.size()) {
            const size_t r = next++;
            if (sendMessage(workers_[k].fd, requests[r])) {
                busyWith[k] = long(r);
                ++open;
                return true;
            }
            return false;  // it died before taking it: the request is lost with it
        }
        return true;
    };
    std::vector<size_t> dead;
    for (size_t k = 0; k < workers_.size(); ++k)
        if (!hand(k)) dead.push_back(k);
    while (open > 0) {
        std::vector<pollfd> fds;
        std::vector<size_t> who;
        for (size_t k = 0; k < workers_.size(); ++k)
            if (busyWith[k] >= 0) {
                fds.push_back({workers_[k].fd, POLLIN, 0});
                who.push_back(k);
            }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const size_t k = who[i];
            std::string answer;
            const bool ok = recvMessage(workers_[k].fd, answer);
            --open;
            if (ok) answers[size_t(busyWith[k])] = std::move(answer);
            busyWith[k] = -1;
            if (!ok || !hand(k)) dead.push_back(k);
        }
    }
    // Dropped last, so the indices above stay valid while the batch runs.
    std::sort(dead.begin(), dead.end());
    dead.erase(std::unique(dead.begin(), dead.end()), dead.end());
    for (auto it = dead.rbegin(); it != dead.rend(); ++it) drop(*it);
    return answers;
}

}  // namespace kel::proof
