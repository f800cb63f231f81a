/*
 * Drives the game in fixed time steps and turns the world into renderer calls. step() runs one
 * frame: events first, then starts, input, updates, tweens, timers, the fade and the end-of-frame
 * work, after which the clock moves on. render() is a separate call that builds a draw list, signs
 * it and submits it when the signature changed or drawing is forced. skipQuietFrames() moves the
 * clock on without running the world while nothing is due. Holds, the background state and resizes
 * steer these steps through shared fields.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Builtins.h"
#include "engine/Log.h"
#include "engine/Wake.h"

namespace kel {
namespace {
Engine*& currentEngine() {
    static Engine* e = nullptr;
    return e;
}

}  // namespace

// Refuses a second fade while one runs, so the scene already asked for is not replaced. The speed
// is cover per second: the fallback of 2 covers the screen in half a second and uncovers it in
// another half.
bool SceneFader::fadeToScene(const std::string& scene, Color color, float speed) {
    if (busy()) return false;
    scene_ = scene;
    color_ = color;
    speed_ = speed > 0 ? speed : 2;
    alpha_ = 0;
    phase_ = Phase::Covering;
    return true;
}

// True when a tick of dt would neither load the scene nor change the phase. At speed 2 and a cover
// of 0.5, a dt of 0.1 gives 0.7 and is quiet; at a cover of 0.95 the sum reaches 1, the scene
// would load, and the answer is false. Change it together with tick(), or skipped frames could
// swallow a scene load.
bool SceneFader::quietFor(float dt) const {
    // The same sums as tick().
    switch (phase_) {
        case Phase::Idle:
            return true;
        case Phase::Covering:
            return std::min(1.0f, alpha_ + speed_ * dt) < 1.0f - 1e-4f;
        case Phase::Loading:
            return false;
        case Phase::Uncovering:
            return std::max(0.0f, alpha_ - speed_ * dt) > 1e-4f;
    }
    return false;
}

void SceneFader::tick(float dt, World& world) {
    switch (phase_) {
        case Phase::Idle:
            return;
        case Phase::Covering:
            alpha_ = std::min(1.0f, alpha_ + speed_ * dt);
            // The small tolerance absorbs the rounding of repeated float sums, so the cover does
            // not need one more tick for a tiny remainder.
            if (alpha_ >= 1.0f - 1e-4f) {
                alpha_ = 1;
                world.loadScene(scene_, LoadMode::Single);
                phase_ = Phase::Loading;
            }
            return;
        // The cover stays full for one whole tick after the load was asked for, and only then
        // starts to lift.
        case Phase::Loading:
            phase_ = Phase::Uncovering;
            return;
        case Phase::Uncovering:
            alpha_ = std::max(0.0f, alpha_ - speed_ * dt);
            if (alpha_ <= 1e-4f) {
                alpha_ = 0;
                phase_ = Phase::Idle;
            }
            return;
    }
}

void AudioService::play(const std::string& path) {
    // The folder is stripped for the two histories and put back for the device, so "Sounds/tap"
    // and "tap" are the same sound.
    std::string name = path.rfind("Sounds/", 0) == 0 ? path.substr(7) : path;
    sinceMark_.push_back(name);
    all_.push_back(name);
    // Keeps the history bounded: the 4097th entry drops the oldest 2048 and leaves 2049. Dropping
    // a block at a time avoids shifting the vector on every sound.
    if (all_.size() > 4096) all_.erase(all_.begin(), all_.begin() + 2048);
    if (device_) device_->play("Sounds/" + name);
}

Engine::Engine(IRenderer* renderer, IAudio* audio, IEventSource* events)
    : renderer_(renderer), audioDevice_(audio), events_(events) {
    // Remembers the engine that was current, so that engines can nest: the destructor makes the
    // previous one current again. This one becomes current before its world is built, so get()
    // already finds it then.
    previous_ = currentEngine();
    currentEngine() = this;
    world_ = std::make_unique<World>();
    audio_.setDevice(audio);
    if (renderer_) {
        lastOutputW_ = renderer_->width();
        lastOutputH_ = renderer_->height();
    }
}

Engine::~Engine() {
    // Tweens and timers go first, so no callback of theirs outlives the objects it may refer to.
    // The world goes while this engine is still current, so code run by its destruction can still
    // call get().
    tweens_.clear();
    timers_.clear();
    world_.reset();
    if (currentEngine() == this) currentEngine() = previous_;
}

// Needs a living engine, as it dereferences the pointer; tryGet() gives null when there is none.
Engine& Engine::get() { return *currentEngine(); }
Engine* Engine::tryGet() { return currentEngine(); }

int Engine::addScreenResizeListener(std::function<void()> fn) {
    int id = nextResizeListener_++;
    resizeListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::removeScreenResizeListener(int id) {
    std::erase_if(resizeListeners_, [id](const auto& l) { return l.first == id; });
}

// Asked of the renderer itself rather than left to the Resized event: a size
// set from inside the game (a script, a test) sends no event of its own.
void Engine::noticeResize() {
    if (!renderer_) return;
    int w = renderer_->width(), h = renderer_->height();
    if (w == lastOutputW_ && h == lastOutputH_) return;
    lastOutputW_ = w;
    lastOutputH_ = h;
    // No signature is 0, so the next render() draws even if the list comes out the same.
    lastSignature_ = 0;
    // A copy: a listener may remove itself or add another.
    auto listeners = resizeListeners_;
    for (auto& [id, fn] : listeners) fn();
}

int Engine::addBackHandler(std::function<void()> fn) {
    int id = nextBackHandler_++;
    backHandlers_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::removeBackHandler(int id) {
    std::erase_if(backHandlers_, [id](const auto& h) { return h.first == id; });
}

// Only the newest handler gets the press, and the older ones wait until it is removed. A hold
// swallows the press altogether, and quitting is considered only when no handler is left.
void Engine::pressBack() {
    if (backHolds_ > 0) return;
    if (!backHandlers_.empty()) {
        // A copy: the handler usually removes itself.
        auto fn = backHandlers_.back().second;
        if (fn) fn();
        return;
    }
    if (quitOnBack_) quit_ = true;
}

int Engine::addEscapeResponder(std::function<bool()> closeTop) {
    // Shares its counter with the back handlers, so an id is never used in both lists.
    int id = nextBackHandler_++;
    escapeResponders_.emplace_back(id, std::move(closeTop));
    return id;
}

void Engine::removeEscapeResponder(int id) {
    std::erase_if(escapeResponders_, [id](const auto& r) { return r.first == id; });
}

// Acts exactly like Back when no leave question is set, during a hold, or while a back handler is
// registered. Otherwise the responders are asked from newest to oldest, and the first to return
// true has used up the press; the question is asked only if none did.
void Engine::pressEscape() {
    if (!leaveQuestion_ || backHolds_ > 0 || !backHandlers_.empty()) {
        pressBack();
        return;
    }
    // A copy: a responder may remove itself (or another) as it closes.
    auto responders = escapeResponders_;
    for (auto it = responders.rbegin(); it != responders.rend(); ++it)
        if (it->second && it->second()) return;
    // Also a copy: the question may be replaced while it asks.
    auto ask = leaveQuestion_;
    ask();
}

// Holds are counted, so two overlapping ones need two releases before the game moves again.
void Engine::holdGame() {
    ++held_;
    updateSoundPause();
}

void Engine::releaseGame() {
    // A release without a matching hold is ignored, which keeps the count from going negative and
    // cancelling a later hold.
    if (held_ > 0) --held_;
    updateSoundPause();
}

// One answer for both reasons to be quiet, so coming back from the
// background under a full-screen ad does not start the sound again.
void Engine::updateSoundPause() {
    bool paused = background_ || held_ > 0;
    // The device hears only of changes: going to the background during a hold, and coming back
    // before its release, sends it nothing.
    if (paused == soundPaused_) return;
    soundPaused_ = paused;
    if (audioDevice_) audioDevice_->setPaused(paused);
}

void Engine::handleEvents() {
    noticeResize();
    if (!events_) return;
    std::vector<AppEvent> evs;
    events_->poll(evs);
    for (const AppEvent& e : evs) {
        switch (e.kind) {
            case AppEvent::PointerDown:
            case AppEvent::PointerUp:
            case AppEvent::PointerMove:
                input_.push(e);
                break;
            case AppEvent::Quit:
                quit_ = true;
                break;
            case AppEvent::Back:
                pressBack();
                break;
            case AppEvent::Escape:
                if (escapeObserver) escapeObserver();
                pressEscape();
                break;
            case AppEvent::Background:
                background_ = true;
                updateSoundPause();
                break;
            case AppEvent::Foreground:
                background_ = false;
                updateSoundPause();
                break;
            case AppEvent::Resized:
                // Forces a redraw even when the size is the same as before, a case in which
                // noticeResize() returns early.
                lastSignature_ = 0;
                noticeResize();
                break;
        }
    }
}

// Stricter than nextFrameQuiet() about tweens, timers and fades: here a single running one is
// enough for false, while there it may run on as long as nothing fires in the next frame.
bool Engine::nothingScheduled() const {
    return tweens_.count() == 0 && timers_.count() == 0 && !fader_.busy() && !world_->sceneChangePending() &&
           !input_.getMouseButton() && !background_;
}

bool Engine::nextFrameQuiet() const {
    return !quit_ && !background_ && held_ == 0 && captures_.empty() && input_.idle() && world_->atRest() &&
           tweens_.quietFor(kFrameTime) && timers_.quietFor(kFrameTime) && fader_.quietFor(kFrameTime);
}

long Engine::skipQuietFrames(long most) {
    skipping_ = true;
    // What fired in the last frame is seen by the updates of the next one,
    // which then ask for the frames they need: that frame runs in full.
    if (!lastFrameQuiet_) return 0;
    long run = 0;
    // The half frame of slack absorbs rounding in the summed clock: a frame that starts less than
    // half a step before the wake time is left to run in full. The conditions are tested again for
    // each frame, since every tick brings the next tween end or timer closer.
    while (run < most && !wake::counted() && time_ + 0.5 * kFrameTime < wake::next() && nextFrameQuiet()) {
        // Same order and step as in runFrame(), so tweens, timers and the fade stand where full
        // frames would have left them.
        tweens_.tick(kFrameTime);
        timers_.tick(kFrameTime);
        fader_.tick(kFrameTime, *world_);
        ++frame_;
        time_ += kFrameTime;
        ++run;
    }
    return run;
}

int Engine::addFrameEndListener(std::function<void()> fn) {
    int id = nextFrameEndListener_++;
    frameEndListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::removeFrameEndListener(int id) {
    std::erase_if(frameEndListeners_, [id](const auto& l) { return l.first == id; });
}

void Engine::step(bool pollEvents) {
    inFrame_ = true;
    // Only a run that skips frames pays for telling whether this one fires anything.
    const bool quiet = skipping_ && nextFrameQuiet();
    runFrame(pollEvents);
    lastFrameQuiet_ = quiet;
    inFrame_ = false;
    // A listener may remove itself (or another) while the frame ends.
    auto listeners = frameEndListeners_;
    // Walks the copy but checks the live list, so a listener removed by an earlier one is not
    // called any more, and one added meanwhile waits for the next frame.
    for (const auto& [id, fn] : listeners)
        if (std::any_of(frameEndListeners_.begin(), frameEndListeners_.end(),
                        [id = id](const auto& l) { return l.first == id; }))
            fn();
}

void Engine::runFrame(bool pollEvents) {
    if (pollEvents) handleEvents();
    if (background_) return;  // the clock stands still in the background
    Scene* active = world_->activeScene();
    // A new scene often lands at the address the one it replaced was freed
    // from, so the name is compared too.
    static const std::string kNoScene;
    const std::string& activeName = active ? active->name() : kNoScene;
    if (active != lastActive_ || activeName != lastActiveName_) {
        // Kept only to compare addresses here: the scene behind it may be gone by the next frame,
        // so it must not be dereferenced.
        lastActive_ = active;
        lastActiveName_ = activeName;
        sceneLoadTime_ = time_;
    }
    // During a hold the world still starts and updates, with runUpdates() told of the hold, but
    // tweens, timers and the fade stand still. The clock runs on, and requested screenshots wait
    // for the first frame without a hold.
    if (held_ > 0) {
        world_->runStarts();
        input_.beginFrame(*this);
        world_->runUpdates(true);
        world_->endOfFrame();
        world_->runStarts();
        input_.endFrame();
        ++frame_;
        time_ += kFrameTime;
        return;
    }
    world_->runStarts();
    input_.beginFrame(*this);
    world_->runUpdates();
    // A delay started by a tween that ends this frame is timed from that end.
    size_t scheduled = timers_.count();
    tweens_.tick(kFrameTime);
    timers_.tick(kFrameTime, scheduled);
    fader_.tick(kFrameTime, *world_);
    world_->endOfFrame();
    // What this frame created starts before it is drawn, so an object that
    // sets itself up from the progress never shows its template look first.
    world_->runStarts();
    input_.endFrame();
    if (!captures_.empty()) {
        std::vector<std::string> files;
        // Takes the requests out before drawing, so each is tried once. If nothing could be drawn,
        // every file is reported as not written.
        files.swap(captures_);
        bool drawn = renderer_ && render(true);
        for (const std::string& f : files)
            if (!drawn || !renderer_->saveScreenshot(f)) log::error("screenshot not written: " + f);
    }
    ++frame_;
    time_ += kFrameTime;
}

// Prefers the first camera on an active object of the active scene. Without an active scene any
// active object's camera will do, and if none is found the world's own search by type decides, so
// the result may still be null.
Camera* Engine::mainCamera() const {
    Camera* cam = nullptr;
    Scene* active = world_->activeScene();
    world_->forEachObject([&](GameObject* o) {
        if (cam || !o->activeInHierarchy()) return;
        if (auto* c = o->getComponent<Camera>())
            if (!active || o->scene() == active) cam = c;
    });
    if (!cam) cam = world_->findObjectOfType<Camera>();
    return cam;
}

float Engine::orthographicSize() const {
    Camera* c = mainCamera();
    // Half the design height makes one world unit one design unit when there is no camera or its
    // size is not positive. The result is always above zero, which the divisions by it rely on.
    return c && c->orthographicSize > 0 ? c->orthographicSize : kDesignHeight / 2;
}

// The world origin lies at the centre of the output and y points up, so y is flipped. With an
// orthographic size of 5 on a 600 by 1000 output the scale is 1000 / 10 = 100, and (1, 2) lands at
// (300 + 100, 500 - 200) = (400, 300). This ignores the camera's position.
Vec2 Engine::worldToScreen(Vec3 w) const {
    float W = renderer_ ? float(renderer_->width()) : kDesignWidth;
    float H = renderer_ ? float(renderer_->height()) : kDesignHeight;
    float scale = H / (2 * orthographicSize());
    return {W / 2 + w.x * scale, H / 2 - w.y * scale};
}

// The inverse of worldToScreen(), with the same scale; the two must change together, or taps miss
// what is drawn. The depth is lost and comes back as 0.
Vec3 Engine::screenToWorld(Vec2 s) const {
    float W = renderer_ ? float(renderer_->width()) : kDesignWidth;
    float H = renderer_ ? float(renderer_->height()) : kDesignHeight;
    float scale = H / (2 * orthographicSize());
    return {(s.x - W / 2) / scale, (H / 2 - s.y) / scale, 0};
}

DrawList Engine::buildDrawList(bool loadAll) {
    DrawList list;
    if (!renderer_) return list;
    list.width = renderer_->width();
    list.height = renderer_->height();
    const float H = float(list.height);
    const float scale = H / (2 * orthographicSize());
    std::vector<DrawCall>& calls = list.calls;
    // Centres the rectangle on the object. A negative scale turns into a flip flag and a positive
    // size: a width of 100 at x scale -2 and 1 pixel per unit gives 200 pixels, mirrored.
    auto screenRect = [&](GameObject* o, Vec2 size, bool& fx, bool& fy) {
        Vec3 p = o->position();
        Vec3 s = o->lossyScale();
        fx = s.x < 0;
        fy = s.y < 0;
        float w = size.x * std::abs(s.x) * scale, h = size.y * std::abs(s.y) * scale;
        Vec2 c = worldToScreen(p);
        return Rect{c.x - w / 2, c.y - h / 2, w, h};
    };

    // Rasterising a picture is the slow part of entering a view. A frame
    // loads at most one new picture; the others wait for the next frames
    // (what changed is drawn again then). A fade's cover hides the wait.
    // A forced draw (a screenshot) loads everything.
    int loadsLeft = loadAll ? 1 << 30 : 1;
    // A yes for a picture not yet loaded spends the frame's allowance, so callers ask last, once
    // they know that the picture would be drawn. A no marks the list as deferred.
    auto affordable = [&](const std::string& path) {
        if (renderer_->hasImage(path)) return true;
        if (loadsLeft > 0) {
            --loadsLeft;
            return true;
        }
        list.deferred = true;
        return false;
    };
    // A sprite whose material names a shader the game registered is drawn by
    // that shader's drawer instead of as its picture.
    const double sceneTime = timeSinceSceneLoad();
    // False means that no drawer took the sprite, and the caller goes on to draw its picture.
    auto shaded = [&](GameObject* o, SpriteRenderer* sr, float alpha) {
        auto* mat = o->getComponent<Material>();
        if (!mat) return false;
        const MaterialDrawer* drawer = materialDrawer(mat->shader);
        if (!drawer) return false;
        SpriteDraw sd;
        sd.object = o;
        sd.sprite = sr;
        sd.material = mat;
        sd.alpha = alpha;
        sd.pixelsPerUnit = scale;
        sd.centre = worldToScreen(o->position());
        sd.sceneTime = sceneTime;
        (*drawer)(sd, calls);
        return true;
    };
    auto picture = [&](const std::string& path, const Rect& rect, Color color, bool fx, bool fy) {
        DrawCall d;
        d.kind = DrawCall::Picture;
        d.path = path;
        d.rect = rect;
        d.color = color;
        d.flipX = fx;
        d.flipY = fy;
        calls.push_back(std::move(d));
    };
    // World sprites by draw order, then scene order.
    struct SpriteItem {
        int order;
        size_t seq;
        GameObject* obj;
        SpriteRenderer* sr;
    };
    std::vector<SpriteItem> sprites;
    std::vector<std::pair<int, GameObject*>> canvases;
    size_t seq = 0;
    world_->forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        if (auto* c = o->getComponent<Canvas>()) {
            // Only outermost canvases become roots. A nested one is reached through its parent's
            // children, so its own order has no effect, and listing it here would draw it twice.
            if (!(o->parent() && o->parent()->getComponentInParent<Canvas>()))
                canvases.push_back({c->order, o});
            return;
        }
        // Anything below a canvas is left to the UI pass, which knows its group alpha.
        if (o->getComponentInParent<Canvas>()) return;
        if (auto* sr = o->getComponent<SpriteRenderer>(); sr && sr->enabled)
            sprites.push_back({sr->order, seq++, o, sr});
    });
    std::stable_sort(sprites.begin(), sprites.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& it : sprites) {
        SpriteRenderer* sr = it.sr;
        if (shaded(it.obj, sr, 1.0f)) continue;
        if (sr->sprite.empty() || !affordable(sr->sprite)) continue;
        Vec2 size = sr->size;
        // Without a full size of its own the sprite takes the picture's size, and it is left out
        // while that cannot be told.
        if (size.x <= 0 || size.y <= 0) {
            float w = 0, h = 0;
            if (!renderer_->imageSize(sr->sprite, w, h)) continue;
            size = {w, h};
        }
        bool fx = false, fy = false;
        Rect r = screenRect(it.obj, size, fx, fy);
        picture(sr->sprite, r, sr->color, fx, fy);
    }
    // UI canvases by order, each in hierarchy order with group alpha.
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Draws an object's image, sprite and text before its children, so children cover their
    // parents. Group alpha multiplies on the way down: 0.5 inside 0.5 gives 0.25. An inactive or
    // practically invisible object ends the walk for its whole subtree.
    std::function<void(GameObject*, float)> ui = [&](GameObject* o, float alpha) {
        if (!o->activeInHierarchy()) return;
        if (auto* g = o->getComponent<CanvasGroup>()) alpha *= g->alpha;
        if (alpha <= 0.001f) return;
        if (auto* img = o->getComponent<Image>(); img && img->enabled) {
            Color c = img->color;
            if (auto* b = o->getComponent<Button>()) c = c * b->tint();
            c.a *= alpha;
            // Alpha is tested first, so an invisible image does not use up the frame's one picture
            // load.
            if (c.a > 0.001f && (img->sprite.empty() || affordable(img->sprite))) {
                bool fx = false, fy = false;
                Rect r = screenRect(o, img->size, fx, fy);
                picture(img->sprite, r, c, fx, fy);
                // An image without a sprite is a plain rectangle in its colour.
                if (img->sprite.empty()) calls.back().kind = DrawCall::Fill;
            }
        }
        if (auto* sr = o->getComponent<SpriteRenderer>(); sr && sr->enabled && shaded(o, sr, alpha)) {
            // drawn by its material, like in the world
        } else if (sr && sr->enabled && !sr->sprite.empty() && affordable(sr->sprite)) {
            float w = sr->size.x, h = sr->size.y;
            if ((w > 0 && h > 0) || renderer_->imageSize(sr->sprite, w, h)) {
                bool fx = false, fy = false;
                Rect r = screenRect(o, {w, h}, fx, fy);
                picture(sr->sprite, r, sr->color.withAlpha(sr->color.a * alpha), fx, fy);
            }
        }
        if (auto* tx = o->getComponent<Text>(); tx && tx->enabled && !tx->text.empty()) {
            Color c = tx->color;
            c.a *= alpha;
            if (c.a > 0.001f) {
                DrawCall d;
                d.kind = DrawCall::Words;
                // Filled in by screenRect() but not passed on: text is not mirrored by a negative
                // scale.
                bool fx, fy;
                d.text.text = tx->text;
                d.text.box = screenRect(o, tx->size, fx, fy);
                // Text grows with the vertical scale alone: size 20 at y scale 1.5 and 2 pixels
                // per unit becomes 60.
                d.text.fontSize = tx->fontSize * std::abs(o->lossyScale().y) * scale;
                d.text.color = c;
                d.text.align = tx->alignment == "left"    ? TextAlign::Left
                               : tx->alignment == "right" ? TextAlign::Right
                                                          : TextAlign::Center;
                d.text.lineSpacing = tx->lineSpacing;
                calls.push_back(std::move(d));
            }
        }
        std::vector<GameObject*> kids;
        for (auto& ch : o->children()) kids.push_back(ch.get());
        for (GameObject* k : kids) ui(k, alpha);
    };
    for (auto& [order, root] : canvases) ui(root, 1.0f);
    // Appended last, so the fade covers the world and every canvas.
    if (fader_.alpha() > 0) {
        DrawCall d;
        d.kind = DrawCall::Fill;
        d.rect = {0, 0, float(list.width), H};
        d.color = fader_.color().withAlpha(fader_.color().a * fader_.alpha());
        calls.push_back(std::move(d));
    }
    Camera* cam = mainCamera();
    list.clear = cam ? cam->background : Color::black();
    return list;
}

// Returns true only when a frame was drawn. With an unchanged signature the renderer is not
// touched. A forced draw skips that comparison and also loads every picture at once.
bool Engine::render(bool force) {
    if (!renderer_) return false;
    DrawList list = buildDrawList(force);
    uint64_t sig = drawSignature(list);
    if (!force && sig == lastSignature_) return false;
    lastSignature_ = sig;
    submitDrawList(list, *renderer_);
    ++framesDrawn_;
    if (list.deferred) lastSignature_ = 0;  // the next frame draws what had to wait
    return true;
}

}  // namespace kel
