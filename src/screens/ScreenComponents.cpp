/*
 * Binds the type names of the screen components to their classes and the material name "TapRing"
 * to the function that draws it.
 */
#include "screens/ScreenComponents.h"

#include "engine/DrawList.h"
#include "engine/Registry.h"
#include "screens/CameraController.h"
#include "screens/FirstTextScript.h"
#include "screens/PlayTouchPanel.h"
#include "screens/TapCircle.h"
#include "screens/TitleSceneController.h"

namespace kel {

void registerScreenComponents() {
    registerComponent<TitleSceneController>("TitleSceneController");
    registerComponent<FirstTextScript>("FirstTextScript");
    registerComponent<PlayTouchPanel>("PlayTouchPanel");
    registerComponent<TapCircle>("TapCircle");
    registerComponent<CameraController>("CameraController");
    // drawRing is static, so it needs no TapCircle instance and works from the SpriteDraw it
    // receives.
    registerMaterialDrawer("TapRing", &TapCircle::drawRing);
}

}  // namespace kel
