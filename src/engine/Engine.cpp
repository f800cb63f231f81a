#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Builtins.h"
#include "engine/Log.h"

namespace kel {
namespace {
Engine*& currentEngine() {
    static Engine* e = nullptr;
    return e;
}

// FNV-1a over the draw calls of a frame: an unchanged screen is not drawn again.
struct Signature {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) { bytes(&v, sizeof v); }
    void s(const std::string& v) {
        bytes(v.data(), v.size());
        f(0);
    }
    void rect(const Rect& r) {
        f(r.x);
        f(r.y);
        f(r.w);
        f(r.h);
    }
    void color(const Color& c) {
        f(c.r);
        f(c.g);
        f(c.b);
        f(c.a);
    }
};

struct DrawCall {
    enum Kind { Picture, Fill, Ring, Words } kind;
    std::string path;
    Rect rect;
    Color color;
    bool flipX = false, flipY = false;
    float radius = 0, thickness = 0;
    TextDraw text;
};

}  // namespace

bool SceneFader::fadeToScene(const std::string& scene, Color color, float speed) {
    if (busy()) return false;
    scene_ = scene;
    color_ = color;
    speed_ = speed > 0 ? speed : 2;
    alpha_ = 0;
    phase_ = Phase::Covering;
    return true;
}

void SceneFader::tick(float dt, World& world) {
    switch (phase_) {
        case Phase::Idle:
            return;
        case Phase::Covering:
            alpha_ = std::min(1.0f, alpha_ + speed_ * dt);
            if (alpha_ >= 1.0f - 1e-4f) {
                alpha_ = 1;
                world.loadScene(scene_, LoadMode::Single);
                phase_ = Phase::Loading;
            }
            return;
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
    std::string name = path.rfind("Sounds/", 0) == 0 ? path.substr(7) : path;
    sinceMark_.push_back(name);
    all_.push_back(name);
    if (all_.size() > 4096) all_.erase(all_.begin(), all_.begin() + 2048);
    if (device_) device_->play("Sounds/" + name);
}

Engine::Engine(IRenderer* renderer, IAudio* audio, IEventSource* events)
    : renderer_(renderer), audioDevice_(audio), events_(events) {
    previous_ = currentEngine();
    currentEngine() = this;
    world_ = std::make_unique<World>();
    audio_.setDevice(audio);
}

Engine::~Engine() {
    tweens_.clear();
    timers_.clear();
    world_.reset();
    if (currentEngine() == this) currentEngine() = previous_;
}

Engine& Engine::get() { return *currentEngine(); }
Engine* Engine::tryGet() { return currentEngine(); }

void Engine::handleEvents() {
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
                if (quitOnBack_) quit_ = true;
                break;
            case AppEvent::Background:
                if (!background_) {
                    background_ = true;
                    if (audioDevice_) audioDevice_->setPaused(true);
                }
                break;
            case AppEvent::Foreground:
                if (background_) {
                    background_ = false;
                    if (audioDevice_) audioDevice_->setPaused(false);
                }
                break;
            case AppEvent::Resized:
                lastSignature_ = 0;
                break;
        }
    }
}

void Engine::step() {
    handleEvents();
    if (background_) return;  // the clock stands still in the background
    Scene* active = world_->activeScene();
    // A new scene often lands at the address the one it replaced was freed
    // from, so the name is compared too.
    static const std::string kNoScene;
    const std::string& activeName = active ? active->name() : kNoScene;
    if (active != lastActive_ || activeName != lastActiveName_) {
        lastActive_ = active;
        lastActiveName_ = activeName;
        sceneLoadTime_ = time_;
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
    ++frame_;
    time_ += kFrameTime;
}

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
    return c && c->orthographicSize > 0 ? c->orthographicSize : kDesignHeight / 2;
}

Vec2 Engine::worldToScreen(Vec3 w) const {
    float W = renderer_ ? float(renderer_->width()) : kDesignWidth;
    float H = renderer_ ? float(renderer_->height()) : kDesignHeight;
    float scale = H / (2 * orthographicSize());
    return {W / 2 + w.x * scale, H / 2 - w.y * scale};
}

