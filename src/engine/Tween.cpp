/*
 * Turns frame time into changing values. TweenRunner::tick() advances its active tweens, seek()
 * converts elapsed time to eased progress, and apply() writes the result. A Sequence overrides
 * seek() to give its steps their own local times, so those steps are marked nested_ and leave the
 * runner's list. Timers counts down plain delayed calls separately. eventAt() and quietFor()
 * repeat the tests of seek() and tick() without side effects, so a changed test or tolerance must
 * change on both sides.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace kel {

// The match is exact and case-sensitive: "outquad" is an unknown name.
Ease easeByName(const std::string& n) {
    static const std::pair<const char*, Ease> names[] = {
        {"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InExpo", Ease::InExpo},   {"OutExpo", Ease::OutExpo},
        {"InOutExpo", Ease::InOutExpo},   {"OutBack", Ease::OutBack}};
    for (auto& [name, e] : names)
        if (n == name) return e;
    return kDefaultEase;
}

float applyEase(Ease e, float t) {
    // Progress is clamped, but the result may leave 0..1: OutBack at 0.5 gives about 1.09 before
    // settling back to 1.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InExpo:
            // The power alone would give 2^-10, about 0.001, at the start, so zero is returned
            // exactly; OutExpo does the same for its end.
            return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
    }
    return t;
}

void Tween::finish() {
    if (done_) return;
    // Set before the callback runs, so a callback that seeks this tween again cannot complete it
    // twice.
    done_ = true;
    if (onComplete_ && owner_) {
        // Moved out first, so the running function survives even if it sets a new onComplete on
        // this tween.
        auto fn = std::move(onComplete_);
        fn();
    }
}

void Tween::seek(float elapsed) {
    if (killed_ || done_ || !owner_) return;
    time_ = elapsed;
    float local = elapsed - delay_;
    if (local < 0) return;
    if (!begun_) {
        begun_ = true;
        begin();
        // begin() may call a getter supplied by the game, which can destroy the owner.
        if (!owner_) return;
    }
    // Frame times are summed in floats; a hair under the end counts as the end.
    bool atEnd = local >= duration_ - 1e-4f;
    // A zero duration jumps straight to 1 and avoids the division. With a duration of 0.5, a local
    // time of 0.49995 also counts as 1, so the exact end value is applied before finish().
    float raw = duration_ <= 0 || atEnd ? 1.0f : std::min(local / duration_, 1.0f);
    float eased = curve_ ? curve_->evaluate(raw) : applyEase(ease_, raw);
    apply(eased);
    if (atEnd) finish();
}

void Tween::advance(float dt) { seek(time_ + dt); }

// The same tests as seek(), without moving anything.
bool Tween::eventAt(float elapsed) const {
    if (killed_ || done_ || !owner_) return false;
    float local = elapsed - delay_;
    if (local < 0) return false;
    return !begun_ || local >= duration_ - 1e-4f;
}

// The length is read here, so a delay set on the step afterwards does not move the steps behind
// it. `t` must not be null.
Sequence& Sequence::append(TweenPtr t) {
    t->nested_ = true;
    lastStart_ = end_;
    items_.push_back({end_, t, nullptr});
    end_ += t->totalLength();
    duration_ = std::max(duration_, end_);
    return *this;
}

// Starts beside the last appended step, or at 0 if there is none. After appends of 1 s and 0.5 s,
// a joined 2 s step runs from 1 to 3, and the next append starts at 3.
Sequence& Sequence::join(TweenPtr t) {
    t->nested_ = true;
    items_.push_back({lastStart_, t, nullptr});
    duration_ = std::max(duration_, lastStart_ + t->totalLength());
    end_ = std::max(end_, lastStart_ + t->totalLength());
    return *this;
}

// A negative pause counts as zero. lastStart_ stays put, so a join after a pause still lines up
// with the step before it.
Sequence& Sequence::appendInterval(float seconds) {
    end_ += std::max(0.0f, seconds);
    duration_ = std::max(duration_, end_);
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    items_.push_back({end_, nullptr, std::move(fn)});
    return *this;
}

void Sequence::seek(float elapsed) {
    if (killed_ || done_ || !owner_) return;
    time_ = elapsed;
    float local = elapsed - delay_;
    if (local < 0) return;
    begun_ = true;
    // Steps are visited in the order they were added, so a callback placed
    // after a tween sees that tween at its end.
    for (size_t i = 0; i < items_.size(); ++i) {
        // Looked up by index each round, because a callback may add steps and reallocate items_.
        Item& it = items_[i];
        if (local < it.start - 1e-4f) continue;
        if (it.tween) {
            if (!it.tween->finished())
                it.tween->seek(std::min(std::max(0.0f, local - it.start), it.tween->totalLength()));
        } else if (!it.called) {
            // Marked before the call, so a nested seek cannot run it again.
            it.called = true;
            // A copy, since the item itself may move in memory while the callback runs.
            auto fn = it.call;
            if (fn) fn();
        }
        // A step may have killed the sequence or destroyed its owner; the remaining steps and the
        // completion are then skipped.
        if (killed_ || !owner_) return;
    }
    if (local >= duration_ - 1e-4f) finish();
}

bool Sequence::eventAt(float elapsed) const {
    if (killed_ || done_ || !owner_) return false;
    float local = elapsed - delay_;
    if (local < 0) return false;
    if (!begun_) return true;
    for (const Item& it : items_) {
        if (local < it.start - 1e-4f) continue;
        if (it.tween) {
            if (!it.tween->finished() &&
                it.tween->eventAt(std::min(std::max(0.0f, local - it.start), it.tween->totalLength())))
                return true;
        } else if (!it.called) {
            return true;
        }
    }
    return local >= duration_ - 1e-4f;
}

TweenPtr TweenRunner::play(TweenPtr t) {
    if (t) playing_.push_back(t);
    return t;
}

void TweenRunner::tick(float dt) {
    // Completions may start new tweens; those begin on the next frame.
    auto now = playing_;
    for (auto& t : now)
        if (t->isActive() && !t->nested_) t->advance(dt);
    // Also drops tweens adopted by a sequence after they were played; the sequence holds its own
    // reference to them.
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                  [](const TweenPtr& t) { return !t->isActive() || t->nested_; }),
                   playing_.end());
}

bool TweenRunner::quietFor(float dt) const {
    for (const auto& t : playing_)
        if (t->isActive() && !t->nested_ && t->eventWithin(dt)) return false;
    return true;
}

// Sets a flag and leaves the list alone, so it can be called during a tick; the entries go when a
// tick next cleans up.
void TweenRunner::killAll(GameObject* owner) {
    for (auto& t : playing_)
        if (t->owner() == owner) t->kill();
}

void Timers::delay(GameObject* owner, float seconds, std::function<void()> fn) {
    // The flag tells a call that never had an owner, which still runs, from one whose owner is
    // gone, which is dropped.
    calls_.push_back({ObjRef(owner), owner != nullptr, seconds, std::move(fn)});
}

void Timers::tick(float dt, size_t scheduled) {
    // A call that schedules another one does not see it run this frame.
    size_t n = std::min(calls_.size(), scheduled);
    // Due calls are gathered first and run after calls_ is replaced, so whatever they schedule
    // lands in the new list and is not lost.
    std::vector<std::function<void()>> due;
    std::vector<Call> keep;
    for (size_t i = 0; i < n; ++i) {
        Call& c = calls_[i];
        if (c.bound && !c.owner) continue;  // its object is gone
        c.left -= dt;
        // A tiny tolerance: 0.1 s is six frames of 1/60 s, not seven.
        if (c.left <= 1e-4f)
            due.push_back(std::move(c.fn));
        else
            keep.push_back(std::move(c));
    }
    // Calls beyond the counted ones keep their full time: with three calls and `scheduled` 2, the
    // third is untouched.
    for (size_t i = n; i < calls_.size(); ++i) keep.push_back(std::move(calls_[i]));
    calls_ = std::move(keep);
    for (auto& fn : due) fn();
}

bool Timers::quietFor(float dt) const {
    for (const Call& c : calls_) {
        if (c.bound && !c.owner) continue;
        if (c.left - dt <= 1e-4f) return false;  // as tick() decides
    }
    return true;
}

namespace tween {
namespace {
TweenPtr run(TweenPtr t) { return Engine::get().tweens().play(t); }
}  // namespace

TweenPtr localMove(GameObject* obj, Vec3 to, float duration) {
    // The lambdas hold a reference that tests false once the object is destroyed, not a raw
    // pointer.
    ObjRef r(obj);
    return run(std::make_shared<ValueTween<Vec3>>(
        obj, [r] { return r ? r->localPosition() : Vec3{}; },
        [r](const Vec3& v) {
            if (r) r->setLocalPosition(v);
        },
        to, duration));
}

TweenPtr move(GameObject* obj, Vec3 toWorld, float duration) {
    ObjRef r(obj);
    return run(std::make_shared<ValueTween<Vec3>>(
        obj, [r] { return r ? r->position() : Vec3{}; },
        [r](const Vec3& v) {
            if (r) r->setPosition(v);
        },
        toWorld, duration));
}

TweenPtr scale(GameObject* obj, Vec3 to, float duration) {
    ObjRef r(obj);
    return run(std::make_shared<ValueTween<Vec3>>(
        obj,
        [r] {
            return r ? r->localScale() : Vec3{1, 1, 1};
        },
        [r](const Vec3& v) {
            if (r) r->setLocalScale(v);
        },
        to, duration));
}

namespace {
// Moves in world space along a straight line with arcs added to y. The progress received is
// already eased, and both travel and arcs use it.
class JumpTween : public Tween {
public:
    JumpTween(GameObject* obj, Vec3 to, float power, int hops, float duration)
        : Tween(obj, duration), to_(to), power_(power), hops_(std::max(1, hops)) {}

protected:
    // Read when the jump first plays, so within a sequence it starts where earlier steps left the
    // object.
    void begin() override { from_ = owner_ ? owner_->position() : Vec3{}; }
    void apply(float t) override {
        if (!owner_) return;
        Vec3 p = lerp(from_, to_, t);
        // Each hop is a half sine over its share of the time; the ease
        // shapes the travel, the hops follow raw progress through it.
        float hopT = t * hops_;
        // Position within the current arc: with 2 hops, t = 0.25 gives hopT 0.5 and the full
        // height `power`.
        float frac = hopT - std::floor(hopT);
        // An overshooting ease can pass 1; no new arc begins there.
        if (t < 1) p.y += power_ * std::sin(frac * 3.14159265f);
        owner_->setPosition(p);
    }

private:
    Vec3 from_{}, to_;
    float power_;
    int hops_;
};
}  // namespace

TweenPtr jump(GameObject* obj, Vec3 toWorld, float power, int hops, float duration) {
    return run(std::make_shared<JumpTween>(obj, toWorld, power, hops, duration));
}

// `get` is called once, when the tween begins, and `set` on each later step; both must be
// callable.
TweenPtr floatTo(GameObject* owner, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration) {
    return run(std::make_shared<ValueTween<float>>(
        owner, std::move(get), [set](const float& v) { set(v); }, to, duration));
}

TweenPtr colorTo(GameObject* owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                 float duration) {
    return run(std::make_shared<ValueTween<Color>>(
        owner, std::move(get), [set](const Color& v) { set(v); }, to, duration));
}

// Add the steps before the next tick: an empty sequence has zero length and finishes on its first
// one, after which added steps never play.
SequencePtr sequence(GameObject* owner) {
    auto s = std::make_shared<Sequence>(owner);
    Engine::get().tweens().play(s);
    return s;
}

}  // namespace tween
}  // namespace kel
