// A headless run's screenshots drawn by a process of its own, forked from
// the game before it starts. Loading SDL and its fifty-odd libraries maps
// and protects memory in the process that loads them, and every such change
// interrupts the process's other threads: loaded beside the game, it slowed
// the game's own frames to a third of their speed while it lasted. In a
// process of its own it costs the game nothing; the frames go over a socket,
// and the files are made here, on the screenshot's line, as before.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ShotsBehind.h"

namespace kel::app {

class ShotProcess final : public ShotsBehind {
public:
    /// Forks the screenshot process for w x h frames with text in
    /// `fontFile`. Null when it cannot be had (the caller draws in this
    /// process): no socket or process to be made, or this process runs more
    /// threads than the calling one, which a fork would leave behind
    /// holding whatever they hold.
    static std::unique_ptr<ShotProcess> start(int w, int h, const std::string& fontFile);
    /// Lets the process go; it ends once it has read that the game is done.
    ~ShotProcess() override;
    ShotProcess(const ShotProcess&) = delete;
    ShotProcess& operator=(const ShotProcess&) = delete;

    bool write(DrawList frame, const std::string& file, const AddedPictures* added,
               std::string& why) override;
    void queue(DrawList frame, const std::string& file, const AddedPictures* added) override;
    bool finish(std::string& failed) override;
    /// Nothing of the writer loads in this process.
    void settle() override {}
    /// The screenshot process (for tests).
    pid_t process() const { return pid_; }

private:
    ShotProcess(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
    /// Reports the screenshots sent since the last finish as lost, the
    /// process having gone; the first of them in `failed`.
    bool lost(std::string& failed);

    int fd_;
    pid_t pid_;
    bool gone_ = false;
    std::vector<std::string> sent_;  // files asked for since the last finish
};

/// The screenshot process's side: draws what arrives on `fd` until the game
/// closes it, then ends the process. Never returns.
[[noreturn]] void serveShots(int fd, int w, int h, const std::string& fontFile);

}  // namespace kel::app
