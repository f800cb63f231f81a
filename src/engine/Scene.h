// Scenes and the world that holds them: loading by name (replacing or
// additive), creating objects from templates, finding, destroying at the
// end of the frame, and the lifecycle calls of every component.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace kel {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// Root object by name, or a path "Root/child/grandchild".
    GameObject* findPath(const std::string& path) const;

private:
    friend class World;
    friend class GameObject;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

enum class LoadMode { Single, Additive };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the running game uses (the last one constructed and alive).
    static World* current();

    /// Asks for a scene to be loaded at the end of this frame.
    void loadScene(const std::string& name, LoadMode mode);
    /// Loads a scene right now (start-up and tests). False when its file is bad.
    bool loadSceneNow(const std::string& name, LoadMode mode);
    /// True when the scene is loaded or asked for.
    bool isSceneLoaded(const std::string& name) const;
    /// The scene most recently loaded as Single (the "active" scene).
    Scene* activeScene() const { return active_; }
    std::string activeSceneName() const { return active_ ? active_->name() : std::string{}; }
    bool sceneChangePending() const { return !pendingLoads_.empty(); }
    /// No scene load, destroy or start waits for the next frame.
    bool atRest() const { return pendingLoads_.empty() && pendingDestroy_.empty() && !awaitsStart(); }
    /// Every loaded scene, in load order; the scene of kept objects last.
    std::vector<Scene*> scenes() const;

    /// Creates an object from the template "Prefabs/NAME" (or "NAME"); it is
    /// placed at the template's own position, or at `worldPos` when given,
    /// and made a child of `parent` keeping that world position. Null when
    /// the template is missing or bad (reported).
    GameObject* instantiate(const std::string& prefab, GameObject* parent, const Vec3* worldPos = nullptr);
    /// Creates a copy of an existing object's subtree (a template held in a scene).
    GameObject* instantiateCopy(GameObject* original, GameObject* parent, Vec3 worldPos);
    /// Builds objects from JSON in the object format; `file` names the source in reports.
    GameObject* instantiateJson(const Json& data, const std::string& file, GameObject* parent,
                                const Vec3* worldPos, const std::string& templateName);
    /// Creates an empty root object in the active scene (code-built objects, tests).
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);

    /// Destroys the object and its subtree at the end of the frame. Harmless twice.
    void destroy(GameObject* obj);
    /// Destroys after `seconds` of game clock.
    void destroyAfter(GameObject* obj, float seconds);
    /// Keeps a root object alive across scene changes.
    void dontDestroyOnLoad(GameObject* obj);

    /// First active object with this name, in scene order.
    GameObject* find(const std::string& name) const;
    /// First component of type T on an active object, in scene order.
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        forEachObject([&](GameObject* o) {
            if (found || !o->activeInHierarchy()) return;
            if (auto* t = o->getComponent<T>()) found = t;
        });
        return found;
    }
    /// Visits every live object of every scene, depth first, in scene order.
    /// The objects are listed before the first call (what a call creates is
    /// not visited); one asked to go is passed over.
    template <class Fn>
    void forEachObject(const Fn& fn) const {
        // A walk of the whole game, many a tap: the list is a buffer kept
        // from the last walk at this depth (a call may walk again inside).
        struct Depth {
            const World& w;
            ~Depth() { --w.walkDepth_; }
        } depth{*this};
        if (walkBuffers_.size() <= walkDepth_) walkBuffers_.emplace_back();
        std::vector<GameObject*>& all = walkBuffers_[walkDepth_++];
        all.clear();
        for (auto& sc : scenes_)
            for (auto& r : sc->roots_) collect(r.get(), all);
        for (auto& r : kept_->roots_) collect(r.get(), all);
        for (GameObject* o : all)
            if (!o->destroyPending()) fn(o);
    }

    // Frame phases, run by the engine in this order.
    void runStarts();
    /// `keptOnly`: only the objects kept across scene changes (the game is held).
    void runUpdates(bool keptOnly = false);
    void endOfFrame();

    /// Drops every object. With `runHooks` false nothing of the game runs
    /// (the application was killed); otherwise OnDestroy is called.
    void clear(bool runHooks);

    /// Brings newly created or activated components to life (Awake).
    void awakeTree(GameObject* obj);

private:
    friend class GameObject;
    void collect(GameObject* obj, std::vector<GameObject*>& out) const;
    /// Whether a component of an active object of this world waits for its Start.
    bool awaitsStart() const;
    /// Calls fn on each component of each live active object; fn says whether it ran anything.
    template <class Fn>
    void forEachLiveComponent(const Fn& fn, bool keptOnly = false);
    void collectRefs(GameObject* obj, std::vector<ObjRef>& out) const;
    /// Calls `fn` on each component of each live object of `refs`, in order;
    /// a call that returns true and leaves its object gone or hidden ends that object's turn.
    template <class Fn>
    void visitComponents(const std::vector<ObjRef>& refs, const Fn& fn);
    void destroyNow(std::unique_ptr<GameObject> obj, bool runHooks);
    void callOnDestroy(GameObject* obj);
    bool buildScene(const std::string& name, LoadMode mode);
    std::unique_ptr<GameObject> detach(GameObject* obj);

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> kept_;
    Scene* active_ = nullptr;
    std::vector<std::pair<std::string, LoadMode>> pendingLoads_;
    std::vector<ObjRef> pendingDestroy_;
    World* previous_ = nullptr;
    // The snapshot of the outermost pass over the components, kept between
    // frames so that a frame allocates nothing for it.
    std::vector<ObjRef> passSnapshot_;
    int passDepth_ = 0;
    // One object list per depth of forEachObject walks (a deque: a deeper
    // walk adding one leaves the outer lists where they are).
    mutable std::deque<std::vector<GameObject*>> walkBuffers_;
    mutable size_t walkDepth_ = 0;
    // The objects the frame's update pass visits, in scene order: all but
    // those whose every component does nothing on Update. Built again when
    // objtable::generation moves (a tree changed, a component was found to
    // do nothing); between those the trees, and so a fresh walk, are the same.
    void buildUpdateList();
    std::vector<ObjRef> updateList_;
    uint64_t updateListGeneration_ = ~uint64_t{0};
    /// Whether `s` is one of this world's scenes.
    bool holds(const Scene* s) const;
};

}  // namespace kel
