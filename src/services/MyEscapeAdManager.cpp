#include "services/MyEscapeAdManager.h"

#include "engine/Scene.h"

namespace kel {

void MyEscapeAdManager::Init() {
    if (World* w = World::current()) w->dontDestroyOnLoad(gameObject());
}

}  // namespace kel
