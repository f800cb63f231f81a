/*
 * Turns queued pointer events into presses, releases and taps on game objects. Events wait in
 * queued_ until beginFrame() replays them; press() finds the object under the pointer and
 * remembers it in pressed_, and release() makes a tap of it if the pointer is still over that
 * object. hitTest() mirrors the paint order of Engine::buildDrawList backwards, so a change to
 * drawing order there needs the same change here. Handlers may destroy objects, which is why
 * targets are kept as ObjRef and checked again between calls.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/Builtins.h"
#include "engine/Engine.h"

namespace kel {
namespace {

bool hasTapReceiver(GameObject* o) { return o->getComponent<TapTrigger>() || o->getComponent<Button>(); }

// Starts with the object itself and climbs, so a hit on a label inside a button goes to the
// button.
GameObject* receiverOf(GameObject* o) {
    for (; o; o = o->parent())
        if (hasTapReceiver(o)) return o;
    return nullptr;
}

// Lists parents before children, as they are painted; walking the list backwards meets the topmost
// node first. An inactive object drops its whole subtree.
void collectUi(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->activeInHierarchy()) return;
    out.push_back(o);
    for (auto& ch : o->children()) collectUi(ch.get(), out);
}

// The rectangle is in design units with x, y as its lowest corner. Size uses the absolute scale
// but the offset keeps the sign, so a mirrored object's tap area moves to the mirrored side.
Rect designRect(GameObject* o, Vec2 size, Vec2 offset = {}) {
    Vec3 p = o->position();
    Vec3 s = o->lossyScale();
    float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
    return {p.x + offset.x * s.x - w / 2, p.y + offset.y * s.y - h / 2, w, h};
}

}  // namespace

GameObject* Input::hitTest(Vec2 screen, bool* swallowed) const {
    if (swallowed) *swallowed = false;
    Engine& eng = Engine::get();
    World& world = eng.world();
    Vec2 p = eng.screenToWorld(screen).xy();
    // UI first: canvases from the top down, and inside each the last drawn first.
    std::vector<std::pair<int, GameObject*>> canvases;
    // Breaks ties between canvases of equal order: the later one is painted on top and gets the
    // higher key. Order 1 visited third gives 100002, order 2 visited first 200000, so the latter
    // is tested first.
    int seq = 0;
    world.forEachObject([&](GameObject* o) {
        if (auto* c = o->getComponent<Canvas>())
            if (o->activeInHierarchy() && !(o->parent() && o->parent()->getComponentInParent<Canvas>()))
                canvases.push_back({c->order * 100000 + seq++, o});
    });
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [key, root] : canvases) {
        std::vector<GameObject*> nodes;
        collectUi(root, nodes);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            GameObject* o = *it;
            Rect r;
            bool target = false;
            if (auto* img = o->getComponent<Image>(); img && img->enabled && img->raycastTarget) {
                r = designRect(o, img->size);
                target = true;
            } else if (auto* txt = o->getComponent<Text>(); txt && txt->enabled && txt->raycastTarget) {
                r = designRect(o, txt->size);
                target = true;
            }
            if (!target || !r.contains(p)) continue;
            GameObject* recv = receiverOf(o);
            // The first raycast target under the point ends the search, receiver or not. A plain
            // panel thus blocks what lies behind it, and the flag lets a caller tell that from
            // hitting nothing.
            if (!recv && swallowed) *swallowed = true;
            return recv;
        }
    }
    // Then the world: the tap area drawn on top wins.
    GameObject* best = nullptr;
    int bestOrder = 0;
    world.forEachObject([&](GameObject* o) {
        auto* col = o->getComponent<BoxCollider2D>();
        if (!col || !col->enabled || !o->activeInHierarchy()) return;
        if (!designRect(o, col->size, col->offset).contains(p)) return;
        auto* sr = o->getComponent<SpriteRenderer>();
        int order = sr ? sr->order : 0;
        // On equal order the later object wins, matching the stable sort that paints it on top.
        if (!best || order >= bestOrder) {
            best = o;
            bestOrder = order;
        }
    });
    return best ? receiverOf(best) : nullptr;
}

void Input::press(Vec2 p) {
    held_ = true;
    downThisFrame_ = true;
    pos_ = p;
    // The cover takes every tap, unless the game is held under an overlay
    // (its fade waits) and the tap is the overlay's.
    if (Engine::get().fader().busy() && !Engine::get().gameHeld()) return;
    GameObject* target = hitTest(p);
    // Stored even when null, so a press on nothing cannot leave an older target to be tapped on
    // release.
    pressed_ = ObjRef(target);
    if (!target) return;
    if (auto* b = target->getComponent<Button>()) b->held = true;
    if (auto* t = target->getComponent<TapTrigger>()) invokeHandlers(t->onPress, target);
}

void Input::release(Vec2 p) {
    held_ = false;
    upThisFrame_ = true;
    pos_ = p;
    GameObject* target = pressed_.get();
    // Forgotten before any handler runs, so a handler that causes another press or release does
    // not meet the old target.
    pressed_ = ObjRef{};
    if (!target) return;
    auto* b = target->getComponent<Button>();
    if (b) b->held = false;
    ObjRef ref(target);
    if (auto* t = target->getComponent<TapTrigger>()) invokeHandlers(t->onRelease, target);
    // The release handler may have destroyed the target or started a fade; either one cancels the
    // tap.
    if (!ref || (Engine::get().fader().busy() && !Engine::get().gameHeld())) return;
    if (hitTest(p) != target) return;  // slid off: no tap
    if (auto* t = target->getComponent<TapTrigger>()) {
        invokeHandlers(t->onTap, target);
        if (!ref) return;
    }
    // Looked up again, as the tap handlers may have removed the button or switched it off.
    b = target->getComponent<Button>();
    if (b && b->interactable && target->activeInHierarchy()) invokeHandlers(b->onClick, target);
}

void Input::beginFrame(Engine& engine) {
    // The queue is emptied before dispatch, so events pushed by a handler wait for the next frame
    // instead of disturbing this loop.
    auto events = std::move(queued_);
    queued_.clear();
    for (const AppEvent& e : events) {
        switch (e.kind) {
            case AppEvent::PointerDown:
                if (observer) observer(true, engine.screenToWorld({e.x, e.y}).xy());
                press({e.x, e.y});
                break;
            case AppEvent::PointerUp:
                if (observer) observer(false, engine.screenToWorld({e.x, e.y}).xy());
                release({e.x, e.y});
                break;
            case AppEvent::PointerMove:
                pos_ = {e.x, e.y};
                break;
            default:
                break;
        }
    }
}

// The flags last from beginFrame() to here, so updates in between can read them. A press and
// release in one frame leave both set.
void Input::endFrame() {
    downThisFrame_ = false;
    upThisFrame_ = false;
}

// Drops the pending press without running release or tap handlers; the last pointer position is
// kept.
void Input::clear() {
    queued_.clear();
    downThisFrame_ = upThisFrame_ = held_ = false;
    pressed_ = ObjRef{};
}

}  // namespace kel
