// A scene object: a named node of a scene tree with a transform, an active
// flag and components. Objects are owned by their parent (or their scene)
// and are reached from elsewhere through ObjRef handles, which turn empty
// once the object is destroyed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace kel {

class Component;
class GameObject;
class Scene;

namespace objtable {
// Every live object by id, in pages of consecutive ids (Object.cpp says why).
constexpr unsigned kPageBits = 9;
constexpr uint64_t kPageSize = uint64_t{1} << kPageBits;
struct Page {
    GameObject* slot[kPageSize] = {};
    unsigned live = 0;
};
extern std::vector<std::unique_ptr<Page>> pages;
/// Moves on whenever an object, a component or a tree's shape comes or goes,
/// so that lists built from the trees know when to be built again.
extern uint64_t generation;
}  // namespace objtable

/// A handle to a scene object that never dangles: get() is null once the
/// object is destroyed (or was never set).
class ObjRef {
public:
    ObjRef() = default;
    ObjRef(GameObject* obj);  // NOLINT: implicit by design, like a pointer
    GameObject* get() const {
        const uint64_t page = id_ >> objtable::kPageBits;
        if (page >= objtable::pages.size() || !objtable::pages[page]) return nullptr;
        return objtable::pages[page]->slot[id_ & (objtable::kPageSize - 1)];
    }
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjRef& o) const { return id_ == o.id_; }
    uint64_t id() const { return id_; }

private:
    uint64_t id_ = 0;
};

class GameObject {
public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    /// The template this object was created from ("" for scene objects).
    const std::string& templateName() const { return template_; }
    void setTemplateName(std::string t) { template_ = std::move(t); }

    // Transform. There is no rotation; scale multiplies down the tree.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) { localPos_ = p; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    Vec3 lossyScale() const;

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// Re-parents this object, keeping its world position when asked. A null
    /// parent makes it a root of `scene` (its current scene when null).
    void setParent(GameObject* parent, bool keepWorldPosition = true);
    /// First descendant (depth first) with this name, or a slash path "a/b".
    GameObject* findChild(const std::string& nameOrPath) const;
    Scene* scene() const;

    // Activity. An object is active in the hierarchy when it and every
    // ancestor are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Components.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out) const {
        if (auto* t = getComponent<T>()) out.push_back(t);
        for (auto& ch : children_) ch->getComponentsInChildren(out);
    }
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(std::make_unique<T>()));
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Building only: sets the flag without waking anything, and appends a
    /// freshly built child as it stands.
    void initActive(bool on) { active_ = on; }
    void appendChild(std::unique_ptr<GameObject> child) {
        ++objtable::generation;
        child->parent_ = this;
        children_.push_back(std::move(child));
    }

    /// True once Destroy was asked (the object goes at the end of the frame).
    bool destroyPending() const { return destroyPending_; }

private:
    friend class World;
    uint64_t id_;
    std::string name_;
    std::string template_;
    Vec3 localPos_{};
    Vec3 localScale_{1, 1, 1};
    bool active_ = true;
    bool destroyPending_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace kel
