// The engine's own components: what draws (sprites, UI images, text), what
// takes taps (tap areas, tap triggers, buttons), group alpha, a small
// animation state machine, audio, camera and materials.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/backend/Renderer.h"

namespace kel {

/// A picture in the world, centred on its object.
class SpriteRenderer : public Component {
public:
    const char* typeName() const override { return "SpriteRenderer"; }
    void describe(Fields& f) override;
    std::string sprite;  // asset path, "" for none
    Color color;
    int order = 0;
    Vec2 size{0, 0};  // 0 = the picture's own size
};

/// A rectangular tap area in the world. Takes taps while its object is
/// active and it is enabled, whether or not anything is drawn.
class BoxCollider2D : public Component {
public:
    const char* typeName() const override { return "BoxCollider2D"; }
    void describe(Fields& f) override;
    Vec2 size{100, 100};
    Vec2 offset{0, 0};
};

/// Calls handlers on pointer press, release, and a tap (press and release
/// on the same object).
class TapTrigger : public Component {
public:
    const char* typeName() const override { return "TapTrigger"; }
    void describe(Fields& f) override;
    std::vector<Handler> onTap, onPress, onRelease;
};

/// Marks a UI subtree: drawn above the world, in `order`, and hit first.
class Canvas : public Component {
public:
    const char* typeName() const override { return "Canvas"; }
    void describe(Fields& f) override;
    int order = 0;
};

/// A UI rectangle: a picture, or a plain colour when it has none.
class Image : public Component {
public:
    const char* typeName() const override { return "Image"; }
    void describe(Fields& f) override;
    std::string sprite;
    Color color;
    Vec2 size{100, 100};
    bool raycastTarget = true;
};

/// A UI button on the object's Image.
class Button : public Component {
public:
    const char* typeName() const override { return "Button"; }
    void describe(Fields& f) override;
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    std::vector<Handler> onClick;
    /// The tint the button lays over its image now.
    Color tint() const;
    bool held = false;  // the pointer is down on it
};

class Text : public Component {
public:
    const char* typeName() const override { return "Text"; }
    void describe(Fields& f) override;
    /// Puts the text the data gave into the player's language.
    void Awake() override;
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 36;
    Vec2 size{600, 100};
    std::string alignment = "center";
    float lineSpacing = 1.3f;
    bool raycastTarget = false;
};

/// Multiplies the alpha of everything drawn in its subtree.
class CanvasGroup : public Component {
public:
    const char* typeName() const override { return "CanvasGroup"; }
    void describe(Fields& f) override;
    float alpha = 1;
};

/// Named states with a length; a played state runs to its end, calls the
/// end handlers, and returns to the idle state. Scale keys, when given,
/// animate the object's local scale relative to its resting scale.
class Animator : public Component {
public:
    struct State {
        std::string name;
        float length = 0;
        std::vector<std::array<float, 3>> scaleKeys;  // time, x, y
    };
    const char* typeName() const override { return "Animator"; }
    void describe(Fields& f) override;
    void Update() override;
    void play(const std::string& state);
    /// True while the layer plays that state; accepts "Base Layer.NAME" or "NAME".
    bool isInState(const std::string& name) const;
    const std::string& currentState() const { return current_; }

    std::vector<State> states;
    std::string idle = "Idle";
    std::vector<Handler> onStateEnd;

private:
    const State* find(const std::string& name) const;
    std::string current_;
    float time_ = 0;
    Vec3 restScale_{1, 1, 1};
};

/// Plays clips by asset path, once each, overlapping.
class AudioSource : public Component {
public:
    const char* typeName() const override { return "AudioSource"; }
    void playOneShot(const std::string& path);
};

class Camera : public Component {
public:
    const char* typeName() const override { return "Camera"; }
    void describe(Fields& f) override;
    float orthographicSize = 576;
    Color background{0, 0, 0, 1};
};

/// Named float parameters read by the drawing of the object's sprite.
class Material : public Component {
public:
    const char* typeName() const override { return "Material"; }
    void describe(Fields& f) override;
    float getFloat(const std::string& name) const;
    void setFloat(const std::string& name, float v) { floats[name] = v; }
    std::string shader;
    std::map<std::string, float> floats;
};

/// Calls every handler of a list; the tapped object is the "$self" argument.
void invokeHandlers(const std::vector<Handler>& handlers, GameObject* self);

}  // namespace kel
