// Input and time for the desktop: the window's mouse, touch, keys and
// application events turned into the engine's events; and the quiet versions
// the headless runner uses, where the script supplies input and time.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backend/Events.h"
#include "engine/backend/Clock.h"

struct SDL_Window;

namespace kel {

/// Pointer events come in renderer-output pixels. Only one pointer exists, as
/// on a phone: the left mouse button or the first finger down; moves are
/// reported while it is pressed.
class SdlWindowEvents final : public IEventSource {
public:
    /// `owner` keeps the window alive while events are read from it.
    SdlWindowEvents(SDL_Window* window, std::shared_ptr<void> owner);
    void poll(std::vector<AppEvent>& out) override;
    /// Blocks until an event is queued or `seconds` pass; the event stays
    /// queued for poll().
    void waitFor(double seconds);

private:
    void pointer(std::vector<AppEvent>& out, AppEvent::Kind kind, float px, float py);
    void application(std::vector<AppEvent>& out, bool background);
    SDL_Window* window_;
    std::shared_ptr<void> owner_;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    int64_t finger_ = 0;
    bool background_ = false;
};

/// Yields nothing: headless input is injected by the drive script.
class NullEvents final : public IEventSource {
public:
    void poll(std::vector<AppEvent>&) override {}
};

/// Real time from the high-resolution counter.
class SdlClock final : public IClock {
public:
    double now() override;
    void sleep(double seconds) override;
};

/// Time that moves only when told: sleep() and advance() add to it at once.
class ManualClock final : public IClock {
public:
    double now() override { return now_; }
    void sleep(double seconds) override { advance(seconds); }
    void advance(double seconds) {
        if (seconds > 0) now_ += seconds;
    }

private:
    double now_ = 0;
};

}  // namespace kel
