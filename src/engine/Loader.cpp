/*
 * Turns scene and template JSON into trees of objects in two passes. buildObject reads an object,
 * its components and, by recursion, its children, while references and handler targets wait in the
 * LoadContext; resolve looks them up once the tree exists to be searched. An object that names a
 * template goes through buildPrefabInstance, which builds it with a context of its own, so its
 * paths are settled before it joins the outer tree. A bad object comes back null after an error
 * line, and its parent goes on without it.
 */
#include "engine/Loader.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/backend/FileSystem.h"

#include <unordered_map>

namespace kel {
namespace {

// Accepts minN to n numbers and leaves the remaining slots as the caller set them: with limits 2
// and 3, a position [5, 7] over {0, 0, 0} gets z 0, while a scale [5, 7] over {1, 1, 1} keeps z 1.
// On false, `out` may be partly written.
bool readVec(const Json& j, float* out, int n, int minN) {
    if (!j.is_array() || int(j.size()) < minN || int(j.size()) > n) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

std::unique_ptr<GameObject> buildPrefabInstance(const Json& data, LoadContext& ctx,
                                                const std::string& where) {
    // A template placed in a scene: built from its own file (its references
    // resolve inside it), then named, placed and activated as the scene says.
    if (!data["prefab"].is_string()) {
        log::error(ctx.file() + ": " + where + ": \"prefab\" must name a template; object left out");
        return nullptr;
    }
    std::string name = data["prefab"].get<std::string>();
    // Both spellings name the same template: "Prefabs/Door" loses its 8-character prefix and
    // becomes "Door".
    if (name.rfind("Prefabs/", 0) == 0) name = name.substr(8);
    std::string file = assets::prefabAsset(name);
    // Holding this pointer keeps the data alive through the build, even if a nested template's
    // load replaces the cache entry.
    std::shared_ptr<const Json> kept = readJsonFileKept(file);
    if (!kept) {
        log::error(ctx.file() + ": " + where + ": template \"" + name + "\" missing; object left out");
        return nullptr;
    }
    // A separate context makes error lines name the template's file and keeps its pending
    // references out of the scene's queues.
    LoadContext inner(file);
    auto obj = buildObject(*kept, inner, "");
    if (!obj) return nullptr;
    // Must happen here, since `inner` and its queues end with this function. Without a scene,
    // paths resolve against the template's root.
    inner.resolve(obj.get(), nullptr);
    obj->setTemplateName(name);
    // An instance may override only its name, active state and position; any other key, such as
    // "scale" or "components", drops it. Returning null needs no rollback, because nothing of the
    // instance was deferred in `ctx`.
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        if (k == "prefab") continue;
        if (k == "name" && it.value().is_string())
            obj->setName(it.value().get<std::string>());
        else if (k == "active" && it.value().is_boolean())
            obj->initActive(it.value().get<bool>());
        else if (k == "position") {
            float p[3] = {0, 0, 0};
            if (!readVec(it.value(), p, 3, 2)) {
                log::error(ctx.file() + ": " + where + ": bad \"position\"; object left out");
                return nullptr;
            }
            obj->setLocalPosition({p[0], p[1], p[2]});
        } else {
            log::error(ctx.file() + ": " + where + ": unknown field \"" + k +
                       "\" on a template instance; object left out");
            return nullptr;
        }
    }
    return obj;
}

bool readJsonFile(const std::string& file, Json& out) {
    std::string text;
    if (!assets::readAsset(file, text)) {
        log::error("cannot read " + file);
        return false;
    }
    try {
        out = Json::parse(text);
    } catch (const std::exception& e) {
        log::error(file + ": malformed JSON: " + e.what());
        return false;
    }
    return true;
}

std::shared_ptr<const Json> readJsonFileKept(const std::string& file) {
    static std::unordered_map<std::string, std::pair<unsigned, std::shared_ptr<const Json>>> kept;
    auto it = kept.find(file);
    // An entry counts only while the file system's generation is the one it was stored under; an
    // older one is read again and replaced, and holders of the old pointer keep the old data.
    if (it != kept.end() && it->second.first == fileSystemGeneration()) return it->second.second;
    auto data = std::make_shared<Json>();
    // A failure is not remembered, so a missing file is tried and reported again on each call.
    if (!readJsonFile(file, *data)) return nullptr;
    kept.insert_or_assign(file, std::make_pair(fileSystemGeneration(), data));
    return data;
}

std::unique_ptr<GameObject> buildObject(const Json& data, LoadContext& ctx, const std::string& where) {
    // Pending entries hold raw pointers to the object being built. Should it fail, they must go
    // with it, or resolve would write through dangling pointers. If 5 references wait now and this
    // object adds 3, rollback cuts the 8 back to 5.
    const auto mark = ctx.mark();
    // Reports name the object itself once its name is known, so a bad root
    // object is found in its file by name, not only by its parent.
    std::string here = where;
    auto fail = [&](const std::string& what) {
        ctx.rollback(mark);
        log::error(ctx.file() + ": " + here + ": " + what + "; object left out");
        return std::unique_ptr<GameObject>{};
    };
    if (!data.is_object()) return fail("an object must be a JSON object");
    // Comes before the name check because an instance may leave out "name" and keep the template's
    // own.
    if (data.contains("prefab")) return buildPrefabInstance(data, ctx, where);
    // Checked before it is read: reading a name that is not a string throws.
    if (!data.contains("name") || !data["name"].is_string())
        return fail("field \"name\" missing or not a string");
    std::string name = data["name"].get<std::string>();
    auto obj = std::make_unique<GameObject>(name);
    here = where.empty() ? name : where + "/" + name;
    // A misspelt key rejects the object instead of being silently ignored.
    static const char* known[] = {"name", "active", "position", "scale", "components", "children"};
    for (auto it = data.begin(); it != data.end(); ++it) {
        bool ok = false;
        for (auto* k : known) ok = ok || it.key() == k;
        if (!ok) {
            return fail("unknown field \"" + it.key() + "\"");
        }
    }
    if (data.contains("active")) {
        if (!data["active"].is_boolean()) return fail("field \"active\" must be true or false");
        obj->initActive(data["active"].get<bool>());
    }
    if (data.contains("position")) {
        float p[3] = {0, 0, 0};
        if (!readVec(data["position"], p, 3, 2))
            return fail("field \"position\" must be [x, y] or [x, y, z]");
        obj->setLocalPosition({p[0], p[1], p[2]});
    }
    if (data.contains("scale")) {
        float s[3] = {1, 1, 1};
        if (!readVec(data["scale"], s, 3, 2)) return fail("field \"scale\" must be [x, y] or [x, y, z]");
        obj->setLocalScale({s[0], s[1], s[2]});
    }
    if (data.contains("components")) {
        const Json& comps = data["components"];
        if (!comps.is_array()) return fail("field \"components\" must be a list");
        for (const Json& cj : comps) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                return fail("a component needs a \"type\"");
            std::string type = cj["type"].get<std::string>();
            auto comp = makeComponent(type);
            if (!comp) return fail("unknown component \"" + type + "\"");
            // The component lists its fields here, and each JSON key is then matched to an entry
            // whose read parses the value. One bad key or value costs the whole object, not just
            // the component.
            Fields fields;
            comp->describe(fields);
            ctx.setCurrent(obj.get());
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                if (it.key() == "type") continue;
                // The common "enabled" switch is handled here only when the component describes no
                // field of that name itself.
                if (it.key() == "enabled" && !fields.find("enabled")) {
                    if (!it.value().is_boolean()) return fail(type + ".enabled: expected true or false");
                    comp->enabled = it.value().get<bool>();
                    continue;
                }
                const Fields::Entry* f = fields.find(it.key());
                if (!f) return fail("unknown field \"" + type + "." + it.key() + "\"");
                std::string err;
                if (!f->read(it.value(), ctx, err))
                    return fail("field \"" + type + "." + it.key() + "\": " + err);
            }
            obj->addComponent(std::move(comp));
        }
    }
    if (data.contains("children")) {
        const Json& kids = data["children"];
        if (!kids.is_array()) return fail("field \"children\" must be a list");
        for (const Json& kj : kids) {
            auto child = buildObject(kj, ctx, here);
            // The child has already reported its error and rolled back its own entries, so its
            // siblings' references stay queued.
            if (!child) continue;
            obj->appendChild(std::move(child));
        }
    }
    return obj;
}

