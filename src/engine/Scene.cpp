/*
 * Runs the scene trees of a game world: builds objects from JSON, wakes, starts and updates their
 * components, and takes them down again. An object is linked into its tree before its components
 * wake; a woken component goes on a waiting list that lets the start pass skip quiet frames, and
 * only started ones are updated. Requests to destroy an object or load a scene are queued, and the
 * end of the frame carries them out, destroys first. Changes to a tree's shape move
 * objtable::generation on, which tells the update pass that its kept list is stale.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/backend/FileSystem.h"
#include "engine/Engine.h"
#include "engine/Loader.h"
#include "engine/Log.h"

namespace kel {
namespace {
World*& currentWorld() {
    static World* w = nullptr;
    return w;
}

// Every component that woke and has not started, in any world: the only ones
// a frame's start pass can start. Most frames start nothing, and these few
// answer that without a walk of the trees.
std::vector<std::pair<ObjRef, Component*>>& unstarted() {
    // The raw pointer may outlive its component, so the handle beside it must be resolved before
    // the pointer is used.
    static std::vector<std::pair<ObjRef, Component*>> list;
    return list;
}
}  // namespace

// Roots may share a name: for "a/b", a first root "a" without a "b" below it does not end the
// search, and the next "a" is tried.
GameObject* Scene::findPath(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = slash == std::string::npos ? path : path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != head || r->destroyPending()) continue;
        if (slash == std::string::npos) return r.get();
        if (GameObject* o = r->findChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

World::World() : kept_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    // Worlds nest: the newest is current, and its destructor brings back the one before it.
    previous_ = currentWorld();
    currentWorld() = this;
}

World::~World() {
    // No OnDestroy hook runs when the world itself goes.
    clear(false);
    if (currentWorld() == this) currentWorld() = previous_;
}

World* World::current() { return currentWorld(); }

std::vector<Scene*> World::scenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    out.push_back(kept_.get());
    return out;
}

// Only queued here; the scene is built in endOfFrame, so the code that asks keeps its objects
// until then.
void World::loadScene(const std::string& name, LoadMode mode) { pendingLoads_.push_back({name, mode}); }

// A scene still waiting in the queue counts as loaded, so asking twice in one frame can be
// avoided.
bool World::isSceneLoaded(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return true;
    for (auto& p : pendingLoads_)
        if (p.first == name) return true;
    return false;
}

bool World::loadSceneNow(const std::string& name, LoadMode mode) { return buildScene(name, mode); }

bool World::buildScene(const std::string& name, LoadMode mode) {
    std::string file = assets::sceneAsset(name);
    // The data is read and checked before anything old is removed, so a missing or malformed file
    // leaves the present scenes untouched.
    std::shared_ptr<const Json> kept = readJsonFileKept(file);
    if (!kept) {
        log::error("scene \"" + name + "\" could not be loaded; staying where we are");
        return false;
    }
    const Json& data = *kept;
    if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array()) {
        log::error(file + ": a scene needs a list \"objects\"; scene not loaded");
        return false;
    }
    if (mode == LoadMode::Single) {
        for (auto& s : scenes_) {
            // The roots are moved out first, so hooks that run during the teardown find this
            // scene's list empty instead of half destroyed.
            auto roots = std::move(s->roots_);
            for (auto& r : roots) destroyNow(std::move(r), true);
        }
        ++objtable::generation;
        scenes_.clear();
        active_ = nullptr;
    }
    auto scene = std::make_unique<Scene>(name);
    Scene* sc = scene.get();
    ++objtable::generation;
    scenes_.push_back(std::move(scene));
    // An additive scene becomes the active one only when there is none yet.
    if (mode == LoadMode::Single || !active_) active_ = sc;
    LoadContext ctx(file);
    for (const Json& oj : data["objects"]) {
        auto obj = buildObject(oj, ctx, "");
        if (!obj) continue;
        obj->scene_ = sc;
        ++objtable::generation;
        sc->roots_.push_back(std::move(obj));
    }
    // Runs once all roots are in place and before the first Awake, so no component wakes in a
    // half-built scene.
    ctx.resolve(nullptr, sc);
    // Awake may create or destroy objects; walk a snapshot of the roots.
    std::vector<GameObject*> roots;
    for (auto& r : sc->roots_) roots.push_back(r.get());
    for (GameObject* r : roots)
        if (ObjRef(r)) awakeTree(r);
    return true;
}

GameObject* World::instantiateJson(const Json& data, const std::string& file, GameObject* parent,
                                   const Vec3* worldPos, const std::string& templateName) {
    LoadContext ctx(file);
    auto obj = buildObject(data, ctx, "");
    if (!obj) return nullptr;
    GameObject* raw = obj.get();
    raw->setTemplateName(templateName);
    ctx.resolve(raw, nullptr);
    // Without worldPos, the position in the data is itself taken as a world position, even under a
    // parent.
    Vec3 world = worldPos ? *worldPos : raw->localPosition();
    Vec3 scale = raw->localScale();
    Scene* sc = active_ ? active_ : kept_.get();
    if (parent && parent->scene()) {
        raw->parent_ = parent;
        ++objtable::generation;
        parent->children_.push_back(std::move(obj));
        // Must follow the linking above, because setPosition works out the local position from
        // parent_.
        raw->setPosition(world);
        // The scale is kept as a world scale: 1 under a parent scaled by 2 is stored as 0.5. An
        // axis where the parent's scale is 0 gets 1, which avoids the division.
        Vec3 ps = parent->lossyScale();
        raw->setLocalScale({ps.x ? scale.x / ps.x : 1, ps.y ? scale.y / ps.y : 1, ps.z ? scale.z / ps.z : 1});
    } else {
        raw->scene_ = sc;
        raw->setLocalPosition(world);
        ++objtable::generation;
        sc->roots_.push_back(std::move(obj));
    }
    awakeTree(raw);
    return ObjRef(raw).get();
}

GameObject* World::instantiate(const std::string& prefab, GameObject* parent, const Vec3* worldPos) {
    // Both "Prefabs/Door" and "Door" name the template "Door"; the prefix is 8 characters long.
    std::string name = prefab.rfind("Prefabs/", 0) == 0 ? prefab.substr(8) : prefab;
    std::string file = assets::prefabAsset(name);
    // Templates are read once and kept: areas create the same ones again and again.
    std::shared_ptr<const Json> data = readJsonFileKept(file);
    if (!data) {
        log::error("template \"" + name + "\" could not be created");
        return nullptr;
    }
    return instantiateJson(*data, file, parent, worldPos, name);
}

GameObject* World::instantiateCopy(GameObject* original, GameObject* parent, Vec3 worldPos) {
    // A copy re-reads the original's component fields through the same
    // tables the loader uses, so it gets exactly what the data gave.
    std::function<Json(GameObject*)> toJson = [&](GameObject* o) {
        Json j;
        j["name"] = o->name();
        j["active"] = o->activeSelf();
        Vec3 p = o->localPosition(), s = o->localScale();
        j["position"] = {p.x, p.y, p.z};
        j["scale"] = {s.x, s.y, s.z};
        j["components"] = Json::array();
        for (auto& c : o->components()) {
            Fields f;
            c->describe(f);
            Json cj;
            cj["type"] = c->typeName();
            for (auto& e : f.entries()) {
                // References are not copied: a copy resolves nothing outside itself.
                if (e.isReference) continue;
                cj[e.name] = e.write();
            }
            // Written only when the component's own fields have no "enabled", so a described value
            // is not overwritten.
            if (!f.find("enabled")) cj["enabled"] = c->enabled;
            j["components"].push_back(cj);
        }
        j["children"] = Json::array();
        for (auto& ch : o->children()) j["children"].push_back(toJson(ch.get()));
        return j;
    };
    Json data = toJson(original);
    return instantiateJson(data, "copy of " + original->name(), parent, &worldPos, original->templateName());
}

// The object joins the tree active and without components, so there is nothing to wake yet.
// Without a parent it becomes a root of the active scene, or of the kept one when no scene is
// active.
GameObject* World::createObject(const std::string& name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        ++objtable::generation;
        parent->children_.push_back(std::move(obj));
    } else {
        Scene* sc = active_ ? active_ : kept_.get();
        raw->scene_ = sc;
        ++objtable::generation;
        sc->roots_.push_back(std::move(obj));
    }
    return raw;
}

// Wakes an object's own components before its children's. An inactive object stops the walk, and
// its subtree wakes when setActive calls here again; components already awake are passed over
// then.
void World::awakeTree(GameObject* obj) {
    if (!obj || !obj->activeInHierarchy()) return;
    ObjRef guard(obj);
    // The size is read anew each turn, since an Awake may add components to this same object.
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->awoken_) continue;
        // Set before the call, so an Awake that leads back here, by switching its object off and
        // on for instance, does not run twice.
        c->awoken_ = true;
        unstarted().emplace_back(guard, c);
        c->Awake();
        if (!guard) return;
    }
    std::vector<GameObject*> kids;
    for (auto& ch : obj->children_) kids.push_back(ch.get());
    for (GameObject* k : kids)
        if (ObjRef(k)) awakeTree(k);
}

void World::destroy(GameObject* obj) {
    if (!obj || obj->destroyPending_) return;
    // Takes effect at once: activeInHierarchy is false for the object and all below it from here
    // on, though the memory goes only in endOfFrame. The flag also keeps a second call from
    // queueing it again.
    obj->destroyPending_ = true;
    pendingDestroy_.push_back(ObjRef(obj));
}

void World::destroyAfter(GameObject* obj, float seconds) {
    if (!obj) return;
    // A handle, not the pointer, is kept for the delay: if the object goes earlier, the call finds
    // nothing to do.
    ObjRef ref(obj);
    Engine::get().timers().delay(obj, seconds, [this, ref] {
        if (GameObject* o = ref.get()) destroy(o);
    });
}

void World::dontDestroyOnLoad(GameObject* obj) {
    // Only roots can move, since a child belongs to its parent; an object already in the kept
    // scene stays put.
    if (!obj || obj->parent_ || obj->scene_ == kept_.get()) return;
    Scene* from = obj->scene_;
    if (!from) return;
    auto& roots = from->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == obj; });
    if (it == roots.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    ++objtable::generation;
    roots.erase(it);
    owned->scene_ = kept_.get();
    ++objtable::generation;
    kept_->roots_.push_back(std::move(owned));
}

void World::collect(GameObject* obj, std::vector<GameObject*>& out) const {
    out.push_back(obj);
    for (auto& ch : obj->children_) collect(ch.get(), out);
}

GameObject* World::find(const std::string& name) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject* o) {
        // The walk cannot be stopped from here, so the test on `found` is what keeps the first
        // match.
        if (!found && o->name() == name && o->activeInHierarchy()) found = o;
    });
    return found;
}

void World::collectRefs(GameObject* obj, std::vector<ObjRef>& out) const {
    out.emplace_back(obj);
    for (auto& ch : obj->children_) collectRefs(ch.get(), out);
}

// `fn` returns whether it called into the component; only then can the object have gone or been
// hidden, so only then is it checked again. While passDepth_ is above zero the shared lists are
// being walked and must not be refilled.
template <class Fn>
void World::visitComponents(const std::vector<ObjRef>& refs, const Fn& fn) {
    // Indexes, not iterators, and the handle checked after each call: a call
    // may destroy or hide the object whose components are being visited.
    ++passDepth_;
    for (size_t k = 0; k < refs.size(); ++k) {
        const ObjRef ref = refs[k];
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            if (!fn(o->components_[i].get())) continue;
            if (!ref || !o->activeInHierarchy()) break;
        }
    }
    --passDepth_;
}

template <class Fn>
void World::forEachLiveComponent(const Fn& fn, bool keptOnly) {
    // A snapshot of handles: what a call creates waits for the next pass,
    // what it destroys is skipped. A pass started from inside a pass takes
    // a snapshot of its own.
    std::vector<ObjRef> nested;
    std::vector<ObjRef>& refs = passDepth_ == 0 ? passSnapshot_ : nested;
    refs.clear();
    if (!keptOnly)
        for (auto& sc : scenes_)
            for (auto& r : sc->roots_) collectRefs(r.get(), refs);
    for (auto& r : kept_->roots_) collectRefs(r.get(), refs);
    visitComponents(refs, fn);
}

// The waiting list is shared by all worlds, so awaitsStart uses this to pick out the components of
// its own.
bool World::holds(const Scene* s) const {
    if (s == nullptr) return false;
    if (s == kept_.get()) return true;
    for (auto& sc : scenes_)
        if (sc.get() == s) return true;
    return false;
}

bool World::awaitsStart() const {
    auto& list = unstarted();
    bool any = false;
    size_t keep = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        auto [ref, c] = list[i];
        GameObject* o = ref.get();
        // A component lives as long as its object.
        if (!o || c->started_) continue;
        // Packs the list in place. With started, waiting, destroyed, waiting, the entries at 1 and
        // 3 move to 0 and 1 and the list shrinks to 2. `keep` never passes `i`, so no unread entry
        // is overwritten.
        list[keep++] = list[i];
        if (!any && c->enabled && o->activeInHierarchy() && holds(o->scene())) any = true;
    }
    list.resize(keep);
    return any;
}

void World::runStarts() {
    if (!awaitsStart()) return;
    forEachLiveComponent([](Component* c) {
        if (c->started_ || !c->enabled || !c->awoken_) return false;
        // Set before Start, so a pass begun from inside Start does not start the component again.
        c->started_ = true;
        c->Start();
        return true;
    });
}

// Lists each object once if at least one of its components has an Update that does something. It
// uses passSnapshot_ as scratch space, so it may run only when no pass is under way.
void World::buildUpdateList() {
    passSnapshot_.clear();
    for (auto& sc : scenes_)
        for (auto& r : sc->roots_) collectRefs(r.get(), passSnapshot_);
    for (auto& r : kept_->roots_) collectRefs(r.get(), passSnapshot_);
    updateList_.clear();
    for (const ObjRef& ref : passSnapshot_)
        for (auto& c : ref.get()->components_)
            if (!c->updateIsEmpty_) {
                updateList_.push_back(ref);
                break;
            }
    // Enabling, disabling and hiding do not move the generation on; those are checked at each
    // visit instead.
    updateListGeneration_ = objtable::generation;
}

void World::runUpdates(bool keptOnly) {
    // A component that does nothing on Update changes nothing, so leaving it
    // out (and an object of only such) leaves every other call as it was.
    auto update = [](Component* c) {
        if (!c->started_ || !c->enabled || c->updateIsEmpty_) return false;
        c->Update();
        return true;
    };
    // The kept list covers every scene and may be in use by an outer pass, so a partial or nested
    // pass walks a snapshot instead.
    if (keptOnly || passDepth_ != 0) {
        forEachLiveComponent(update, keptOnly);
        return;
    }
    if (updateListGeneration_ != objtable::generation) buildUpdateList();
    // Indexes, not iterators: the list is built again only by the next pass.
    visitComponents(updateList_, update);
}

// Hands ownership to the caller: dropping the result destroys the object. Null means it was not
// found in a tree, and then nothing has changed.
std::unique_ptr<GameObject> World::detach(GameObject* obj) {
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& v) -> std::unique_ptr<GameObject> {
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == obj; });
        if (it == v.end()) return nullptr;
        std::unique_ptr<GameObject> owned = std::move(*it);
        ++objtable::generation;
        v.erase(it);
        return owned;
    };
    if (obj->parent_) {
        auto owned = take(obj->parent_->children_);
        if (owned) owned->parent_ = nullptr;
        return owned;
    }
    if (obj->scene_) {
        auto owned = take(obj->scene_->roots_);
        if (owned) owned->scene_ = nullptr;
        return owned;
    }
    return nullptr;
}

// Children hear of it before their parents, and a component that never woke gets no OnDestroy.
void World::callOnDestroy(GameObject* obj) {
    for (auto& ch : obj->children_) callOnDestroy(ch.get());
    for (auto& c : obj->components_)
        if (c->awoken_) c->OnDestroy();
}

void World::destroyNow(std::unique_ptr<GameObject> obj, bool runHooks) {
    if (!obj) return;
    std::vector<GameObject*> all;
    collect(obj.get(), all);
    // The whole tree is marked before the first hook, so every hook sees all of it as inactive,
    // and a destroy() on a part of it is ignored.
    for (GameObject* o : all) o->destroyPending_ = true;
    if (runHooks) callOnDestroy(obj.get());
    // Tweens and delayed calls bound to these objects die with them: they
    // hold handles that resolve to nothing from here on.
    obj.reset();
}

void World::endOfFrame() {
    // Destroys first (their hooks may ask for more), then scene changes.
    for (int round = 0; round < 8 && !pendingDestroy_.empty(); ++round) {
        // Hooks queue into the emptied member, not the batch being walked. What they ask for goes
        // in the next round; after 8 rounds the rest waits for the next call, so a chain of hooks
        // cannot hold up the frame forever.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& ref : batch) {
            GameObject* o = ref.get();
            // Already gone, for example a child whose parent came earlier in the batch.
            if (!o) continue;
            destroyNow(detach(o), true);
        }
    }
    if (!pendingLoads_.empty()) {
        // Taken out first, so a load asked for by an Awake during these builds waits for the next
        // call.
        auto loads = std::move(pendingLoads_);
        pendingLoads_.clear();
        for (auto& [name, mode] : loads) buildScene(name, mode);
    }
}

void World::clear(bool runHooks) {
    for (auto& s : scenes_) {
        auto roots = std::move(s->roots_);
        for (auto& r : roots) destroyNow(std::move(r), runHooks);
    }
    ++objtable::generation;
    scenes_.clear();
    auto kept = std::move(kept_->roots_);
    for (auto& r : kept) destroyNow(std::move(r), runHooks);
    active_ = nullptr;
    // Emptied last, which also drops whatever the hooks above asked for.
    pendingLoads_.clear();
    pendingDestroy_.clear();
}

}  // namespace kel
