#include "app/ShotProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/FrameWire.h"
#include "app/LoadingShots.h"
#include "engine/Log.h"

namespace kel::app {
namespace {

/// The threads this process runs, from the kernel's count (0 if unknown).
int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

}  // namespace

std::unique_ptr<ShotProcess> ShotProcess::start(int w, int h, const std::string& fontFile) {
    if (threadCount() != 1) return nullptr;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    // What is written to stdout and not flushed yet would be written twice.
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(ends[0]);
        // Gone with the game, however the game ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(0);
        // Its lines go back to the game; the game's output is the game's alone,
        // and a reader of it is not kept waiting for this process.
        const int none = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (none >= 0) {
            ::dup2(none, STDOUT_FILENO);
            ::close(none);
        }
        serveShots(ends[1], w, h, fontFile);
    }
    ::close(ends[1]);
    return std::unique_ptr<ShotProcess>(new ShotProcess(ends[0], pid));
}

ShotProcess::~ShotProcess() {
    ::close(fd_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool ShotProcess::write(DrawList frame, const std::string& file, const AddedPictures* added,
                        std::string& why) {
    if (!makeShotFile(file, why)) return false;
    queue(std::move(frame), file, added);
    return true;
}

void ShotProcess::queue(DrawList frame, const std::string& file, const AddedPictures* added) {
    sent_.push_back(file);
    if (!gone_ && !wire::send(fd_, wire::Kind::Shot, wire::encodeShot(frame, file, added))) gone_ = true;
}

bool ShotProcess::finish(std::string& failed) {
    if (sent_.empty()) return true;
    wire::Kind kind{};
    std::string body;
    wire::Done done;
    if (gone_ || !wire::send(fd_, wire::Kind::Finish, {}) || !wire::receive(fd_, kind, body) ||
        kind != wire::Kind::Done || !wire::decodeDone(body, done)) {
        gone_ = true;
        return lost(failed);
    }
    sent_.clear();
    log::write(done.said);
    if (done.ok) return true;
    failed = done.failed;
    return false;
}

bool ShotProcess::lost(std::string& failed) {
    for (const std::string& file : sent_)
        log::error("screenshot failed: " + file + " (the screenshot process stopped)");
    failed = sent_.front();
    sent_.clear();
    return false;
}

void serveShots(int fd, int w, int h, const std::string& fontFile) {
    // The game's log lines up to the fork are the game's; what this process
    // logs goes back with each answer, for the game's log to decide on.
    std::vector<log::Line> said;
    log::Capture capture(said);
    LoadingShots shots(w, h, fontFile);
    for (;;) {
        wire::Kind kind{};
        std::string body;
        // The game closing its end: every shot it asked for is written, or
        // it no longer cares.
        if (!wire::receive(fd, kind, body)) ::_exit(0);
        if (kind == wire::Kind::Shot) {
            wire::Shot shot;
            if (!wire::decodeShot(body, shot)) ::_exit(3);
            shots.queue(std::move(shot.frame), shot.file, shot.added.get());
        } else if (kind == wire::Kind::Finish) {
            wire::Done done;
            done.ok = shots.finish(done.failed);
            done.said.swap(said);
            if (!wire::send(fd, wire::Kind::Done, wire::encodeDone(done))) ::_exit(0);
        } else {
            ::_exit(3);
        }
    }
}

}  // namespace kel::app
