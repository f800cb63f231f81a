// The base of every behaviour attached to a scene object, with the two
// small reflection tables the data needs: the fields that scene files set by
// name, and the methods that taps call by name.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Curve.h"
#include "engine/EnumNames.h"
#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace kel {

class LoadContext;

/// One entry of a tap or click handler list in the data: call `method` on
/// the object at `target`, with an optional argument.
struct Handler {
    std::string targetPath = ".";
    std::string method;
    Json arg;       // null when absent; "$self" passes the tapped object
    ObjRef target;  // resolved from targetPath when the data is loaded
};

/// The argument a handler is called with.
struct CallArg {
    Json value;
    GameObject* self = nullptr;  // the object that took the tap
    int asInt(int def = 0) const { return value.is_number() ? value.get<int>() : def; }
    bool asBool(bool def = false) const { return value.is_boolean() ? value.get<bool>() : def; }
    std::string asString() const { return value.is_string() ? value.get<std::string>() : std::string{}; }
    /// The object argument: the tapped object for "$self".
    GameObject* asObject() const { return self; }
};

/// The named fields of a component, for reading scene data and for dumps.
class Fields {
public:
    using Reader = std::function<bool(const Json&, LoadContext&, std::string& error)>;
    using Writer = std::function<Json()>;
    struct Entry {
        std::string name;
        Reader read;
        Writer write;
        bool isReference = false;   // written as names, not readable back
        ObjRef* refSlot = nullptr;  // the handle itself, for a single reference
    };

    void add(const char* name, int& v);
    void add(const char* name, float& v);
    void add(const char* name, bool& v);
    void add(const char* name, std::string& v);
    void add(const char* name, Vec2& v);
    void add(const char* name, Vec3& v);
    void add(const char* name, Color& v);
    void add(const char* name, std::vector<int>& v);
    void add(const char* name, ObjRef& v);
    void add(const char* name, std::vector<ObjRef>& v);
    void add(const char* name, AnimationCurve& v);
    void add(const char* name, std::vector<Handler>& v);
    /// An enumeration: a number, or for a named enum (EnumNames.h) also its name.
    template <class E>
    requires std::is_enum_v<E>
    void add(const char* name, E& v) {
        entries_.push_back({name,
                            [&v](const Json& j, LoadContext&, std::string& err) {
                                if constexpr (NamedEnum<E>) {
                                    if (j.is_string()) {
                                        auto value = enumFromName<E>(j.get<std::string>());
                                        if (!value) {
                                            err = "\"" + j.get<std::string>() + "\" names no value";
                                            return false;
                                        }
                                        v = static_cast<E>(*value);
                                        return true;
                                    }
                                }
                                if (!j.is_number_integer()) {
                                    err = NamedEnum<E> ? "expected a name or an integer"
                                                       : "expected an integer";
                                    return false;
                                }
                                v = static_cast<E>(j.get<int>());
                                return true;
                            },
                            [&v] { return Json(static_cast<int>(v)); }});
    }
    /// A field of the component's own run-time state: shown in dumps,
    /// refused (as an error of the data) when a scene or template sets it.
    void state(const char* name, Writer write);
    void custom(const char* name, Reader read, Writer write) {
        entries_.push_back({name, std::move(read), std::move(write)});
    }
    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(const std::string& name) const;

private:
    std::vector<Entry> entries_;
};

/// The methods of a component that handlers in the data may call by name.
class Methods {
public:
    using Fn = std::function<void(const CallArg&)>;
    void add(const char* name, Fn fn) { entries_.push_back({name, std::move(fn)}); }
    const Fn* find(const std::string& name) const {
        for (auto& e : entries_)
            if (e.first == name) return &e.second;
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, Fn>> entries_;
};

class Component {
public:
    virtual ~Component() = default;
    /// The type name used in the data ("SpriteRenderer", "GameSceneManager").
    virtual const char* typeName() const = 0;
    /// Lists the fields the data may set (and dumps show).
    virtual void describe(Fields&) {}
    /// Lists the methods handlers may call.
    virtual void methods(Methods&) {}

    /// Runs when the object is created, after its fields and references are set.
    virtual void Awake() {}
    /// Runs on the object's first frame while active, before its first tap.
    virtual void Start() {}
    /// Runs every frame while the object is active and the component enabled.
    /// This one does nothing, and says so: the frame stops calling it.
    virtual void Update() {
        updateIsEmpty_ = true;
        ++objtable::generation;
    }
    /// Runs when the object is destroyed (not when the application is killed).
    virtual void OnDestroy() {}

    GameObject* gameObject() const { return owner_; }
    bool enabled = true;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool updateIsEmpty_ = false;
};

}  // namespace kel
