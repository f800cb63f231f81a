/*
 * Ties one Escape responder's registration in the engine to this object, with an id of 0 meaning
 * none is registered.
 */
#include "engine/EscapeResponse.h"

#include <utility>

#include "engine/Engine.h"

namespace kel {

void EscapeResponse::start(std::function<bool()> closeTop) {
    stop();
    if (Engine* e = Engine::tryGet()) id_ = e->addEscapeResponder(std::move(closeTop));
}

void EscapeResponse::stop() {
    if (id_ == 0) return;
    if (Engine* e = Engine::tryGet()) e->removeEscapeResponder(id_);
    id_ = 0;
}

}  // namespace kel
