// Single-instance services reached from every scene. The handle is cached
// as an ObjRef, so a destroyed service (or one from a previous run of the
// game in this process) counts as none and the next look-up searches again.
#pragma once
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "state/ScriptWithInit.h"

namespace kel {

template <class T>
class SingletonScript : public ScriptWithInit {
public:
    /// The service, initialised; null (after an error line) when no active
    /// object of type T is in any loaded scene.
    static T* Instance() {
        if (_instance.get() && _cached) return _cached;
        _instance = ObjRef{};
        _cached = nullptr;
        World* world = World::current();
        T* found = world ? world->template findObjectOfType<T>() : nullptr;
        if (!found) {
            log::error(serviceName() + " is nothing");
            return nullptr;
        }
        _instance = ObjRef(found->gameObject());
        _cached = found;
        found->InitIfNeeded();
        return found;
    }

protected:
    /// The first object of a type becomes the instance (and is initialised
    /// here); any later one is reported and left alone, uninitialised.
    void Awake() final {
        T* inst = Instance();
        if (inst != static_cast<T*>(this)) log::error(std::string(typeName()) + " is duplicated");
    }
    void OnDestroy() override {}

private:
    static std::string serviceName() {
        // No instance exists on this path, so ask a throwaway one for its name.
        static const std::string name = T().typeName();
        return name;
    }
    static inline ObjRef _instance;
    // The component on the cached object; only read while _instance is live.
    static inline T* _cached = nullptr;
};

}  // namespace kel
