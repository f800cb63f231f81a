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
    designedSize_ = cam->orthographicSize;
    fit();
    if (Engine* eng = Engine::tryGet(); eng && listener_ == 0)
        listener_ = eng->addScreenResizeListener([this] { fit(); });
}

void CameraController::OnDestroy() {
    if (Engine* eng = Engine::tryGet(); eng && listener_ != 0) eng->removeScreenResizeListener(listener_);
    listener_ = 0;
}

// Always from the designed size: growing from the last fit would only ever
// widen, and a window made tall and then short again would keep the bars.
void CameraController::fit() {
    auto* cam = gameObject()->getComponent<Camera>();
    if (!cam || !(designedSize_ > 0)) return;
    // Without a screen (tests, tools) the design frame stands in for it.
    float w = Engine::kDesignWidth, h = Engine::kDesignHeight;
    if (Engine* eng = Engine::tryGet(); eng && eng->renderer()) {
        w = float(eng->renderer()->width());
        h = float(eng->renderer()->height());
    }
    float aspect = h > 0 ? w / h : 0;
    float before = cam->orthographicSize;
    cam->orthographicSize = fittedSize(designedSize_, aspect);
    char line[160];
    std::snprintf(line, sizeof line, "camera fit: screen %gx%g, orthographic size %g -> %g", w, h, before,
                  cam->orthographicSize);
    log::debug(line);
}

}  // namespace kel
