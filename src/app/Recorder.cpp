#include "app/Recorder.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace kel::app {
namespace {

std::unique_ptr<Recorder>& slot() {
    static std::unique_ptr<Recorder> r;
    return r;
}

// Enough digits that the replay's point lands where the player's did.
std::string point(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "xy %.3f %.3f", double(p.x), double(p.y));
    return buf;
}

}  // namespace

void Recorder::begin(const std::string& file) { slot().reset(new Recorder(file)); }

Recorder* Recorder::active() { return slot().get(); }

void Recorder::sessionStarted(Engine& engine) {
    if (sessions_++ == 0) {
        lines_.push_back("# Recorded by kelvarro --record: taps in design coordinates, waits in frames.");
    } else {
        lines_.push_back(lastKilled_ ? "kill" : "restart");
    }
    done_ = 1;
    pressOpen_ = false;
    engine.input().observer = [this, &engine](bool down, Vec2 at) { pointer(down, at, engine.frameCount()); };
    engine.escapeObserver = [this, &engine] { escape(engine.frameCount()); };
}

void Recorder::runTo(uint64_t frame) {
    if (frame > done_) {
        lines_.push_back("frames " + std::to_string(frame - done_));
        done_ = frame;
    }
}

void Recorder::pointer(bool down, Vec2 at, uint64_t frame) {
    // A press and its release at the same point on the next frame is what
    // `tap` plays, on the same frame (a quick mouse click) what `click` plays;
    // anything else keeps its own lines. Other events sharing a frame cannot
    // be replayed on it: the later one goes a frame later.
    if (!down && pressOpen_ && point(at) == point(pressAt_)) {
        if (frame == pressFrame_) {
            lines_.back() = "click " + point(at);
            pressOpen_ = false;
            write();
            return;
        }
        if (frame == pressFrame_ + 1 && frame == done_) {
            lines_.back() = "tap " + point(at);
            ++done_;
            pressOpen_ = false;
            write();
            return;
        }
    }
    runTo(frame);
    lines_.push_back(std::string(down ? "press " : "release ") + point(at));
    pressOpen_ = down;
    pressFrame_ = done_;
    pressAt_ = at;
    ++done_;  // press and release each run the frame they arrive on
    // Written as it goes too, so a session that crashes or is killed still
    // leaves its taps behind.
    if (!down) write();
}

// `key escape` acts, then runs the frame, as the key heard at the frame's start.
void Recorder::escape(uint64_t frame) {
    runTo(frame);
    lines_.push_back("key escape");
    pressOpen_ = false;
    ++done_;
    write();
}

bool Recorder::sessionEnded(uint64_t frames, bool killed) {
    runTo(frames);
    lastKilled_ = killed;
    pressOpen_ = false;
    return write();
}

bool Recorder::write() const {
    std::ofstream out(file_, std::ios::trunc);
    for (const std::string& l : lines_) out << l << "\n";
    out.flush();
    if (!out) {
        log::error("record: cannot write " + file_);
        return false;
    }
    return true;
}

}  // namespace kel::app
