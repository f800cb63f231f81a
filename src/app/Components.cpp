// Every layer registers its component types; the app calls them all once.
#include "app/Session.h"
#include "engine/Registry.h"

#if __has_include("state/StateComponents.h")
#include "state/StateComponents.h"
#define KEL_REG_STATE registerStateComponents();
#else
#define KEL_REG_STATE
#endif
#if __has_include("services/ServiceComponents.h")
#include "services/ServiceComponents.h"
#define KEL_REG_SERVICES registerServiceComponents();
#else
#define KEL_REG_SERVICES
#endif
#if __has_include("scene/SceneComponents.h")
#include "scene/SceneComponents.h"
#define KEL_REG_SCENE registerSceneComponents();
#else
#define KEL_REG_SCENE
#endif
#if __has_include("inventory/InventoryComponents.h")
#include "inventory/InventoryComponents.h"
#define KEL_REG_INVENTORY registerInventoryComponents();
#else
#define KEL_REG_INVENTORY
#endif
#if __has_include("objects/ObjectComponents.h")
#include "objects/ObjectComponents.h"
#define KEL_REG_OBJECTS registerObjectComponents();
#else
#define KEL_REG_OBJECTS
#endif
#if __has_include("screens/ScreenComponents.h")
#include "screens/ScreenComponents.h"
#define KEL_REG_SCREENS registerScreenComponents();
#else
#define KEL_REG_SCREENS
#endif

namespace kel::app {

void registerAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    registerEngineComponents();
    KEL_REG_STATE
    KEL_REG_SERVICES
    KEL_REG_SCENE
    KEL_REG_INVENTORY
    KEL_REG_OBJECTS
    KEL_REG_SCREENS
}

}  // namespace kel::app
