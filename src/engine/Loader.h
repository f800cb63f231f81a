// Builds scene objects from the object format of scenes and templates,
// reporting every bad component or field with its file.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Json.h"

namespace kel {

class Scene;

/// What one load needs while it reads: the file for reports, and the
/// references to resolve once the whole tree exists.
class LoadContext {
public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}
    const std::string& file() const { return file_; }
    /// The object whose components are being read.
    GameObject* current() const { return current_; }
    void setCurrent(GameObject* o) { current_ = o; }
    /// Forgets what was deferred since `mark()`: that object was left out.
    std::pair<size_t, size_t> mark() const { return {refs_.size(), handlers_.size()}; }
    void rollback(std::pair<size_t, size_t> m) {
        refs_.resize(m.first);
        handlers_.resize(m.second);
    }
    void deferRef(ObjRef* slot, std::string path, GameObject* from) {
        refs_.push_back({slot, std::move(path), from});
    }
    void deferHandler(Handler* h, GameObject* from) { handlers_.push_back({h, from}); }
    /// Resolves the deferred references: against `root` for a template
    /// ("." is the root), against the roots of `scene` for a scene.
    void resolve(GameObject* root, Scene* scene);

private:
    struct PendingRef {
        ObjRef* slot;
        std::string path;
        GameObject* from;
    };
    struct PendingHandler {
        Handler* handler;
        GameObject* from;
    };
    GameObject* lookup(const std::string& path, GameObject* root, Scene* scene, GameObject* from) const;
    std::string file_;
    GameObject* current_ = nullptr;
    std::vector<PendingRef> refs_;
    std::vector<PendingHandler> handlers_;
};

/// Builds one object and its subtree. Null (after an error line naming the
/// file, the object and the component or field) when the object is bad; a
/// bad child is left out and its parent kept.
std::unique_ptr<GameObject> buildObject(const Json& data, LoadContext& ctx, const std::string& where);

/// Builds a template placed in a scene ({"prefab": NAME, "name", "position", "active"}).
std::unique_ptr<GameObject> buildPrefabInstance(const Json& data, LoadContext& ctx, const std::string& where);

/// Reads a JSON file; an error line and false when it is missing or malformed.
bool readJsonFile(const std::string& file, Json& out);
/// The same, read once and kept until the folders behind the assets change:
/// scenes and templates are built again and again from the same files.
/// Null (after the same error line) when the file is missing or malformed.
std::shared_ptr<const Json> readJsonFileKept(const std::string& file);

}  // namespace kel