Vec3 Engine::screenToWorld(Vec2 s) const {
    float W = renderer_ ? float(renderer_->width()) : kDesignWidth;
    float H = renderer_ ? float(renderer_->height()) : kDesignHeight;
    float scale = H / (2 * orthographicSize());
    return {(s.x - W / 2) / scale, (H / 2 - s.y) / scale, 0};
}

bool Engine::render(bool force) {
    if (!renderer_) return false;
    const float H = float(renderer_->height());
    const float scale = H / (2 * orthographicSize());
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
    int loadsLeft = force ? 1 << 30 : 1;
    bool deferred = false;
    auto affordable = [&](const std::string& path) {
        if (renderer_->hasImage(path)) return true;
        if (loadsLeft > 0) {
            --loadsLeft;
            return true;
        }
        deferred = true;
        return false;
    };
    std::vector<DrawCall> calls;
    // A sprite with the "TapRing" material is drawn as a ring, from the
    // material's start time on the scene clock. Its outer edge starts at
    // _StartWidth of the full radius and moves out by one full radius per
    // _AnimationTime; the band behind it is _Width wide. The ring is gone when
    // the band's inner edge passes the full radius, that is after
    // T x (1 - _StartWidth + _Width), the lifetime its script gives the object.
    auto tapRing = [&](GameObject* o, SpriteRenderer* sr, float alpha) {
        auto* mat = o->getComponent<Material>();
        if (!mat || mat->shader != "TapRing") return false;
        float T = std::max(0.01f, mat->getFloat("_AnimationTime"));
        float s = std::clamp(mat->getFloat("_StartWidth"), 0.0f, 1.0f);
        float w = std::clamp(mat->getFloat("_Width"), 0.01f, 1.0f);
        float t = std::max(0.0f, float(timeSinceSceneLoad()) - mat->getFloat("_StartTime"));
        float outer = s + t / T, inner = std::max(0.0f, outer - w);
        float life = std::max(0.01f, 1 - s + w);
        float k = std::clamp(t / T / life, 0.0f, 1.0f);
        float fade = 1 - k * k;  // stays bright most of the way, then goes quickly
        if (inner >= 1.0f || fade <= 0.0f) return true;
        float full = (sr->size.x > 0 ? sr->size.x : 128) / 2 * std::abs(o->lossyScale().x) * scale;
        DrawCall d{DrawCall::Ring};
        Vec2 c = worldToScreen(o->position());
        d.rect = {c.x, c.y, 0, 0};
        d.radius = full * std::min(outer, 1.0f);
        d.thickness = std::max(1.5f, d.radius - full * inner);
        // A faint dark rim under the ring keeps a light ring readable on the
        // pale walls as well as on the dark title and opening screens.
        float rim = std::max(1.5f, 2.0f * scale);
        DrawCall under = d;
        under.radius = d.radius + rim;
        under.thickness = d.thickness + 2 * rim;
        under.color = Color{0, 0, 0, 0.35f * sr->color.a * alpha * fade};
        calls.push_back(under);
        d.color = sr->color.withAlpha(sr->color.a * alpha * fade);
        calls.push_back(d);
        return true;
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
            if (!(o->parent() && o->parent()->getComponentInParent<Canvas>()))
                canvases.push_back({c->order, o});
            return;
        }
        if (o->getComponentInParent<Canvas>()) return;
        if (auto* sr = o->getComponent<SpriteRenderer>(); sr && sr->enabled)
            sprites.push_back({sr->order, seq++, o, sr});
    });
    std::stable_sort(sprites.begin(), sprites.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& it : sprites) {
        SpriteRenderer* sr = it.sr;
        if (tapRing(it.obj, sr, 1.0f)) continue;
        if (sr->sprite.empty() || !affordable(sr->sprite)) continue;
        Vec2 size = sr->size;
        if (size.x <= 0 || size.y <= 0) {
            float w = 0, h = 0;
            if (!renderer_->imageSize(sr->sprite, w, h)) continue;
            size = {w, h};
        }
        DrawCall d{DrawCall::Picture};
        d.path = sr->sprite;
        d.rect = screenRect(it.obj, size, d.flipX, d.flipY);
        d.color = sr->color;
        calls.push_back(d);
    }
    // UI canvases by order, each in hierarchy order with group alpha.
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::function<void(GameObject*, float)> ui = [&](GameObject* o, float alpha) {
        if (!o->activeInHierarchy()) return;
        if (auto* g = o->getComponent<CanvasGroup>()) alpha *= g->alpha;
        if (alpha <= 0.001f) return;
        if (auto* img = o->getComponent<Image>(); img && img->enabled) {
            Color c = img->color;
            if (auto* b = o->getComponent<Button>()) c = c * b->tint();
            c.a *= alpha;
            if (c.a > 0.001f && (img->sprite.empty() || affordable(img->sprite))) {
                DrawCall d{img->sprite.empty() ? DrawCall::Fill : DrawCall::Picture};
                d.path = img->sprite;
                d.rect = screenRect(o, img->size, d.flipX, d.flipY);
                d.color = c;
                calls.push_back(d);
            }
        }
        if (auto* sr = o->getComponent<SpriteRenderer>(); sr && sr->enabled && tapRing(o, sr, alpha)) {
            // drawn as a ring, like in the world
        } else if (sr && sr->enabled && !sr->sprite.empty() && affordable(sr->sprite)) {
            float w = sr->size.x, h = sr->size.y;
            if ((w > 0 && h > 0) || renderer_->imageSize(sr->sprite, w, h)) {
                DrawCall d{DrawCall::Picture};
                d.path = sr->sprite;
                d.rect = screenRect(o, {w, h}, d.flipX, d.flipY);
                d.color = sr->color.withAlpha(sr->color.a * alpha);
                calls.push_back(d);
            }
        }
        if (auto* tx = o->getComponent<Text>(); tx && tx->enabled && !tx->text.empty()) {
            Color c = tx->color;
            c.a *= alpha;
            if (c.a > 0.001f) {
                DrawCall d{DrawCall::Words};
                bool fx, fy;
                d.text.text = tx->text;
                d.text.box = screenRect(o, tx->size, fx, fy);
                d.text.fontSize = tx->fontSize * std::abs(o->lossyScale().y) * scale;
                d.text.color = c;
                d.text.align = tx->alignment == "left"    ? TextAlign::Left
                               : tx->alignment == "right" ? TextAlign::Right
                                                          : TextAlign::Center;
                d.text.lineSpacing = tx->lineSpacing;
                calls.push_back(d);
            }
        }
        std::vector<GameObject*> kids;
        for (auto& ch : o->children()) kids.push_back(ch.get());
        for (GameObject* k : kids) ui(k, alpha);
    };
    for (auto& [order, root] : canvases) ui(root, 1.0f);
    if (fader_.alpha() > 0) {
        DrawCall d{DrawCall::Fill};
        d.rect = {0, 0, float(renderer_->width()), H};
        d.color = fader_.color().withAlpha(fader_.color().a * fader_.alpha());
        calls.push_back(d);
    }

    Signature sig;
    sig.f(float(renderer_->width()));
    sig.f(H);
    for (auto& d : calls) {
        sig.f(float(d.kind));
        sig.s(d.path);
        sig.rect(d.rect);
        sig.color(d.kind == DrawCall::Words ? d.text.color : d.color);
        sig.f(d.radius);
        sig.f(d.thickness);
        sig.f(d.flipX ? 1.f : 0.f);
        if (d.kind == DrawCall::Words) {
            sig.s(d.text.text);
            sig.rect(d.text.box);
            sig.f(d.text.fontSize);
        }
    }
    if (!force && sig.h == lastSignature_) return false;
    lastSignature_ = sig.h;

    Camera* cam = mainCamera();
    renderer_->begin(cam ? cam->background : Color::black());
    for (auto& d : calls) {
        switch (d.kind) {
            case DrawCall::Picture:
                renderer_->drawImage(d.path, d.rect, d.color, d.flipX, d.flipY);
                break;
            case DrawCall::Fill:
                renderer_->fillRect(d.rect, d.color);
                break;
            case DrawCall::Ring:
                renderer_->drawRing({d.rect.x, d.rect.y}, d.radius, d.thickness, d.color);
                break;
            case DrawCall::Words:
                renderer_->drawText(d.text);
                break;
        }
    }
    renderer_->present();
    ++framesDrawn_;
    if (deferred) lastSignature_ = 0;  // the next frame draws what had to wait
    return true;
}

}  // namespace kel
