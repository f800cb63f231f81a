#include "platform/device/PageOpener.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace kel::desktop {

PageOpener::PageOpener(std::string program, std::chrono::milliseconds patience)
    : program_(std::move(program)), patience_(patience) {}

// Openers still running are left to finish on their own; the system
// reaps them once the game has gone.
PageOpener::~PageOpener() = default;

bool PageOpener::open(const std::string& url, std::string& error) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The opener's chatter ("no method available") is not the game's output.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string prog = program_, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, prog.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        error = "cannot start " + program_ + ": " + std::strerror(rc);
        return false;
    }
    running_.push_back({pid, url, std::chrono::steady_clock::now()});
    return true;
}

bool PageOpener::pending() const {
    const auto now = std::chrono::steady_clock::now();
    for (const Running& r : running_)
        if (now - r.started <= patience_) return true;
    return false;
}

std::vector<std::string> PageOpener::failures() {
    std::vector<std::string> failed;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        const pid_t done = waitpid(it->pid, &status, WNOHANG);
        if (done == 0) {
            ++it;
            continue;
        }
        // A program that could not be run (glibc tells at the spawn, others exit 127) fails too.
        const bool ok = done == it->pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok && (done != it->pid || now - it->started <= patience_)) failed.push_back(it->url);
        it = running_.erase(it);
    }
    return failed;
}

}  // namespace kel::desktop
