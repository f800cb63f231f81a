/*
 * Ties the engine's components to their data and runs those that act on their own. The describe()
 * methods bind members to field names, and registerEngineComponents() makes the classes known by
 * name. Animator has the most moving state: play() starts a state, Update() advances it frame by
 * frame, scales the object, then falls back to idle and hands onStateEnd to invokeHandlers(),
 * which finds each method by name on the target's components. While a state runs, Update() also
 * tells the wake module when it next needs a frame.
 */
#include "engine/Builtins.h"

#include "engine/Catalogue.h"
#include "engine/Engine.h"
#include "engine/Loader.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Wake.h"

namespace kel {

void SpriteRenderer::describe(Fields& f) {
    f.add("sprite", sprite);
    f.add("enabled", enabled);
    f.add("color", color);
    f.add("order", order);
    f.add("size", size);
}

void BoxCollider2D::describe(Fields& f) {
    f.add("size", size);
    f.add("offset", offset);
    f.add("enabled", enabled);
}

void TapTrigger::describe(Fields& f) {
    f.add("onTap", onTap);
    f.add("onPress", onPress);
    f.add("onRelease", onRelease);
}

void Canvas::describe(Fields& f) { f.add("order", order); }

void Image::describe(Fields& f) {
    f.add("sprite", sprite);
    f.add("color", color);
    f.add("size", size);
    f.add("raycastTarget", raycastTarget);
    f.add("enabled", enabled);
}

void Button::describe(Fields& f) {
    f.add("interactable", interactable);
    f.add("normalColor", normalColor);
    f.add("pressedColor", pressedColor);
    f.add("disabledColor", disabledColor);
    f.add("onClick", onClick);
}

// Disabled wins over held, so a button switched off while the pointer is down takes the disabled
// colour.
Color Button::tint() const {
    if (!interactable) return disabledColor;
    return held ? pressedColor : normalColor;
}

// Translation happens once, here, so the language must be set before this runs; text assigned
// later is not translated by this class.
void Text::Awake() { text = catalogue::tr(text); }

void Text::describe(Fields& f) {
    f.add("text", text);
    f.add("color", color);
    f.add("fontSize", fontSize);
    f.add("size", size);
    f.add("alignment", alignment);
    f.add("lineSpacing", lineSpacing);
    f.add("raycastTarget", raycastTarget);
    f.add("enabled", enabled);
}

void CanvasGroup::describe(Fields& f) { f.add("alpha", alpha); }

void Animator::describe(Fields& f) {
    f.custom(
        "states",
        [this](const Json& j, LoadContext&, std::string& err) {
            if (!j.is_array()) {
                err = "expected a list of {name, length, scaleKeys}";
                return false;
            }
            // The list replaces the earlier states. An error further down returns at once, leaving
            // only the states read before the faulty one.
            states.clear();
            for (auto& sj : j) {
                if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
                    err = "a state needs a \"name\"";
                    return false;
                }
                State s;
                s.name = sj["name"].get<std::string>();
                if (sj.contains("length")) {
                    if (!sj["length"].is_number()) {
                        err = "state length must be a number";
                        return false;
                    }
                    s.length = sj["length"].get<float>();
                }
                if (sj.contains("scaleKeys")) {
                    for (auto& k : sj["scaleKeys"]) {
                        if (!k.is_array() || k.size() != 3) {
                            err = "a scale key is [time, x, y]";
                            return false;
                        }
                        s.scaleKeys.push_back({k[0].get<float>(), k[1].get<float>(), k[2].get<float>()});
                    }
                }
                // An unknown key is refused, so a misspelt "scaleKey" is reported instead of
                // ignored. A new state field has to be named here as well as read above.
                for (auto it = sj.begin(); it != sj.end(); ++it)
                    if (it.key() != "name" && it.key() != "length" && it.key() != "scaleKeys") {
                        err = "unknown state field \"" + it.key() + "\"";
                        return false;
                    }
                states.push_back(std::move(s));
            }
            return true;
        },
        [this] {
            Json out = Json::array();
            for (auto& s : states) out.push_back({{"name", s.name}, {"length", s.length}});
            return out;
        });
    f.add("idle", idle);
    f.add("onStateEnd", onStateEnd);
    f.state("current", [this] { return Json(current_); });
}

