#include "screens/CameraController.h"

#include <cmath>
#include <cstdio>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace kel {

float CameraController::fittedSize(float size, float aspect) {
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        log::error("CameraController: screen aspect " + std::to_string(aspect) +
                   " is not usable; camera left as it is");
        return size;
    }
    float required = size * kDesignAspect / aspect;
    return size < required ? required : size;
}

void CameraController::Awake() {
    auto* cam = gameObject()->getComponent<Camera>();
    if (!cam) {
        log::error("CameraController on " + gameObject()->name() + ": no Camera beside it");
        return;
    }
    // Without a screen (tests, tools) the design frame stands in for it.
    float w = Engine::kDesignWidth, h = Engine::kDesignHeight;
    if (IRenderer* r = Engine::get().renderer()) {
        w = float(r->width());
        h = float(r->height());
    }
    float aspect = h > 0 ? w / h : 0;
    float before = cam->orthographicSize;
    cam->orthographicSize = fittedSize(before, aspect);
    char line[160];
    std::snprintf(line, sizeof line, "camera fit: screen %gx%g, orthographic size %g -> %g", w, h, before,
                  cam->orthographicSize);
    log::debug(line);
}

}  // namespace kel
