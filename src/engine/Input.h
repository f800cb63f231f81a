// The primary pointer: press, release and drag events from the platform
// (or a drive script), "pressed this frame" polling, and the routing of a
// press to what lies under it: UI before the world, a blocker swallowing
// everything below it, hidden objects' tap areas still taking taps.
#pragma once
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/backend/Events.h"

namespace kel {

class Engine;

class Input {
public:
    /// Queues a pointer event (screen pixels) for the next frame.
    void push(const AppEvent& e) { queued_.push_back(e); }
    bool getMouseButtonDown() const { return downThisFrame_; }
    bool getMouseButtonUp() const { return upThisFrame_; }
    bool getMouseButton() const { return held_; }
    Vec2 mousePosition() const { return pos_; }
    /// Nothing queued, held or pressed or released this frame.
    bool idle() const { return queued_.empty() && !held_ && !downThisFrame_ && !upThisFrame_; }

    /// What a press at this screen point would reach: the object whose tap
    /// trigger or button takes it, or null (nothing, or swallowed).
    GameObject* hitTest(Vec2 screen, bool* swallowed = nullptr) const;

    /// Hears every press and release as it is handled, in design (world)
    /// coordinates through the transform of that frame: what a recording of
    /// the session needs to play it again on any screen. Empty: none.
    std::function<void(bool down, Vec2 world)> observer;

    // Run by the engine.
    void beginFrame(Engine& engine);
    void endFrame();
    void clear();

private:
    void press(Vec2 p);
    void release(Vec2 p);
    std::vector<AppEvent> queued_;
    bool downThisFrame_ = false, upThisFrame_ = false, held_ = false;
    Vec2 pos_{};
    ObjRef pressed_;
};

}  // namespace kel