// The pointer leads into `states` and holds only until that list changes. Of two states with the
// same name, the first is found.
const Animator::State* Animator::find(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::play(const std::string& state) {
    // An unknown name is logged and leaves the running state as it was.
    const State* s = find(state);
    if (!s) {
        log::error("Animator on " + gameObject()->name() + ": no state \"" + state + "\"");
        return;
    }
    // The resting scale is taken only when no state is running. If a state has the object at 1.2
    // times its rest and play() interrupts it, restScale_ keeps the old value; taking 1.2 would
    // make the object grow with every interruption.
    if (current_.empty() || current_ == idle) restScale_ = gameObject()->localScale();
    current_ = state;
    time_ = 0;
}

bool Animator::isInState(const std::string& name) const {
    // Before the first play() current_ is empty, which counts as idle.
    std::string cur = current_.empty() ? idle : current_;
    static const std::string prefix = "Base Layer.";
    if (name.rfind(prefix, 0) == 0) return cur == name.substr(prefix.size());
    return cur == name;
}

void Animator::Update() {
    // Idle has no clock: even if `states` has an entry of that name, its keys are not applied and
    // its end calls no handlers.
    if (current_.empty() || current_ == idle) return;
    const State* s = find(current_);
    if (!s) return;
    time_ += Engine::get().deltaTime();
    wake::counting();
    if (!s->scaleKeys.empty()) {
        const auto& keys = s->scaleKeys;
        // Past the last key, that key's scale holds until the state ends.
        float sx = keys.back()[1], sy = keys.back()[2];
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            if (time_ >= keys[i][0] && time_ <= keys[i + 1][0]) {
                float span = keys[i + 1][0] - keys[i][0];
                // With keys [0, 1, 1] and [0.2, 1.2, 1.2], time 0.1 gives t = 0.5 and a scale of
                // 1.1. Two keys at the same time give span 0, and t = 1 takes the later one
                // instead of dividing by zero.
                float t = span > 0 ? (time_ - keys[i][0]) / span : 1;
                sx = lerp(keys[i][1], keys[i + 1][1], t);
                sy = lerp(keys[i][2], keys[i + 1][2], t);
                break;
            }
        }
        gameObject()->setLocalScale({restScale_.x * sx, restScale_.y * sy, restScale_.z});
    }
    // Summed float frame times can land a hair below the length; the tolerance keeps that from
    // costing an extra frame.
    if (time_ >= s->length - 1e-4f) {
        // Scale and state are reset before the handlers run, since one may call play() on this
        // animator: it then records the true resting scale, and its new state is not overwritten.
        if (!s->scaleKeys.empty()) gameObject()->setLocalScale(restScale_);
        current_ = idle;
        time_ = 0;
        invokeHandlers(onStateEnd, gameObject());
    } else if (!s->scaleKeys.empty()) {
        wake::soon();
    } else {
        // Without keys nothing changes until the end, so one alarm is enough: at engine time 10
        // with length 2 and time_ 0.5, it is set for 11.5.
        wake::at(Engine::get().time() + (s->length - time_));
    }
}

void AudioSource::playOneShot(const std::string& path) { Engine::get().audio().play(path); }

void Camera::describe(Fields& f) {
    f.add("orthographicSize", orthographicSize);
    f.add("background", background);
}

void Material::describe(Fields& f) {
    f.add("shader", shader);
    f.custom(
        "floats",
        [this](const Json& j, LoadContext&, std::string& err) {
            if (!j.is_object()) {
                err = "expected {name: number}";
                return false;
            }
            // Values merge into `floats`: names absent from the data keep what they had.
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!it.value().is_number()) {
                    err = "\"" + it.key() + "\" must be a number";
                    return false;
                }
                floats[it.key()] = it.value().get<float>();
            }
            return true;
        },
        [this] {
            Json out = Json::object();
            for (auto& [k, v] : floats) out[k] = v;
            return out;
        });
}

float Material::getFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

void invokeHandlers(const std::vector<Handler>& handlers, GameObject* self) {
    // Copy first: a handler may destroy the object that owns the list.
    std::vector<Handler> list = handlers;
    for (const Handler& h : list) {
        GameObject* target = h.target.get();
        // A target that no longer exists is skipped silently; only a missing method is logged.
        if (!target) continue;
        bool found = false;
        std::vector<Component*> comps;
        for (auto& c : target->components()) comps.push_back(c.get());
        // The first component offering the method takes the call and the search stops, so the
        // target is not touched again after its handler has run.
        for (Component* c : comps) {
            Methods m;
            c->methods(m);
            if (const Methods::Fn* fn = m.find(h.method)) {
                CallArg arg;
                if (h.arg.is_string() && h.arg.get<std::string>() == "$self")
                    arg.self = self;
                else {
                    arg.value = h.arg;
                    arg.self = self;
                }
                (*fn)(arg);
                found = true;
                break;
            }
        }
        if (!found) log::error("no method \"" + h.method + "\" on " + target->name());
    }
}

void registerEngineComponents() {
    registerComponent<SpriteRenderer>("SpriteRenderer");
    registerComponent<BoxCollider2D>("BoxCollider2D");
    registerComponent<TapTrigger>("TapTrigger");
    registerComponent<Canvas>("Canvas");
    registerComponent<Image>("Image");
    registerComponent<Button>("Button");
    registerComponent<Text>("Text");
    registerComponent<CanvasGroup>("CanvasGroup");
    registerComponent<Animator>("Animator");
    registerComponent<AudioSource>("AudioSource");
    registerComponent<Camera>("Camera");
    registerComponent<Material>("Material");
}

}  // namespace kel
