#include "state/ManagerSceneAutoLoader.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace kel {

void ManagerSceneAutoLoader::LoadManagerScene() {
    World* world = World::current();
    if (!world) {
        log::error("ManagerSceneAutoLoader: no world yet; services not loaded");
        return;
    }
    // A development set-up may already have the scene open by hand.
    if (world->isSceneLoaded("ManagerScene")) return;
    // Loaded at once rather than at the end of the frame: the title scene's
    // scripts ask for the services as soon as they wake.
    world->loadSceneNow("ManagerScene", LoadMode::Additive);
}

}  // namespace kel
