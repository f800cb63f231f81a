// Tweens, sequences and delayed calls on the frame clock. Each is bound to
// the scene object it acts on: once that object is destroyed it stops
// without running its completion.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Curve.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace kel {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InExpo,
    OutExpo,
    InOutExpo,
    OutBack
};
/// The ease a tween gets when the game sets none.
constexpr Ease kDefaultEase = Ease::OutQuad;
/// An ease by name ("Linear", "OutExpo", ...); the default for unknown names.
Ease easeByName(const std::string& name);
float applyEase(Ease e, float t);

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween& setEase(Ease e) {
        ease_ = e;
        curve_.reset();
        return *this;
    }
    Tween& setEase(const AnimationCurve& c) {
        curve_ = std::make_shared<AnimationCurve>(c);
        return *this;
    }
    Tween& onComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    Tween& setDelay(float s) {
        delay_ = s;
        return *this;
    }
    /// Stops it where it is; the completion does not run.
    void kill() { killed_ = true; }
    bool isActive() const { return !killed_ && !done_ && owner_; }
    float duration() const { return duration_; }
    GameObject* owner() const { return owner_.get(); }

    // Used by the tween runner and by sequences.
    /// Moves to `elapsed` seconds into the tween (its own time, after the delay).
    virtual void seek(float elapsed);
    virtual float totalLength() const { return delay_ + duration_; }
    bool finished() const { return done_; }
    void advance(float dt);
    /// Whether moving to `elapsed` would start it, end it or run one of its
    /// calls: anything beyond setting its value.
    virtual bool eventAt(float elapsed) const;
    /// The same for the next frame of `dt` seconds, as advance() would play it.
    bool eventWithin(float dt) const { return eventAt(time_ + dt); }

protected:
    Tween(GameObject* owner, float duration) : owner_(owner), duration_(duration < 0 ? 0 : duration) {}
    /// Captures the start value the first time the tween plays.
    virtual void begin() {}
    virtual void apply(float eased) = 0;
    void finish();

    ObjRef owner_;
    float duration_;
    float delay_ = 0;
    float time_ = 0;
    bool begun_ = false;
    bool done_ = false;
    bool killed_ = false;
    bool nested_ = false;  // played by its sequence, not by the runner
    Ease ease_ = kDefaultEase;
    std::shared_ptr<AnimationCurve> curve_;
    std::function<void()> onComplete_;
    friend class Sequence;
    friend class TweenRunner;
};

using TweenPtr = std::shared_ptr<Tween>;

/// A tween of any value through a getter and a setter.
template <class T>
class ValueTween : public Tween {
public:
    ValueTween(GameObject* owner, std::function<T()> get, std::function<void(const T&)> set, T to,
               float duration)
        : Tween(owner, duration), get_(std::move(get)), set_(std::move(set)), to_(to) {}

protected:
    void begin() override { from_ = get_(); }
    void apply(float t) override { set_(lerp(from_, to_, t)); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    T from_{};
    T to_;
};

/// Steps that run one after another (append), beside the previous one
/// (join), pauses (interval) and calls (callback).
class Sequence : public Tween {
public:
    explicit Sequence(GameObject* owner) : Tween(owner, 0) { ease_ = Ease::Linear; }
    Sequence& append(TweenPtr t);
    Sequence& join(TweenPtr t);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    void seek(float elapsed) override;
    bool eventAt(float elapsed) const override;

protected:
    void apply(float) override {}

private:
    struct Item {
        float start;
        TweenPtr tween;              // or
        std::function<void()> call;  // a callback
        bool called = false;
    };
    std::vector<Item> items_;
    float end_ = 0;        // where the next append starts
    float lastStart_ = 0;  // where the last appended step started (for join)
};
using SequencePtr = std::shared_ptr<Sequence>;

/// Runs every playing tween and delayed call once per frame.
class TweenRunner {
public:
    /// Starts playing a tween (sequences: after they are built, in the same frame).
    TweenPtr play(TweenPtr t);
    void tick(float dt);
    /// True when a tick of `dt` would only set values: no tween starts, ends
    /// or calls anything.
    bool quietFor(float dt) const;
    void clear() { playing_.clear(); }
    size_t count() const { return playing_.size(); }
    /// Kills every tween bound to this object.
    void killAll(GameObject* owner);

private:
    std::vector<TweenPtr> playing_;
};

/// Calls after a delay of game clock, bound to an owner object (or to none).
class Timers {
public:
    void delay(GameObject* owner, float seconds, std::function<void()> fn);
    /// Counts down the first `scheduled` calls (all when left out). A call
    /// scheduled later in the same frame, say by a tween's completion, starts
    /// counting on the next frame: this frame's time has already passed for it.
    void tick(float dt, size_t scheduled = static_cast<size_t>(-1));
    /// True when a tick of `dt` would call nothing (calls whose object is
    /// gone are dropped quietly).
    bool quietFor(float dt) const;
    void clear() { calls_.clear(); }
    size_t count() const { return calls_.size(); }

private:
    struct Call {
        ObjRef owner;
        bool bound;
        float left;
        std::function<void()> fn;
    };
    std::vector<Call> calls_;
};

/// Ready-made tweens of the usual properties. All are started at once
/// unless they are put into a sequence first (a sequence plays its steps).
namespace tween {
TweenPtr localMove(GameObject* obj, Vec3 to, float duration);
TweenPtr move(GameObject* obj, Vec3 toWorld, float duration);
TweenPtr scale(GameObject* obj, Vec3 to, float duration);
/// A jump to a world point: `hops` arcs of height `power` over the move.
TweenPtr jump(GameObject* obj, Vec3 toWorld, float power, int hops, float duration);
TweenPtr floatTo(GameObject* owner, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration);
TweenPtr colorTo(GameObject* owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                 float duration);
SequencePtr sequence(GameObject* owner);
}  // namespace tween

}  // namespace kel
