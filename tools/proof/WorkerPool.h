// Worker processes for the search, forked once and kept: each answers one
// request at a time for as long as the pool lives, from the copy of the
// tool it was forked as (its game stays loaded between requests).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kel::proof {

class WorkerPool {
public:
    /// Turns a request into its answer, in the worker.
    using Work = std::function<std::string(const std::string& request)>;

    /// Forks `workers` processes that run `work`. One that cannot be forked
    /// is left out: size() says how many there are (0: do the work here).
    WorkerPool(int workers, Work work);
    /// Lets every worker go and waits for it.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return int(workers_.size()); }

    /// Hands each request to the next free worker and returns the answers
    /// in the requests' order. A worker that dies (or answers garbage) is
    /// dropped from the pool; its request's answer is nullopt.
    std::vector<std::optional<std::string>> run(const std::vector<std::string>& requests);

private:
    struct Worker {
        pid_t pid;
        int fd;  // a socket to it, both ways
    };
    void drop(size_t k);
    std::vector<Worker> workers_;
};

}  // namespace kel::proof