GameObject* LoadContext::lookup(const std::string& path, GameObject* root, Scene* scene,
                                GameObject* from) const {
    if (path.empty()) return nullptr;
    if (root) {
        if (path == ".") return root;
        if (path.rfind("./", 0) == 0) return root->findChild(path.substr(2));
        if (path == ".." || path.rfind("../", 0) == 0) {
            // Upwards from the object that holds the reference, one level per
            // "..": a nested part of a template can reach the template's root.
            GameObject* o = from;
            std::string rest = path;
            // For "../../Door" the first turn moves to the parent and leaves "../Door", the second
            // moves to the grandparent and leaves "Door", which is then searched for below it. A
            // plain ".." leaves nothing, so the parent itself is the answer. Climbing past the top
            // gives null.
            while (o && (rest == ".." || rest.rfind("../", 0) == 0)) {
                o = o->parent();
                rest = rest.size() > 3 ? rest.substr(3) : std::string{};
            }
            return o && !rest.empty() ? o->findChild(rest) : o;
        }
        return root->findChild(path);
    }
    if (scene) {
        // In a scene "." is the object holding the reference, whereas in a template it is the
        // root.
        if (path == ".") return from;
        return scene->findPath(path);
    }
    return nullptr;
}

namespace {
// Asks each component in turn to list its methods; one match anywhere on the object is enough.
bool hasMethod(GameObject* o, const std::string& method) {
    for (auto& c : o->components()) {
        Methods m;
        c->methods(m);
        if (m.find(method)) return true;
    }
    return false;
}
}  // namespace

void LoadContext::resolve(GameObject* root, Scene* scene) {
    for (auto& r : refs_) {
        GameObject* o = lookup(r.path, root, scene, r.from);
        // A path that finds nothing is reported but does not stop the load.
        if (!o) log::error(file_ + ": reference \"" + r.path + "\" names no object; left empty");
        *r.slot = ObjRef(o);
    }
    for (auto& h : handlers_) {
        // A handler's "." is the object that carries it.
        GameObject* o =
            h.handler->targetPath == "." ? h.from : lookup(h.handler->targetPath, root, scene, h.from);
        if (!o) log::error(file_ + ": handler target \"" + h.handler->targetPath + "\" names no object");
        if (o && !hasMethod(o, h.handler->method)) {
            // Caught here rather than as a silent no-op when the player taps.
            log::error(file_ + ": " + (h.from ? h.from->name() : std::string("?")) + ": handler method \"" +
                       h.handler->method + "\" is not a method of any component on \"" + o->name() +
                       "\"; handler left out");
            o = nullptr;
        }
        h.handler->target = ObjRef(o);
    }
    // Emptied so that the context keeps no pointers into the tree and a second call does not
    // repeat the work.
    refs_.clear();
    handlers_.clear();
}

}  // namespace kel
