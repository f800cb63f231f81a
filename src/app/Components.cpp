// Every layer registers its component types; the app calls them all once.
#include "app/Session.h"
#include "engine/Registry.h"
#include "inventory/InventoryComponents.h"
#include "objects/ObjectComponents.h"
#include "scene/SceneComponents.h"
#include "screens/ScreenComponents.h"
#include "services/ServiceComponents.h"
#include "state/StateComponents.h"

namespace kel::app {

void registerAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    registerEngineComponents();
    registerStateComponents();
    registerServiceComponents();
    registerSceneComponents();
    registerInventoryComponents();
    registerObjectComponents();
    registerScreenComponents();
}

}  // namespace kel::app
