// Writes what a player does as a drive script (--record FILE): every press
// and release in design coordinates, on the frame it was handled, with the
// frames between them as waits, so the script plays the same game again
// headless on any screen size. Restarts and kills of a scripted run are
// written as such. The file is rewritten whole after every release and at the
// end of every session.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace kel {
class Engine;
}

namespace kel::app {

class Recorder {
public:
    /// Starts recording into `file` for the rest of the process.
    static void begin(const std::string& file);
    /// The process's recorder, or null when nothing is recorded.
    static Recorder* active();

    /// A session's engine has started; its input is heard from now on.
    void sessionStarted(Engine& engine);
    /// The session ends after `frames` frames; false when the file could not be written.
    bool sessionEnded(uint64_t frames, bool killed);

    /// One press or release heard on frame `frame` at design point `at`.
    void pointer(bool down, Vec2 at, uint64_t frame);
    /// The Escape key heard on frame `frame`.
    void escape(uint64_t frame);
    /// The script so far, one line each.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    explicit Recorder(std::string file) : file_(std::move(file)) {}
    void runTo(uint64_t frame);
    bool write() const;

    std::string file_;
    std::vector<std::string> lines_;
    // Frames the replay has run in this session: the first one runs before
    // the script's first line, as in the session that is recorded.
    uint64_t done_ = 1;
    int sessions_ = 0;
    bool lastKilled_ = false;
    // The last line was a press handled on this frame at this point.
    bool pressOpen_ = false;
    uint64_t pressFrame_ = 0;
    Vec2 pressAt_{};
};

}  // namespace kel::app
