#include "platform/sdl/Workers.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace kel::workers {
namespace {

// One batch handed to run(): its jobs are queued one by one, and the batch
// is done when every one has finished.
struct Batch {
    const std::function<void(int)>* job = nullptr;
    int left = 0;  // jobs not finished yet (guarded by the pool's mutex)
};

struct Item {
    Batch* batch;
    int index;
};

// A few threads started once, for the life of the process, taking jobs from
// one queue. A thread waiting in run() for its own batch takes queued jobs
// too, so a job that runs a batch of its own (a large picture decoded in
// strips while other pictures are made beside it) never waits on threads
// that are all busy waiting.
class Pool {
public:
    explicit Pool(int threads) {
        for (int t = 0; t < threads; ++t) {
            try {
                std::thread([this] {
                    pthread_setname_np(pthread_self(), "kel-pixels");
                    serve();
                }).detach();
                ++threads_;
            } catch (const std::system_error&) {
                break;  // the callers do the work themselves
            }
        }
        laterCap_ = std::max(1, threads_ / 2);
    }
    int threads() const { return threads_; }

    void run(int count, const std::function<void(int)>& job) {
        Batch batch{&job, count};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < count; ++i) queue_.push_back({&batch, i});
        }
        wake_.notify_all();
        done_.notify_all();  // callers waiting on their own batches help too
        std::unique_lock<std::mutex> lock(mutex_);
        while (batch.left > 0) {
            if (!queue_.empty()) {
                Item item = queue_.front();
                queue_.pop_front();
                work(item, lock);
            } else {
                done_.wait(lock);  // a job finished, or more were queued
            }
        }
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            later_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    bool laterDue() const { return !later_.empty() && laterRunning_ < laterCap_; }
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return !queue_.empty() || laterDue(); });
            if (queue_.empty()) {
                std::function<void()> job = std::move(later_.front());
                later_.pop_front();
                ++laterRunning_;
                lock.unlock();
                job();
                job = nullptr;  // what it holds goes before the lock is taken again
                lock.lock();
                --laterRunning_;
                if (laterDue()) wake_.notify_one();
                continue;
            }
            Item item = queue_.front();
            queue_.pop_front();
            work(item, lock);
        }
    }
    // Runs one job with the lock released, then counts it done.
    void work(const Item& item, std::unique_lock<std::mutex>& lock) {
        lock.unlock();
        (*item.batch->job)(item.index);
        lock.lock();
        if (--item.batch->left == 0) done_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Item> queue_;
    std::deque<std::function<void()>> later_;  // post()ed, behind every batch
    int laterRunning_ = 0, laterCap_ = 1;
    int threads_ = 0;
};

Pool& pool() {
    // Never destroyed: its threads wait for work until the process ends.
    static Pool* shared = new Pool(width() - 1);
    return *shared;
}

}  // namespace

int width() {
    // Eight is past the point where a frame's pictures or a screenshot's
    // strips still split usefully; the rest of the machine stays free.
    static const int n = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    return n;
}

void run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    if (count == 1 || width() == 1 || pool().threads() == 0) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    pool().run(count, job);
}

void post(std::function<void()> job) {
    if (!job) return;
    if (width() == 1 || pool().threads() == 0) {
        job();
        return;
    }
    pool().post(std::move(job));
}

}  // namespace kel::workers
