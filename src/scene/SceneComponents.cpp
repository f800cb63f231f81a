/*
 * Ties each of the two scene component classes to the string name it is registered under.
 */
#include "scene/SceneComponents.h"

#include "engine/Registry.h"
#include "scene/GameSceneManager.h"
#include "scene/TextController.h"

namespace kel {

void registerSceneComponents() {
    registerComponent<GameSceneManager>("GameSceneManager");
    registerComponent<TextController>("TextController");
}

}  // namespace kel
